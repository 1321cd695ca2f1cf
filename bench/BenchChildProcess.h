// Programs a benchmark starts beside itself (an X server, the receiver stand-in, the
// application): each in a process group of its own, so that stopping one also ends what
// it started (the web engine's helper processes), with its output in a file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace qrbench {

class BenchChildProcess {
public:
    BenchChildProcess() = default;
    BenchChildProcess(const BenchChildProcess&) = delete;
    BenchChildProcess& operator=(const BenchChildProcess&) = delete;
    ~BenchChildProcess() { Stop(); }

    // argv[0] is a path or a name looked up on PATH; env replaces the environment.
    // Standard output and error go to outPath (created or truncated). keepFd, when not
    // -1, stays open in the child. False with the reason when it cannot start.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outPath,
               std::string* why, int keepFd = -1);
    // SIGTERM to the group, SIGKILL after a bound; reaps the child.
    void Stop();
    bool Running();
    pid_t Pid() const { return m_Pid; }

private:
    pid_t m_Pid = -1;
};

// The environment of this process, without the variables named and with `add` appended.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names,
                                            const std::vector<std::string>& add);

// The whole of a text file, empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Waits until `done` holds or the bound passes; true when it held.
template <class Pred>
bool WaitFor(Pred done, std::chrono::milliseconds bound);

}  // namespace qrbench

#include <thread>

template <class Pred>
bool qrbench::WaitFor(Pred done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
