// The enabling and check marks of every main-frame command, worked out from the link
// and receiver state in one table, so that menus and toolbar agree.
#pragma once

#include <cstdint>

#include "CCommandMap.h"
#include "platform/WindowMessages.h"

namespace qr {
struct _QrCtrlCtx_t;
class CQuorelMFC;
}

namespace qrex {

// What the rules read.
struct FrameCommandState {
    std::int32_t linkState = 0;
    std::int32_t recordPlayMode = 0;
    std::uint32_t systemMode = 0;
    std::uint32_t runState = 0;
    std::uint32_t productCatalog = 0;
    std::uint32_t recordPlayBack = 0;
    std::uint32_t recordAgcEnb = 0;
};

// `ctx` null (before start-up has finished) leaves everything off.
FrameCommandState CurrentCommandState(const qr::_QrCtrlCtx_t* ctx, const qr::CQuorelMFC& link);
// Fills enabled and checked for a command of the table; false for any other id.
bool CommandStateOf(qrplat::UINT id, const FrameCommandState& s, CCommandMap::UiState& ui);
// Receivers that only play back recordings.
bool IsPlayOnlyReceiver(std::uint32_t productCatalog);

}  // namespace qrex
