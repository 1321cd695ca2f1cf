// The stand-in's file services seen from the wire: drive, folder and file lists,
// rename, copy with progress, delete and remove, paths that try to leave their drive,
// injected failures and malformed output.
#include <gtest/gtest.h>

#include "QrTestKit/QrTestProject.h"
#include "SimServiceFixture.h"

using namespace qrsim;
using namespace simtest;
namespace fs = std::filesystem;

namespace {

// The key of the receiver's error report; every refusal below is checked by this key and by the
// error code its first word carries.
constexpr Key kDeviceError{qr::CMD_DEVICE_ERROR, qr::RW_REQUEST};
// IQ rate of the written pairs; the IQ file holds 4 bytes a sample, so a's 3 seconds make 3 * 4 *
// 8000 = 96000 bytes, as checked after the rename.
constexpr std::uint32_t kRate = 8000;
constexpr std::uint32_t kCenter = 100'000'000;

// The folder name runs from its offset to the end of the payload, so the record's full length is
// decoded.
std::string FolderName(const Packet& p) {
    return qr::QrUtf16LeToUtf8({p.payload.data() + kFolderNameOffset, p.payload.size() - kFolderNameOffset});
}

// File names sit in a fixed field of kFileNameUnits UTF-16 units, two bytes each, so the decoded
// span does not depend on the payload's length.
std::string FileName(const Packet& p) {
    return qr::QrUtf16LeToUtf8({p.payload.data() + kFileNameOffset, 2 * kFileNameUnits});
}

// Keeps only the list's record packets, skipping the reset and end markers, and decodes each with
// the given function in the order they came.
std::vector<std::string> Records(const std::vector<Packet>& r, std::string (*name)(const Packet&)) {
    std::vector<std::string> names;
    for (const Packet& p : r) {
        if (p.sub == qr::RW_LIST_RECORD) names.push_back(name(p));
    }
    return names;
}

// Each test starts a receiver and fills D:'s record folder with pair a (3 seconds), pair b (2
// seconds), an event file, a hidden project and a subfolder, which the listing tests tell apart.
class SimFiles : public SimService {
protected:
    void SetUp() override {
        Start();
        a = qrtest::QrWriteTestPair(Record(), "a", kRate, kCenter, 3);
        b = qrtest::QrWriteTestPair(Record(), "b", kRate, kCenter, 2);
        qrtest::QrWriteFileBytes(Record() / "x.qev", "event file");
        // A name starting with a dot is left out of the file list, as the expected list below
        // shows.
        qrtest::QrWriteFileBytes(Record() / ".hidden.qpj", "not listed");
        // The subfolder shows up in the folder list of the record folder but never in its file
        // list.
        fs::create_directory(Record() / "sub");
    }
    qrtest::QrTestPair a, b;
};

}  // namespace

