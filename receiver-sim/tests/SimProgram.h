// The receiver-sim program run by a test, with pipes on its standard input and output.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simtest {

class SimProgram {
public:
    SimProgram() = default;
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    // With `inputClosed` the program starts with descriptor 0 closed instead of a pipe.
    bool Start(const std::vector<std::string>& args, bool inputClosed = false) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return false;
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        std::string program = QUOREL_TEST_RECEIVER_SIM;
        std::vector<char*> argv{program.data()};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_Pid = ::fork();
        if (m_Pid == 0) {
            if (inputClosed) {
                ::close(STDIN_FILENO);
            } else {
                ::dup2(in[0], STDIN_FILENO);
            }
            ::dup2(out[1], STDOUT_FILENO);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_In = in[1];
        m_Out = out[0];
        if (inputClosed) CloseInput();
        return m_Pid > 0;
    }

    ~SimProgram() {
        CloseInput();
        if (m_Pid > 0 && !Stop(SIGTERM, std::chrono::seconds(30))) Stop(SIGKILL, std::chrono::seconds(30));
        if (m_Out >= 0) ::close(m_Out);
    }

    bool Write(std::string_view text) {
        return ::write(m_In, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    void CloseInput() {
        if (m_In >= 0) ::close(m_In);
        m_In = -1;
    }

    // Sends the signal and waits until the program has ended, or the bound (a hang, not a
    // speed) is over, taking in its output meanwhile. Its wait status once it has ended.
    std::optional<int> Stop(int signal, std::chrono::seconds bound) {
        if (m_Pid <= 0) return std::nullopt;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_Pid, 0));
        if (pidfd < 0) return std::nullopt;
        ::kill(m_Pid, signal);
        const auto end = std::chrono::steady_clock::now() + bound;
        bool ended = false;
        while (!ended) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p[2] = {{pidfd, POLLIN, 0}, {m_Out, POLLIN, 0}};
            if (::poll(p, m_Out >= 0 ? 2 : 1, static_cast<int>(left.count())) <= 0) continue;
            ended = p[0].revents != 0;
            if (p[1].revents != 0 && !TakeOutput()) {
                ::close(m_Out);
                m_Out = -1;
            }
        }
        ::close(pidfd);
        int status = 0;
        if (!ended || ::waitpid(m_Pid, &status, 0) != m_Pid) return std::nullopt;
        m_Pid = -1;
        return status;
    }

    // Reads its output until it holds every text, or the bound (a hang, not a speed) is over.
    bool WaitForOutput(const std::vector<std::string>& texts, std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        auto all = [&] {
            for (const auto& t : texts)
                if (m_Output.find(t) == std::string::npos) return false;
            return true;
        };
        while (!all()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_Out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            if (!TakeOutput()) return all();
        }
        return true;
    }

    const std::string& Output() const { return m_Output; }

private:
    // False once the output has ended.
    bool TakeOutput() {
        char buffer[4096];
        const ssize_t n = ::read(m_Out, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_Output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_Pid = -1;
    int m_In = -1;
    int m_Out = -1;
    std::string m_Output;
};

}  // namespace simtest
