/*
 * Runs an Xvfb child process with its own display for the tests and stops it again. Start makes a
 * close-on-exec pipe, forks, and in the child clears close-on-exec on the write end only, then
 * execs Xvfb with -displayfd so the server writes its display number and a newline there once it
 * takes clients. The parent reads until that newline or the deadline and keeps ":N". Stop sends
 * SIGTERM, waits up to five seconds and then uses SIGKILL. m_Pid is the state that both use:
 * positive while a server runs, -1 otherwise.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace qrtest {
namespace {

constexpr int kReadyTimeoutMs = 15000;  // bounds a hang; the server is ready in far less
constexpr auto kStopWait = std::chrono::seconds(5);
const char* const kScreen = "1280x1024x24";

}  // namespace

bool XvfbServer::Start(std::string* why) {
    // A second Start while a server runs returns true and keeps the display it already has.
    if (m_Pid > 0) return true;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        *why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The server writes the display number it took to this descriptor once it takes clients.
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-screen", "0", kScreen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        *why = std::string("fork: ") + std::strerror(errno);
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (pid == 0) {
        ::fcntl(ready[1], F_SETFD, 0);  // the one descriptor the server keeps
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    m_Pid = pid;
    ::close(ready[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    while (number.empty() || number.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{ready[0], POLLIN, 0};
        // Every poll waits only for what is left of one shared deadline, so several short reads
        // together never wait longer than kReadyTimeoutMs.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char c[16];
        const ssize_t n = ::read(ready[0], c, sizeof c);
        if (n <= 0) break;  // the server ended (not installed, or it failed)
        number.append(c, static_cast<std::size_t>(n));
    }
    ::close(ready[0]);
    // Anything short of a full line (server gone, timeout, read error) stops the child, since
    // m_Pid is already set.
    if (number.empty() || number.back() != '\n') {
        *why = "Xvfb did not start (is the xvfb package installed?)";
        Stop();
        return false;
    }
    // For example, "99\n" becomes the display name ":99".
    number.pop_back();
    m_strDisplay = ":" + number;
    return true;
}

void XvfbServer::Stop() {
    if (m_Pid <= 0) return;
    ::kill(m_Pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    int status = 0;
    // The child is polled every 10 ms without blocking; past kStopWait it is killed and reaped
    // with a blocking wait.
    while (::waitpid(m_Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Cleared so that a second Stop, or the destructor after Stop, does nothing.
    m_Pid = -1;
    m_strDisplay.clear();
}

}  // namespace qrtest
