#include "CCommandMap.h"

namespace qrex {

void CCommandMap::On(qrplat::UINT id, Handler handler, Updater updater) {
    m_Entries[id] = Entry{std::move(handler), std::move(updater)};
}

bool CCommandMap::Run(qrplat::UINT id) const {
    auto it = m_Entries.find(id);
    if (it == m_Entries.end() || !it->second.handler) return false;
    // A copy: the handler may replace entries of this map while it runs.
    const Handler handler = it->second.handler;
    handler();
    return true;
}

bool CCommandMap::Update(qrplat::UINT id, UiState& state) const {
    auto it = m_Entries.find(id);
    if (it == m_Entries.end()) return false;
    state = UiState{};
    if (it->second.updater) it->second.updater(state);
    return true;
}

}  // namespace qrex
