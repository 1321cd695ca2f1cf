// Every function refuses bad arguments with 0 (GetFocusedTextIndex with -1) instead of
// crashing: unknown or uncreated instances, null pointers, out-of-range values, other
// threads.

#include <functional>
#include <thread>
#include <vector>

#include "GraphTestSupport.h"

namespace {

using dravin::kGraphFalse;
using dravin::kGraphTrue;

// An empty subclass that gives these tests their own suite name while reusing GraphFixture's host
// and cleanup.
class ArgumentTest : public GraphFixture {};

// One expected refusal: a label for failure messages, the call to make, and the return value it
// must give. That value is kGraphFalse except in the GetFocusedTextIndex row, which expects -1.
struct BadCall {
    const char* what;
    std::function<int32_t(GraphLibrary&)> call;
    int32_t expected = kGraphFalse;
};

// Calls that are wrong for any instance g.
std::vector<BadCall> CallsOn(int g) {
    // These buffers have static storage because the returned lambdas use them after CallsOn has
    // returned, including on the worker thread in CallsFromAnotherThreadAreRefused.
    static double values[4] = {};
    static float mask[4] = {};
    // Apart from the instance number, the arguments here are ones a live spectrum instance would
    // plausibly accept, so a refusal points at the instance or at the calling thread.
    return {
        {"Resize", [g](GraphLibrary& l) { return l.Resize(g, 100, 100); }},
        {"LoadInfoFromFile", [g](GraphLibrary& l) { return l.LoadInfoFromFile(g, "Spectrum.dgd"); }},
        {"GetDataInfo", [g](GraphLibrary& l) { GraphDataInfo_t d; return l.GetDataInfo(g, &d); }},
        {"SetDataInfo", [g](GraphLibrary& l) { GraphDataInfo_t d{}; return l.SetDataInfo(g, &d); }},
        {"AddNewLayer", [g](GraphLibrary& l) { return l.AddNewLayer(g, 1, 0xFFFF0000); }},
        {"SetData", [g](GraphLibrary& l) { return l.SetData(g, 0, values, 4, 32, 0); }},
        {"ClearData", [g](GraphLibrary& l) { return l.ClearData(g, 0); }},
        {"IfOutThenToCenter", [g](GraphLibrary& l) { return l.IfOutThenToCenter(g, 1.0f, 1.0f); }},
        {"TimeMark", [g](GraphLibrary& l) { return l.TimeMark(g, 0, 1000); }},
        {"GetDesignInfo", [g](GraphLibrary& l) { GraphDesignInfo_t d; return l.GetDesignInfo(g, &d); }},
        {"SetDesignInfo", [g](GraphLibrary& l) { GraphDesignInfo_t d{}; return l.SetDesignInfo(g, &d); }},
        {"SetMode", [g](GraphLibrary& l) { return l.SetMode(g, 0); }},
        {"SetMarkCount", [g](GraphLibrary& l) { return l.SetMarkCount(g, 1); }},
        {"InputUpdate", [g](GraphLibrary& l) { return l.InputUpdate(g, 1, 1, 0, 1, 1, 0); }},
        {"SetMarkVisible", [g](GraphLibrary& l) { return l.SetMarkVisible(g, 1, 0); }},
        {"SetMarkPosition", [g](GraphLibrary& l) { return l.SetMarkPosition(g, 0, 0, 0); }},
        {"GetMarkData", [g](GraphLibrary& l) { float f; return l.GetMarkData(g, 0, 0, 0, &f); }},
        {"GetFocusedTextIndex", [g](GraphLibrary& l) { return l.GetFocusedTextIndex(g); }, -1},
        {"SetCustomText", [g](GraphLibrary& l) { return l.SetCustomText(g, 9, "x"); }},
        {"GetCustomTextChecked", [g](GraphLibrary& l) { int32_t f; return l.GetCustomTextChecked(g, 10, &f); }},
        {"SetCustomTextChecked", [g](GraphLibrary& l) { return l.SetCustomTextChecked(g, 10, -1); }},
        {"GetCustomTextVisible", [g](GraphLibrary& l) { int32_t f; return l.GetCustomTextVisible(g, 10, &f); }},
        {"SetCustomTextVisible", [g](GraphLibrary& l) { return l.SetCustomTextVisible(g, 10, -1); }},
        {"SetTextFont", [g](GraphLibrary& l) { return l.SetTextFont(g, "Arial", 10); }},
        {"GetBandPowerArea", [g](GraphLibrary& l) { int32_t a, b; return l.GetBandPowerArea(g, &a, &b); }},
        {"SetBandPowerArea", [g](GraphLibrary& l) { return l.SetBandPowerArea(g, 1, 2); }},
        {"SetBandPowerText", [g](GraphLibrary& l) { return l.SetBandPowerText(g, "x"); }},
        {"SetMaskLayer", [g](GraphLibrary& l) { return l.SetMaskLayer(g, mask, 4); }},
        {"SetMaskLayerVisible", [g](GraphLibrary& l) { return l.SetMaskLayerVisible(g, -1); }},
        {"Undo", [g](GraphLibrary& l) { return l.Undo(g); }},
        {"Render", [g](GraphLibrary& l) { return l.Render(g, 0.2f); }},
        {"MinMaxHoldInit", [g](GraphLibrary& l) { return l.MinMaxHoldInit(g, 0); }},
        {"Free", [g](GraphLibrary& l) { return l.Free(g); }},
    };
}

// Every name in kGraphFunctionNames must resolve with the export prefix added in front.
TEST_F(ArgumentTest, AllFunctionsAreExportedUnderTheirNames) {
    for (const char* name : dravin::kGraphFunctionNames) {
        const std::string full = std::string(dravin::kGraphExportPrefix) + name;
        EXPECT_NE(lib.Symbol(full.c_str()), nullptr) << full;
    }
    // This internal C++ symbol must not be visible through the library's symbol table.
    EXPECT_EQ(lib.Symbol("_ZN6dravin13GraphInstanceC1EiP7QWidgetii"), nullptr) << "internals stay hidden";
}

TEST_F(ArgumentTest, UnknownAndUncreatedInstancesAreRefused) {
    // Every row of CallsOn must give its expected value for each of these numbers, Free included.
    for (int g : {-1, 5, 1000, 0, 4}) {  // 0 and 4 exist as numbers but were never created
        for (const BadCall& c : CallsOn(g)) EXPECT_EQ(c.call(lib), c.expected) << c.what << " on " << g;
    }
    // After Free the instance refuses again.
    Create(2);
    // Free succeeds once, and the same calls on instance 2 are then refused again.
    ASSERT_EQ(lib.Free(2), kGraphTrue);
    // Clearing the flag tells the fixture the instance is already freed, so it will not free it
    // again at teardown.
    created[2] = false;
    for (const BadCall& c : CallsOn(2)) EXPECT_EQ(c.call(lib), c.expected) << c.what << " after Free";
}

// Instance 0 is live. Each row breaks a single argument: a null pointer, an id, layer, mark or
// item out of range, a size that fits no point layout, or a call that does not fit the instance's
// current state.
TEST_F(ArgumentTest, BadValuesOnALiveInstanceAreRefused) {
    Create(0);
    double values[4] = {};
    int32_t flag = 0;
    float out = 0;
    // Worked cases: in "size mismatch", 33 bytes for 4 values divides into no point size. In "too
    // many", 1 << 30 bytes over 1 << 28 values is a consistent 4 bytes each, but the count is far
    // beyond the 4-double buffer, so the call must be refused without reading past it.
    // "GetMarkData unplaced" asks for mark 0 before any data has been set or any mark placed.
    const BadCall rows[] = {
        {"Init null host", [](GraphLibrary& l) { return l.Init(1, nullptr, 10, 10); }},
        {"Init non-widget host", [&values](GraphLibrary& l) { return l.Init(1, values, 10, 10); }},
        {"Init negative size", [this](GraphLibrary& l) { return l.Init(1, host.get(), -1, 10); }},
        {"Init instance 5", [this](GraphLibrary& l) { return l.Init(5, host.get(), 10, 10); }},
        {"Resize negative", [](GraphLibrary& l) { return l.Resize(0, -5, 10); }},
        {"Resize huge", [](GraphLibrary& l) { return l.Resize(0, 100000, 10); }},
        {"LoadInfoFromFile null", [](GraphLibrary& l) { return l.LoadInfoFromFile(0, nullptr); }},
        {"GetDataInfo null", [](GraphLibrary& l) { return l.GetDataInfo(0, nullptr); }},
        {"SetDataInfo null", [](GraphLibrary& l) { return l.SetDataInfo(0, nullptr); }},
        {"GetDesignInfo null", [](GraphLibrary& l) { return l.GetDesignInfo(0, nullptr); }},
        {"SetDesignInfo null", [](GraphLibrary& l) { return l.SetDesignInfo(0, nullptr); }},
        {"AddNewLayer 0", [](GraphLibrary& l) { return l.AddNewLayer(0, 0, 0xFF00FF00); }},
        {"AddNewLayer 4", [](GraphLibrary& l) { return l.AddNewLayer(0, 4, 0xFF00FF00); }},
        {"SetData layer -1", [&values](GraphLibrary& l) { return l.SetData(0, -1, values, 4, 32, 0); }},
        {"SetData layer 4", [&values](GraphLibrary& l) { return l.SetData(0, 4, values, 4, 32, 0); }},
        {"SetData null", [](GraphLibrary& l) { return l.SetData(0, 0, nullptr, 4, 32, 0); }},
        {"SetData negative count", [&values](GraphLibrary& l) { return l.SetData(0, 0, values, -4, 32, 0); }},
        {"SetData size mismatch", [&values](GraphLibrary& l) { return l.SetData(0, 0, values, 4, 33, 0); }},
        {"SetData too many", [&values](GraphLibrary& l) { return l.SetData(0, 0, values, 1 << 28, 1 << 30, 0); }},
        {"ClearData layer 9", [](GraphLibrary& l) { return l.ClearData(0, 9); }},
        {"TimeMark on a spectrum", [](GraphLibrary& l) { return l.TimeMark(0, 0, 0); }},
        {"SetMode 5", [](GraphLibrary& l) { return l.SetMode(0, 5); }},
        {"SetMode -1", [](GraphLibrary& l) { return l.SetMode(0, -1); }},
        {"SetMarkCount -1", [](GraphLibrary& l) { return l.SetMarkCount(0, -1); }},
        {"SetMarkVisible 0", [](GraphLibrary& l) { return l.SetMarkVisible(0, 0, -1); }},
        {"SetMarkVisible 5", [](GraphLibrary& l) { return l.SetMarkVisible(0, 5, -1); }},
        {"SetMarkPosition layer 1", [](GraphLibrary& l) { return l.SetMarkPosition(0, 1, 0, 0); }},
        {"SetMarkPosition mark 4", [](GraphLibrary& l) { return l.SetMarkPosition(0, 0, 4, 0); }},
        {"SetMarkPosition -1", [](GraphLibrary& l) { return l.SetMarkPosition(0, 0, 0, -1); }},
        {"GetMarkData null", [](GraphLibrary& l) { return l.GetMarkData(0, 0, 0, 1, nullptr); }},
        {"GetMarkData item 7", [&out](GraphLibrary& l) { return l.GetMarkData(0, 0, 0, 7, &out); }},
        {"GetMarkData unplaced", [&out](GraphLibrary& l) { return l.GetMarkData(0, 0, 0, 1, &out); }},
        {"SetCustomText null", [](GraphLibrary& l) { return l.SetCustomText(0, 9, nullptr); }},
        {"SetCustomText unknown id", [](GraphLibrary& l) { return l.SetCustomText(0, 40, "x"); }},
        {"SetCustomText bound axis text", [](GraphLibrary& l) { return l.SetCustomText(0, 3, "x"); }},
        {"GetCustomTextChecked null", [](GraphLibrary& l) { return l.GetCustomTextChecked(0, 10, nullptr); }},
        {"GetCustomTextChecked id -1", [&flag](GraphLibrary& l) { return l.GetCustomTextChecked(0, -1, &flag); }},
        {"SetCustomTextChecked id 64", [](GraphLibrary& l) { return l.SetCustomTextChecked(0, 64, -1); }},
        {"GetCustomTextVisible null", [](GraphLibrary& l) { return l.GetCustomTextVisible(0, 10, nullptr); }},
        {"SetCustomTextVisible id 99", [](GraphLibrary& l) { return l.SetCustomTextVisible(0, 99, 0); }},
        {"SetTextFont null", [](GraphLibrary& l) { return l.SetTextFont(0, nullptr, 10); }},
        {"SetTextFont empty", [](GraphLibrary& l) { return l.SetTextFont(0, "", 10); }},
        {"SetTextFont size 0", [](GraphLibrary& l) { return l.SetTextFont(0, "Arial", 0); }},
        {"SetTextFont size 500", [](GraphLibrary& l) { return l.SetTextFont(0, "Arial", 500); }},
        {"GetBandPowerArea null", [](GraphLibrary& l) { return l.GetBandPowerArea(0, nullptr, nullptr); }},
        {"SetBandPowerArea negative", [](GraphLibrary& l) { return l.SetBandPowerArea(0, -3, 10); }},
        {"SetBandPowerText null", [](GraphLibrary& l) { return l.SetBandPowerText(0, nullptr); }},
        {"SetMaskLayer null", [](GraphLibrary& l) { return l.SetMaskLayer(0, nullptr, 4); }},
        {"SetMaskLayer negative", [](GraphLibrary& l) { float m = 0; return l.SetMaskLayer(0, &m, -1); }},
        {"MinMaxHoldInit layer 1", [](GraphLibrary& l) { return l.MinMaxHoldInit(0, 1); }},
    };
    // Every row is run on the same instance, so each refusal must leave it usable for the rows
    // that follow.
    for (const BadCall& c : rows) EXPECT_EQ(c.call(lib), c.expected) << c.what;
    // The instance is still whole.
    EXPECT_EQ(lib.Render(0, 0.2f), kGraphTrue);
    // Render must still return kGraphTrue for -1 and for NaN as its float argument.
    EXPECT_EQ(lib.Render(0, -1.0f), kGraphTrue);
    EXPECT_EQ(lib.Render(0, NAN), kGraphTrue);
}

// A worker thread, which did not create instance 0, runs every row of CallsOn(0) and then an Init.
// Its results are stored and checked only after join, so all EXPECTs run on the test thread.
TEST_F(ArgumentTest, CallsFromAnotherThreadAreRefused) {
    Create(0);
    std::vector<int32_t> results;
    std::thread worker([this, &results] {
        for (const BadCall& c : CallsOn(0)) results.push_back(c.call(lib));
        results.push_back(lib.Init(1, host.get(), 10, 10));
    });
    worker.join();
    const std::vector<BadCall> calls = CallsOn(0);
    // There is one result per row plus one for the Init, so the indices line up with the calls
    // list built here.
    ASSERT_EQ(results.size(), calls.size() + 1);
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(results[i], calls[i].expected) << calls[i].what;
    EXPECT_EQ(results.back(), kGraphFalse) << "Init";
    // The refused calls, Free among them, must have left instance 0 in working order.
    EXPECT_EQ(lib.Render(0, 0.2f), kGraphTrue) << "the instance is untouched";
}

// Init on an existing instance must throw away its data and marks, and the instance must keep
// answering after its host widget has been destroyed.
TEST_F(ArgumentTest, SecondInitStartsAfreshAndHostDeathIsSafe) {
    Create(3);
    const int16_t samples[3] = {1, 2, 3};
    // Three int16 samples in 6 bytes, so each point is 2 bytes.
    ASSERT_EQ(lib.SetData(3, 0, samples, 3, 6, 0), kGraphTrue);
    ASSERT_EQ(lib.SetMarkPosition(3, 0, 0, 1), kGraphTrue);
    Create(3);  // again, on the same host
    float v = 0;
    // The result of SetMarkCount is not checked; what matters is that mark 0 now has no value,
    // because the second Init dropped the samples.
    lib.SetMarkCount(3, 1);
    EXPECT_EQ(lib.GetMarkData(3, 0, 0, 1, &v), kGraphFalse) << "no data, no mark";
    // The host goes first; the graph's calls still answer.
    host.reset();
    EXPECT_EQ(lib.Resize(3, 50, 50), kGraphTrue);
    EXPECT_EQ(lib.Render(3, 0.2f), kGraphTrue);
    EXPECT_EQ(lib.Free(3), kGraphTrue);
    // Instance 3 is already freed, so the fixture must not free it again.
    created[3] = false;
}

}  // namespace
