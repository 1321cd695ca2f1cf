// Listing a folder: only valid pairs, in name order.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Quorel2FileUtil/CQrFileManage.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

using namespace qr;
using namespace qrtest;

namespace {
// The least IQ size the header reader accepts.
constexpr std::uint64_t kMiB = 1048576;

// Writes a 10 MHz header naming `iqName`. With `writeIq` false, the header names an IQ file that
// does not exist.
void WritePair(const std::filesystem::path& folder, const std::string& project, const std::string& iqName,
               std::uint64_t iqBytes, bool writeIq = true) {
    QrWriteTestProject(folder / project, QrTestProjectSpec::Canonical(iqName, 10000000, 433920000, false, 2));
    if (writeIq) QrWriteSparse(folder / iqName, iqBytes);
}
}  // namespace

TEST(ScanFolder, ListsOnlyValidPairsInNameOrder) {
    QrTestDir dir;
    const auto f = dir / "scan";
    std::filesystem::create_directory(f);
    // 40000000 * 3 bytes, which is 3 whole seconds at 4 * 10000000 bytes per second.
    WritePair(f, "b_valid.qpj", "b_valid.iqq", 40000000 * 3);
    WritePair(f, "a_valid.qpj", "a_valid.iqq", kMiB);
    WritePair(f, "qpj", "noext.iqq", kMiB);                     // no '.': the whole name is the extension
    // Upper- and mixed-case extensions are not listed, even though their pairs are otherwise
    // valid.
    WritePair(f, "CAPS.QPJ", "caps.iqq", kMiB);                 // extension compared exactly
    WritePair(f, "Mixed.Qpj", "mixed.iqq", kMiB);
    WritePair(f, "missing_iq.qpj", "nothere.iqq", kMiB, false);
    WritePair(f, "tiny_iq.qpj", "tiny.iqq", kMiB - 1);
    WritePair(f, "escape.qpj", "../escape.iqq", kMiB);  // the file exists, outside the folder
    // None of these is a valid pair: a folder with the project extension, another extension, a
    // binary file, a double extension, an empty hidden file and a FIFO.
    std::filesystem::create_directory(f / "folder.qpj");
    QrWriteFileBytes(f / "notes.txt", "hello");
    QrWriteFileBytes(f / "garbage.qpj", std::string("\x00\x01\x02\x03garbage", 11));
    WritePair(f, "valid.qpj.bak", "bak.iqq", kMiB);
    QrWriteFileBytes(f / ".c.qpj.x1y2.part", "");
    ASSERT_EQ(::mkfifo((f / "pipe.qpj").c_str(), 0644), 0);  // must not hang the scan

    CQrFileManage manage;
    // Stale entries placed here must be gone after the scan.
    manage.m_vecProject.resize(3);  // a previous listing is replaced
    manage.ScanFolder(f);
    std::vector<std::string> names;
    for (const auto& info : manage.m_vecProject) {
        names.push_back(info.szProjectName);
        // Scanned entries carry index -1.
        EXPECT_EQ(info.nIndex, -1);
    }
    // Only these three are listed: sorted by name, with the tiny IQ, missing IQ and escaping IQ
    // name rejected.
    EXPECT_EQ(names, (std::vector<std::string>{"a_valid.qpj", "b_valid.qpj", "qpj"}));
    ASSERT_EQ(manage.m_vecProject.size(), 3u);
    EXPECT_EQ(manage.m_vecProject[1].nTotalSeconds, 3u);
    EXPECT_EQ(manage.m_vecProject[1].szIQFileName, "b_valid.iqq");
}

TEST(ScanFolder, MissingFolderListsNothing) {
    QrTestDir dir;
    CQrFileManage manage;
    manage.m_vecProject.resize(2);
    // A missing folder and an empty folder both leave an emptied list.
    manage.ScanFolder(dir / "absent");
    EXPECT_TRUE(manage.m_vecProject.empty());
    manage.ScanFolder(dir.Path());
    EXPECT_TRUE(manage.m_vecProject.empty());
}
