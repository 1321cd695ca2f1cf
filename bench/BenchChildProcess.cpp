/*
 * Starts a program in a process group of its own with its output sent to a file, and ends it by
 * signalling the whole group before reaping it. Start first stops any earlier child, so one object
 * tracks at most one process in m_Pid; Running polls without blocking and forgets the pid once the
 * child has ended; Stop escalates from SIGTERM to SIGKILL after a bounded wait. EnvironmentWithout
 * builds the environment list Start expects, and ReadWholeFile reads back the output file.
 */
#include "BenchChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace qrbench {
namespace {

constexpr auto kStopWait = std::chrono::seconds(10);

}  // namespace

bool BenchChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const std::string& outPath, std::string* why, int keepFd) {
    Stop();
    // O_CLOEXEC keeps this descriptor out of the executed program; the dup2 copies do not carry
    // the flag, so standard output and error stay open.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        *why = outPath + ": " + std::strerror(errno);
        return false;
    }
    // Built before the fork: the child only calls what is safe after it.
    std::vector<std::string> args = argv;
    std::vector<std::string> vars = env;
    std::vector<char*> a, e;
    // These pointers point into the copies, which stay alive in the child until exec replaces its
    // image.
    for (std::string& s : args) a.push_back(s.data());
    a.push_back(nullptr);
    for (std::string& s : vars) e.push_back(s.data());
    e.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        *why = std::string("fork: ") + std::strerror(errno);
        ::close(out);
        return false;
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // Clearing FD_CLOEXEC lets keepFd survive the exec.
        if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
        environ = e.data();
        ::execvp(a[0], a.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // also from here, so that a Stop() right away reaches the group
    ::close(out);
    m_Pid = pid;
    return true;
}

bool BenchChildProcess::Running() {
    if (m_Pid <= 0) return false;
    int status = 0;
    // A return of 0 means the child still runs; a reaped pid or an error both count as ended and
    // clear m_Pid.
    if (::waitpid(m_Pid, &status, WNOHANG) == 0) return true;
    m_Pid = -1;
    return false;
}

void BenchChildProcess::Stop() {
    if (m_Pid <= 0) return;
    ::kill(-m_Pid, SIGTERM);
    // Waited for without reaping: the ended leader keeps its group's id reserved until
    // what it left behind (helpers that outlived it) has been ended too.
    siginfo_t info{};
    WaitFor(
        [&] {
            info.si_pid = 0;
            // Done once waitid fails or reports the leader as exited; WNOWAIT leaves it unreaped,
            // and the wait lasts at most kStopWait, 10 seconds.
            return ::waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                   info.si_pid == m_Pid;
        },
        kStopWait);
    ::kill(-m_Pid, SIGKILL);
    // The blocking waitpid reaps the leader after SIGKILL has ended anything in the group that
    // outlived SIGTERM.
    int status = 0;
    ::waitpid(m_Pid, &status, 0);
    m_Pid = -1;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names,
                                            const std::vector<std::string>& add) {
    std::vector<std::string> env;
    for (char** p = environ; *p != nullptr; ++p) {
        const std::string entry(*p);
        // The name is the text before the first '='; an entry without '=' is its own name.
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& n : names) drop = drop || n == name;
        // A variable that add redefines is dropped here, so it appears once, with add's value, at
        // the end.
        for (const std::string& a : add) drop = drop || a.substr(0, a.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qrbench
