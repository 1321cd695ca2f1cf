// The project-file half of a partial save: from the source's lines after its header,
// picks the power lines of seconds from+1..to with their GPS lines, renumbers them
// from 1, and puts the new header before the first one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qr {

class CQrPowerLogCut {
public:
    CQrPowerLogCut(std::int32_t fromSecond, std::int32_t toSecond, std::string header);

    // Takes the next source line; appends the lines to write to `out`. Returns false
    // when reading should end here.
    bool Feed(std::string_view line, std::vector<std::string>& out);

    std::int64_t Kept() const { return kept_; }
    // Every second of the range had its power line.
    bool Complete() const { return kept_ == static_cast<std::int64_t>(to_) - from_; }

    // A kept power line with its time index replaced: fields 0 to 6 as they were, then
    // the new index. Lines of the usual layout come out as if everything from "TIME,"
    // on had been replaced; a line without "TIME," there gets the same layout.
    static std::string RenumberPowerLine(const std::vector<std::string_view>& fields, std::int64_t newIndex);

private:
    std::int32_t from_;
    std::int32_t to_;
    std::string header_;
    std::int64_t kept_ = 0;
    bool headerWritten_ = false;
    bool stop_ = false;
};

}  // namespace qr
