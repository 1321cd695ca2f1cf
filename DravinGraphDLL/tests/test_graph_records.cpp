// The two set-up records and the design files: byte-exact round trips, what each
// instance starts with, and which design files load.

#include <cstring>
#include <set>

#include "GraphTestSupport.h"

namespace {

using dravin::kGraphFalse;
using dravin::kGraphTrue;

// Adds a pointer-sweep helper to the graph fixture so that the tests can see which texts a design
// makes focusable.
class RecordTest : public GraphFixture {
protected:
    // The focusable texts found by sweeping the pointer over the whole canvas.
    std::set<int> FocusableTexts(int g, int width, int height) {
        // The sweep steps 3 pixels in each direction, so it reaches about 67 by 50 positions on a
        // 200 by 150 canvas. Each position is reported as a pointer move, and the focused index is
        // read back after each one. The set keeps each distinct index once, including whatever
        // index is returned when nothing is focused.
        std::set<int> seen;
        for (int y = 0; y < height; y += 3) {
            for (int x = 0; x < width; x += 3) {
                lib.InputUpdate(g, x, y, 0, 0, 0, 1);
                seen.insert(lib.GetFocusedTextIndex(g));
            }
        }
        return seen;
    }
};

TEST_F(RecordTest, DataRecordRoundTripsEveryByteOnEachInstance) {
    for (int g = 0; g < dravin::kGraphInstanceCount; ++g) {
        Create(g, 200, 150);
        unsigned char raw[sizeof(GraphDataInfo_t)];
        // Byte i gets i*7+g, wrapped to 8 bits, so each instance sees a different pattern. For
        // example, byte 3 of instance 2 is 23.
        for (std::size_t i = 0; i < sizeof raw; ++i) raw[i] = static_cast<unsigned char>(i * 7 + g);
        GraphDataInfo_t in;
        std::memcpy(&in, raw, sizeof in);
        // The x unit is overwritten after the copy, so its new bytes are also part of what must
        // come back unchanged.
        in.dXUnit = 1.0;  // keep the drawing sane; all other bytes are arbitrary
        ASSERT_EQ(lib.SetDataInfo(g, &in), kGraphTrue);
        GraphDataInfo_t out;
        // Prefilling with 0xEE shows a Get that leaves any byte unwritten, unless the input
        // happened to hold 0xEE at that byte too.
        std::memset(&out, 0xEE, sizeof out);
        ASSERT_EQ(lib.GetDataInfo(g, &out), kGraphTrue);
        EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0) << "instance " << g;
        // Only the return from Render matters here; nothing is checked about what it draws.
        lib.Render(g, 0.0f);  // odd values must not upset the drawing
    }
}

TEST_F(RecordTest, DesignRecordRoundTripsEveryByteOnEachInstance) {
    for (int g = 0; g < dravin::kGraphInstanceCount; ++g) {
        Create(g, 200, 150);
        GraphDesignInfo_t in;
        auto* bytes = reinterpret_cast<unsigned char*>(&in);
        // This uses a multiplier of 13 and no fix-up, since the design record has no divisor to
        // keep nonzero.
        for (std::size_t i = 0; i < sizeof in; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + g);
        ASSERT_EQ(lib.SetDesignInfo(g, &in), kGraphTrue);
        GraphDesignInfo_t out;
        ASSERT_EQ(lib.GetDesignInfo(g, &out), kGraphTrue);
        EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0) << "instance " << g;
        lib.Render(g, 0.0f);
    }
}

