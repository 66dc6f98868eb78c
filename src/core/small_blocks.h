#pragma once

// The pool behind `Detail::AllocateSmall`, which objects use unless the address sanitizer is on. Taking and giving a
// block are inline, since a pushed frame takes a dozen for each entity it brings.

#include <cstddef>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRASK_HEAP_ONLY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRASK_HEAP_ONLY 1
#endif

namespace Brask::Detail {

inline constexpr size_t SmallBlockGranule = 16;  // Which keeps every block aligned as the heap aligns.
inline constexpr size_t LargestSmallBlock = 512;

/// What one thread keeps: a list of freed blocks for each size, and the rest of the region that new ones are cut from.
/// Trivial, so that a thread's end runs nothing: the blocks it kept are lost.
struct ThreadBlocks {
    struct FreeBlock {
        FreeBlock* Next;
    };

    FreeBlock* Free[LargestSmallBlock / SmallBlockGranule];
    std::byte* Cursor;
    std::byte* Limit;
};
extern thread_local constinit ThreadBlocks t_threadBlocks;

/// For a request that no freed block serves: a new block cut from the thread's region, or one from the heap.
void* TakeNewBlock(size_t size);

/// Puts the calling thread's freed blocks of each size in the order of their addresses, so that what is made next lies
/// together in memory rather than wherever the last things to go happened to be. Takes a while when many are kept:
/// meant for a pause, such as a load.
void OrderFreedBlocks();

/// A block of at least `size` bytes, aligned as the heap aligns. Blocks of up to 512 bytes come from the calling
/// thread's pool; larger ones from the heap.
inline void* TakeSmallBlock(size_t size) {
    const size_t index = (size - 1) / SmallBlockGranule;  // A size of 0 wraps around, and goes to the heap.
    if (index < LargestSmallBlock / SmallBlockGranule) {
        ThreadBlocks& blocks = t_threadBlocks;
        if (ThreadBlocks::FreeBlock* block = blocks.Free[index]) {
            // Freed blocks are seldom in the cache, and each one names the next: fetching that one now spares the
            // next request of this size a wait on memory.
            ThreadBlocks::FreeBlock* next = block->Next;
            blocks.Free[index] = next;
            if (next) __builtin_prefetch(next, 1);
            return block;
        }
    }
    return TakeNewBlock(size);
}

/// `size` is the one the block was taken with. The calling thread keeps the block for its next request of that size,
/// whichever thread took it.
inline void GiveSmallBlock(void* block, size_t size) noexcept {
    if (!block) return;
    const size_t index = (size - 1) / SmallBlockGranule;
    if (index >= LargestSmallBlock / SmallBlockGranule) return ::operator delete(block, size);
    auto* freed = static_cast<ThreadBlocks::FreeBlock*>(block);
    ThreadBlocks::FreeBlock*& head = t_threadBlocks.Free[index];
    freed->Next = head;
    head = freed;
}

}  // namespace Brask::Detail
