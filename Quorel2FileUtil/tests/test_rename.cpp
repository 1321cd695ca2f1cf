// Renaming a pair: the result codes in their order, the new project file, and the
// undo when the IQ file cannot be moved.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "Quorel2FileUtil/CQrFileManage.h"
#include "Quorel2FileUtil/CQrTextWriter.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"

using namespace qr;
using namespace qrtest;
namespace fs = std::filesystem;

namespace {

// 1250000 is the least rate the header reader accepts.
constexpr std::uint32_t kRate = 1250000;
constexpr std::uint32_t kCenter = 433920000;

// Returns 0 when stat fails. Equal inodes before and after a rename show the IQ file was moved,
// not copied.
std::uint64_t InodeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

// Clears every write bit, so opening for writing fails.
void MakeReadOnly(const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::group_read); }

}  // namespace

// The new project file holds the new header and the old lines 2 onward, written as
// UTF-16LE with CR LF whatever the old file's form; the IQ file is moved, not copied.
TEST(RenameProject, RenamesThePair) {
    QrTestDir dir;
    QrTestProjectSpec spec = QrTestProjectSpec::Canonical("old.iqq", kRate, kCenter, true, 3);
    // A UTF-8, LF-ended source shows that the output form does not follow the input.
    spec.encoding = QrTestEncoding::Utf8Bom;
    spec.lineEnd = QrTestLineEnd::Lf;
    // The trailing lines include an empty line, a UTF-8 line with a non-ASCII letter, and a second
    // comma-separated line. All must survive unchanged.
    spec.trailingLines = {"", "note: Z\xC3\xBCrich", "$GAIN,1,POWER,2,K,0,TIME,99"};
    QrWriteTestProject(dir / "old.qpj", spec);
    // 4 * 1250000 * 3 + 3 bytes, which is 3 whole seconds plus bytes that make no second.
    QrWriteSparse(dir / "old.iqq", 4ull * kRate * 3 + 3);
    const std::uint64_t iqInode = InodeOf(dir / "old.iqq");

    CQrFileManage manage;
    ASSERT_EQ(manage.RenameProject(dir / "old.qpj", dir / "new name.qpj"), kQrFileOk);

    std::vector<std::string> expected = spec.Lines();
    expected[0] = "$Ver,1,IQ FileName,new name.iqq,IQ Rate,1250000,Center,433920000,Tracking,1,AGC,1";
    const std::string bytes = QrReadFileBytes(dir / "new name.qpj");
    // The golden file is the prefix `Encode` gives for no lines, followed by each line's encoding
    // with its first two bytes cut, so the prefix appears once.
    std::string golden = CQrTextWriter::Encode({});
    for (const auto& line : expected) golden += CQrTextWriter::Encode({line}).substr(2);
    EXPECT_EQ(bytes, golden);
    EXPECT_EQ(InodeOf(dir / "new name.iqq"), iqInode);

    std::vector<std::string> names;
    // Only the two new files remain: the old pair is gone and nothing temporary is left.
    for (const auto& [name, state] : QrSnapshotFolder(dir.Path())) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"new name.iqq", "new name.qpj"}));

    QrProjectInfo_t info;
    // Rereading proves the rewritten header is valid and still yields 3 seconds.
    ASSERT_TRUE(manage.ReadProjectHeader(dir / "new name.qpj", 0, info));
    EXPECT_EQ(info.szIQFileName, "new name.iqq");
    EXPECT_EQ(info.nTotalSeconds, 3u);
    EXPECT_EQ(QrRenameMessage(kQrFileOk, {}), "Completed!");
}

