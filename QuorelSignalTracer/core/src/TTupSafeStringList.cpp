/*
 * Keeps an ordered list of strings, each paired with an object pointer, behind a lock: the
 * accessors and mutators take a THold before touching fStrList, and the *Locked helpers expect
 * that hold to be taken already, so several of them can run inside one critical section. When
 * fSorted is set, adding places each string by binary search under Compare and refuses duplicates,
 * while positional writes are refused; turning sorting or case sensitivity on re-sorts under the
 * same lock. Text and DelimitedText write the list out, and SetDelimitedText parses the delimited
 * form back.
 */
#include "QuorelSignalTracer/TTupSafeStringList.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace qst {

namespace {

// The highest byte IsBlank counts as blank, and the byte an unquoted field must be above to
// continue.
constexpr unsigned char kSpace = ' ';

// A space or a control character (NUL excluded: the text ends there).
bool IsBlank(char C) {
    const auto u = static_cast<unsigned char>(C);
    // Bytes 1 to 32 are blank, so tab (9) and space (32) are, while NUL (0) and 'A' (65) are not;
    // the unsigned cast keeps bytes above 127, such as UTF-8 continuation bytes, out of the range.
    return u >= 1 && u <= kSpace;
}

// A quoted field from Pos (on the opening quote): a doubled quote is one quote, a
// single one ends the field; without a closing quote the field runs to the end.
std::string ExtractQuoted(std::string_view Value, std::size_t& Pos, char Quote) {
    std::string field;
    // Step over the opening quote.
    ++Pos;
    while (Pos < Value.size()) {
        if (Value[Pos] == Quote) {
            // A doubled quote inside the field yields one quote character and the scan goes on
            // past both.
            if (Pos + 1 < Value.size() && Value[Pos + 1] == Quote) {
                field.push_back(Quote);
                Pos += 2;
                continue;
            }
            // Step past the closing quote so the caller resumes on the character after the field.
            ++Pos;
            break;
        }
        field.push_back(Value[Pos++]);
    }
    return field;
}

// The inverse of ExtractQuoted: wraps S in Quote and doubles each Quote inside it, so a text
// holding one quote comes out with that quote written twice.
std::string Quoted(const std::string& S, char Quote) {
    std::string out(1, Quote);
    for (char c : S) {
        out.push_back(c);
        if (c == Quote) out.push_back(Quote);
    }
    out.push_back(Quote);
    return out;
}

}  // namespace

int TTupSafeStringList::Compare(std::string_view A, std::string_view B) const {
    // The case-sensitive path compares bytes; the other converts both sides to QString on every
    // call and lets Qt fold case.
    if (fCaseSensitive.load()) return A.compare(B);
    return QString::compare(QString::fromUtf8(A.data(), static_cast<qsizetype>(A.size())),
                            QString::fromUtf8(B.data(), static_cast<qsizetype>(B.size())), Qt::CaseInsensitive);
}

int TTupSafeStringList::Count() const {
    THold hold(*this);
    return static_cast<int>(fStrList.size());
}

std::string TTupSafeStringList::Strings(int Index) const {
    THold hold(*this);
    // An index outside the list gives an empty string, which looks the same as an empty entry.
    return InRange(Index) ? fStrList[static_cast<std::size_t>(Index)].S : std::string();
}

void TTupSafeStringList::SetStrings(int Index, std::string S) {
    THold hold(*this);
    // On a sorted list the write is dropped without notice, since a new string could break the
    // order that FindLocked relies on.
    if (InRange(Index) && !fSorted) fStrList[static_cast<std::size_t>(Index)].S = std::move(S);
}

TTupSafeStringList::TObject TTupSafeStringList::Objects(int Index) const {
    THold hold(*this);
    return InRange(Index) ? fStrList[static_cast<std::size_t>(Index)].Object : nullptr;
}

void TTupSafeStringList::SetObjects(int Index, TObject AObject) {
    THold hold(*this);
    // Allowed on a sorted list too, because the order depends only on the strings.
    if (InRange(Index)) fStrList[static_cast<std::size_t>(Index)].Object = AObject;
}

