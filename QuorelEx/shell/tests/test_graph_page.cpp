// The Graph page: picked colours in the word each role keeps, previews on the live
// graphs (I/Q on both of its instances), Default with Cancel or Ok, and what is stored.
#include <QPushButton>

#include <array>
#include <map>

#include "CMyButtonColor.h"
#include "SettingsTestSupport.h"
#include "ShellIds.h"
#include "settings/CDialogSetting_Graph.h"

using namespace qrex;
using namespace qrtest;
using Graph = CDialogSetting_Graph;

namespace {

// Role indexes into a graph's colour array: 0 is the background and 6 the data curve, in line with
// the stored "BGColor" and "DataColor" names further down.
constexpr int kData = 6;
constexpr int kBackground = 0;
constexpr std::uint32_t kPickedRed = 0x000000FFu;  // COLORREF
// Default handed to GetProfileInt, so a read that returns it means the entry was never written.
constexpr std::uint32_t kMissing = 0xDEADu;
// The data colour every graph holds as applied before the page opens, unlike its default.
constexpr std::uint32_t kAppliedData = 0x11223344u;

// Graph instances as the page leaves them: the design record each one was given last.
std::map<int, GraphDesignInfo_t> g_designs;

// Stands in for the graph library's design read: std::map::operator[] gives a value-initialised
// record for a graph never set, and the call always reports success.
int32_t FakeGetDesign(int32_t g, GraphDesignInfo_t* info) {
    *info = g_designs[g];
    return dravin::kGraphTrue;
}
// Records each design the page pushes, so the tests can read back what a graph would show.
int32_t FakeSetDesign(int32_t g, const GraphDesignInfo_t* info) {
    g_designs[g] = *info;
    return dravin::kGraphTrue;
}

TEST(GraphColourWords, PickedColoursKeepEachRolesForm) {
    const struct {
        int role;
        std::uint32_t picked, applied, word, shown;
    } cases[] = {
        {kData, kPickedRed, 0xAAE87A0Eu, 0xAAFF0000u, 0x000E7AE8u},
        {Graph::kRoleTextFocus, kPickedRed, 0x00F0CAA6u, 0x000000FFu, 0x00F0CAA6u},
        {Graph::kRoleText, 0x00123456u, 0x000E7AE8u, 0x00123456u, 0x000E7AE8u},
        {kBackground, 0x00563412u, 0x7F000000u, 0x7F123456u, 0x00000000u},
    };
    // Traced from the first row: a picked COLORREF 0x000000FF on the data role, applied
    // 0xAAE87A0E, becomes 0xAAFF0000, its bytes reversed and the applied alpha AA kept, while the
    // button shows the applied word reversed without alpha, 0x000E7AE8; the text roles keep both
    // values as they are.
    for (const auto& c : cases) {
        EXPECT_EQ(Graph::WordFromPick(c.role, c.picked, c.applied), c.word) << c.role;
        EXPECT_EQ(Graph::ButtonColor(c.role, c.applied), c.shown) << c.role;
    }
}

class GraphPageTest : public SettingsFixture {
protected:
    // Each test calls this first: it connects a second-generation receiver, hooks the design calls
    // to the fakes and opens the page.
    void Start() {
        qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
        StartConnected(kSecondGeneration, &s);
        page = Tab()->m_pPageGraph;
        g_designs.clear();
        CDravinGraphBinding& b = app->Graph();
        b.m_pfnDravinGraph_GetDesignInfo = &FakeGetDesign;
        b.m_pfnDravinGraph_SetDesignInfo = &FakeSetDesign;
        // Every graph counts as created, so previews reach the fake design records.
        for (int& created : app->m_bGraphCreated) created = 1;
        // Applied colours that differ from the defaults in one role per graph.
        for (auto& colours : link->GetQrCCPtr()->GraphColor) {
            for (int k = 0; k < kColorRoles; ++k) colours[k] = DefaultGraphColor(k);
            colours[kData] = kAppliedData;
        }
        // The command opens the settings dialog that owns the page; it must be handled.
        ASSERT_TRUE(frame->OnCommand(ID_SETTING_GRAPH));
    }
    void TearDown() override {
        // No view holds these graphs; nothing may free them.
        if (app) {
            for (int& created : app->m_bGraphCreated) created = 0;
        }
        SettingsFixture::TearDown();
    }
    std::uint32_t Stored(const char* name) {
        return app->Profile().GetProfileInt(QString::fromLatin1(kSectionGraphColor), QString::fromLatin1(name),
                                             kMissing);
    }