// Each row sets up failures; the first check in the order wins, nothing changes, and
// the message names the right file.
TEST(RenameProject, CodesInOrderChangeNothing) {
    struct Row {
        const char* what;
        std::function<void(const fs::path& dir)> setup;
        std::string newName;
        int code;
        std::string message;  // "%s" stands for the path the message names
    };
    // Row pairs fix the check order. Header invalid or missing comes first, then project access,
    // then IQ access, then an existing new project, then an existing new IQ, and last a new
    // project that cannot be created. An existing entry counts even as a dangling link or the old
    // name itself.
    const Row rows[] = {
        {"header invalid", [](const fs::path& d) {
             QrWriteTestProject(d / "old.qpj", QrTestProjectSpec::Canonical("old.iqq", kRate, kCenter, true, 2).Set("AGC", "2"));
         }, "new.qpj", kQrFileNoProjectInfo, "No QPJ File Info\n(%old.qpj)"},
        {"project missing", [](const fs::path& d) { fs::remove(d / "old.qpj"); }, "new.qpj",
         kQrFileNoProjectInfo, "No QPJ File Info\n(%old.qpj)"},
        {"project read-only", [](const fs::path& d) { MakeReadOnly(d / "old.qpj"); }, "new.qpj",
         kQrFileProjectAccess, "QPJ File Read and Write Access Error\n(%old.qpj)"},
        {"project and IQ read-only", [](const fs::path& d) {
             MakeReadOnly(d / "old.qpj");
             MakeReadOnly(d / "old.iqq");
         }, "new.qpj", kQrFileProjectAccess, "QPJ File Read and Write Access Error\n(%old.qpj)"},
        {"IQ read-only", [](const fs::path& d) { MakeReadOnly(d / "old.iqq"); }, "new.qpj", kQrFileIqAccess,
         "IQQ File Read and Write Access Error\n(%old.iqq)"},
        {"IQ read-only, new project exists", [](const fs::path& d) {
             MakeReadOnly(d / "old.iqq");
             QrWriteFileBytes(d / "new.qpj", "x");
         }, "new.qpj", kQrFileIqAccess, "IQQ File Read and Write Access Error\n(%old.iqq)"},
        {"new project exists", [](const fs::path& d) { QrWriteFileBytes(d / "new.qpj", "x"); }, "new.qpj",
         kQrFileProjectExists, "QPJ File Exist\n(%new.qpj)"},
        {"new project and new IQ exist", [](const fs::path& d) {
             QrWriteFileBytes(d / "new.qpj", "x");
             QrWriteFileBytes(d / "new.iqq", "y");
         }, "new.qpj", kQrFileProjectExists, "QPJ File Exist\n(%new.qpj)"},
        {"new project is a dangling link", [](const fs::path& d) { fs::create_symlink(d / "nowhere", d / "new.qpj"); },
         "new.qpj", kQrFileProjectExists, "QPJ File Exist\n(%new.qpj)"},
        {"same name", [](const fs::path&) {}, "old.qpj", kQrFileProjectExists, "QPJ File Exist\n(%old.qpj)"},
        {"new IQ exists", [](const fs::path& d) { QrWriteFileBytes(d / "new.iqq", "y"); }, "new.qpj",
         kQrFileIqExists, "IQQ File Exist\n(%new.iqq)"},
        {"new folder missing", [](const fs::path&) {}, "absent/new.qpj", kQrFileNewProjectError,
         "QPJ File Open Error\n(%absent/new.qpj)"},
        {"comma in the new name", [](const fs::path&) {}, "a,b.qpj", kQrFileNewProjectError,
         "QPJ File Open Error\n(%a,b.qpj)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QrTestDir dir;
        // Each row starts from one valid pair named "old" in a fresh folder.
        QrWriteTestPair(dir.Path(), "old", kRate, kCenter, 1);
        row.setup(dir.Path());
        // The snapshot is taken after setup, so the comparison shows that the failing rename
        // itself changed nothing.
        const QrFolderSnapshot before = QrSnapshotFolder(dir.Path());
        CQrFileManage manage;
        const fs::path oldProject = dir / "old.qpj";
        const fs::path newProject = dir / row.newName;
        const int code = manage.RenameProject(oldProject, newProject);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(QrSnapshotFolder(dir.Path()), before);
        std::string message = row.message;
        // The folder path and a slash replace '%' to give the full path the message names.
        message.replace(message.find('%'), 1, dir.Path().string() + "/");
        // The message is derived from the code and the paths `MakePairPaths` builds, so each code
        // must name the right member of the pair.
        EXPECT_EQ(QrRenameMessage(code, manage.MakePairPaths(oldProject, newProject)), message);
    }
}

// When the IQ file cannot be moved, the new project file goes again and the old pair
// stays whole.
TEST(RenameProject, UndoWhenTheIqMoveFails) {
    QrTestDir dir;
    const QrTestPair pair = QrWriteTestPair(dir.Path(), "old", kRate, kCenter, 1);
    const QrFolderSnapshot before = QrSnapshotFolder(dir.Path());
    CQrFileManage manage;
    std::vector<std::string> moves;
    // The hook takes the destination first, like `MoveFileTo`. Returning false forces the IQ move
    // to fail while the project write succeeds.
    manage.SetMoveHook([&](const fs::path& to, const fs::path& from) {
        moves.push_back(from.filename().string() + ">" + to.filename().string());
        return false;
    });
    const int code = manage.RenameProject(pair.project, dir / "new.qpj");
    EXPECT_EQ(code, kQrFileIqMoveFailed);
    // Exactly one move is attempted, the IQ file's. The new project file is written, not moved.
    EXPECT_EQ(moves, (std::vector<std::string>{"old.iqq>new.iqq"}));
    // The new project file was removed again and the old pair is untouched.
    EXPECT_EQ(QrSnapshotFolder(dir.Path()), before);
    EXPECT_EQ(QrRenameMessage(code, manage.MakePairPaths(pair.project, dir / "new.qpj")), "Failed!");
}

// The same with a real failure: a new name on another file system, where the IQ
// file cannot be moved to.
TEST(RenameProject, UndoWhenTheIqMoveCrossesFileSystems) {
    QrTestDir dir;
    struct stat here {};
    struct stat shm {};
    // The test needs /dev/shm to be writable and on a different device from the test folder;
    // otherwise there is no cross-device move to fail.
    if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second writable file system";
    }
    const QrTestPair pair = QrWriteTestPair(dir.Path(), "old", kRate, kCenter, 1);
    // The template must be a writable char array, because mkdtemp replaces the X's in place.
    char other[] = "/dev/shm/qrrename.XXXXXX";
    ASSERT_NE(::mkdtemp(other), nullptr);
    const QrFolderSnapshot before = QrSnapshotFolder(dir.Path());
    CQrFileManage manage;
    EXPECT_EQ(manage.RenameProject(pair.project, fs::path(other) / "new.qpj"), kQrFileIqMoveFailed);
    EXPECT_EQ(QrSnapshotFolder(dir.Path()), before);
    // The new project file written on the other file system was removed in the undo.
    EXPECT_TRUE(QrSnapshotFolder(other).empty());
    fs::remove_all(other);
}

