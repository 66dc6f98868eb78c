#pragma once

#include <cstddef>
#include <type_traits>

#include "core/small_block_allocator.h"

namespace Brask {

/// The room for a few elements inside the object that owns a container, which `InlineFirstAllocator` hands out first.
/// It must be declared before the container, so that it outlives it.
template <class T, size_t N>
struct InlineBlock {
    alignas(T) std::byte Bytes[N * sizeof(T)];
    bool IsTaken = false;
};

/// A standard allocator that serves a request of up to `N` elements from its owner's `InlineBlock`, while that is
/// free, and anything more from the small-block pool: a short list then lies beside its owner, and reading it costs no
/// second trip to memory. A container using it must neither be moved nor copied, since the block stays with the owner.
template <class T, size_t N>
class InlineFirstAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    template <class U>
    struct rebind {
        using other = std::conditional_t<std::is_same_v<U, T>, InlineFirstAllocator, SmallBlockAllocator<U>>;
    };

    explicit InlineFirstAllocator(InlineBlock<T, N>& block) noexcept : m_block(&block) {}

    T* allocate(size_t count) {
        if (count <= N && !m_block->IsTaken) {
            m_block->IsTaken = true;
            return reinterpret_cast<T*>(m_block->Bytes);
        }
        return SmallBlockAllocator<T>().allocate(count);
    }
    void deallocate(T* elements, size_t count) noexcept {
        if (elements == reinterpret_cast<T*>(m_block->Bytes)) {
            m_block->IsTaken = false;
        } else {
            SmallBlockAllocator<T>().deallocate(elements, count);
        }
    }

    bool operator==(const InlineFirstAllocator& other) const noexcept { return m_block == other.m_block; }

private:
    InlineBlock<T, N>* m_block;
};

}  // namespace Brask
