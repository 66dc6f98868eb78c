#pragma once

#include "core/object.h"

namespace Brask {

/// A standard allocator over the blocks that objects are made in, for the shared records that come and go as often as
/// objects do, such as the text that an entity id's copies share.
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