TEST(RenameProject, PathHelpers) {
    // Only the last component's extension is replaced, and a name without one gets the IQ
    // extension appended.
    EXPECT_EQ(CQrFileManage::MakeIQFileName("/data/rec.qpj"), fs::path("/data/rec.iqq"));
    // A dotted folder and a name without extension stay as they are.
    EXPECT_EQ(CQrFileManage::MakeIQFileName("/data/rec.v1/name"), fs::path("/data/rec.v1/name.iqq"));
    EXPECT_EQ(CQrFileManage::GetFileNameOfPath("/data/rec.qpj"), "rec.qpj");
    EXPECT_EQ(CQrFileManage::GetFileNameOfPath("rec.qpj"), "rec.qpj");
    // A path with no folder gives a bare sibling name.
    EXPECT_EQ(CQrFileManage::GetSiblingPath("/data/rec.qpj", "rec.iqq"), fs::path("/data/rec.iqq"));
    EXPECT_EQ(CQrFileManage::GetSiblingPath("rec.qpj", "rec.iqq"), fs::path("rec.iqq"));
    QrTestDir dir;
    EXPECT_TRUE(CQrFileManage::FileExists(dir.Path()));
    EXPECT_FALSE(CQrFileManage::FileExists(dir / "x"));
    std::uint64_t freeBytes = 0;
    EXPECT_TRUE(CQrFileManage::GetDiskFreeBytes(dir.Path(), freeBytes));
    EXPECT_GT(freeBytes, 0u);
    QrWriteFileBytes(dir / "a", "1");
    QrWriteFileBytes(dir / "b", "2");
    // Argument order is destination then source. Because destination "b" exists, the move fails
    // and leaves it unchanged.
    EXPECT_FALSE(CQrFileManage::MoveFileTo(dir / "b", dir / "a"));  // never replaces
    EXPECT_EQ(QrReadFileBytes(dir / "b"), "2");
    // Moves "a" to the free name "c".
    EXPECT_TRUE(CQrFileManage::MoveFileTo(dir / "c", dir / "a"));
    EXPECT_TRUE(CQrFileManage::RemoveFile(dir / "c"));
    // Removing an already removed file reports failure.
    EXPECT_FALSE(CQrFileManage::RemoveFile(dir / "c"));
}
