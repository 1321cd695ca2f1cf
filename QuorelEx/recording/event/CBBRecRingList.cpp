/*
 * Keeps a widget-free model of the recording ring, one row per ring unit. ShowRingStatus turns
 * each ring report into rows, clearing them on kBBRecNone and rebuilding them only when the unit
 * count changes. MarkRecording, MarkStopped, SetState and MarkSaved then rewrite row states by
 * zero-based unit index. BBRecAcceptEvent decides from state, units recorded and processing
 * whether an event may be raised.
 */
#include "event/CBBRecRingList.h"

#include <algorithm>
#include <cstdio>

namespace qrrec {
namespace {

std::string Numbered(const char* prefix, std::uint32_t n, const char* ext) {
    char text[64];
    // %04u pads to four digits, so unit 3 gives bbr_record_0003.qpj; larger values print wider,
    // and output past 63 characters is cut off.
    std::snprintf(text, sizeof text, "%s_%04u.%s", prefix, n, ext);
    return text;
}

}  // namespace

std::string CBBRecRingList::RingFileName(std::uint32_t unit) { return Numbered("bbr_record", unit, "qpj"); }

std::string CBBRecRingList::EventFileName(std::uint32_t index) { return Numbered("bbr_event", index, "bbr"); }

CBBRecRingList::Change_e CBBRecRingList::ShowRingStatus(const BBRecRing_t& ring) {
    // An empty report is still stored as both latest and status, so the next valid count differs
    // and rebuilds the rows.
    if (ring.Count == kBBRecNone) {
        m_Latest = ring;
        m_Status = ring;
        Clear();
        return Change_e::Cleared;
    }
    // An oversized report leaves m_Latest, m_Status and the rows untouched.
    if (ring.Count > kBBRecMaxUnits) return Change_e::Ignored;
    m_Latest = ring;
    if (ring.Count != m_Status.Count) {
        m_Status = ring;
        m_Rows.clear();
        m_Rows.reserve(ring.Count);
        for (std::uint32_t i = 0; i < ring.Count; ++i) {
            // Row numbers start at 1 while file names use the zero-based unit: unit 0 is row "1"
            // with bbr_record_0000.qpj.
            m_Rows.push_back({std::to_string(i + 1), RingFileName(i), kRowIdle});
        }
        MarkRecording(ring.Current);
        return Change_e::Rebuilt;
    }
    MarkRecording(ring.Current);
    return Change_e::Marked;
}

bool CBBRecRingList::MarkRecording(std::uint32_t unit) {
    for (BBRecRow_t& row : m_Rows) {
        if (row.State == kRowRecording) row.State = kRowIdle;
    }
    if (unit >= m_Rows.size()) {
        m_CurrentRow = -1;
        return false;
    }
    m_Rows[unit].State = kRowRecording;
    m_CurrentRow = static_cast<int>(unit);
    return true;
}

void CBBRecRingList::MarkStopped() {
    const auto it = std::find_if(m_Rows.begin(), m_Rows.end(), [](const BBRecRow_t& r) { return r.State == kRowRecording; });
    if (it != m_Rows.end()) it->State = kRowRecordingStop;
}

bool CBBRecRingList::SetState(std::uint32_t unit, const std::string& state) {
    if (unit >= m_Rows.size()) return false;
    m_Rows[unit].State = state;
    return true;
}

void CBBRecRingList::MarkSaved(const BBRecEvent_t& e) {
    // Only the first kBBRecMaxSavedUnits entries of Units are read, however large Count is;
    // SetState skips units outside the list.
    const std::uint32_t n = std::min<std::uint32_t>(e.Count, kBBRecMaxSavedUnits);
    const std::string text = "Saved:" + EventFileName(e.Index);
    for (std::uint32_t i = 0; i < n; ++i) SetState(e.Units[i], text);
}

std::string CBBRecRingList::State(std::uint32_t unit) const {
    return unit < m_Rows.size() ? m_Rows[unit].State : std::string();
}

void CBBRecRingList::Clear() {
    m_Rows.clear();
    m_CurrentRow = -1;
}

bool BBRecAcceptEvent(BBRecState_e state, std::uint32_t recorded, std::uint32_t keepUnits, bool processing) {
    // keepUnits + 1 asks for one unit beyond the kept ones: with keepUnits 3, recorded must be 4
    // or more.
    return state == BBREC_RECORDING && recorded != kBBRecNone && recorded >= keepUnits + 1 && !processing;
}

}  // namespace qrrec
