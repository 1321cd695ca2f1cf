// Quorel2FileUtil: lists, copies, renames, cuts and previews recorded file pairs.
#include <QApplication>

#include "CQtPrompter.h"
#include "CQuorelFileUtilApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorel2FileUtil"));
    qrex::CQtPrompter prompter(QStringLiteral("Quorel2FileUtil"));
    CQuorelFileUtilApp app(prompter);
    return app.InitInstance();
}
