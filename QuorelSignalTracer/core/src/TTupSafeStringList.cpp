#include "QuorelSignalTracer/TTupSafeStringList.h"

#include <algorithm>
#include <utility>

namespace qst {

int TTupSafeStringList::Count() const {
    THold hold(*this);
    return static_cast<int>(fStrList.size());
}

std::string TTupSafeStringList::Strings(int Index) const {
    THold hold(*this);
    return InRange(Index) ? fStrList[static_cast<std::size_t>(Index)] : std::string();
}

void TTupSafeStringList::SetStrings(int Index, std::string S) {
    THold hold(*this);
    if (InRange(Index)) fStrList[static_cast<std::size_t>(Index)] = std::move(S);
}

int TTupSafeStringList::Add(std::string S) {
    THold hold(*this);
    fStrList.push_back(std::move(S));
    return static_cast<int>(fStrList.size()) - 1;
}

void TTupSafeStringList::Insert(int Index, std::string S) {
    THold hold(*this);
    if (Index < 0 || Index > static_cast<int>(fStrList.size())) return;
    fStrList.insert(fStrList.begin() + Index, std::move(S));
}

bool TTupSafeStringList::Delete(int Index) {
    THold hold(*this);
    if (!InRange(Index)) return false;
    fStrList.erase(fStrList.begin() + Index);
    return true;
}

void TTupSafeStringList::Exchange(int Index1, int Index2) {
    THold hold(*this);
    if (!InRange(Index1) || !InRange(Index2) || Index1 == Index2) return;
    std::swap(fStrList[static_cast<std::size_t>(Index1)], fStrList[static_cast<std::size_t>(Index2)]);
}

int TTupSafeStringList::IndexOf(std::string_view S) const {
    THold hold(*this);
    const auto it = std::find(fStrList.begin(), fStrList.end(), S);
    return it == fStrList.end() ? -1 : static_cast<int>(it - fStrList.begin());
}

void TTupSafeStringList::Clear() {
    THold hold(*this);
    fStrList.clear();
}

std::string TTupSafeStringList::Text() const {
    THold hold(*this);
    std::string text;
    for (const std::string& s : fStrList) {
        text += s;
        text.push_back('\n');
    }
    return text;
}

void TTupSafeStringList::Assign(const TTupSafeStringList& Source) {
    if (&Source == this) return;
    THold hold(*this);
    THold holdSource(Source);
    fStrList = Source.fStrList;
}

void TTupSafeStringList::Assign(const std::vector<std::string>& Source) {
    THold hold(*this);
    fStrList = Source;
}

bool TTupSafeStringList::AssignTo(std::vector<std::string>* Dest) const {
    if (Dest == nullptr) return false;
    THold hold(*this);
    *Dest = fStrList;
    return true;
}

}  // namespace qst
