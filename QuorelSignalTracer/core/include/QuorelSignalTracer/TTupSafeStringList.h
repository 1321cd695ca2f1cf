// A case-sensitive string list that any thread may use: every operation holds the
// list's lock. Out-of-range indexes are answered, never trusted: reads give an empty
// text, writes and deletions are refused. A caller that needs several operations in a
// row (drain the queue, then clear it) holds the lock around them itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "QuorelSignalTracer/TTupLockableObject.h"

namespace qst {

class TTupSafeStringList : public TTupLockableObject {
public:
    int Count() const;
    // Empty text when Index is outside 0 .. Count-1.
    std::string Strings(int Index) const;
    // Ignored when Index is outside 0 .. Count-1.
    void SetStrings(int Index, std::string S);
    // Returns the new line's index.
    int Add(std::string S);
    // Ignored when Index is outside 0 .. Count.
    void Insert(int Index, std::string S);
    // False when Index is outside 0 .. Count-1.
    bool Delete(int Index);
    // Only when both are in range and differ.
    void Exchange(int Index1, int Index2);
    // Exact (binary) match; -1 when none.
    int IndexOf(std::string_view S) const;
    void Clear();
    // The lines, each followed by a line feed.
    std::string Text() const;

    // Locks itself, then the source.
    void Assign(const TTupSafeStringList& Source);
    void Assign(const std::vector<std::string>& Source);
    // False when there is no destination.
    bool AssignTo(std::vector<std::string>* Dest) const;

private:
    bool InRange(int Index) const { return Index >= 0 && Index < static_cast<int>(fStrList.size()); }

    std::vector<std::string> fStrList;
};

}  // namespace qst