    Graph* page = nullptr;
};

TEST_F(GraphPageTest, APickPreviewsOnTheGraphsAndACancelledPickChangesNothing) {
    Start();
    // Answers are used in order, one per pick: red for the button click, red for the IQ pick, and
    // none, a cancelled pick, for the power pick.
    prompter.colorAnswers = {kPickedRed, kPickedRed, std::nullopt};
    page->ColorButton(Graph::kSpectrum, kData)->click();
    EXPECT_EQ(page->EditedWord(Graph::kSpectrum, kData), 0x11FF0000u);  // the applied alpha stays
    EXPECT_EQ(g_designs[0].crData, 0x11FF0000u);
    EXPECT_EQ(link->GetQrCCPtr()->GraphColor[0][kData], 0x11FF0000u);

    // The IQ role reaches both of its instances, graphs 3 and 4.
    page->PickColor(Graph::kIQ, Graph::kRoleTextFocus);
    EXPECT_EQ(page->EditedWord(Graph::kIQ, Graph::kRoleTextFocus), 0x000000FFu);
    EXPECT_EQ(g_designs[3].crTextFocus, 0x000000FFu);
    EXPECT_EQ(g_designs[4].crTextFocus, 0x000000FFu);

    // The cancelled pick leaves the edited word at the applied one.
    page->PickColor(Graph::kPower, kData);
    EXPECT_EQ(page->EditedWord(Graph::kPower, kData), kAppliedData);
    EXPECT_EQ(Stored("QrSpecDataColor"), kMissing);  // nothing stored before Apply
}

TEST_F(GraphPageTest, DefaultThenCancelRestoresTheAppliedColoursAndStoresNothing) {
    Start();
    page->DefaultButton(Graph::kSpectrum)->click();
    EXPECT_EQ(g_designs[0].crData, DefaultGraphColor(kData));
    // Cancel pushes the applied word back to the graph and to the link's copy.
    dialog->OnCancel();
    EXPECT_EQ(g_designs[0].crData, kAppliedData);
    EXPECT_EQ(link->GetQrCCPtr()->GraphColor[0][kData], kAppliedData);
    EXPECT_EQ(Stored("QrSpecDataColor"), kMissing);
    EXPECT_EQ(Stored("QrSpecBGColor"), kMissing);
}

TEST_F(GraphPageTest, DefaultThenOkStoresTheElevenDefaults) {
    Start();
    page->DefaultButton(Graph::kIQ)->click();
    dialog->OnOK();
    // Ordered by role index, so each suffix lines up with DefaultGraphColor(k).
    const char* const suffixes[kColorRoles] = {"BGColor",     "AxisColor", "GridColor", "TextColor",
                                               "TextFoColor", "TextSeColor", "DataColor", "FadeColor",
                                               "DragColor",   "MaxHoldColor", "MinHoldColor"};
    for (int k = 0; k < kColorRoles; ++k) {
        EXPECT_EQ(Stored((std::string("QrIQ") + suffixes[k]).c_str()), DefaultGraphColor(k)) << suffixes[k];
    }
    EXPECT_EQ(g_designs[3].crData, DefaultGraphColor(kData));
    EXPECT_EQ(g_designs[4].crData, DefaultGraphColor(kData));
    // The other graphs are applied as they were.
    EXPECT_EQ(Stored("QrSpecDataColor"), kAppliedData);
    // Ok makes the defaults the page's new applied words.
    EXPECT_EQ(page->AppliedWord(Graph::kIQ, kData), DefaultGraphColor(kData));
}

}  // namespace
