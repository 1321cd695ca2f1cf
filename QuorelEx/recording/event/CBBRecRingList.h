// The ring of RF-trigger recording as its list shows it: one row per ring unit with
// its number, file name and state. The dialog mirrors these rows into its table;
// the rules for rebuilding, marking and accepting events live here, free of widgets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "event/BBRecRecords.h"

namespace qrrec {

inline constexpr const char* kRowIdle = "-----";
inline constexpr const char* kRowRecording = "Recording";
inline constexpr const char* kRowRecordingStop = "Recording Stop";
inline constexpr const char* kRowEvent = "Event";
// More units than this is not a ring any receiver keeps: the report is ignored.
inline constexpr std::uint32_t kBBRecMaxUnits = 10'000;

struct BBRecRow_t {
    std::string No, File, State;
};

class CBBRecRingList {
public:
    enum class Change_e { None, Cleared, Rebuilt, Marked, Ignored };

    // "bbr_record_0003.qpj" and "bbr_event_0002.bbr".
    static std::string RingFileName(std::uint32_t unit);
    static std::string EventFileName(std::uint32_t index);

    // Applies a ring report: -1 count empties the list; a new count rebuilds it and
    // marks the current unit; the same count only moves the mark.
    Change_e ShowRingStatus(const BBRecRing_t& ring);
    // Rows whose state was "Recording" go back to "-----"; row `unit` reads
    // "Recording". False for a row outside the list.
    bool MarkRecording(std::uint32_t unit);
    // The first "Recording" row reads "Recording Stop".
    void MarkStopped();
    // Sets a row's state; rows outside the list are ignored.
    bool SetState(std::uint32_t unit, const std::string& state);
    // Marks the kept units of a saved event "Saved:<event file>" (at most five).
    void MarkSaved(const BBRecEvent_t& e);
    std::string State(std::uint32_t unit) const;
    void Clear();

    const std::vector<BBRecRow_t>& Rows() const { return m_Rows; }
    const BBRecRing_t& Status() const { return m_Status; }
    std::uint32_t Recorded() const { return m_Latest.Recorded; }
    int CurrentRow() const { return m_CurrentRow; }

private:
    std::vector<BBRecRow_t> m_Rows;
    BBRecRing_t m_Status;  // the status the list was last built from
    BBRecRing_t m_Latest;  // the last report taken, for the units recorded
    int m_CurrentRow = -1;
};

// Whether an event may be raised now: recording, enough units recorded to keep
// `keepUnits` after it, and no event being processed.
bool BBRecAcceptEvent(BBRecState_e state, std::uint32_t recorded, std::uint32_t keepUnits, bool processing);

}  // namespace qrrec
