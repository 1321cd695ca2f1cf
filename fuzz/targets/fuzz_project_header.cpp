// The file utility's reading of a project file's header line, in a folder that holds
// an IQ file: whatever the header says, the record names only files of that folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "FuzzEntry.h"
#include "FuzzTempDir.h"
#include "Quorel2FileUtil/CQrFileManage.h"
#include "Quorel2FileUtil/QrProjectFormat.h"

namespace {

constexpr std::uintmax_t kIqBytes = 1u << 20;  // the least a listed pair has

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const auto folder = FuzzTempDir() / "pairs";
    std::filesystem::create_directories(folder);
    FuzzWriteFile(folder / "rec.iqq", nullptr, 0);
    std::filesystem::resize_file(folder / "rec.iqq", kIqBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto project = FuzzTempDir() / "pairs" / "rec.qpj";
    FuzzWriteFile(project, data, size);
    qr::CQrFileManage manage;
    qr::QrProjectInfo_t info;
    if (manage.ReadProjectHeader(project, 0, info)) {
        if (!info.szIQFileName.empty() && !qr::QrIsPlainFileName(info.szIQFileName)) std::abort();
    }
    manage.ScanFolder(project.parent_path());
    for (const auto& listed : manage.m_vecProject) {
        if (!qr::QrIsPlainFileName(listed.szIQFileName)) std::abort();
    }
    return 0;
}
