#pragma once

#include <cstddef>
#include <new>

#include "core/small_blocks.h"

namespace Brask {

namespace Detail {
/// The memory of objects and other small records that come and go by the thousand, such as a frame's components.
/// Blocks of up to a few hundred bytes are kept for reuse by the thread that frees them, and never given back; larger
/// ones go to the heap. Under the address sanitizer everything goes to the heap, so that it sees each block.
inline void* AllocateSmall(size_t size) {
#ifdef BRASK_HEAP_ONLY
    return ::operator new(size);
#else
    return TakeSmallBlock(size);
#endif
}
inline void FreeSmall(void* block, size_t size) noexcept {
#ifdef BRASK_HEAP_ONLY
    ::operator delete(block, size);
#else
    GiveSmallBlock(block, size);
#endif
}
}  // namespace Detail

/// A standard allocator over the blocks that objects are made in, for the shared records that come and go as often as
/// objects do, such as the text that an entity id's copies share, or the slots of a small table.
template <class T>
struct SmallBlockAllocator {
    using value_type = T;

    SmallBlockAllocator() = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(Detail::AllocateSmall(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { Detail::FreeSmall(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace Brask
