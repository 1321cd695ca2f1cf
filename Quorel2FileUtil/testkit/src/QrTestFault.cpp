/*
 * While a QrScopedFileSizeLimit lives, it lowers the soft RLIMIT_FSIZE to maxBytes and ignores
 * SIGXFSZ, so larger writes fail with EFBIG instead of ending the process. The destructor restores
 * the old limit and then the old handler.
 */
#include "QrTestKit/QrTestFault.h"

#include <csignal>
#include <stdexcept>

namespace qrtest {

QrScopedFileSizeLimit::QrScopedFileSizeLimit(std::uint64_t maxBytes) {
    if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::runtime_error("getrlimit failed");
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old_;
    limit.rlim_cur = static_cast<rlim_t>(maxBytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

QrScopedFileSizeLimit::~QrScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace qrtest
