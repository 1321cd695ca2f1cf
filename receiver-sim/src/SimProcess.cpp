/*
 * Prepares the process before the program's work starts: descriptors 0 to 2 are kept occupied, and
 * SIGINT and SIGTERM go to one chosen thread. HoldStopSignals must run before any thread starts so
 * that new threads inherit the blocked mask. CatchStopSignals later installs the handler and
 * unblocks the two signals in the calling thread only.
 */
#include "SimProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qrsim {

namespace {

// A descriptor counts as open unless fcntl fails with EBADF. Any other failure still counts as
// open.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

bool KeepStandardDescriptors(bool& inputOpen) {
    inputOpen = IsOpen(STDIN_FILENO);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (IsOpen(fd)) continue;
        // The lowest free descriptor is this one, as the lower ones are open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            return false;
        }
    }
    return true;
}

void HoldStopSignals() {
    const sigset_t set = StopSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void CatchStopSignals(void (*onStop)(int)) {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    const sigset_t set = StopSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace qrsim
