/*
 * Turns schedule entries into a little-endian header followed by fixed-size records, whose layout
 * depends on a generation of 0 or 1, and turns them back. It also maps result codes to message
 * texts. Write encodes the header and each record into a temporary file beside the target, flushes
 * it and renames it over the target. The target keeps its old permission bits, or a new target
 * gets 0644. Read checks the magic and whether the file's generation suits the receiver, and
 * requires the file's size to hold every announced record before it decodes them in order.
 */
#include "schedule/CScheduleFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QuorelMFC/QrBytes.h"

namespace qrex {

namespace {

// Owner read and write, group and others read, giving 0644. It is used only when the target does
// not exist yet, and fchmod applies it exactly, whatever the umask is.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
// A date is six 32-bit fields stored back to back, so it takes 24 bytes.
constexpr std::size_t kDateFields = 6;
constexpr std::size_t kFieldSize = 4;

// The descriptor is closed on every path out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    // Returns whether close succeeded, so Write can count a late write error reported by close as
    // a failure. Setting fd_ to -1 keeps the destructor from closing twice, and a second call just
    // returns true.
    bool Close() {
        if (fd_ < 0) return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked, so the loop continues from where it stopped. EINTR is
// retried, and a result of 0 counts as failure so the loop cannot spin.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to `size` bytes; the count that came.
std::size_t ReadUpTo(int fd, std::uint8_t* data, std::size_t size) {
    // Stops early at end of file or on an error, and the two cannot be told apart. Callers detect
    // a short file only by comparing the count they get with the count they asked for.
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

void PutDate(std::uint8_t* p, const std::int32_t (&f)[kDateFields]) {
    // Field i goes at offset 4*i: the year at p, the month at p+4 and the second at p+20. Negative
    // values are stored as their two's-complement bits.
    for (std::size_t i = 0; i < kDateFields; ++i) qr::PutLE32(p + kFieldSize * i, static_cast<std::uint32_t>(f[i]));
}

void GetDate(const std::uint8_t* p, std::int32_t* const (&f)[kDateFields]) {
    // Takes pointers so that one call can fill six separate members of the entry.
    for (std::size_t i = 0; i < kDateFields; ++i) *f[i] = static_cast<std::int32_t>(qr::GetLE32(p + kFieldSize * i));
}

void PutName(std::uint8_t* p, const ScheduleEntry_t& e) {
    // Each of the kScheduleNameUnits UTF-16 units takes 2 bytes. All of them are written whatever
    // they hold, because no terminator is looked for.
    for (std::size_t i = 0; i < kScheduleNameUnits; ++i) qr::PutLE16(p + 2 * i, e.name[i]);
}

void GetName(const std::uint8_t* p, ScheduleEntry_t& e) {
    for (std::size_t i = 0; i < kScheduleNameUnits; ++i) e.name[i] = static_cast<char16_t>(qr::GetLE16(p + 2 * i));
}

}  // namespace

std::string ScheduleFileResultText(ScheduleFileResult result) {
    switch (result) {
        case ScheduleFileResult::Ok: return {};
        case ScheduleFileResult::OpenFailed: return "File Open Error";
        case ScheduleFileResult::WriteFailed: return "File Wrtie Error";
        case ScheduleFileResult::InvalidHeader: return "Invalid Header";
        case ScheduleFileResult::DeviceGen2File1: return "Device : Quorel2.0\nSchedule File : Quorel1.0\n Invalid Ver.";
        case ScheduleFileResult::DeviceGen1File2: return "Device : Quorel1.0\nSchedule File : Quorel2.0\n Invalid Ver.";
    }
    // A value outside the listed enumerators gives empty text, just as Ok does.
    return {};
}

// Catalogs 0 and 1 give generation 0, and catalog 2 or above gives generation 1.
std::uint32_t CScheduleFile::GenerationFor(std::uint32_t productCatalog) { return productCatalog >= 2 ? 1 : 0; }

// Any generation other than 0 uses the generation-1 size.
std::size_t CScheduleFile::RecordSize(std::uint32_t generation) {
    return generation == 0 ? kScheduleRecordSize0 : kScheduleRecordSize1;
}

std::array<std::uint8_t, kScheduleHeaderSize> CScheduleFile::EncodeHeader(const ScheduleFileHeader_t& h) {
    std::array<std::uint8_t, kScheduleHeaderSize> out{};
    qr::PutLE32(out.data() + 0, h.magic);
    qr::PutLE32(out.data() + 4, h.generation);
    qr::PutLE32(out.data() + 8, h.count);
    return out;  // the reserved bytes are written as zero whatever the record holds
}

// Only offsets 0, 4 and 8 are read, so the caller must supply at least 12 readable bytes.
ScheduleFileHeader_t CScheduleFile::DecodeHeader(const std::uint8_t* bytes) {
    ScheduleFileHeader_t h;
    h.magic = qr::GetLE32(bytes + 0);
    h.generation = qr::GetLE32(bytes + 4);
    h.count = qr::GetLE32(bytes + 8);
    return h;
}

void CScheduleFile::EncodeRecord(const ScheduleEntry_t& e, std::uint32_t generation, std::uint8_t* out) {
    // Clearing the whole record first zeroes the bytes that this generation's fields do not cover.
    std::memset(out, 0, RecordSize(generation));
    PutDate(out + qrs::kStartYear, {e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute, e.startSecond});
    PutDate(out + qrs::kEndYear, {e.endYear, e.endMonth, e.endDay, e.endHour, e.endMinute, e.endSecond});
    // The signed duration is stored as its unsigned bits, and DecodeRecord casts it back, so
    // negative values round-trip.
    qr::PutLE64(out + qrs::kDuration, static_cast<std::uint64_t>(e.duration));
    qr::PutLE32(out + qrs::kSize, e.size);
    qr::PutLE32(out + qrs::kWriteMode, e.writeMode);
    qr::PutLE32(out + qrs::kDayMode, e.dayMode);
    // The two layouts differ. Generation 0 holds preAmp but no rfPort or iqRate, and generation 1
    // holds rfPort and iqRate but no preAmp. range keeps only its low 16 bits and is read back
    // sign-extended.
    if (generation == 0) {
        qr::PutLE32(out + qrs::kFreq0, e.frequency);
        qr::PutLE16(out + qrs::kRange0, static_cast<std::uint16_t>(e.range));
        qr::PutLE32(out + qrs::kBw0, e.bandwidthIndex);
        qr::PutLE32(out + qrs::kAgc0, e.agc);
        qr::PutLE32(out + qrs::kPreAmp0, e.preAmp);
        qr::PutLE32(out + qrs::kSpeed0, e.agcSpeed);
        PutName(out + qrs::kName0, e);
    } else {
        qr::PutLE32(out + qrs::kRfPort1, e.rfPort);
        qr::PutLE32(out + qrs::kFreq1, e.frequency);
        qr::PutLE16(out + qrs::kRange1, static_cast<std::uint16_t>(e.range));
        qr::PutLE32(out + qrs::kBw1, e.bandwidthIndex);
        qr::PutLE32(out + qrs::kRate1, e.iqRate);
        qr::PutLE32(out + qrs::kAgc1, e.agc);
        qr::PutLE32(out + qrs::kSpeed1, e.agcSpeed);
        PutName(out + qrs::kName1, e);
    }
}

ScheduleEntry_t CScheduleFile::DecodeRecord(const std::uint8_t* in, std::uint32_t generation) {
    ScheduleEntry_t e;
    // The generation is not stored in the record; it comes from the header. Fields that this
    // layout lacks keep whatever a default-constructed entry holds.
    e.generation = generation;
    GetDate(in + qrs::kStartYear, {&e.startYear, &e.startMonth, &e.startDay, &e.startHour, &e.startMinute, &e.startSecond});
    GetDate(in + qrs::kEndYear, {&e.endYear, &e.endMonth, &e.endDay, &e.endHour, &e.endMinute, &e.endSecond});
    e.duration = static_cast<std::int64_t>(qr::GetLE64(in + qrs::kDuration));
    e.size = qr::GetLE32(in + qrs::kSize);
    e.writeMode = qr::GetLE32(in + qrs::kWriteMode);
    e.dayMode = qr::GetLE32(in + qrs::kDayMode);
    if (generation == 0) {
        e.frequency = qr::GetLE32(in + qrs::kFreq0);
        e.range = static_cast<std::int16_t>(qr::GetLE16(in + qrs::kRange0));
        e.bandwidthIndex = qr::GetLE32(in + qrs::kBw0);
        e.agc = qr::GetLE32(in + qrs::kAgc0);
        e.preAmp = qr::GetLE32(in + qrs::kPreAmp0);
        e.agcSpeed = qr::GetLE32(in + qrs::kSpeed0);
        GetName(in + qrs::kName0, e);
    } else {
        e.rfPort = qr::GetLE32(in + qrs::kRfPort1);
        e.frequency = qr::GetLE32(in + qrs::kFreq1);
        e.range = static_cast<std::int16_t>(qr::GetLE16(in + qrs::kRange1));
        e.bandwidthIndex = qr::GetLE32(in + qrs::kBw1);
        e.iqRate = qr::GetLE32(in + qrs::kRate1);
        e.agc = qr::GetLE32(in + qrs::kAgc1);
        e.agcSpeed = qr::GetLE32(in + qrs::kSpeed1);
        GetName(in + qrs::kName1, e);
    }
    return e;
}

ScheduleFileResult CScheduleFile::Write(const std::filesystem::path& path, std::uint32_t generation,
                                        const std::vector<ScheduleEntry_t>& entries) {
    // A nonzero generation is written as 1, which matches RecordSize.
    const std::uint32_t gen = generation == 0 ? 0 : 1;
    // A bare file name puts the temporary in the current folder. That keeps it in the same
    // directory as the target, where rename replaces the target in one step.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The result is a hidden name such as ".name.XXXXXX", whose six X's mkstemp replaces while it
    // creates the file exclusively. temp.data() is writable, as mkstemp requires.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkstemp(temp.data()));
    // Nothing was created, for example because the folder is missing or cannot be written.
    if (fd.Get() < 0) return ScheduleFileResult::WriteFailed;

    // The target's permission bits, including setuid, setgid and sticky, are copied onto the
    // temporary so the rename leaves the mode unchanged. If stat fails, the target is treated as
    // new.
    struct stat old {};
    ::fchmod(fd.Get(), ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : kNewFileMode);

    // magic is never assigned here, so the value it keeps from ScheduleFileHeader_t's default must
    // match the kScheduleFileMagic that Read checks. count keeps only 32 bits of the entry count.
    ScheduleFileHeader_t header;
    header.generation = gen;
    header.count = static_cast<std::uint32_t>(entries.size());
    bool ok = WriteAll(fd.Get(), EncodeHeader(header).data(), kScheduleHeaderSize);
    std::vector<std::uint8_t> record(RecordSize(gen));
    // Writing stops at the first failed record. ok then stays false, so the temporary is removed.
    for (std::size_t i = 0; ok && i < entries.size(); ++i) {
        EncodeRecord(entries[i], gen, record.data());
        ok = WriteAll(fd.Get(), record.data(), record.size());
    }
    // fsync comes before rename, so the name never points at data that is not yet on disk. Close
    // runs even when ok is already false, and its error also counts.
    ok = ok && ::fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    // If any step failed, the temporary is deleted and the old target is left exactly as it was.
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return ScheduleFileResult::Ok;
    ::unlink(temp.c_str());
    return ScheduleFileResult::WriteFailed;
}

ScheduleLoad CScheduleFile::Read(const std::filesystem::path& path, std::uint32_t productCatalog) {
    ScheduleLoad load;
    // O_CLOEXEC keeps the descriptor from leaking into child processes.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // Directories and device files are refused as well. replacesList stays false, so the current
    // list is kept.
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        load.result = ScheduleFileResult::OpenFailed;
        return load;
    }
    // The buffer is zeroed so that a short read decodes as zeros instead of leftover bytes.
    std::array<std::uint8_t, kScheduleHeaderSize> head{};
    const std::size_t got = ReadUpTo(fd.Get(), head.data(), head.size());
    const ScheduleFileHeader_t h = DecodeHeader(head.data());
    // A file too short for the header's fields, or with the wrong magic, is refused before the
    // generation checks.
    if (got < kScheduleHeaderFields || h.magic != kScheduleFileMagic) {
        load.result = ScheduleFileResult::InvalidHeader;
        return load;
    }
    // For example, catalog 2 gives device 1, so a generation-0 file gives DeviceGen2File1; catalog
    // 1 with a generation-1 file gives DeviceGen1File2.
    const std::uint32_t device = GenerationFor(productCatalog);
    if (device == 1 && h.generation == 0) {
        load.result = ScheduleFileResult::DeviceGen2File1;
        return load;
    }
    if (device == 0 && h.generation == 1) {
        load.result = ScheduleFileResult::DeviceGen1File2;
        return load;
    }
    // A generation this program does not know is no schedule file it can read; the
    // current list is kept rather than emptied for nothing.
    if (h.generation > 1) {
        load.result = ScheduleFileResult::InvalidHeader;
        return load;
    }

    // From here on the list is always replaced: a count of 0 gives an empty list with Ok, and any
    // later failure gives an empty list.
    load.replacesList = true;
    if (h.count == 0) return load;
    const std::uint64_t recordSize = RecordSize(h.generation);
    // The arithmetic is done in 64 bits, so even a count of 2^32-1 times the record size cannot
    // wrap and slip past the size check.
    const std::uint64_t needed = kScheduleHeaderSize + recordSize * h.count;
    // The whole header must have been read and the file must be long enough for every record
    // before anything is decoded. Bytes beyond the last record are ignored.
    if (got < kScheduleHeaderSize || static_cast<std::uint64_t>(st.st_size) < needed) {
        load.result = ScheduleFileResult::OpenFailed;
        return load;
    }
    std::vector<std::uint8_t> record(recordSize);
    for (std::uint32_t i = 0; i < h.count; ++i) {
        // The file may shrink after fstat. A short record then discards the records already
        // decoded, so no partial list is returned.
        if (ReadUpTo(fd.Get(), record.data(), record.size()) != record.size()) {
            load.entries.clear();
            load.result = ScheduleFileResult::OpenFailed;
            return load;
        }
        load.entries.push_back(DecodeRecord(record.data(), h.generation));
    }
    return load;
}

}  // namespace qrex
