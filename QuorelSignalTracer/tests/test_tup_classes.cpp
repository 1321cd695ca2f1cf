// The lockable base object and the thread-safe string list.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "QuorelSignalTracer/TTupLockableObject.h"
#include "QuorelSignalTracer/TTupSafeStringList.h"

namespace {

using namespace qst;

// Runs TryLock on a new thread and releases any lock it gets, so the result shows whether a thread
// other than the caller could take the lock at that moment; get() blocks until that thread has
// finished.
bool TryLockElsewhere(const TTupLockableObject& object) {
    return std::async(std::launch::async, [&] {
               if (!object.TryLock()) return false;
               object.UnLock();
               return true;
           }).get();
}

TEST(TupClasses, LockIsReentrantAndSeenByOtherThreads) {
    TTupLockableObject object;
    EXPECT_FALSE(object.Locked());
    object.Lock();
    object.Lock();  // the holder may lock again
    EXPECT_TRUE(object.Locked());
    // TryLock by the holder succeeds and adds a third hold, so three UnLock calls are needed:
    // after two the object still reads as locked, and only after the third can another thread take
    // it.
    EXPECT_TRUE(object.TryLock());
    EXPECT_FALSE(TryLockElsewhere(object));
    object.UnLock();
    object.UnLock();
    EXPECT_TRUE(object.Locked());
    object.UnLock();
    EXPECT_FALSE(object.Locked());
    EXPECT_TRUE(TryLockElsewhere(object));
}

TEST(TupClasses, SafeStringListAnswersOutOfRangeIndexesWithoutTrustingThem) {
    TTupSafeStringList list;
    // Three lines at indexes 0..2, so both -1 and 3 are out of range for the reads and writes
    // below.
    list.Assign(std::vector<std::string>{"a", "b", "c"});

    EXPECT_EQ(list.Strings(-1), "");
    EXPECT_EQ(list.Strings(3), "");
    list.SetStrings(3, "x");
    list.SetStrings(-1, "x");
    // The unchanged Text shows that out-of-range writes were dropped; Text ends every line, the
    // last included, with a newline.
    EXPECT_EQ(list.Text(), "a\nb\nc\n");

    list.Insert(4, "x");  // beyond Count: ignored
    list.Insert(3, "d");  // at Count: appended
    list.Insert(0, "z");
    EXPECT_EQ(list.Text(), "z\na\nb\nc\nd\n");

    // Delete reports whether an in-range line was removed; removing "z" leaves a, b, c, d.
    EXPECT_FALSE(list.Delete(5));
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_TRUE(list.Delete(0));

    // An out-of-range index and exchanging an index with itself both leave the order unchanged, as
    // the next check shows.
    list.Exchange(0, 9);
    list.Exchange(1, 1);
    EXPECT_EQ(list.Text(), "a\nb\nc\nd\n");
    list.Exchange(0, 3);
    EXPECT_EQ(list.Text(), "d\nb\nc\na\n");

    EXPECT_EQ(list.IndexOf("c"), 2);
    EXPECT_EQ(list.IndexOf("C"), -1);  // case-sensitive, exact
    EXPECT_EQ(list.Count(), 4);

    TTupSafeStringList copy;
    copy.Assign(list);
    std::vector<std::string> out;
    EXPECT_TRUE(copy.AssignTo(&out));
    EXPECT_EQ(out, (std::vector<std::string>{"d", "b", "c", "a"}));
    // A null target is refused with false rather than written through.
    EXPECT_FALSE(copy.AssignTo(nullptr));
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
}

// The list's lines joined by '|', and each line's object as o1/o2/- after a space.
std::string Lines(const TTupSafeStringList& list) {
    std::string lines;
    // Only the strings are joined here; their objects are named separately by ObjectNames.
    for (int i = 0; i < list.Count(); ++i) lines += (i > 0 ? "|" : "") + list.Strings(i);
    return lines;
}

// Only the addresses of these globals matter: ObjectNames maps them back to o1 and o2.
int gObject1 = 1;
int gObject2 = 2;

std::string ObjectNames(const TTupSafeStringList& list) {
    std::string names;
    for (int i = 0; i < list.Count(); ++i) {
        const void* o = list.Objects(i);
        // "?" marks a pointer that is neither global nor null, so an unexpected object shows up as
        // a mismatch in the expected string.
        names += o == &gObject1 ? "o1" : o == &gObject2 ? "o2" : o == nullptr ? "-" : "?";
    }
    return names;
}

std::string Bool(bool b) { return b ? "T" : "F"; }

// Each case prepares a fresh list on the test thread with setup, then runs op on another thread
// while the test thread holds the list's lock.
struct TListCase {
    const char* name;
    std::function<void(TTupSafeStringList&)> setup;
    // Runs on another thread; describes what it got.
    std::function<std::string(TTupSafeStringList&)> op;
    std::string expected;
};

TEST(TupClasses, SafeStringListBehavesAsAStringListAndWaitsForItsLock) {
    // A timeout after this wait is the evidence that op blocked on the lock instead of running
    // straight through.
    constexpr auto kStillWaiting = std::chrono::milliseconds(20);
    using L = TTupSafeStringList;
    const std::vector<std::string> bca{"b", "c", "a"};
    const std::vector<TListCase> cases = {
        {"sorted add places lines and drops duplicates", [](L& l) { l.SetSorted(true); },
         [](L& l) {
             l.Add("b");
             l.Add("a");
             l.Add("c");
             // Adding "b" again to a sorted list returns 1, the index of the line already there,
             // and adds nothing, so the list stays a|b|c.
             return std::to_string(l.Add("b")) + " " + Lines(l);
         },
         "1 a|b|c"},
        {"turning Sorted on sorts the lines", [&](L& l) { l.Assign(bca); },
         [](L& l) {
             l.SetSorted(true);
             return Bool(l.Sorted()) + " " + Lines(l);
         },
         "T a|b|c"},
        {"a sorted list refuses Insert, InsertObject and a line write",
         [](L& l) {
             l.SetSorted(true);
             l.Add("c");
             l.Add("a");
         },
         [](L& l) {
             l.Insert(0, "z");
             // On a sorted list InsertObject reports false, while Insert and SetStrings are
             // ignored without a result, leaving a|c.
             const bool inserted = l.InsertObject(1, "b", &gObject1);
             l.SetStrings(0, "zz");
             return Bool(inserted) + " " + Lines(l);
         },
         "F a|c"},
        {"InsertObject checks 0..Count", [](L& l) { l.Assign({"a", "b"}); },
         [](L& l) {
             // With Count 2, index 3 and index -1 are refused; index 2 equals Count and appends
             // "c" with o1, so the objects read -, -, o1.
             const bool past = l.InsertObject(3, "x", &gObject2);
             const bool before = l.InsertObject(-1, "x", &gObject2);
             const bool atEnd = l.InsertObject(2, "c", &gObject1);
             return Bool(past) + Bool(before) + Bool(atEnd) + " " + Lines(l) + " " + ObjectNames(l);
         },
         "FFT a|b|c --o1"},
        {"objects beside lines; out-of-range reads give none, writes are ignored", [](L& l) { l.Add("a"); },
         [](L& l) {
             // AddObject returns the new index 1; of the three SetObjects calls only the one at 0
             // is in range, giving line a the object o2.
             const int index = l.AddObject("b", &gObject1);
             l.SetObjects(5, &gObject2);
             l.SetObjects(-1, &gObject2);
             l.SetObjects(0, &gObject2);
             return std::to_string(index) + " " + ObjectNames(l) + " " + Bool(l.Objects(-1) == nullptr) +
                    Bool(l.Objects(2) == nullptr);
         },
         "1 o2o1 TT"},
        {"a sorted duplicate keeps the first line's object", [](L& l) { l.SetSorted(true); },
         [](L& l) {
             l.AddObject("a", &gObject1);
             // The duplicate returns the existing index 0 and its object is discarded, so only o1
             // remains.
             return std::to_string(l.AddObject("a", &gObject2)) + " " + ObjectNames(l);
         },
         "0 o1"},
        {"Find gives the first equal line; IndexOf then wants the exact text",
         [](L& l) {
             l.Assign({"b", "B", "a"});
             l.SetCaseSensitive(false);
             // A case-insensitive sort treats b and B as equal; the expected a|b|B keeps them in
             // their assigned order, Find("B") then stops at the first equal line, 1, while
             // IndexOf needs the exact text and gives 2 for "B" and -1 for "A".
             l.SetSorted(true);
         },
         [](L& l) {
             int index = -1;
             const bool found = l.Find("B", index);
             return Lines(l) + " " + Bool(found) + std::to_string(index) + " " + std::to_string(l.IndexOf("B")) + " " +
                    std::to_string(l.IndexOf("A"));
         },
         "a|b|B T1 2 -1"},
        {"Find of a missing line gives its place",
         [](L& l) {
             l.SetSorted(true);
             // Sorted is on before Assign, so the list becomes a|c|e; "d" belongs at 2 and "z" at
             // Count, 3.
             l.Assign({"e", "a", "c"});
         },
         [](L& l) {
             int middle = -1;
             int end = -1;
             const bool f1 = l.Find("d", middle);
             const bool f2 = l.Find("z", end);
             return Bool(f1) + std::to_string(middle) + " " + Bool(f2) + std::to_string(end);
         },
         "F2 F3"},
        {"case-sensitive at first, byte order; turning it off re-sorts",
         [](L& l) {
             l.SetSorted(true);
             // Case-sensitive byte order puts 'B' (0x42) before 'a' (0x61); once case is ignored
             // the list is re-sorted to a|B.
             l.Assign({"a", "B"});
         },
         [](L& l) {
             const std::string before = Bool(l.CaseSensitive()) + " " + Lines(l);
             l.SetCaseSensitive(false);
             return before + " " + Lines(l);
         },
         "T B|a a|B"},
        {"unsorted IndexOf: found by the case rule, then exact",
         [](L& l) {
             l.Assign({"Abc", "abc"});
             l.SetCaseSensitive(false);
         },
         [](L& l) { return std::to_string(l.IndexOf("abc")) + " " + std::to_string(l.IndexOf("ABC")); }, "1 -1"},
        {"DelimitedText quotes blanks, delimiters and quotes",
         [](L& l) { l.Assign({"a", "b c", "x,y", "say \"hi\"", ""}); }, [](L& l) { return l.DelimitedText(); },
         "a,\"b c\",\"x,y\",\"say \"\"hi\"\"\","},
        {"one empty line reads as two quotes", [](L& l) { l.Add(""); }, [](L& l) { return l.DelimitedText(); },
         "\"\""},
        {"another delimiter", [](L& l) { l.Assign({"a,b", "c;d"}); },
         [](L& l) {
             l.SetDelimiter(';');
             return std::string(1, l.Delimiter()) + " " + l.DelimitedText();
         },
         "; a,b;\"c;d\""},
        {"setting DelimitedText: blanks split, quotes hold, a final delimiter adds an empty line",
         [](L& l) { l.Add("old"); },
         [](L& l) {
             // Leading blanks are skipped, the quoted item keeps its spaces and turns "" into a
             // quote, the blank splits "d e" into two lines, and ",," plus the final comma add two
             // empty lines: 6 in all, with "old" gone.
             l.SetDelimitedText("  a, \"b \"\"q\"\" c\" ,d e,,");
             return std::to_string(l.Count()) + " " + Lines(l);
         },
         "6 a|b \"q\" c|d|e||"},
        {"setting DelimitedText on a sorted list sorts and drops duplicates", [](L& l) { l.SetSorted(true); },
         [](L& l) {
             l.SetDelimitedText("c,a,c,b");
             return Lines(l);
         },
         "a|b|c"},
        {"empty DelimitedText empties the list", [](L& l) { l.Add("x"); },
         [](L& l) {
             l.SetDelimitedText("");
             return std::to_string(l.Count());
         },
         "0"},
    };

    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTupSafeStringList list;
        c.setup(list);
        list.Lock();
        // Capturing c and list by reference is sound because get() is called before this iteration
        // ends.
        auto result = std::async(std::launch::async, [&] { return c.op(list); });
        // While another thread holds the lock, the operation waits for it.
        EXPECT_EQ(result.wait_for(kStillWaiting), std::future_status::timeout);
        list.UnLock();
        EXPECT_EQ(result.get(), c.expected);
    }
}

TEST(TupClasses, SafeStringListKeepsEveryLineAddedFromSeveralThreads) {
    constexpr int kThreads = 4;
    // 4 threads of 2000 lines each should leave 8000 lines.
    constexpr int kLines = 2000;
    TTupSafeStringList list;
    std::vector<std::future<void>> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.push_back(std::async(std::launch::async, [&list, t] {
            for (int i = 0; i < kLines; ++i) list.Add(std::to_string(t) + ":" + std::to_string(i));
        }));
    }
    for (auto& w : writers) w.get();
    ASSERT_EQ(list.Count(), kThreads * kLines);
    std::vector<int> next(kThreads, 0);
    for (int i = 0; i < list.Count(); ++i) {
        const std::string s = list.Strings(i);
        const int t = std::stoi(s.substr(0, s.find(':')));
        // Threads may interleave, but each thread's lines must appear in the order it added them;
        // next[t] holds the number the next line from thread t must carry.
        EXPECT_EQ(std::stoi(s.substr(s.find(':') + 1)), next[t]++);
    }
}

}  // namespace
