/*
 * Keeps templates in registration order behind unique_ptrs, so references that Register returns
 * stay valid as more are added; Find returns the earliest match.
 */
#include "CLiveViewRegistry.h"

#include "CLiveViewFrame.h"

namespace qrex {

LiveViewTemplate& CLiveViewRegistry::Register(LiveViewTemplate entry) {
    m_Templates.push_back(std::make_unique<LiveViewTemplate>(std::move(entry)));
    return *m_Templates.back();
}

LiveViewTemplate* CLiveViewRegistry::Find(const QString& docName) {
    for (const auto& t : m_Templates) {
        if (t->DocName == docName) return t.get();
    }
    return nullptr;
}

}  // namespace qrex