TEST_F(SimFiles, ListsDrivesFoldersAndFiles) {
    // The drive list comes as reset, one entry per drive, then end; the entries' words 2 and 3 are
    // the numbers later used for C: and D: as copy targets.
    auto r = Exchange(qr::CMD_STORAGE, U32(0), {qr::CMD_STORAGE, qr::RW_DRIVE_LIST_END});
    ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD_STORAGE, qr::RW_DRIVE_LIST_RESET}, {qr::CMD_STORAGE, qr::RW_DRIVE_ENTRY},
                               {qr::CMD_STORAGE, qr::RW_DRIVE_ENTRY}, {qr::CMD_STORAGE, qr::RW_DRIVE_LIST_END}}));
    EXPECT_EQ(r[1].Word(), 2u);
    EXPECT_EQ(r[2].Word(), 3u);

    // Tree item to send, path to list, and the folder names expected in reply order.
    struct Case {
        std::uint32_t item;
        const char* path;
        std::vector<std::string> folders;
    } folders[] = {
        {kRootTreeItem, "root", {"C:\\", "D:\\"}},
        {7, "D:\\", {"QuorelData"}},
        {8, "D:\\QuorelData\\Record\\", {"sub"}},
        {9, "D:\\QuorelData\\..\\..\\", {}},  // not a folder of the drive: an empty list
        {10, "Q:\\", {}},
    };
    // Every reply starts with a reset, even an empty list, so the host can clear its view first.
    for (const Case& c : folders) {
        SCOPED_TRACE(c.path);
        r = Exchange(qr::CMD_FOLDER_LIST, ListRequest(c.item, c.path), {qr::CMD_FOLDER_LIST, qr::RW_LIST_END});
        ASSERT_EQ(r.front().sub, static_cast<std::uint32_t>(qr::RW_LIST_RESET));
        EXPECT_EQ(Records(r, FolderName), c.folders);
        for (const Packet& p : r) {
            if (p.sub == qr::RW_LIST_RECORD) {
                EXPECT_EQ(p.Word(0), c.item);  // the parent comes back as sent
            }
        }
    }

    // Only the two projects and the event file are listed; the hidden file and the subfolder are
    // not.
    r = Exchange(qr::CMD_FILE_LIST, ListRequest(11, "D:\\QuorelData\\Record\\"), {qr::CMD_FILE_LIST, qr::RW_LIST_END});
    EXPECT_EQ(Records(r, FileName), (std::vector<std::string>{"a.qpj", "b.qpj", "x.qev"}));
    // The first record after the reset is a.qpj, the first name in the list.
    const Packet& first = r[1];
    ASSERT_EQ(first.payload.size(), qr::kFileRecordSize);
    const std::uint8_t* f = first.payload.data();
    // The size reported for a recording is its project and IQ file together.
    EXPECT_EQ(qr::GetLE64(f + kFileSizeOffset), fs::file_size(a.project) + fs::file_size(a.iq));
    EXPECT_EQ(qr::GetLE32(f + kFileRateOffset), kRate);
    EXPECT_EQ(qr::GetLE32(f + kFileBandOffset), 2u);
    EXPECT_EQ(qr::GetLE32(f + kFileCenterOffset), kCenter);
    EXPECT_EQ(qr::GetLE32(f + kFileSecondsOffset), 3u);
    EXPECT_EQ(qr::GetLE32(f + kFileAgcOffset), 1u);
    EXPECT_NE(qr::GetLE64(f + kFileTimeOffset), 0u);
    // A path climbing out of the drive gets an empty list: reset and end with no records.
    r = Exchange(qr::CMD_FILE_LIST, ListRequest(11, "D:\\..\\"), {qr::CMD_FILE_LIST, qr::RW_LIST_END});
    EXPECT_EQ(KeysOf(r), (Keys{{qr::CMD_FILE_LIST, qr::RW_LIST_RESET}, {qr::CMD_FILE_LIST, qr::RW_LIST_END}}));
}

