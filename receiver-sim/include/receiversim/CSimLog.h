// The stand-in's own log: one line per command it received, with what it answered,
// and one line per thing it did by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qrsim {

class CSimLog {
public:
    using Sink = std::function<void(std::string_view)>;
    using Packet = std::pair<std::uint32_t, std::uint32_t>;  // command id, sub-id

    explicit CSimLog(Sink sink) : sink_(std::move(sink)) {}
    bool Enabled() const { return static_cast<bool>(sink_); }

    // "RECORD_START" for 5 and 93; "?" for an id the protocol does not have.
    static const char* CommandName(std::uint32_t cmd);
    // What a command carried, briefly: its text, its number or its size.
    static std::string DescribePayload(std::uint32_t cmd, std::uint32_t subId, std::span<const std::uint8_t> payload);
    // "reply 93", "reply 16/149, 16/2", "reply 42/134 x3" ...
    static std::string DescribeReplies(const std::vector<Packet>& replies);

    // cmd 93 RECORD_START -> reply 93 (note)
    void Command(std::uint32_t cmd, std::uint32_t subId, std::span<const std::uint8_t> payload,
                 const std::vector<Packet>& replies, bool handled, const std::string& note);
    void Event(std::string_view text);

private:
    Sink sink_;
    std::mutex mutex_;  // one line at a time
};

}  // namespace qrsim