// The record is written at raw offsets 36, 44 and 76 and read back through the named fields, which
// pins those fields to those offsets.
TEST_F(RecordTest, FieldsSitAtTheOffsetsTheCallersUse) {
    // The application reads and writes some fields by byte position; check the
    // library's view of a record written that way.
    Create(0);
    GraphDataInfo_t info;
    ASSERT_EQ(lib.GetDataInfo(0, &info), kGraphTrue);
    auto* raw = reinterpret_cast<unsigned char*>(&info);
    const double yBottom = -87.5;
    const double yTop = -12.5;
    // The holds start at 0 on each instance, so -1 makes a change visible.
    const int32_t maxHold = -1;
    std::memcpy(raw + 36, &yBottom, sizeof yBottom);
    std::memcpy(raw + 44, &yTop, sizeof yTop);
    std::memcpy(raw + 76, &maxHold, sizeof maxHold);
    ASSERT_EQ(lib.SetDataInfo(0, &info), kGraphTrue);
    GraphDataInfo_t back;
    lib.GetDataInfo(0, &back);
    EXPECT_EQ(Field(back.dYBottom), yBottom);
    EXPECT_EQ(Field(back.dYTop), yTop);
    EXPECT_EQ(back.nMaxHold, -1);
}

// One row gives the values an instance must have right after Create, before any design file is
// loaded.
struct InstanceDefaults {
    int graph;
    int32_t bytesPerValue;
    int32_t lastPoint;
    const char* labelY;
    int32_t timeAxis;
};

TEST_F(RecordTest, EachInstanceStartsWithItsDesign) {
    // Instances 3 and 4 are expected to start with the same values.
    const InstanceDefaults rows[] = {
        {0, 8, 1023, "dBm", 0}, {1, 8, 1000, "dBm", 1}, {2, 12, 0, " N ", 0}, {3, 2, 3276, " ", 0}, {4, 2, 3276, " ", 0}};
    for (const InstanceDefaults& row : rows) {
        Create(row.graph, 200, 150);
        GraphDataInfo_t data;
        GraphDesignInfo_t look;
        ASSERT_EQ(lib.GetDataInfo(row.graph, &data), kGraphTrue);
        ASSERT_EQ(lib.GetDesignInfo(row.graph, &look), kGraphTrue);
        EXPECT_EQ(data.nBytesPerValue, row.bytesPerValue) << row.graph;
        EXPECT_EQ(look.nLastPoint, row.lastPoint) << row.graph;
        EXPECT_STREQ(look.szLabelY, row.labelY) << row.graph;
        EXPECT_EQ(look.nTimeAxis, row.timeAxis) << row.graph;
        // The callers divide by the x unit and step by the gap: never zero.
        EXPECT_NE(Field(data.dXUnit), 0.0) << row.graph;
        EXPECT_GT(Field(data.dYGap), 0.0) << row.graph;
        // The hold counters and the two colours are expected to match on every instance, whatever
        // its design.
        EXPECT_EQ(data.nMinHold, 0);
        EXPECT_EQ(data.nMaxHold, 0);
        EXPECT_EQ(look.crBackground, 0xFF000000u);
        EXPECT_EQ(look.crText, 0x000E7AE8u);
    }
}

TEST_F(RecordTest, ShippedDesignFilesLoadByPlainName) {
    const struct {
        int graph;
        const char* file;
    } rows[] = {{0, "Spectrum.dgd"}, {1, "Power.dgd"}, {2, "GPS.dgd"}, {3, "IQData.dgd"}, {0, "FileUtilSpectrum.dgd"}};
    for (const auto& row : rows) {
        if (!created[row.graph]) Create(row.graph, 200, 150);
        EXPECT_EQ(lib.LoadInfoFromFile(row.graph, row.file), kGraphTrue) << row.file;
    }
}