TEST_F(SimFiles, RenamesCopiesAndDeletesPairs) {
    keepDiskInfo = true;
    const std::string record = "D:\\QuorelData\\Record\\";
    // A recording keeps its pair: the IQ file follows and the header names it.
    host.Send(qr::CMD_RENAME_FROM, 1, Text(record + "a.qpj"));
    auto r = Exchange(qr::CMD_RENAME_TO, Text(record + "renamed.qpj"), {qr::CMD_RENAME_TO, qr::RW_REPLY_OK});
    ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD_RENAME_TO, qr::RW_REPLY_OK}}));
    EXPECT_FALSE(fs::exists(a.project));
    EXPECT_FALSE(fs::exists(a.iq));
    const auto lines = qrtest::QrReadProjectLines(Record() / "renamed.qpj");
    // The header line now names renamed.iqq, and the first second's power line follows it
    // unchanged.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "$Ver,1,IQ FileName,renamed.iqq,IQ Rate,8000,Center,100000000,Tracking,1,AGC,1");
    EXPECT_EQ(lines[1], a.spec.seconds[0].PowerLine());
    EXPECT_EQ(fs::file_size(Record() / "renamed.iqq"), 3u * 4 * kRate);

    // Each pair must be refused with kErrRename and leave b untouched.
    struct Refused {
        const char* from;
        const char* to;
    } refused[] = {
        {"b.qpj", "D:\\QuorelData\\Record\\renamed.qpj"},    // taken
        {"b.qpj", "D:\\QuorelData\\Record\\RENAMED.QPJ"},    // taken, whatever the case
        {"b.qpj", "C:\\QuorelData\\Record\\b.qpj"},          // another drive
        {"b.qpj", "D:\\QuorelData\\Record\\..\\..\\b.qpj"},  // out of the drive
        {"b.qpj", "D:\\QuorelData\\Record\\b.txt"},          // a recording stays a .qpj
        {"b.qpj", "D:\\QuorelData\\Record\\a,b.qpj"},        // no name the header cannot hold
        {"none.qpj", "D:\\QuorelData\\Record\\c.qpj"},       // nothing to rename
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.to);
        host.Send(qr::CMD_RENAME_FROM, 1, Text(record + c.from));
        r = Exchange(qr::CMD_RENAME_TO, Text(c.to), kDeviceError);
        // A refusal answers first with the rename-to key and request sub, then with the error
        // report.
        ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD_RENAME_TO, qr::RW_REQUEST}, kDeviceError}));
        EXPECT_EQ(r.back().Word(), static_cast<std::uint32_t>(kErrRename));
    }
    EXPECT_TRUE(fs::exists(b.project));
    EXPECT_TRUE(fs::exists(b.iq));

    // Copy to C: the free size first, then progress of each file up to 100.
    r = Exchange(qr::CMD_COPY_TO_DRIVE, U32(2), {qr::CMD_COPY_TO_DRIVE, 1});
    EXPECT_GT(r.back().Word(), 0u);
    // The first progress value comes in the reply that ends the exchange; the rest are read one by
    // one until 100.
    r = Exchange(qr::CMD_COPY_FILE, Text(record + "b.qpj"), {qr::CMD_COPY_FILE, 1});
    std::vector<std::uint32_t> progress = {r.back().Word()};
    while (progress.back() != 100) {
        auto p = host.Expect(qr::CMD_COPY_FILE);
        ASSERT_TRUE(p);
        progress.push_back(p->Word());
    }
    // Progress never goes back, however many steps the copy takes.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(qrtest::QrReadFileBytes(Record('C') / "b.qpj"), qrtest::QrReadFileBytes(b.project));
    EXPECT_EQ(qrtest::QrReadFileBytes(Record('C') / "b.iqq"), qrtest::QrReadFileBytes(b.iq));
    // Both copies are sent without waiting: b.qpj fails at once because C: holds it already, while
    // x.qev still copies through to 100.
    for (const char* again : {"b.qpj", "x.qev"}) host.Send(qr::CMD_COPY_FILE, 1, Text(record + again));
    r = Until({qr::CMD_COPY_FILE, 1});
    EXPECT_EQ(KeysOf(r).front(), kDeviceError);  // b.qpj is on C: already
    EXPECT_EQ(r.front().Word(), static_cast<std::uint32_t>(kErrCreateExtFile));
    while (r.back().Word() != 100) r = Until({qr::CMD_COPY_FILE, 1});
    EXPECT_TRUE(fs::exists(Record('C') / "x.qev"));
    // Drive 3 is D:, where the file already lies, so the next copy fails with kErrCreateExtFile.
    r = Exchange(qr::CMD_COPY_TO_DRIVE, U32(3), {qr::CMD_COPY_TO_DRIVE, 1});  // the same drive
    r = Exchange(qr::CMD_COPY_FILE, Text(record + "b.qpj"), kDeviceError);
    EXPECT_EQ(r.back().Word(), static_cast<std::uint32_t>(kErrCreateExtFile));
    // A cancel with no copy going on gets no reply within 50 ms.
    host.Send(qr::CMD_COPY_CANCEL, 1);
    EXPECT_TRUE(Quietly(50ms).empty());

    // Delete takes the pair; a wildcard removes what matches.
    r = Exchange(qr::CMD_FILE_DELETE, Text(record + "b.qpj"), {qr::CMD_DISK_INFO, 1});
    EXPECT_EQ(KeysOf(r), (Keys{{qr::CMD_DISK_INFO, 1}}));
    EXPECT_FALSE(fs::exists(b.project));
    EXPECT_FALSE(fs::exists(b.iq));
    // Deleting the same pair a second time finds nothing and reports kErrDelete.
    r = Exchange(qr::CMD_FILE_DELETE, Text(record + "b.qpj"), kDeviceError);
    EXPECT_EQ(r.back().Word(), static_cast<std::uint32_t>(kErrDelete));
    // The wildcard takes both files of the renamed pair; x.qev and the copy on C: stay.
    r = Exchange(qr::CMD_FILE_REMOVE, Text(record + "renamed*.*"), {qr::CMD_DISK_INFO, 1});
    EXPECT_FALSE(fs::exists(Record() / "renamed.qpj"));
    EXPECT_FALSE(fs::exists(Record() / "renamed.iqq"));
    EXPECT_TRUE(fs::exists(Record() / "x.qev"));
    EXPECT_TRUE(fs::exists(Record('C') / "b.qpj"));
}

