// QuorelEx: the link object first, then the Qt application and the application object;
// they go in the reverse order, the link object last.
#include <QApplication>

#include "CDrawingBackend.h"
#include "CQuorelExApp.h"
#include "SubsystemInstall.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "platform/MessageRouter.h"

int main(int argc, char** argv) {
    qr::CQuorelMFC link;
    int result = 0;
    {
        // The map views' web pages share the application's GL context.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication qtApp(argc, argv);
        // Before the first window: without a real GPU the web views draw in software.
        qrex::CDrawingBackend::Apply();
        QApplication::setApplicationName(QStringLiteral("QuorelEx"));
        QApplication::setOrganizationName(QStringLiteral("Dravinol"));
        {
            qrex::CQuorelExApp app(link);
            qrex::InstallSubsystems(app);
            if (app.InitInstance()) result = QApplication::exec();
        }
    }
    // Any link thread still waiting on a window is let go before the link object stops
    // and joins its threads.
    qrplat::MessageRouter::Instance().Shutdown();
    return result;
}
