/*
 * Writes the event log through a raw POSIX descriptor. Open truncates the file and writes the
 * mark, and each WriteLine encodes UTF-8 to UTF-16LE, appends the line end and syncs. Any failure
 * closes the descriptor, so IsOpen then reports false.
 */
#include "event/CEventLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/QrUnicode.h"

namespace qrrec {
namespace {

constexpr char kByteOrderMark[] = {'\xFF', '\xFE'};
// CR and LF, each as a two-byte UTF-16LE code unit.
constexpr char kLineEnd[] = {'\r', '\0', '\n', '\0'};
constexpr mode_t kFileMode = 0644;

}  // namespace

CEventLogFile::~CEventLogFile() { Close(); }

bool CEventLogFile::Open(const std::string& path) {
    Close();
    m_Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (m_Fd < 0) return false;
    if (!WriteAll(std::string(kByteOrderMark, sizeof kByteOrderMark))) {
        Close();
        return false;
    }
    return true;
}

bool CEventLogFile::WriteLine(std::string_view utf8) {
    if (m_Fd < 0) return false;
    std::string bytes = qrplat::QrEncodeUtf16Le(utf8);
    bytes.append(kLineEnd, sizeof kLineEnd);
    // fdatasync after each line pushes the data to disk before returning true.
    if (!WriteAll(bytes) || ::fdatasync(m_Fd) != 0) {
        Close();
        return false;
    }
    return true;
}

bool CEventLogFile::WriteAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_Fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure, so the loop cannot spin forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void CEventLogFile::Close() {
    if (m_Fd < 0) return;
    ::close(m_Fd);
    m_Fd = -1;
}

}  // namespace qrrec