TEST_F(RecordTest, DesignFileValuesReachTheRecords) {
    Create(0);
    // The appended section sets the x unit, label 4 and line width. The other expected values are
    // the ones the test design text gives, with a point count of 101 paired with a last point of
    // 100.
    const std::string path = WriteDesign("Test.dgd", TestDesignText() + "[graph]\nx_unit = 1000\nlabel_4 = dB\nline_width = 2\n");
    ASSERT_EQ(lib.LoadInfoFromFile(0, path.c_str()), kGraphTrue);
    GraphDataInfo_t data;
    GraphDesignInfo_t look;
    lib.GetDataInfo(0, &data);
    lib.GetDesignInfo(0, &look);
    EXPECT_EQ(data.nPointCount, 101);
    EXPECT_EQ(Field(data.dXStart), 1000.0);
    EXPECT_EQ(Field(data.dXUnit), 1000.0);
    EXPECT_EQ(Field(data.dYGap), 10.0);
    EXPECT_EQ(look.nLastPoint, 100);
    EXPECT_EQ(look.crData, 0xFF00FF00u);
    EXPECT_EQ(look.crText, 0x000000FFu);
    EXPECT_STREQ(look.szLabelY, "dBm");
    EXPECT_STREQ(look.szLabel4, "dB");
    EXPECT_EQ(look.fLineWidth, 2.0f);
}

TEST_F(RecordTest, DesignFilesThatDoNotLoadLeaveAUsableGraph) {
    Create(0);
    // An x unit of 0 must be refused, because the loop below also expects the x unit to stay
    // nonzero after each failed load.
    const std::string broken = WriteDesign("Broken.dgd", "[graph]\nx_unit = 0\n");
    const std::string missingShipped = dir.filePath("Spectrum.dgd").toStdString();  // not written
    // Each name here must fail to load: a missing file, parent-folder and subfolder paths, an
    // empty name, a file with bad values, and an absolute path that was never written.
    const char* names[] = {"NoSuchDesign.dgd", "../Spectrum.dgd", "sub/Spectrum.dgd", "", broken.c_str(),
                           missingShipped.c_str()};
    for (const char* name : names) {
        EXPECT_EQ(lib.LoadInfoFromFile(0, name), kGraphFalse) << name;
        GraphDataInfo_t data;
        lib.GetDataInfo(0, &data);
        EXPECT_NE(Field(data.dXUnit), 0.0) << name;
        EXPECT_GT(data.nPointCount, 0) << name;
    }
    // A missing shipped file falls back to the built-in copy: its texts are there.
    for (int id = 9; id <= 15; ++id) EXPECT_EQ(lib.SetCustomText(0, id, "x"), kGraphTrue) << id;
}

TEST_F(RecordTest, ShippedSpectrumDesignHasTheTextsTheApplicationUses) {
    Create(0, 800, 400);
    ASSERT_EQ(lib.LoadInfoFromFile(0, "Spectrum.dgd"), kGraphTrue);
    // Custom texts: level, pre-amplifier, four marker readouts, status.
    for (int id = 9; id <= 15; ++id) EXPECT_EQ(lib.SetCustomText(0, id, "text"), kGraphTrue) << id;
    int32_t visible = 0;
    ASSERT_EQ(lib.GetCustomTextVisible(0, 15, &visible), kGraphTrue);
    EXPECT_EQ(visible, 0) << "the status text starts hidden";
    // Text 10 is set with -1 before the sweep, and the sweep then has to find it. Text 15 keeps
    // its hidden start and must not be found.
    lib.SetCustomTextVisible(0, 10, -1);
    const std::set<int> seen = FocusableTexts(0, 800, 400);
    for (int id : {2, 3, 4, 6, 7, 9, 10}) EXPECT_TRUE(seen.count(id)) << "text " << id;
    EXPECT_FALSE(seen.count(15));
}

TEST_F(RecordTest, ShippedPowerDesignLetsTheWheelReachTheLevelTexts) {
    Create(1, 800, 300);
    ASSERT_EQ(lib.LoadInfoFromFile(1, "Power.dgd"), kGraphTrue);
    // Text 9 gets a long reading before the sweep, and the sweep must still find texts 2, 3 and 7.
    EXPECT_EQ(lib.SetCustomText(1, 9, "IQ Power @10.0MHz BW"), kGraphTrue);
    const std::set<int> seen = FocusableTexts(1, 800, 300);
    for (int id : {2, 3, 7}) EXPECT_TRUE(seen.count(id)) << "text " << id;
}

}  // namespace
