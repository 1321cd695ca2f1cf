// Test support: a write failure that works for every user, root included. While it
// is in scope, writing a file beyond `maxBytes` fails with EFBIG, as a full disk
// would fail it (the signal that would end the process is ignored meanwhile).
#pragma once

#include <cstdint>

#include <sys/resource.h>

namespace qrtest {

class QrScopedFileSizeLimit {
public:
    explicit QrScopedFileSizeLimit(std::uint64_t maxBytes);
    ~QrScopedFileSizeLimit();
    QrScopedFileSizeLimit(const QrScopedFileSizeLimit&) = delete;
    QrScopedFileSizeLimit& operator=(const QrScopedFileSizeLimit&) = delete;

private:
    struct rlimit old_ {};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace qrtest
