// With glibc the C allocator's entry points are interposed, which operator new reaches
// too, and forwarded to glibc's own; elsewhere only the global operator new is counted.
#include "BenchAllocCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Relaxed ordering is enough: only the running total is read, never used to order other memory.
std::atomic<std::uint64_t> g_Allocations{0};

void Count() { g_Allocations.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

std::uint64_t qrbench::HeapAllocations() { return g_Allocations.load(std::memory_order_relaxed); }

#if defined(__GLIBC__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);

// Each interposed entry counts one call and forwards to glibc's internal function; free is not
// interposed, so only requests are counted, and a realloc counts even when it shrinks.
void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
// Routed through memalign so that it is counted exactly once.
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
void* valloc(std::size_t size) {
    Count();
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
    Count();
    return __libc_pvalloc(size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // The alignment must be a power of two and a multiple of sizeof(void*): with 8-byte pointers
    // 24 fails the first test and 4 the second; on failure *out is not written.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
}
#else
void* operator new(std::size_t size) {
    Count();
    // A zero-size request asks malloc for 1 byte so that a malloc(0) returning null does not turn
    // into bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The array form goes through the scalar form, so each call counts once.
void* operator new[](std::size_t size) { return operator new(size); }
// Every delete form frees with std::free, matching the malloc in operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
