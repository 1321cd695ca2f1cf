/*
 * Filters a project's lines for the seconds after from_ up to to_: power lines in that span are
 * kept with their time replaced by its offset from from_, the new header is emitted just before
 * the first kept line, and other lines pass only after it. Feed returns false to end the cut once
 * stop_ is set.
 */
#include "Quorel2FileUtil/CQrPowerLogCut.h"

#include "Quorel2FileUtil/QrProjectFormat.h"

namespace qr {

CQrPowerLogCut::CQrPowerLogCut(std::int32_t fromSecond, std::int32_t toSecond, std::string header)
    : from_(fromSecond), to_(toSecond), header_(std::move(header)) {}

// Keeps the fields before the time field, comma joined, and puts the new index in place of the
// time; fields after it are dropped.
std::string CQrPowerLogCut::RenumberPowerLine(const std::vector<std::string_view>& fields, std::int64_t newIndex) {
    std::string line;
    for (std::size_t i = 0; i < kQrPowerFieldTime && i < fields.size(); ++i) {
        line.append(fields[i]);
        line.push_back(',');
    }
    line += QrFormatDecimal(newIndex);
    return line;
}

bool CQrPowerLogCut::Feed(std::string_view line, std::vector<std::string>& out) {
    if (line.substr(0, kQrPowerTag.size()) == kQrPowerTag) {
        const std::vector<std::string_view> fields = QrSplitFields(line);
        if (fields.size() <= kQrPowerFieldTime || fields[kQrPowerFieldTime].empty()) return true;
        const std::int64_t second = QrParseDecimal(fields[kQrPowerFieldTime]);
        // from_ itself is excluded: with from_ 10 and to_ 20, second 11 becomes 1 and second 20
        // becomes 10, while second 10 is skipped.
        if (second >= static_cast<std::int64_t>(from_) + 1 && second <= to_) {
            if (!headerWritten_) {
                out.push_back(header_);
                headerWritten_ = true;
            }
            out.push_back(RenumberPowerLine(fields, second - from_));
            ++kept_;
        } else if (Complete()) {
            stop_ = true;
        }
        return true;
    }
    // Lines before the first kept power line are dropped.
    if (!headerWritten_) return true;
    if (stop_) return false;
    out.emplace_back(line);
    return true;
}

}  // namespace qr
