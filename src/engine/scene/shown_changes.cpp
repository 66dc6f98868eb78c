#include "engine/scene/shown_changes.h"

#include <atomic>

namespace Brask::Engine {
namespace {

// Only compared with itself, and written from loading threads too: a plain counter outside the globals.
std::atomic<uint64_t> s_count{0};

}  // namespace

void ShownChanges::Mark() {
    s_count.fetch_add(1, std::memory_order_relaxed);
}

uint64_t ShownChanges::Count() {
    return s_count.load(std::memory_order_relaxed);
}

}  // namespace Brask::Engine
