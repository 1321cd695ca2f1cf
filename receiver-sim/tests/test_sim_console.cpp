// The receiver-sim program's console, as a user drives it from a shell: several words
// written at once are each handled as soon as they have arrived.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The program with pipes on its standard input and output.
class SimProgram {
public:
    bool Start(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return false;
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        std::string program = QUOREL_TEST_RECEIVER_SIM;
        std::vector<char*> argv{program.data()};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_In = in[1];
        m_Out = out[0];
        return m_Pid > 0;
    }

    ~SimProgram() {
        if (m_In >= 0) ::close(m_In);
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGTERM);
            ::waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0) ::close(m_Out);
    }

    bool Write(std::string_view text) {
        return ::write(m_In, text.data(), text.size()) == static_cast<ssize_t>(text.size());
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
            char buffer[4096];
            const ssize_t n = ::read(m_Out, buffer, sizeof buffer);
            if (n <= 0) return all();
            m_Output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    const std::string& Output() const { return m_Output; }

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    int m_Out = -1;
    std::string m_Output;
};

TEST(SimConsole, EveryLineOfOneWriteIsHandledAtOnce) {
    SimProgram sim;
    ASSERT_TRUE(sim.Start({"--bind", "127.0.0.61", "--port", "50591", "--echo", "0", "--fps", "1"}));
    ASSERT_TRUE(sim.WaitForOutput({"receiver "}, std::chrono::seconds(30))) << sim.Output();
    // Nothing more is written until both have been seen.
    ASSERT_TRUE(sim.Write("hold on\nhold off\n"));
    EXPECT_TRUE(sim.WaitForOutput({"commands held", "commands let go"}, std::chrono::seconds(30))) << sim.Output();
    // A word split over two writes is one line, handled once its line feed arrives.
    ASSERT_TRUE(sim.Write("hold o"));
    ASSERT_TRUE(sim.Write("n\nbogus\n"));
    EXPECT_TRUE(sim.WaitForOutput({"unknown command: bogus"}, std::chrono::seconds(30))) << sim.Output();
    const std::string& out = sim.Output();
    std::size_t held = 0;
    for (std::size_t at = out.find("commands held"); at != std::string::npos; at = out.find("commands held", at + 1))
        ++held;
    EXPECT_EQ(held, 2u);
}

}  // namespace
