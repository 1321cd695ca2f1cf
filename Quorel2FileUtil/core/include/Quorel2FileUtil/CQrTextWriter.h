// Writes text the way every reader of the project file accepts it: UTF-16LE with the
// byte-order mark FF FE, every line ended by CR LF. Buffered; every write is checked.
#pragma once

#include <string>
#include <string_view>

namespace qr {

class CQrTextWriter {
public:
    // Writes to `fd`, which stays owned by the caller.
    explicit CQrTextWriter(int fd) : fd_(fd) {}

    bool WriteBom();
    // `utf8` without its line end; CR LF is added.
    bool WriteLine(std::string_view utf8);
    // Hands the buffered bytes to the file.
    bool Flush();
    // 0, or the errno of the first failed write; after a failure every call fails.
    int LastError() const { return error_; }

    // The bytes a whole file of these lines would hold (mark included).
    static std::string Encode(std::initializer_list<std::string_view> lines);

private:
    bool Append(std::string_view bytes);

    static constexpr std::size_t kBufferBytes = 64u << 10;
    int fd_;
    int error_ = 0;
    std::string buffer_;
};

}  // namespace qr
