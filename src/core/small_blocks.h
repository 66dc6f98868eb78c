#pragma once

// The pool behind `Detail::AllocateSmall`, which objects use unless the address sanitizer is on.

#include <cstddef>

namespace Brask::Detail {

/// A block of at least `size` bytes, aligned as the heap aligns. Blocks of up to 512 bytes come from the calling
/// thread's pool; larger ones from the heap.
void* TakeSmallBlock(size_t size);
/// `size` is the one the block was taken with. The calling thread keeps the block for its next request of that size,
/// whichever thread took it.
void GiveSmallBlock(void* block, size_t size) noexcept;

}  // namespace Brask::Detail
