// How the windows that hold web views are drawn. Qt Quick composes them through OpenGL
// on every repaint; where OpenGL is only Mesa's software rasterizer (llvmpipe and its
// kin) that costs most of a core, while Qt Quick's software backend draws the same
// picture for a fraction of it. So: OpenGL where a real GPU drives it, the software
// backend where OpenGL is a software rasterizer or missing, and whatever the user set
// by hand left as it is.
#pragma once

#include <QString>

#include <optional>

namespace qrex {

class CDrawingBackend {
public:
    enum class Choice {
        Gpu,       // Qt's own default: OpenGL
        Software,  // Qt Quick's software backend
        User,      // the user chose in the environment; nothing is changed
    };

    // The environment variables through which a user picks Qt's drawing by hand; an
    // empty value is no choice, as Qt reads it.
    struct UserSettings {
        QString quickBackend;  // QT_QUICK_BACKEND, or its older name QMLSCENE_DEVICE
        QString rhiBackend;    // QSG_RHI_BACKEND
        QString openGl;        // QT_OPENGL
        static UserSettings FromEnvironment();
        bool AnySet() const;
    };

    // renderer: GL_RENDERER of a working OpenGL context, nullopt when none could be made.
    static Choice Decide(const UserSettings& user, const std::optional<QString>& renderer);
    static bool IsSoftwareRasterizer(const QString& renderer);

    // GL_RENDERER of a context made current on an offscreen surface; needs the
    // QGuiApplication. nullopt when the platform gives no working OpenGL context.
    static std::optional<QString> ProbeRenderer();

    // Decides for this machine and applies it. Call once, after the QApplication is made
    // (the probe needs it) and before the first window or web view.
    static Choice Apply();

    static const char* Name(Choice choice);
};

}  // namespace qrex