// A lower-bound binary search; the list must be in Compare order and the lock held. Index gets the
// insertion point even on a miss: for {a, c} and S = b, Index is 1 and the result false.
bool TTupSafeStringList::FindLocked(std::string_view S, int& Index) const {
    // The first line not below S, so that among equal lines the first is found.
    int low = 0;
    int high = static_cast<int>(fStrList.size());
    while (low < high) {
        // Written this way so low + high cannot overflow int.
        const int mid = low + (high - low) / 2;
        if (Compare(fStrList[static_cast<std::size_t>(mid)].S, S) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    Index = low;
    // Equal under Compare, so in a case-insensitive list "ABC" finds "abc".
    return low < static_cast<int>(fStrList.size()) && Compare(fStrList[static_cast<std::size_t>(low)].S, S) == 0;
}

int TTupSafeStringList::AddLocked(std::string S, TObject AObject) {
    // An unsorted list appends, so the index starts at the end.
    int index = static_cast<int>(fStrList.size());
    // On a miss FindLocked replaces index with the insertion point; on a hit the existing index is
    // returned and the new object is dropped.
    if (fSorted && FindLocked(S, index)) return index;  // duplicates are not added
    fStrList.insert(fStrList.begin() + index, TItem{std::move(S), AObject});
    return index;
}

void TTupSafeStringList::SortLocked() {
    // stable_sort keeps lines that compare equal, such as "a" and "A" without case, in their
    // previous order.
    std::stable_sort(fStrList.begin(), fStrList.end(),
                     [this](const TItem& a, const TItem& b) { return Compare(a.S, b.S) < 0; });
}

int TTupSafeStringList::Add(std::string S) { return AddObject(std::move(S), nullptr); }

int TTupSafeStringList::AddObject(std::string S, TObject AObject) {
    THold hold(*this);
    return AddLocked(std::move(S), AObject);
}

void TTupSafeStringList::Insert(int Index, std::string S) { InsertObject(Index, std::move(S), nullptr); }

bool TTupSafeStringList::InsertObject(int Index, std::string S, TObject AObject) {
    THold hold(*this);
    // A sorted list decides the place itself.
    if (fSorted || Index < 0 || Index > static_cast<int>(fStrList.size())) return false;
    fStrList.insert(fStrList.begin() + Index, TItem{std::move(S), AObject});
    return true;
}

bool TTupSafeStringList::Delete(int Index) {
    THold hold(*this);
    if (!InRange(Index)) return false;
    fStrList.erase(fStrList.begin() + Index);
    return true;
}

void TTupSafeStringList::Exchange(int Index1, int Index2) {
    THold hold(*this);
    // Equal indexes are a no-op rather than a self-swap.
    if (!InRange(Index1) || !InRange(Index2) || Index1 == Index2) return;
    std::swap(fStrList[static_cast<std::size_t>(Index1)], fStrList[static_cast<std::size_t>(Index2)]);
}

// First searches by the list's own case rule, then insists on a byte-exact match.
int TTupSafeStringList::IndexOf(std::string_view S) const {
    THold hold(*this);
    int index = -1;
    if (fSorted) {
        if (!FindLocked(S, index)) return -1;
    } else {
        const auto it = std::find_if(fStrList.begin(), fStrList.end(),
                                     [&](const TItem& item) { return Compare(item.S, S) == 0; });
        if (it == fStrList.end()) return -1;
        index = static_cast<int>(it - fStrList.begin());
    }
    // With case-insensitive {"ABC", "abc"} and S = "abc", the search hits "ABC" at 0, which is not
    // exact, so the scan below returns 1.
    if (fStrList[static_cast<std::size_t>(index)].S == S) return index;
    // Found by the list's case rule only: the caller asked for this exact text.
    const auto exact = std::find_if(fStrList.begin(), fStrList.end(), [&](const TItem& item) { return item.S == S; });
    // -1 when no exact match exists, even though a match ignoring case was found.
    return exact == fStrList.end() ? -1 : static_cast<int>(exact - fStrList.begin());
}

bool TTupSafeStringList::Find(std::string_view S, int& Index) const {
    THold hold(*this);
    return FindLocked(S, Index);
}

void TTupSafeStringList::Clear() {
    THold hold(*this);
    fStrList.clear();
}

std::string TTupSafeStringList::Text() const {
    THold hold(*this);
    std::string text;
    for (const TItem& item : fStrList) {
        // Each line is terminated, the last included: {"a", "b"} gives "a\nb\n", an empty list
        // gives "".
        text += item.S;
        text.push_back('\n');
    }
    return text;
}

std::string TTupSafeStringList::DelimitedText() const {
    THold hold(*this);
    // A lone empty line is written as two quote characters, because empty text would read back as
    // no lines at all.
    if (fStrList.size() == 1 && fStrList.front().S.empty()) return std::string(2, kQuoteChar);
    std::string text;
    for (std::size_t i = 0; i < fStrList.size(); ++i) {
        const std::string& s = fStrList[i].S;
        // Fields holding a blank, the quote character or the delimiter are quoted, so they parse
        // back as one field.
        const bool quote = std::any_of(s.begin(), s.end(),
                                       [&](char c) { return IsBlank(c) || c == kQuoteChar || c == fDelimiter; });
        if (i > 0) text.push_back(fDelimiter);
        text += quote ? Quoted(s, kQuoteChar) : s;
    }
    return text;
}

void TTupSafeStringList::SetDelimitedText(std::string_view Value) {
    THold hold(*this);
    // Replaces the contents; going through AddLocked, a sorted list sorts and drops duplicates as
    // fields are read.
    fStrList.clear();
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < Value.size() && IsBlank(Value[pos])) ++pos;
    };
    // Leading blanks are skipped, so text of blanks alone gives an empty list.
    skipBlanks();
    // An embedded NUL ends the parse.
    while (pos < Value.size() && Value[pos] != '\0') {
        std::string field;
        if (Value[pos] == kQuoteChar) {
            field = ExtractQuoted(Value, pos, kQuoteChar);
        } else {
            const std::size_t start = pos;
            // An unquoted field ends at the first blank or delimiter, so unquoted a b gives two
            // lines.
            while (pos < Value.size() && static_cast<unsigned char>(Value[pos]) > kSpace && Value[pos] != fDelimiter)
                ++pos;
            field.assign(Value.substr(start, pos - start));
        }
        AddLocked(std::move(field), nullptr);
        skipBlanks();
        // Text after a field that is not a delimiter simply starts the next field.
        if (pos < Value.size() && Value[pos] == fDelimiter) {
            // A delimiter that ends the text still closes one more, empty, field.
            if (pos + 1 == Value.size()) AddLocked(std::string(), nullptr);
            ++pos;
            skipBlanks();
        }
    }
}

