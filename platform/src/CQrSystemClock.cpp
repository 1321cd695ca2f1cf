#include "platform/CQrSystemClock.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace qrplat {

namespace {

// With nothing due the waiter still arms a far timer, so that the kernel tells it
// about a jump of the clock.
constexpr std::chrono::hours kFarAhead{24 * 365};

class SystemWaiter : public IQrClock::Waiter {
public:
    explicit SystemWaiter(CQrSystemClock& clock) : clock_(clock) {
        timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~SystemWaiter() override {
        if (timer_ >= 0) ::close(timer_);
        if (wake_ >= 0) ::close(wake_);
    }
    SystemWaiter(const SystemWaiter&) = delete;
    SystemWaiter& operator=(const SystemWaiter&) = delete;

    void Wait(std::optional<IQrClock::TimePoint> due) override {
        const IQrClock::TimePoint when = due ? *due : clock_.Now() + kFarAhead;
        if (timer_ < 0 || wake_ < 0) {
            FallbackWait(when);
            return;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
        itimerspec spec{};
        // A due time at or before the epoch would disarm the timer: one nanosecond after it is as good.
        const std::int64_t at = ns > 0 ? ns : 1;
        spec.it_value.tv_sec = static_cast<time_t>(at / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(at % 1'000'000'000);
        if (::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
            FallbackWait(when);
            return;
        }
        pollfd fds[2] = {{timer_, POLLIN, 0}, {wake_, POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, -1);
            if (n > 0) break;
            if (n < 0 && errno != EINTR) return;
        }
        if (fds[0].revents != 0) {
            std::uint64_t expirations = 0;
            if (::read(timer_, &expirations, sizeof expirations) < 0 && errno == ECANCELED) clock_.NoteJump();
        }
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wake_, &count, sizeof count);
        }
    }

    void Wake() override {
        if (wake_ < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto put = ::write(wake_, &one, sizeof one);
    }

private:
    // Without the kernel's descriptors: short sleeps, so that due times and wakes are
    // still seen within a poll interval.
    void FallbackWait(IQrClock::TimePoint when) {
        constexpr int kPollMs = 100;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - clock_.Now()).count();
        if (left > 0) ::poll(nullptr, 0, static_cast<int>(left < kPollMs ? left : kPollMs));
    }

    CQrSystemClock& clock_;
    int timer_ = -1;
    int wake_ = -1;
};

}  // namespace

CQrSystemClock& CQrSystemClock::Instance() {
    static CQrSystemClock clock;
    return clock;
}

std::unique_ptr<IQrClock::Waiter> CQrSystemClock::CreateWaiter() { return std::make_unique<SystemWaiter>(*this); }

}  // namespace qrplat
