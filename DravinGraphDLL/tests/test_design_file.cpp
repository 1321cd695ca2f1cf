// The design-file reader: the shipped files parse, mistakes are reported by line, and
// numbers read the same whatever the locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "DesignCatalog.h"
#include "DesignFileReader.h"
#include "RecordField.h"

namespace dravin {
namespace {

// Each shipped design is parsed from its built-in catalogue text into a fresh default design, and
// its style, its number of texts and a non-zero x unit are checked; the catalogue lookup itself is
// also checked, for case and for an unknown name.
TEST(DesignFileTest, ShippedFilesParseWithTheirTexts) {
    const struct {
        const char* file;
        GraphStyle style;
        std::size_t texts;
    } rows[] = {{"Spectrum.dgd", GraphStyle::Spectrum, 16}, {"Power.dgd", GraphStyle::Power, 5},
                {"GPS.dgd", GraphStyle::Track, 1},          {"IQData.dgd", GraphStyle::Samples, 2},
                {"FileUtilSpectrum.dgd", GraphStyle::Spectrum, 10}};
    for (const auto& row : rows) {
        GraphDesign d = DefaultGraphDesign();
        std::string error;
        // ASSERT stops at the first file that fails to parse and appends the reader's own error
        // text to the message.
        ASSERT_TRUE(DesignFileReader::Parse(DesignCatalog::BuiltInText(row.file), d, error)) << row.file << ": " << error;
        EXPECT_EQ(d.style, row.style) << row.file;
        EXPECT_EQ(d.texts.size(), row.texts) << row.file;
        // Field copies the double first, because gtest would otherwise bind a reference to a
        // record member that is only 4-byte aligned.
        EXPECT_NE(Field(d.data.dXUnit), 0.0) << row.file;
    }
    EXPECT_TRUE(DesignCatalog::BuiltInText("spectrum.DGD").size() > 0) << "names match without case";
    EXPECT_TRUE(DesignCatalog::BuiltInText("Other.dgd").empty());
}

TEST(DesignFileTest, MistakesAreReportedByLineAndChangeNothing) {
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"x_unit = 1\n", "line 1: key outside a section"},
        {"[graph]\nx_unit = 0\n", "line 2: bad key or value: x_unit"},
        {"[graph]\ncolour = 1\n", "line 2: bad key or value: colour"},
        {"[graph]\nmargins = 1 2 3\n", "line 2: bad key or value: margins"},
        {"[graph]\ny_gap = 1,5\n", "line 2: bad key or value: y_gap"},
        {"[colors]\ndata = FF00FF\n", "line 2: bad key or value: data"},
        {"[text 9]\n[text 9]\n", "line 2: text 9 given twice"},
        {"[text 64]\n", "line 1: unknown section"},
        {"[text 1]\nat = middle 0 0\n", "line 2: bad key or value: at"},
        {"[graph]\nlabel_y = 0123456789012345678901234567890123\n", "line 2: bad key or value: label_y"},
        {"# fine\n\n[graph\n", "line 3: unclosed section"},
        {"[graph]\nstyle\n", "line 2: expected key = value"},
    };
    for (const auto& row : rows) {
        GraphDesign d = DefaultGraphDesign();
        // The unit is taken before Parse so that it can be compared afterwards.
        const double unit = d.data.dXUnit;
        std::string error;
        EXPECT_FALSE(DesignFileReader::Parse(row.text, d, error)) << row.text;
        EXPECT_EQ(error, row.error) << row.text;
        EXPECT_EQ(Field(d.data.dXUnit), unit);
    }
}

// LC_NUMERIC is switched to a comma-decimal locale only around Parse. The current name is copied
// into a string because the pointer that setlocale returns may be overwritten by the next
// setlocale call.
TEST(DesignFileTest, NumbersIgnoreTheLocale) {
    // A desktop whose decimal point is a comma reads the same files.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    // If this locale is not installed, setlocale returns null and the locale stays as it was, so
    // the test still passes without covering the comma case.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    GraphDesign d = DefaultGraphDesign();
    std::string error;
    const bool ok = DesignFileReader::Parse("[graph]\ny_gap = 2.5\nx_unit = 1e6\nlabel_x = \" E \"\n", d, error);
    // The locale is restored before any assertion, so that a failing ASSERT cannot leave it
    // changed for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(Field(d.data.dYGap), 2.5);
    EXPECT_EQ(Field(d.data.dXUnit), 1e6);
    // The quoted value keeps its leading and trailing spaces.
    EXPECT_STREQ(d.look.szLabelX, " E ");
}

TEST(DesignFileTest, OnlyPlainNamesAreLookedUp) {
    // Empty and dot names, names with either kind of slash, and absolute paths must all give an
    // empty path.
    for (const char* bad : {"", ".", "..", "../Spectrum.dgd", "a/b.dgd", "a\\b.dgd", "/no/such/file.dgd"}) {
        EXPECT_TRUE(DesignCatalog::Locate(bad).empty()) << bad;
    }
}

}  // namespace
}  // namespace dravin
