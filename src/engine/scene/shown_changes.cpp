#include "engine/scene/shown_changes.h"

#include <atomic>

#include "core/global.h"

namespace Brask::Engine {
namespace {

// Only compared with themselves, and written from loading threads too: plain counters outside the globals.
std::atomic<uint64_t> s_count{0};
std::atomic<uint64_t> s_bounded{0};

/// Past this many, a change is marked without its area: the screen would be drawn nearly whole anyway, and a paused
/// game marks without taking.
constexpr size_t MostAreas = 64;

/// Marked and taken on the main thread only.
struct MarkedAreas {
    std::vector<PixelRect> Areas;
    /// The changes marked without an area, as of the last take.
    uint64_t UnboundedAtTake = 0;
};

}  // namespace

void ShownChanges::Mark() {
    s_count.fetch_add(1, std::memory_order_relaxed);
}

void ShownChanges::MarkArea(const PixelRect& screenPixels) {
    std::vector<PixelRect>& areas = Global<MarkedAreas>::Get().Areas;
    if (areas.size() >= MostAreas) return Mark();
    areas.push_back(screenPixels);
    s_bounded.fetch_add(1, std::memory_order_relaxed);
    s_count.fetch_add(1, std::memory_order_relaxed);
}

uint64_t ShownChanges::Count() {
    return s_count.load(std::memory_order_relaxed);
}

std::optional<std::vector<PixelRect>> ShownChanges::TakeAreas() {
    MarkedAreas& marked = Global<MarkedAreas>::Get();
    // The bounded count is written on this thread alone; a change that another thread marks after the count is read
    // is found by the next take.
    const uint64_t unbounded = s_count.load(std::memory_order_relaxed) - s_bounded.load(std::memory_order_relaxed);
    std::vector<PixelRect> areas = std::exchange(marked.Areas, {});
    if (std::exchange(marked.UnboundedAtTake, unbounded) != unbounded) return std::nullopt;
    return areas;
}

}  // namespace Brask::Engine
