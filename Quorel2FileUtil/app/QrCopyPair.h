// One checked pair as the copy dialog takes it: built from the pair's record by the
// main dialog before the dialog opens, so nothing reads the list while files move.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct QrCopyPair {
    std::string projectName;
    std::filesystem::path sourceProject;
    std::filesystem::path sourceIq;
    std::filesystem::path destProject;
    std::filesystem::path destIq;
    std::uint64_t iqBytes = 0;
};
