// The signal tracer: replays one project file's power and GPS track.
//
// Hooks for demos and checks by hand (environment, since the command line is the
// desktop's): QUOREL_TRACER_OPEN opens that project file once the window shows,
// QUOREL_TRACER_SPEED sets the replay speed, QUOREL_TRACER_PLAY=1 starts the replay.
#include <QApplication>
#include <QSettings>
#include <QTimer>

#include <QAbstractButton>
#include <QDoubleSpinBox>

#include "CDrawingBackend.h"
#include "CQtPrompter.h"
#include "TLogForm.h"
#include "TMainForm.h"

namespace {

constexpr const char* kOrganisation = "Dravinol";
constexpr const char* kApplication = "QuorelSignalTracer";
constexpr const char* kLogoUrlKey = "LogoUrl";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Before the first window: without a real GPU the map views draw in software.
    qrex::CDrawingBackend::Apply();
    QCoreApplication::setOrganizationName(kOrganisation);

    // The logo's address is the user's to set; nothing opens while it is empty.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    qrex::CQtPrompter prompter(QStringLiteral("Quorel Signal Tracer"));
    qst::TLogForm logForm;
    qst::TMainForm::TDeps deps;
    deps.Prompter = &prompter;
    deps.LogForm = &logForm;
    deps.LogoUrl = settings.value(kLogoUrlKey).toString();
    qst::TMainForm form(std::move(deps));
    form.show();

    const QString open = qEnvironmentVariable("QUOREL_TRACER_OPEN");
    const QString speed = qEnvironmentVariable("QUOREL_TRACER_SPEED");
    const bool play = qEnvironmentVariable("QUOREL_TRACER_PLAY") == QLatin1String("1");
    if (!open.isEmpty()) {
        QTimer::singleShot(0, &form, [&form, open, speed, play] {
            if (!form.OpenFile(open)) return;
            bool ok = false;
            const double value = speed.toDouble(&ok);
            if (ok) form.PlaySpeedEditBox()->setValue(value);
            if (play) form.PlayButton()->click();
        });
    }
    const int result = app.exec();
    logForm.close();
    return result;
}
