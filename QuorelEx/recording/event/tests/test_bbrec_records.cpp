/*
 * Checks the byte layouts of BBRec requests and reports, and the ring list that shows them.
 * Encoders are compared with fixed byte arrays, and readers are fed words placed in an update
 * context. CBBRecRingList is driven through a sequence of status reports whose order matters,
 * since marks set by one call must survive or vanish in the next. A table sets out when an event
 * is accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QuorelMFC/QrBytes.h"
#include "event/BBRecRecords.h"
#include "event/CBBRecRingList.h"

namespace qrrec {
namespace {

TEST(BBRecRecords, ParamBytes) {
    // Each of the two values is written as four little-endian bytes.
    const auto b = EncodeBBRecParam({120, 5});
    const std::array<std::uint8_t, 8> want{120, 0, 0, 0, 5, 0, 0, 0};
    EXPECT_EQ(b, want);
}

TEST(BBRecRecords, EventRequestGoldenBytes) {
    BBRecEventRequest_t r;
    r.Type = BBREC_EVENT_BAND_POWER;
    r.Reserved = 0xDEADBEEF;  // never sent
    for (int i = 0; i < 16; ++i) r.FrameTime[i] = static_cast<std::uint8_t>(i + 1);
    r.Value[0] = 0;
    r.Value[1] = -30.5;
    r.Value[2] = -60;
    // Reserved2 is set to all ones, yet its eight bytes are expected as zeros, like those of
    // Reserved.
    r.Reserved2 = ~0ull;
    const auto b = EncodeBBRecEventRequest(r);
    const std::array<std::uint8_t, 56> want{
        7, 0, 0, 0, 0, 0, 0, 0,                           // type, reserved
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,  // frame stamp
        0, 0, 0, 0, 0, 0, 0, 0,                           // 0.0
        0, 0, 0, 0, 0, 0x80, 0x3E, 0xC0,                  // -30.5
        0, 0, 0, 0, 0, 0, 0x4E, 0xC0,                     // -60.0
        0, 0, 0, 0, 0, 0, 0, 0};                          // reserved
    EXPECT_EQ(b, want);
    // FrameTimeUnit reads the first four stamp bytes low byte first: 1, 2, 3, 4 give 0x04030201.
    EXPECT_EQ(FrameTimeUnit(r.FrameTime), 0x04030201u);
}

TEST(BBRecRecords, ReportsReadAsWords) {
    qr::QrUpdateCtx_t* u = new qr::QrUpdateCtx_t;  // large: keep it off the stack
    qr::PutLE32(u->BBRecRing.Time.data(), 2);
    qr::PutLE32(u->BBRecRing.Time.data() + 4, 10);
    u->BBRecRing.Value = 4;
    // The ring report's first two time words give Current and Count, and its value gives Recorded.
    const BBRecRing_t ring = ReadBBRecRing(*u);
    EXPECT_EQ(ring.Current, 2u);
    EXPECT_EQ(ring.Count, 10u);
    EXPECT_EQ(ring.Recorded, 4u);
    const std::uint32_t words[7] = {3, 4, 11, 12, 13, 14, 15};
    for (int i = 0; i < 4; ++i) qr::PutLE32(u->BBRecEvent.Time.data() + 4 * i, words[i]);
    for (int i = 0; i < 2; ++i) qr::PutLE32(u->BBRecEvent.Extra.data() + 4 * i, words[4 + i]);
    u->BBRecEvent.Value = words[6];
    // The first two event time words are Index and Count. Units take time words three and four,
    // then both extra words, then the value, giving 11 to 15.
    const BBRecEvent_t e = ReadBBRecEvent(*u);
    EXPECT_EQ(e.Index, 3u);
    EXPECT_EQ(e.Count, 4u);
    EXPECT_EQ(e.Units, (std::array<std::uint32_t, 5>{11, 12, 13, 14, 15}));
    delete u;
}

TEST(BBRecRingList, ShowRingStatusSequence) {
    CBBRecRingList list;
    // Three kBBRecNone values clear the list and leave no rows.
    EXPECT_EQ(list.ShowRingStatus({kBBRecNone, kBBRecNone, kBBRecNone}), CBBRecRingList::Change_e::Cleared);
    EXPECT_TRUE(list.Rows().empty());

    EXPECT_EQ(list.ShowRingStatus({2, 10, 3}), CBBRecRingList::Change_e::Rebuilt);
    ASSERT_EQ(list.Rows().size(), 10u);
    // Rows are numbered from 1, while file names count from 0 with four digits: row index 9 is
    // bbr_record_0009.qpj.
    EXPECT_EQ(list.Rows()[0].No, "1");
    EXPECT_EQ(list.Rows()[9].File, "bbr_record_0009.qpj");
    EXPECT_EQ(list.State(2), "Recording");
    EXPECT_EQ(list.State(1), "-----");
    list.SetState(1, kRowEvent);

    // Same count: only the mark moves; the stored status stays and marks stay.
    EXPECT_EQ(list.ShowRingStatus({3, 10, 4}), CBBRecRingList::Change_e::Marked);
    EXPECT_EQ(list.State(2), "-----");
    EXPECT_EQ(list.State(3), "Recording");
    EXPECT_EQ(list.State(1), "Event");
    // Current still reads 2 although the mark moved to 3, while Recorded has already taken 4.
    EXPECT_EQ(list.Status().Current, 2u);
    EXPECT_EQ(list.Recorded(), 4u);

    // A new count rebuilds the list and loses the marks.
    EXPECT_EQ(list.ShowRingStatus({0, 12, 5}), CBBRecRingList::Change_e::Rebuilt);
    EXPECT_EQ(list.Rows().size(), 12u);
    EXPECT_EQ(list.State(1), "-----");
    EXPECT_EQ(list.State(0), "Recording");

    // A count no ring has is ignored whole.
    EXPECT_EQ(list.ShowRingStatus({1, 0x7FFFFFFF, 6}), CBBRecRingList::Change_e::Ignored);
    EXPECT_EQ(list.Rows().size(), 12u);
    // An ignored report also leaves Recorded at 5 instead of taking 6.
    EXPECT_EQ(list.Recorded(), 5u);

    list.MarkStopped();
    // MarkStopped rewrites the current row, which is 0 after the rebuild.
    EXPECT_EQ(list.State(0), "Recording Stop");
}

TEST(BBRecRingList, SavedReportMarksKeptUnitsOnly) {
    CBBRecRingList list;
    list.ShowRingStatus({5, 10, 6});
    BBRecEvent_t e;
    e.Index = 2;
    e.Count = 9;  // more than the report can hold: five at most
    e.Units = {1, 2, 3, 99, 4};
    list.MarkSaved(e);
    // Only four units are marked, because 99 names no row of the ten; Index 2 gives the file
    // bbr_event_0002.bbr.
    for (std::uint32_t u : {1u, 2u, 3u, 4u}) EXPECT_EQ(list.State(u), "Saved:bbr_event_0002.bbr");
    // Row 5, the current row, keeps its Recording state.
    EXPECT_EQ(list.State(5), "Recording");
    EXPECT_FALSE(list.SetState(99, "x"));
}

TEST(BBRecRingList, Acceptance) {
    struct Row {
        BBRecState_e state;
        std::uint32_t recorded, keep;
        bool processing, accepted;
    } rows[] = {
        {BBREC_RECORDING, 3, 3, false, false},  // refused until 4 units are recorded
        {BBREC_RECORDING, 4, 3, false, true},
        {BBREC_RECORDING, 5, 5, false, false},
        {BBREC_RECORDING, 6, 5, false, true},
        {BBREC_RECORDING, 9, 3, true, false},
        {BBREC_START_SENT, 9, 3, false, false},
        {BBREC_STOP_SENT, 9, 3, false, false},
        {BBREC_IDLE, 9, 3, false, false},
        {BBREC_RECORDING, kBBRecNone, 3, false, false},
    };
    // From the table: only BBREC_RECORDING accepts, and recorded must exceed keep (4 over 3 is
    // accepted, 5 over 5 is not). A running event refuses, and so does kBBRecNone as the recorded
    // count.
    for (const Row& r : rows) {
        EXPECT_EQ(BBRecAcceptEvent(r.state, r.recorded, r.keep, r.processing), r.accepted)
            << r.state << " " << r.recorded << " " << r.keep << " " << r.processing;
    }
}

}  // namespace
}  // namespace qrrec
