// A string list that any thread may use: every operation holds the list's lock. It
// behaves as the familiar string list does (an object beside each line, a sorted mode
// that keeps lines in order and drops duplicates, a binary Find, delimited text with
// quoting), except that out-of-range indexes are answered, never trusted: reads give
// an empty text or no object, writes and deletions are refused. A caller that needs
// several operations in a row (drain the queue, then clear it) holds the lock around
// them itself.
//
// Comparisons: case-sensitive lists compare the UTF-8 bytes (code point order, the
// same on every machine); case-insensitive lists compare with Unicode case folding.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "QuorelSignalTracer/TTupLockableObject.h"

namespace qst {

class TTupSafeStringList : public TTupLockableObject {
public:
    // The object kept beside a line; the list never owns it.
    using TObject = void*;
    static constexpr char kDefaultDelimiter = ',';
    static constexpr char kQuoteChar = '"';

    int Count() const;
    // Empty text when Index is outside 0 .. Count-1.
    std::string Strings(int Index) const;
    // Ignored when Index is outside 0 .. Count-1, and on a sorted list (it would break
    // the order).
    void SetStrings(int Index, std::string S);
    // No object when Index is outside 0 .. Count-1.
    TObject Objects(int Index) const;
    // Ignored when Index is outside 0 .. Count-1.
    void SetObjects(int Index, TObject AObject);

    // The new line's index. A sorted list puts the line in its place, and when an equal
    // line is already there it adds nothing and returns that line's index.
    int Add(std::string S);
    int AddObject(std::string S, TObject AObject);
    // Ignored when Index is outside 0 .. Count, or when the list is sorted.
    void Insert(int Index, std::string S);
    // False when Index is outside 0 .. Count, or when the list is sorted.
    bool InsertObject(int Index, std::string S, TObject AObject);
    // False when Index is outside 0 .. Count-1.
    bool Delete(int Index);
    // Only when both are in range and differ.
    void Exchange(int Index1, int Index2);
    // The list's own search (binary when sorted, by the list's case rule); when the
    // line found is not exactly S, the first exact (binary) match; -1 when none.
    int IndexOf(std::string_view S) const;
    // Binary search of a sorted list: true and the first equal line's index when S is
    // there, else false and the index where S would go. Meaningful on a sorted list only.
    bool Find(std::string_view S, int& Index) const;
    void Clear();
    // The lines, each followed by a line feed.
    std::string Text() const;

    // The lines joined by the delimiter; a line holding a space or control character,
    // the delimiter or a double quote is written in double quotes (a quote doubled).
    // One empty line alone reads "".
    std::string DelimitedText() const;
    // Replaces the lines with the fields of Value: fields end at the delimiter or at
    // white space, a double-quoted field may hold either, and a delimiter at the very end
    // gives one more empty line.
    void SetDelimitedText(std::string_view Value);
    char Delimiter() const;
    void SetDelimiter(char Value);

    // True at creation. Changing it re-sorts a sorted list.
    bool CaseSensitive() const { return fCaseSensitive.load(); }
    void SetCaseSensitive(bool Value);
    // Turning it on sorts the lines.
    bool Sorted() const;
    void SetSorted(bool Value);

    // Locks itself, then the source. Lines and objects are copied; a sorted list sorts
    // them in.
    void Assign(const TTupSafeStringList& Source);
    void Assign(const std::vector<std::string>& Source);
    // False when there is no destination.
    bool AssignTo(std::vector<std::string>* Dest) const;

private:
    struct TItem {
        std::string S;
        TObject Object = nullptr;
    };

    bool InRange(int Index) const { return Index >= 0 && Index < static_cast<int>(fStrList.size()); }
    int Compare(std::string_view A, std::string_view B) const;
    bool FindLocked(std::string_view S, int& Index) const;
    int AddLocked(std::string S, TObject AObject);
    void SortLocked();

    std::vector<TItem> fStrList;
    // Read without the lock (a flag); written under it, since a change re-sorts.
    std::atomic<bool> fCaseSensitive{true};
    bool fSorted = false;
    char fDelimiter = kDefaultDelimiter;
};

}  // namespace qst