// Links inside the record folder point to a folder outside the drives: a folder link, a file link,
// and an IQ file of an inside project that links outside.
TEST_F(SimFiles, PathsFromTheNetworkNeverLeaveTheirDrive) {
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(outside);
    qrtest::QrWriteFileBytes(outside / "secret.qpj", "$Ver,1,IQ FileName,secret.iqq,IQ Rate,8000");
    qrtest::QrWriteFileBytes(outside / "secret.iqq", std::string(64, 'x'));
    fs::create_directory_symlink(outside, Record() / "link");
    fs::create_symlink(outside / "secret.qpj", Record() / "file-link.qpj");
    // A project file of the drive whose IQ file is a link to one outside.
    qrtest::QrWriteTestProject(Record() / "inside.qpj",
                               qrtest::QrTestProjectSpec::Canonical("inside.iqq", kRate, kCenter, false, 1));
    fs::create_symlink(outside / "secret.iqq", Record() / "inside.iqq");
    // A snapshot of the outside folder, compared at the end to show no attack changed it.
    const auto before = qrtest::QrSnapshotFolder(outside);

    // Command, path text, and the error code its refusal must carry.
    struct Attack {
        std::uint32_t cmd;
        std::string text;
        std::uint32_t error;
    } attacks[] = {
        {qr::CMD_FILE_DELETE, "D:\\QuorelData\\Record\\..\\..\\..\\outside\\secret.qpj", kErrDelete},
        {qr::CMD_FILE_DELETE, "D:\\QuorelData\\Record\\link\\secret.qpj", kErrDelete},
        {qr::CMD_FILE_DELETE, "D:\\QuorelData\\Record\\file-link.qpj", kErrDelete},
        {qr::CMD_FILE_DELETE, outside.string() + "/secret.qpj", kErrDelete},
        {qr::CMD_FILE_REMOVE, "D:\\QuorelData\\Record\\link\\*.*", kErrDelete},
        {qr::CMD_FILE_REMOVE, "D:\\QuorelData\\Record\\..\\..\\..\\outside\\*.*", kErrDelete},
        {qr::CMD_FILE_REMOVE, "D:\\QuorelData\\*\\*.*", kErrDelete},
        {qr::CMD2_FILE_OPEN, "D:\\QuorelData\\Record\\link\\secret.qpj", kErrPlayFile},
        {qr::CMD2_FILE_OPEN, "D:\\QuorelData\\Record\\file-link.qpj", kErrPlayFile},
        {qr::CMD2_FILE_OPEN, "D:\\QuorelData\\Record\\inside.qpj", kErrPlayFile},
        {qr::CMD_RECORD_NAME, "..\\..\\..\\outside\\new.qpj", kErrRecordFile},
        {qr::CMD_RECORD_NAME, "link\\new.qpj", kErrRecordFile},
        {qr::CMD_COPY_FILE, "D:\\QuorelData\\Record\\link\\secret.qpj", kErrCreateExtFile},
    };
    // C: is picked as copy target first, as before each copy in the test above.
    host.Send(qr::CMD_COPY_TO_DRIVE, 1, U32(2));
    ASSERT_TRUE(host.Expect(qr::CMD_COPY_TO_DRIVE));
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.text);
        auto r = Exchange(a.cmd, Text(a.text), kDeviceError);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back().Word(), a.error);
    }
    // A rename may neither take a file from outside nor put one there.
    for (const auto& [from, to] : {std::pair{"D:\\QuorelData\\Record\\link\\secret.qpj", "D:\\QuorelData\\Record\\s.qpj"},
                                   std::pair{"D:\\QuorelData\\Record\\a.qpj", "D:\\QuorelData\\Record\\link\\a.qpj"}}) {
        host.Send(qr::CMD_RENAME_FROM, 1, Text(from));
        auto r = Exchange(qr::CMD_RENAME_TO, Text(to), kDeviceError);
        EXPECT_EQ(r.back().Word(), static_cast<std::uint32_t>(kErrRename));
    }
    // Nothing outside changed, and a.qpj stayed since the rename into the link was refused.
    EXPECT_EQ(qrtest::QrSnapshotFolder(outside), before);
    EXPECT_TRUE(fs::exists(a.project));
    // Opening inside.qpj is refused because its IQ file is a link, and the log states the reply
    // and the missing IQ file.
    EXPECT_TRUE(Logged("FILE_OPEN \"D:\\QuorelData\\Record\\inside.qpj\" -> reply 45 (no IQ file inside.iqq)"));
}

