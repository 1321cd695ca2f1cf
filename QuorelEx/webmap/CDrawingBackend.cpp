/*
 * Chooses Qt Quick's graphics API at startup from two inputs: the user's environment variables and
 * the name of the OpenGL renderer. Apply reads the environment and probes a throwaway OpenGL
 * context only when the user set nothing. It passes both results to Decide and switches to the
 * software backend only for the Software choice. The Gpu and User choices leave Qt's default in
 * place. Decide and IsSoftwareRasterizer depend only on their arguments, so they can be tested
 * without any context.
 */
#include "CDrawingBackend.h"

#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace qrex {
namespace {

// Its default level is warning, so the info line in Apply shows only when the category is enabled
// through logging rules.
Q_LOGGING_CATEGORY(lcDrawing, "quorel.drawing", QtWarningMsg)

// What Mesa's software rasterizers call themselves in GL_RENDERER ("llvmpipe (LLVM 15.0.6,
// 256 bits)", "Gallium 0.4 on softpipe", "Software Rasterizer", the swrast driver).
constexpr const char* kSoftwareRasterizers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};

}  // namespace

CDrawingBackend::UserSettings CDrawingBackend::UserSettings::FromEnvironment() {
    UserSettings s;
    s.quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND");
    // The older name is read only when the newer one is empty, so the newer one wins if both are
    // set.
    if (s.quickBackend.isEmpty()) s.quickBackend = qEnvironmentVariable("QMLSCENE_DEVICE");
    s.rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND");
    s.openGl = qEnvironmentVariable("QT_OPENGL");
    return s;
}

bool CDrawingBackend::UserSettings::AnySet() const {
    return !quickBackend.isEmpty() || !rhiBackend.isEmpty() || !openGl.isEmpty();
}

bool CDrawingBackend::IsSoftwareRasterizer(const QString& renderer) {
    for (const char* name : kSoftwareRasterizers)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
    return false;
}

CDrawingBackend::Choice CDrawingBackend::Decide(const UserSettings& user, const std::optional<QString>& renderer) {
    if (user.AnySet()) return Choice::User;
    // A context that names no renderer is as good as none.
    if (!renderer || renderer->trimmed().isEmpty() || IsSoftwareRasterizer(*renderer)) return Choice::Software;
    return Choice::Gpu;
}

std::optional<QString> CDrawingBackend::ProbeRenderer() {
    QOpenGLContext context;
    // Both the context and the surface are locals, so they are gone once the renderer name has
    // been read.
    if (!context.create()) return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // A surface that could not be created, or a context that will not become current, counts as
    // having no OpenGL.
    if (!surface.isValid() || !context.makeCurrent(&surface)) return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // A null GL_RENDERER becomes an empty name, and Decide treats that as Software.
    const QString renderer = name != nullptr ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

CDrawingBackend::Choice CDrawingBackend::Apply() {
    const UserSettings user = UserSettings::FromEnvironment();
    // With a choice of the user's, nothing is probed: Qt follows the setting itself.
    const std::optional<QString> renderer = user.AnySet() ? std::nullopt : ProbeRenderer();
    const Choice choice = Decide(user, renderer);
    // This must run before any window exists, because Qt fixes the graphics API once the first
    // window is created.
    if (choice == Choice::Software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Logs "not asked" when the user's setting skipped the probe and "none" when the probe found
    // no context.
    const QString asked = renderer ? *renderer : user.AnySet() ? QStringLiteral("not asked") : QStringLiteral("none");
    qCInfo(lcDrawing).noquote() << QStringLiteral("drawing: %1 (OpenGL renderer: %2)")
                                       .arg(QLatin1String(Name(choice)), asked);
    return choice;
}

const char* CDrawingBackend::Name(Choice choice) {
    switch (choice) {
        case Choice::Gpu:
            return "opengl";
        case Choice::Software:
            return "software";
        case Choice::User:
            return "as set by the user";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

}  // namespace qrex
