// Control ids and private messages of the play-folder list and its Find and Copy
// dialogs, numbered as the receiver's host program numbers them.
#pragma once

#include "platform/WindowMessages.h"

namespace qrex::folders {

inline constexpr int IDC_FOLDER_TREE = 1236;
inline constexpr int IDC_FILE_LIST = 1237;
inline constexpr int IDC_UPDATE = 1238;
inline constexpr int IDC_SPLITTER = 1240;
inline constexpr int IDC_OPEN_FILES = 1241;
inline constexpr int IDC_DELETE = 1258;
inline constexpr int IDC_COPY = 1259;
inline constexpr int IDC_FIND_FILES = 1260;
inline constexpr int IDC_TOTAL = 1273;
inline constexpr int IDC_SELECT_ALL = 1537;
inline constexpr int IDC_UNSELECT_ALL = 1538;

inline constexpr qrplat::UINT WM_CLOSE_WINDOW = 0x0010;
inline constexpr qrplat::UINT WM_PLAYLIST_SELCHANGE = qrplat::WM_APP + 1;  // posted to itself only

}  // namespace qrex::folders
