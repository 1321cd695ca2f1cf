// An owned POSIX file descriptor, closed when it goes out of scope.
#pragma once

namespace qr {

class CQrFd {
public:
    CQrFd() = default;
    explicit CQrFd(int fd) : fd_(fd) {}
    ~CQrFd();
    CQrFd(const CQrFd&) = delete;
    CQrFd& operator=(const CQrFd&) = delete;
    CQrFd(CQrFd&& other) noexcept : fd_(other.Release()) {}
    CQrFd& operator=(CQrFd&& other) noexcept;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release();
    // Returns 0, or the errno of a failed close (a late write error shows up there).
    int Close();

private:
    int fd_ = -1;
};

}  // namespace qr
