/*
 * Parses the line-based design format into a GraphDesign. Parse checks the size, copies the given
 * design, empties its text list and runs a Parser over the copy; the caller's design is replaced
 * only if every line parses. Parser::Run splits the text into lines, skips blank and comment lines
 * and passes each of the rest to Line. Line sends headers to Header and key-value pairs to the
 * handler of the current section. Header sets that section and, for a text section, appends the
 * item that later TextKey calls fill in. Small To* helpers turn value words into numbers, colours,
 * flags and enums, and each fails unless the whole word is used.
 */
#include "DesignFileReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace dravin {

namespace {

// Upper bounds the reader enforces on values, so a design file cannot ask for huge margins,
// offsets, line widths or strings.
constexpr int kMaxMargin = 1000;
constexpr int kMaxDivisions = 50;
constexpr int kMaxOffset = 4000;
constexpr std::size_t kMaxTextRows = 4;
constexpr int kMaxTextWeight = 100;
constexpr float kMinLineWidth = 0.25f;
constexpr float kMaxLineWidth = 20.0f;
constexpr std::size_t kLabelBytes = 32;
constexpr std::size_t kMaxTextBytes = 255;

std::string_view Trim(std::string_view s) {
    // Carriage returns are trimmed, so files with CRLF line ends read the same as others.
    const char* ws = " \t\r";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// A value may be quoted to keep its outer blanks (" E ").
std::string_view Unquote(std::string_view s) {
    // Both ends must be quotes. A lone " or a value quoted on one side only stays as written.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Splits on runs of spaces and tabs. An empty or all-blank string yields no words.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

bool ToInt(std::string_view s, int& out) {
    const char* end = s.data() + s.size();
    // from_chars must use up the whole word and fit the value into an int, so "12x", " 12", "+12"
    // and out-of-range numbers are all refused.
    const auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

bool ToDouble(std::string_view s, double& out) {
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, out);
    // from_chars reads without the locale and accepts inf and nan, which isfinite then refuses.
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

bool ToColor(std::string_view s, uint32_t& out) {
    // Exactly eight hex digits with no 0x prefix, which always fits the 32-bit word.
    if (s.size() != 8) return false;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, out, 16);
    return r.ec == std::errc() && r.ptr == end;
}

bool ToBool(std::string_view s, bool& out) {
    // Spellings are matched case-sensitively, so "Yes" is an error.
    if (s == "1" || s == "yes" || s == "true") {
        out = true;
        return true;
    }
    if (s == "0" || s == "no" || s == "false") {
        out = false;
        return true;
    }
    return false;
}

bool ToFormat(std::string_view s, ValueFormat& out) {
    if (s == "number") out = ValueFormat::Number;
    else if (s == "frequency") out = ValueFormat::Frequency;
    else if (s == "time") out = ValueFormat::Time;
    else if (s == "degree") out = ValueFormat::Degree;
    else return false;
    return true;
}

bool ToStyle(std::string_view s, GraphStyle& out) {
    if (s == "spectrum") out = GraphStyle::Spectrum;
    else if (s == "samples") out = GraphStyle::Samples;
    else if (s == "power") out = GraphStyle::Power;
    else if (s == "track") out = GraphStyle::Track;
    else return false;
    return true;
}

bool ToAnchor(std::string_view s, Anchor& out) {
    static constexpr struct {
        std::string_view name;
        Anchor anchor;
    } kAnchors[] = {{"top-left", Anchor::TopLeft},       {"top", Anchor::Top},
                    {"top-right", Anchor::TopRight},     {"left", Anchor::Left},
                    {"center", Anchor::Center},          {"right", Anchor::Right},
                    {"bottom-left", Anchor::BottomLeft}, {"bottom", Anchor::Bottom},
                    {"bottom-right", Anchor::BottomRight}};
    for (const auto& a : kAnchors) {
        if (a.name == s) {
            out = a.anchor;
            return true;
        }
    }
    return false;
}

bool ToLabel(std::string_view s, char (&label)[kLabelBytes]) {
    // The label must leave room for a terminating NUL, so at most 31 bytes are accepted.
    if (s.size() >= kLabelBytes) return false;
    // The whole buffer is zeroed, so no bytes of an earlier, longer label remain after the new
    // one.
    std::memset(label, 0, kLabelBytes);
    // An empty value may have no data pointer at all, which memcpy must not be given.
    if (!s.empty()) std::memcpy(label, s.data(), s.size());
    return true;
}

class Parser {
public:
    explicit Parser(GraphDesign& d) : d_(d) {}

    bool Run(std::string_view text, std::string& error) {
        std::size_t pos = 0;
        int lineNo = 0;
        // Using <= lets a last line without a newline be read. After a trailing newline, the extra
        // empty line is skipped.
        while (pos <= text.size()) {
            auto nl = text.find('\n', pos);
            if (nl == std::string_view::npos) nl = text.size();
            // Line numbers count every line, blank and comment lines included, so errors point at
            // the file's own lines.
            ++lineNo;
            const std::string_view line = Trim(text.substr(pos, nl - pos));
            pos = nl + 1;
            // A comment must start its line; a # after a value is part of the value.
            if (line.empty() || line.front() == '#' || line.front() == ';') continue;
            std::string why;
            if (!Line(line, why)) {
                error = "line " + std::to_string(lineNo) + ": " + why;
                return false;
            }
        }
        return true;
    }

private:
    enum class Section { None, Graph, Colors, Text };

    bool Line(std::string_view line, std::string& why) {
        if (line.front() == '[') return Header(line, why);
        // The line is split at the first =, so a value may itself contain =. An empty key still
        // reaches the section handler and fails there.
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            why = "expected key = value";
            return false;
        }
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        bool ok = false;
        switch (section_) {
        case Section::Graph: ok = GraphKey(key, value); break;
        case Section::Colors: ok = ColorKey(key, value); break;
        case Section::Text: ok = TextKey(key, value); break;
        // Keys that come before any header are an error rather than being dropped.
        case Section::None: why = "key outside a section"; return false;
        }
        if (!ok) why = "bad key or value: " + std::string(key);
        return ok;
    }

    bool Header(std::string_view line, std::string& why) {
        if (line.back() != ']') {
            why = "unclosed section";
            return false;
        }
        // The brackets are stripped and the inside is split into words, so [ text  3 ] reads as
        // [text 3].
        const auto words = Words(line.substr(1, line.size() - 2));
        if (words.size() == 1 && words[0] == "graph") {
            section_ = Section::Graph;
            return true;
        }
        if (words.size() == 1 && words[0] == "colors") {
            section_ = Section::Colors;
            return true;
        }
        int id = -1;
        // Text ids must lie in 0..kMaxTextId.
        if (words.size() == 2 && words[0] == "text" && ToInt(words[1], id) && id >= 0 &&
            id <= kMaxTextId) {
            // A second section with the same id fails the parse.
            if (d_.FindText(id) != nullptr) {
                why = "text " + std::to_string(id) + " given twice";
                return false;
            }
            TextItem item;
            item.id = id;
            // The new item is appended before the section switches, so TextKey can always write to
            // texts.back().
            d_.texts.push_back(item);
            section_ = Section::Text;
            return true;
        }
        why = "unknown section";
        return false;
    }

    bool GraphKey(std::string_view key, std::string_view v) {
        GraphDataInfo_t& data = d_.data;
        GraphDesignInfo_t& look = d_.look;
        if (key == "style") return ToStyle(v, d_.style);
        if (key == "margins") {
            const auto w = Words(v);
            int m[4];
            // All four values must parse and lie in 0..kMaxMargin before any margin is assigned.
            if (w.size() != 4) return false;
            for (int i = 0; i < 4; ++i) {
                if (!ToInt(w[i], m[i]) || m[i] < 0 || m[i] > kMaxMargin) return false;
            }
            d_.marginLeft = m[0];
            d_.marginTop = m[1];
            d_.marginRight = m[2];
            d_.marginBottom = m[3];
            return true;
        }
        if (key == "points") return ToInt(v, data.nPointCount) && data.nPointCount >= 0;
        if (key == "bytes_per_value") return ToInt(v, data.nBytesPerValue);
        if (key == "data_kind") return ToInt(v, data.nDataKind);
        if (key == "x_start") return ToDouble(v, data.dXStart);
        if (key == "x_end") return ToDouble(v, data.dXEnd);
        if (key == "y_bottom") return ToDouble(v, data.dYBottom);
        if (key == "y_top") return ToDouble(v, data.dYTop);
        // A zero x unit is refused, and y_gap must be positive.
        if (key == "x_unit") return ToDouble(v, data.dXUnit) && data.dXUnit != 0.0;
        if (key == "y_gap") return ToDouble(v, data.dYGap) && data.dYGap > 0.0;
        if (key == "first") return ToInt(v, look.nFirstPoint);
        if (key == "last") return ToInt(v, look.nLastPoint);
        if (key == "x_format") return ToFormat(v, d_.xFormat);
        if (key == "y_format") return ToFormat(v, d_.yFormat);
        if (key == "x_divisions") {
            return ToInt(v, d_.xDivisions) && d_.xDivisions >= 1 && d_.xDivisions <= kMaxDivisions;
        }
        if (key == "x_ticks") return ToBool(v, d_.xTicks);
        if (key == "y_ticks") return ToBool(v, d_.yTicks);
        if (key == "fill") return ToBool(v, d_.fill);
        if (key == "mark_tags") return ToBool(v, d_.markTags);
        // The mark count must lie in 0..kGraphMarkCount.
        if (key == "marks") return ToInt(v, d_.marks) && d_.marks >= 0 && d_.marks <= kGraphMarkCount;
        if (key == "mask_color") return ToColor(v, d_.maskColor);
        if (key == "label_x") return ToLabel(Unquote(v), look.szLabelX);
        if (key == "label_y") return ToLabel(Unquote(v), look.szLabelY);
        if (key == "label_3") return ToLabel(Unquote(v), look.szLabel3);
        if (key == "label_4") return ToLabel(Unquote(v), look.szLabel4);
        if (key == "line_width") {
            double w = 0;
            // The width is checked as a double against 0.25..20 before it is narrowed to float.
            if (!ToDouble(v, w) || w < kMinLineWidth || w > kMaxLineWidth) return false;
            look.fLineWidth = static_cast<float>(w);
            return true;
        }
        if (key == "time_axis") return ToInt(v, look.nTimeAxis);
        // An unknown key in [graph] is an error.
        return false;
    }

    bool ColorKey(std::string_view key, std::string_view v) {
        GraphDesignInfo_t& look = d_.look;
        // The table is not static because it holds pointers into this parser's design.
        const struct {
            std::string_view name;
            uint32_t* word;
        } kWords[] = {{"background", &look.crBackground}, {"axis", &look.crAxis},
                      {"grid", &look.crGrid},             {"text", &look.crText},
                      {"text_focus", &look.crTextFocus},  {"text_select", &look.crTextSelect},
                      {"data", &look.crData},             {"fade", &look.crFade},
                      {"drag", &look.crDrag},             {"max_hold", &look.crMaxHold},
                      {"min_hold", &look.crMinHold}};
        for (const auto& w : kWords) {
            // A colour is written only when the key matches, and unknown colour names fail.
            if (w.name == key) return ToColor(v, *w.word);
        }
        return false;
    }

    bool TextKey(std::string_view key, std::string_view v) {
        TextItem& t = d_.texts.back();
        if (key == "name") {
            // The value is assigned before the length check. An over-long value still fails the
            // whole parse, and Parse then throws away the copy.
            t.name = std::string(Unquote(v));
            return t.name.size() <= kMaxTextBytes;
        }
        if (key == "text") {
            t.text = std::string(Unquote(v));
            return t.text.size() <= kMaxTextBytes;
        }
        if (key == "at") {
            const auto w = Words(v);
            // Compared as a range, not through abs, which has no value for the lowest int.
            auto inRange = [](int offset) { return offset >= -kMaxOffset && offset <= kMaxOffset; };
            // Three words: an anchor name, then x and y offsets, each within ±kMaxOffset.
            return w.size() == 3 && ToAnchor(w[0], t.anchor) && ToInt(w[1], t.dx) &&
                   ToInt(w[2], t.dy) && inRange(t.dx) && inRange(t.dy);
        }
        // line is a double limited to ±kMaxDivisions.
        if (key == "line") return ToDouble(v, t.line) && std::abs(t.line) <= kMaxDivisions;
        if (key == "align") {
            const auto w = Words(v);
            // The horizontal word comes first, then the vertical one, e.g. "center middle".
            if (w.size() != 2) return false;
            if (w[0] == "left") t.hAlign = HAlign::Left;
            else if (w[0] == "center") t.hAlign = HAlign::Center;
            else if (w[0] == "right") t.hAlign = HAlign::Right;
            else return false;
            if (w[1] == "top") t.vAlign = VAlign::Top;
            else if (w[1] == "middle") t.vAlign = VAlign::Middle;
            else if (w[1] == "bottom") t.vAlign = VAlign::Bottom;
            else return false;
            return true;
        }
        if (key == "rows") {
            // A repeated rows key replaces the earlier list rather than adding to it.
            t.rows.clear();
            for (std::string_view w : Words(v)) {
                double line = 0;
                // Between one and kMaxTextRows values, each within ±kMaxDivisions. A fifth value
                // fails the line.
                if (!ToDouble(w, line) || std::abs(line) > kMaxDivisions || t.rows.size() >= kMaxTextRows) return false;
                t.rows.push_back(line);
            }
            return !t.rows.empty();
        }
        if (key == "weight") return ToInt(v, t.weight) && t.weight >= 1 && t.weight <= kMaxTextWeight;
        if (key == "focus") return ToBool(v, t.focusable);
        if (key == "check") return ToBool(v, t.checkable);
        if (key == "checked") return ToBool(v, t.checked);
        if (key == "visible") return ToBool(v, t.visible);
        if (key == "box") return ToBool(v, t.box);
        if (key == "bold") return ToBool(v, t.bold);
        if (key == "trace") return ToBool(v, t.trace);
        if (key == "color") {
            // hasColor records whether this text has its own colour, and a bad colour word fails
            // the line.
            t.hasColor = ToColor(v, t.argb);
            return t.hasColor;
        }
        return false;
    }

    GraphDesign& d_;
    Section section_ = Section::None;
};

}  // namespace

bool DesignFileReader::Parse(std::string_view text, GraphDesign& design, std::string& error) {
    // The size check comes first, so an oversized text is refused before any line is read.
    if (text.size() > kMaxFileBytes) {
        error = "file too large";
        return false;
    }
    // Working on a copy is what leaves design unchanged when a later line fails, even after
    // earlier lines have set values.
    GraphDesign work = design;
    // Fields other than texts keep the base design's values wherever the file gives no key for
    // them.
    work.texts.clear();  // a file lists all of its texts
    Parser parser(work);
    if (!parser.Run(text, error)) return false;
    design = std::move(work);
    return true;
}

bool DesignFileReader::ReadFile(const std::string& path, GraphDesign& design, std::string& error) {
    // Binary mode leaves line ends untouched, and Trim removes the carriage returns.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string text;
    // One byte more than the limit is read, so a larger file still reaches Parse and is refused as
    // too large instead of being silently cut short.
    text.resize(kMaxFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount gives the number of bytes actually read, which shrinks the buffer to the file's size.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A short read sets eof and fail, which are expected here; only bad signals a read error.
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return Parse(text, design, error);
}

}  // namespace dravin
