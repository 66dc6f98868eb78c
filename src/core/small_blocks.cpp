#include "core/small_blocks.h"

#include <mutex>
#include <vector>

namespace Brask::Detail {

namespace {

constexpr size_t RegionSize = 64 * 1024;
constexpr size_t RegionAlignment = 64;  // A cache line, so that no block of 64 bytes or fewer spans two.

/// Holds every region, so that leak checkers see the blocks as reachable.
void RememberRegion(void* region) {
    static std::mutex mutex;
    static auto* regions = new std::vector<void*>();
    std::lock_guard lock(mutex);
    regions->push_back(region);
}

}  // namespace

thread_local constinit ThreadBlocks t_threadBlocks{};

void* TakeNewBlock(size_t size) {
    if (size == 0 || size > LargestSmallBlock) return ::operator new(size);
    ThreadBlocks& blocks = t_threadBlocks;
    const size_t blockSize = ((size - 1) / SmallBlockGranule + 1) * SmallBlockGranule;
    if (static_cast<size_t>(blocks.Limit - blocks.Cursor) < blockSize) {
        // The rest of the old region is left unused.
        blocks.Cursor = static_cast<std::byte*>(::operator new(RegionSize, std::align_val_t(RegionAlignment)));
        blocks.Limit = blocks.Cursor + RegionSize;
        RememberRegion(blocks.Cursor);
    }
    void* block = blocks.Cursor;
    blocks.Cursor += blockSize;
    return block;
}

}  // namespace Brask::Detail
