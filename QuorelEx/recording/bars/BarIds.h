// Control ids of the record and play bars and the play-time entry, and the numbers the
// bars work with. Ids are kept as the receiver's host program numbers them, so that a
// notice carrying an id finds its control.
#pragma once

#include <cstdint>

namespace qrex::bars {

// Record bar.
inline constexpr int IDC_REC_OPEN = 1119;  // no handler, always disabled
inline constexpr int IDC_REC_PLAY = 1120;  // no handler, always disabled
inline constexpr int IDC_REC_STOP = 1121;
inline constexpr int IDC_REC_RECORD = 1122;
inline constexpr int IDC_REC_NAME = 1123;
inline constexpr int IDC_REC_SLIDER = 1023;
inline constexpr int IDC_REC_HOURS = 1112;  // 1112..1116: h, m tens, m units, s tens, s units
inline constexpr int IDC_REC_DISK_FREE = 1242;
inline constexpr int IDC_REC_DISK_TOTAL = 1243;

// Play bar.
inline constexpr int IDC_PLAY_OPEN = 1169;
inline constexpr int IDC_PLAY_PLAY = 1170;
inline constexpr int IDC_PLAY_STOP = 1171;
inline constexpr int IDC_PLAY_PREV = 1172;
inline constexpr int IDC_PLAY_NEXT = 1173;
inline constexpr int IDC_PLAY_TIMESET = 1539;
inline constexpr int IDC_PLAY_FILE = 1218;
inline constexpr int IDC_PLAY_SLIDER = 1219;
inline constexpr int IDC_PLAY_RATE = 1295;
inline constexpr int IDC_PLAY_CONTINUOUS = 1490;
inline constexpr int IDC_PLAY_DISK_TOTAL = 1244;
inline constexpr int IDC_PLAY_DISK_FREE = 1245;
inline constexpr int kTotalWheelIds[6] = {1193, 1194, 1196, 1197, 1199, 1200};
inline constexpr int kPositionWheelIds[6] = {1185, 1186, 1188, 1189, 1191, 1192};

// Play-time entry.
inline constexpr int IDC_TIMESET_APPLY = 1527;
inline constexpr int IDC_TIMESET_FIRST = 1528;  // 1528..1533
inline constexpr int IDC_TIMESET_LAST = 1533;

// The bars' size and the pane's tile.
inline constexpr int kBarWidth = 952;
inline constexpr int kBarHeight = 83;
inline constexpr int kTileWidth = 15;
inline constexpr int kBackgroundId = 365;
inline constexpr int kTileId = 445;

// Receiver run states the bars look at.
inline constexpr std::uint32_t kRunRecording = 2;
inline constexpr std::uint32_t kRunPlaying = 8;
inline constexpr std::uint32_t kRunPlayStopped = 9;
inline constexpr std::uint32_t kRunPaused = 10;

// Record bar replies and limits.
inline constexpr std::uint32_t kRecordStarted = 1;
inline constexpr std::uint32_t kRecordStopped = 3;
inline constexpr std::uint32_t kDiskFullCode = 6924;

// The drive the mode entries choose: D:.
inline constexpr std::uint32_t kModeEntryDrive = 3;

}  // namespace qrex::bars