char TTupSafeStringList::Delimiter() const {
    THold hold(*this);
    return fDelimiter;
}

void TTupSafeStringList::SetDelimiter(char Value) {
    THold hold(*this);
    // Only affects later DelimitedText and SetDelimitedText; stored lines are untouched.
    fDelimiter = Value;
}

void TTupSafeStringList::SetCaseSensitive(bool Value) {
    // Under the lock, unlike a plain flag: a sorted list re-sorts by the new rule.
    THold hold(*this);
    // exchange returns the old value, so the list re-sorts only when the rule really changed.
    if (fCaseSensitive.exchange(Value) != Value && fSorted) SortLocked();
}

bool TTupSafeStringList::Sorted() const {
    THold hold(*this);
    return fSorted;
}

void TTupSafeStringList::SetSorted(bool Value) {
    THold hold(*this);
    // Turning sorting off keeps the current order.
    if (Value && !fSorted) SortLocked();
    fSorted = Value;
}

void TTupSafeStringList::Assign(const TTupSafeStringList& Source) {
    // Without this the clear below would empty the very list being copied.
    if (&Source == this) return;
    THold hold(*this);
    // Both locks are held for the copy, this list's first.
    THold holdSource(Source);
    fStrList.clear();
    // Copied through AddLocked, so a sorted target re-sorts and drops the source's duplicates.
    for (const TItem& item : Source.fStrList) AddLocked(item.S, item.Object);
}

void TTupSafeStringList::Assign(const std::vector<std::string>& Source) {
    THold hold(*this);
    fStrList.clear();
    for (const std::string& s : Source) AddLocked(s, nullptr);
}

bool TTupSafeStringList::AssignTo(std::vector<std::string>* Dest) const {
    // A null destination returns false without taking the lock.
    if (Dest == nullptr) return false;
    THold hold(*this);
    Dest->clear();
    Dest->reserve(fStrList.size());
    for (const TItem& item : fStrList) Dest->push_back(item.S);
    return true;
}

}  // namespace qst
