// Command handlers by command id, with their enabling rules: the command part of an
// MFC message map. A command without a handler is disabled, as MFC disables it.
#pragma once

#include <functional>
#include <unordered_map>

#include "platform/WindowMessages.h"

namespace qrex {

class CCommandMap {
public:
    struct UiState {
        bool enabled = true;
        bool checked = false;
    };
    using Handler = std::function<void()>;
    using Updater = std::function<void(UiState&)>;

    void On(qrplat::UINT id, Handler handler, Updater updater = {});
    bool Has(qrplat::UINT id) const { return m_Entries.contains(id); }
    // Runs the handler; false when this map has none for the id.
    bool Run(qrplat::UINT id) const;
    // Fills the state from the update rule; false when this map has no handler.
    bool Update(qrplat::UINT id, UiState& state) const;

private:
    struct Entry {
        Handler handler;
        Updater updater;
    };
    std::unordered_map<qrplat::UINT, Entry> m_Entries;
};

}  // namespace qrex
