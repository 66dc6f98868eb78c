/*
 * Publishes one process-wide tracker pointer: a thread that reads it through the acquire load also
 * sees what was written before the release store.
 */
#include "engine/scene/drawable_tracker.h"

#include <atomic>

namespace Brask::Engine {
namespace {

std::atomic<IDrawableTracker*> s_current{nullptr};

}  // namespace

IDrawableTracker* IDrawableTracker::Instance() {
    return s_current.load(std::memory_order_acquire);
}

void IDrawableTracker::SetCurrent(IDrawableTracker* tracker) {
    s_current.store(tracker, std::memory_order_release);
}

}  // namespace Brask::Engine
