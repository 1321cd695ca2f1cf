// Base of the objects that several threads share: one re-entrant lock, so that a
// holder may call other locked operations of the same object.
#pragma once

#include <atomic>
#include <mutex>

namespace qst {

class TTupLockableObject {
public:
    TTupLockableObject() = default;
    virtual ~TTupLockableObject() = default;
    TTupLockableObject(const TTupLockableObject&) = delete;
    TTupLockableObject& operator=(const TTupLockableObject&) = delete;

    void Lock() const;
    void UnLock() const;
    // True when the lock was entered without waiting.
    bool TryLock() const;
    // Some thread holds the lock.
    bool Locked() const { return fHoldCount.load() > 0; }

    // Holds the lock for a scope.
    class THold {
    public:
        explicit THold(const TTupLockableObject& object) : fObject(object) { fObject.Lock(); }
        ~THold() { fObject.UnLock(); }
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        const TTupLockableObject& fObject;
    };

private:
    mutable std::recursive_mutex fLock;
    // std::recursive_mutex cannot tell its recursion count, so it is kept beside it.
    mutable std::atomic<int> fHoldCount{0};
};

}  // namespace qst
