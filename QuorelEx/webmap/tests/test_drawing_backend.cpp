// How the programs draw their web views: OpenGL only where a real GPU drives it, the
// software backend where OpenGL is a software rasterizer or missing, and a choice the
// user made in the environment never overridden.
#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>

#include "CDrawingBackend.h"

using qrex::CDrawingBackend;
using Choice = CDrawingBackend::Choice;

namespace {

struct Row {
    const char* name;
    std::optional<const char*> renderer;  // nullopt: no OpenGL context could be made
    CDrawingBackend::UserSettings user;
    Choice expected;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class DrawingChoice : public ::testing::TestWithParam<Row> {};

CDrawingBackend::UserSettings Quick(const char* value) { return {QString::fromLatin1(value), {}, {}}; }
CDrawingBackend::UserSettings Rhi(const char* value) { return {{}, QString::fromLatin1(value), {}}; }
CDrawingBackend::UserSettings OpenGl(const char* value) { return {{}, {}, QString::fromLatin1(value)}; }

}  // namespace

TEST_P(DrawingChoice, FollowsTheRendererUnlessTheUserChose) {
    const Row& row = GetParam();
    const std::optional<QString> renderer =
        row.renderer ? std::optional<QString>(QString::fromLatin1(*row.renderer)) : std::nullopt;
    EXPECT_EQ(CDrawingBackend::Decide(row.user, renderer), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, DrawingChoice,
    ::testing::Values(
        Row{"Llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", {}, Choice::Software},
        Row{"OldGalliumLlvmpipe", "Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", {}, Choice::Software},
        Row{"Softpipe", "softpipe", {}, Choice::Software},
        Row{"Swrast", "Mesa swrast", {}, Choice::Software},
        Row{"SoftwareRasterizer", "Software Rasterizer", {}, Choice::Software},
        Row{"EmptyRenderer", "", {}, Choice::Software},
        Row{"BlankRenderer", "  ", {}, Choice::Software},
        Row{"NoContext", std::nullopt, {}, Choice::Software},
        Row{"Nvidia", "NVIDIA GeForce RTX 3060/PCIe/SSE2", {}, Choice::Gpu},
        Row{"IntelMesa", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", {}, Choice::Gpu},
        // A real GPU driven by Mesa names LLVM too; only the rasterizer's own name counts.
        Row{"RadeonWithLlvm", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", {}, Choice::Gpu},
        // What the user set stands, whatever the renderer.
        Row{"QuickBackendRhiOnLlvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", Quick("rhi"), Choice::User},
        Row{"QuickBackendSoftwareOnGpu", "NVIDIA GeForce RTX 3060/PCIe/SSE2", Quick("software"), Choice::User},
        Row{"RhiBackendOnLlvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", Rhi("opengl"), Choice::User},
        Row{"QtOpenGlWithoutContext", std::nullopt, OpenGl("desktop"), Choice::User}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The same settings read from the environment; an empty value is no choice, as Qt reads it.
TEST(DrawingChoiceEnvironment, ReadsTheUsersSettingsAndIgnoresEmptyOnes) {
    const char* const names[] = {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND", "QT_OPENGL"};
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved;
    for (const char* n : names) saved.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    for (const char* n : names) qunsetenv(n);

    EXPECT_FALSE(CDrawingBackend::UserSettings::FromEnvironment().AnySet());
    for (const char* n : names) {
        SCOPED_TRACE(n);
        qputenv(n, "");
        EXPECT_FALSE(CDrawingBackend::UserSettings::FromEnvironment().AnySet());
        EXPECT_EQ(CDrawingBackend::Decide(CDrawingBackend::UserSettings::FromEnvironment(), QStringLiteral("llvmpipe")),
                  Choice::Software);
        qputenv(n, "software");
        EXPECT_EQ(CDrawingBackend::Decide(CDrawingBackend::UserSettings::FromEnvironment(), QStringLiteral("llvmpipe")),
                  Choice::User);
        qunsetenv(n);
    }

    for (const Saved& s : saved)
        if (s.set) qputenv(s.name, s.value);
}
