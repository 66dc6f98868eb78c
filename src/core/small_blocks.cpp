#include "core/small_blocks.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Brask::Detail {

namespace {

constexpr size_t RegionSize = 64 * 1024;
constexpr size_t RegionAlignment = 64;  // A cache line, so that no block of 64 bytes or fewer spans two.

/// Holds every region taken from the heap, so that leak checkers see the blocks as reachable.
void RememberRegion(void* region) {
    static std::mutex mutex;
    static auto* regions = new std::vector<void*>();
    std::lock_guard lock(mutex);
    regions->push_back(region);
}

#if defined(__linux__)
// Regions are cut from large chunks that the system may back with huge pages: objects made by the thousand are read
// by the thousand each frame, and with small pages each of them may cost a walk of the page tables.
constexpr size_t HugePage = 2 * 1024 * 1024;
constexpr size_t ChunkSize = 2 * HugePage;

std::byte* NewRegion() {
    static std::mutex mutex;
    static std::byte* cursor = nullptr;
    static std::byte* limit = nullptr;
    std::lock_guard lock(mutex);
    if (cursor == limit) {
        // One page more than the chunk, so that the chunk can start on a huge page's boundary.
        void* mapped = mmap(nullptr, ChunkSize + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            auto* region = static_cast<std::byte*>(::operator new(RegionSize, std::align_val_t(RegionAlignment)));
            RememberRegion(region);
            return region;
        }
        const auto start = (reinterpret_cast<uintptr_t>(mapped) + HugePage - 1) & ~(HugePage - 1);
        cursor = reinterpret_cast<std::byte*>(start);
        limit = cursor + ChunkSize;
        // Only a hint: without huge pages the chunk works the same.
        madvise(cursor, ChunkSize, MADV_HUGEPAGE);
    }
    return std::exchange(cursor, cursor + RegionSize);
}
#else
std::byte* NewRegion() {
    auto* region = static_cast<std::byte*>(::operator new(RegionSize, std::align_val_t(RegionAlignment)));
    RememberRegion(region);
    return region;
}
#endif

}  // namespace

thread_local constinit ThreadBlocks t_threadBlocks{};

void* TakeNewBlock(size_t size) {
    if (size == 0 || size > LargestSmallBlock) return ::operator new(size);
    ThreadBlocks& blocks = t_threadBlocks;
    const size_t blockSize = ((size - 1) / SmallBlockGranule + 1) * SmallBlockGranule;
    if (static_cast<size_t>(blocks.Limit - blocks.Cursor) < blockSize) {
        // The rest of the old region is left unused.
        blocks.Cursor = NewRegion();
        blocks.Limit = blocks.Cursor + RegionSize;
    }
    void* block = blocks.Cursor;
    blocks.Cursor += blockSize;
    return block;
}

void OrderFreedBlocks() {
    std::vector<ThreadBlocks::FreeBlock*> list;
    for (ThreadBlocks::FreeBlock*& head : t_threadBlocks.Free) {
        if (!head || !head->Next) continue;
        list.clear();
        for (ThreadBlocks::FreeBlock* block = head; block; block = block->Next) list.push_back(block);
        std::ranges::sort(list, std::less<>());
        for (size_t at = 0; at + 1 < list.size(); ++at) list[at]->Next = list[at + 1];
        list.back()->Next = nullptr;
        head = list.front();
    }
}

}  // namespace Brask::Detail
