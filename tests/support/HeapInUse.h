#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's run-time counts what its allocator handed out; GCC ships no header
// that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace wb::test {

// The bytes the program has allocated from the heap and not freed yet, as the allocator counts
// them: a measure of memory that does not depend on when the kernel hands pages back.
inline size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace wb::test