// Each case fails once with its error, then the same command succeeds: an injected failure is used
// up by one command.
TEST_F(SimFiles, InjectedFailuresAnswerWithTheReceiversErrors) {
    const std::string record = "D:\\QuorelData\\Record\\";
    struct Case {
        std::uint32_t cmd;
        std::string text;
        std::uint32_t error;
        Key success;
    } cases[] = {
        {qr::CMD_RECORD_NAME, "fresh.qpj", kErrRecordFile, {qr::CMD_RECORD_NAME, qr::RW_REPLY_OK}},
        {qr::CMD2_FILE_OPEN, record + "a.qpj", kErrPlayFile, {qr::CMD2_FILE_OPEN, qr::RW_REPLY_OK}},
        {qr::CMD_FILE_DELETE, record + "x.qev", kErrDelete, {qr::CMD_DISK_INFO, 1}},
        {qr::CMD_FILE_REMOVE, record + "*.bbr", kErrDelete, {qr::CMD_DISK_INFO, 1}},
    };
    keepDiskInfo = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        sim->InjectFailure(c.cmd);
        auto r = Exchange(c.cmd, Text(c.text), kDeviceError);
        EXPECT_EQ(r.back().Word(), c.error);
        // Waits 30 ms for any trailing packets so they do not count in the next exchange.
        Quietly(30ms);
        EXPECT_EQ(KeysOf(Exchange(c.cmd, Text(c.text), c.success)).back(), c.success);  // once only
        Quietly(30ms);
    }
    // A failed rename-to leaves b's pair where it was.
    sim->InjectFailure(qr::CMD_RENAME_TO);
    host.Send(qr::CMD_RENAME_FROM, 1, Text(record + "b.qpj"));
    auto r = Exchange(qr::CMD_RENAME_TO, Text(record + "c.qpj"), kDeviceError);
    EXPECT_EQ(KeysOf(r), (Keys{{qr::CMD_RENAME_TO, qr::RW_REQUEST}, kDeviceError}));
    EXPECT_TRUE(fs::exists(b.project));
}

TEST_F(SimFiles, MalformedOutputCarriesNoTerminatorsAndOversizedCounts) {
    // From here the receiver's output breaks its own format on purpose.
    sim->SetMalformed(true);
    auto r = Exchange(qr::CMD_RECORD_NAME, Text("fresh.qpj"), {qr::CMD_RECORD_NAME, qr::RW_REPLY_OK});
    ASSERT_EQ(r.front().sub, static_cast<std::uint32_t>(qr::RW_RECORD_NAME_TEXT));
    // The name text fills the largest payload, and no two-byte unit in it is zero, so it has no
    // terminator.
    ASSERT_EQ(r.front().payload.size(), qr::kQrMaxPayload);
    for (std::size_t i = 0; i + 1 < r.front().payload.size(); i += 2) {
        ASSERT_NE(qr::GetLE16(r.front().payload.data() + i), 0) << "a terminator at " << i;
    }
    r = Exchange(qr::CMD_FILE_LIST, ListRequest(1, "D:\\QuorelData\\Record\\"), {qr::CMD_FILE_LIST, qr::RW_LIST_END});
    // Six packets: reset, the three files, one oversized record and end.
    ASSERT_EQ(r.size(), 6u);  // reset, three records, the oversized one, end
    const Packet& record = r[1];
    ASSERT_EQ(record.payload.size(), qr::kFileRecordSize);
    for (std::size_t u = 0; u < kFileNameUnits; ++u) {
        ASSERT_NE(qr::GetLE16(record.payload.data() + kFileNameOffset + 2 * u), 0);
    }
    // The size field holds all ones, the largest 64-bit value.
    EXPECT_EQ(qr::GetLE64(record.payload.data() + kFileSizeOffset), ~std::uint64_t{0});
    // One record says it carries more than it does; the decoder bounds it by what came.
    const Packet& oversized = r[r.size() - 2];
    EXPECT_EQ(oversized.sub, static_cast<std::uint32_t>(qr::RW_LIST_RECORD));
    // The length checked is the one after decoding, which stays below 1024 bytes whatever the
    // record claims.
    EXPECT_LT(oversized.length, 1024u);

    r = Exchange(qr::CMD2_BBREC_START, {}, {qr::CMD_BBREC_STATUS, qr::RW_BB_RING_STATUS});
    EXPECT_EQ(r.back().Word(1), 0x7FFFFFFFu);  // a unit count no ring has
    // Stopping the ring recording is awaited so the test ends with it stopped.
    Exchange(qr::CMD2_BBREC_STOP, {}, {qr::CMD2_BBREC_STOP, 1});
}
