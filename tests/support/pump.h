#pragma once

#include <chrono>
#include <thread>

#include "engine/platform/main_thread_queue.h"

namespace Brask {

/// Delivers network callbacks, without running frames, until `isDone` holds. False when the real time runs out first.
template <class Condition>
[[nodiscard]] bool PumpUntil(Condition isDone, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!isDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Engine::MainThreadQueue::Instance()->Dispatch();
    }
    return true;
}

}  // namespace Brask
