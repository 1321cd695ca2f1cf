#include "Quorel2FileUtil/CQrFd.h"

#include <cerrno>
#include <unistd.h>

namespace qr {

CQrFd::~CQrFd() { Close(); }

CQrFd& CQrFd::operator=(CQrFd&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int CQrFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int CQrFd::Close() {
    if (fd_ < 0) return 0;
    // Linux releases the descriptor even when close reports an error: never retry.
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
}

}  // namespace qr
