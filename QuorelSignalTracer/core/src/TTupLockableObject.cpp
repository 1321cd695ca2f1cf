/*
 * Pairs a mutex with a hold count, raised after locking and lowered before unlocking.
 */
#include "QuorelSignalTracer/TTupLockableObject.h"

namespace qst {

void TTupLockableObject::Lock() const {
    fLock.lock();
    fHoldCount.fetch_add(1);
}

void TTupLockableObject::UnLock() const {
    fHoldCount.fetch_sub(1);
    fLock.unlock();
}

bool TTupLockableObject::TryLock() const {
    if (!fLock.try_lock()) return false;
    fHoldCount.fetch_add(1);
    return true;
}

}  // namespace qst
