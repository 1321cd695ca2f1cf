// The lockable base object and the thread-safe string list.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "QuorelSignalTracer/TTupLockableObject.h"
#include "QuorelSignalTracer/TTupSafeStringList.h"

namespace {

using namespace qst;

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
    list.Assign(std::vector<std::string>{"a", "b", "c"});

    EXPECT_EQ(list.Strings(-1), "");
    EXPECT_EQ(list.Strings(3), "");
    list.SetStrings(3, "x");
    list.SetStrings(-1, "x");
    EXPECT_EQ(list.Text(), "a\nb\nc\n");

    list.Insert(4, "x");  // beyond Count: ignored
    list.Insert(3, "d");  // at Count: appended
    list.Insert(0, "z");
    EXPECT_EQ(list.Text(), "z\na\nb\nc\nd\n");

    EXPECT_FALSE(list.Delete(5));
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_TRUE(list.Delete(0));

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
    EXPECT_FALSE(copy.AssignTo(nullptr));
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
}

TEST(TupClasses, SafeStringListKeepsEveryLineAddedFromSeveralThreads) {
    constexpr int kThreads = 4;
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
        EXPECT_EQ(std::stoi(s.substr(s.find(':') + 1)), next[t]++);
    }
}

}  // namespace
