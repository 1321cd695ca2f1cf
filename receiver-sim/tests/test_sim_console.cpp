// The receiver-sim program's console, as a user drives it from a shell: several words
// written at once are each handled as soon as they have arrived. Without a standard input
// the program runs with no console.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "CSimConsoleLines.h"
#include "SimProgram.h"
#include "SimTestHost.h"

namespace {

using qrsim::CSimConsoleLines;
using simtest::SimProgram;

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

// Every line that comes through a pipe before it ends. Reads come in at most 1,024 bytes.
std::vector<std::string> LinesOf(const std::string& input) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {"pipe failed"};
    const bool written = ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(fds[1]);
    std::vector<std::string> lines;
    CSimConsoleLines console(fds[0]);
    while (console.Read([&](const std::string& line) { lines.push_back(line); })) {}
    ::close(fds[0]);
    if (!written) lines.push_back("write failed");
    return lines;
}

// Lines as a failure shows them: long runs of one character by their length.
std::string Describe(const std::vector<std::string>& lines) {
    std::string text = "{";
    for (const std::string& line : lines) {
        const bool run = line.size() > 16 && line.find_first_not_of(line[0]) == std::string::npos;
        text += run ? std::to_string(line.size()) + " x '" + line[0] + "'" : '"' + line + '"';
        text += "; ";
    }
    return text + "}";
}

TEST(SimConsoleLines, LineEndsAndTheBound) {
    const std::string atBound(CSimConsoleLines::kMaxLine, 'a');
    const std::string overBound(CSimConsoleLines::kMaxLine + 1, 'b');
    // Puts the '\r' after the line at the bound last in the fifth read, its '\n' first in the sixth.
    const std::string before(1022, 'c');
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CRLF after a line at the bound", atBound + "\r\n", {atBound}},
        {"CRLF after a line at the bound, split over reads", before + "\n" + atBound + "\r\n", {before, atBound}},
        {"a last '\\r' is no part of the line", "hold on\r\necho\r\n", {"hold on", "echo"}},
        {"a last line without a line feed", "echo\nquit", {"echo", "quit"}},
        {"a last line at the bound with its '\\r'", "echo\n" + atBound + "\r", {"echo", atBound}},
        {"a line over the bound is dropped whole", overBound + "\nquit\n", {"quit"}},
        {"a line over the bound, ending in CRLF", overBound + "\r\nquit\r\n", {"quit"}},
        {"a '\\r' inside the line counts", atBound + "\rx\nquit\n", {"quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = LinesOf(c.input);
        EXPECT_TRUE(lines == c.lines) << Describe(lines) << " instead of " << Describe(c.lines);
    }
}

void Nothing(int) {}

// A stop signal that comes while the console waits in its read ends that read, as another
// reader of the same terminal or pipe may have taken what poll had seen.
TEST(SimConsoleLines, ASignalEndsAReadThatWaits) {
    struct sigaction action {};
    action.sa_handler = Nothing;  // not restarted
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &before), 0);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    std::promise<bool> read;
    std::future<bool> returned = read.get_future();
    std::thread reader([&] {
        CSimConsoleLines console(fds[0]);
        read.set_value(console.Read([](const std::string&) {}));
    });
    // The signal is sent again until the read has returned: one sent before the read began
    // would end nothing.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < end) {
        ::pthread_kill(reader.native_handle(), SIGUSR1);
        ended = returned.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready;
    }
    ::close(fds[1]);  // ends a read that the signal did not
    reader.join();    // before the handler goes: no signal is left to come to it
    ::sigaction(SIGUSR1, &before, nullptr);
    ::close(fds[0]);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(returned.get()) << "an interrupted read is no end of the input";
}

TEST(SimConsole, WithoutStandardInputEveryCommandIsAnsweredAndSigtermStopsIt) {
    SimProgram sim;
    ASSERT_TRUE(sim.Start({"--bind", "127.0.0.62", "--port", "50592", "--echo", "0", "--fps", "1"}, true));
    ASSERT_TRUE(sim.WaitForOutput({"receiver "}, std::chrono::seconds(30))) << sim.Output();
    simtest::FakeHost host("127.0.0.62", 50592);
    ASSERT_TRUE(host.Bound());
    constexpr int kRequests = 25;
    for (int i = 0; i < kRequests; ++i) host.Send(qr::CMD_DISCOVER, qr::RW_DISCOVER);
    int answers = 0;
    while (answers < kRequests && host.Expect(qr::CMD_DISCOVER, qr::RW_REPLY_OK)) ++answers;
    const auto status = sim.Stop(SIGTERM, std::chrono::seconds(30));
    EXPECT_EQ(answers, kRequests) << sim.Output();
    ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
