#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "taf/taf_core.h"

namespace Brask::Taf {

/// Runs `body` as a test on a thread of its own, as the runner does, while the calling thread plays the game side: it
/// dispatches the test's commands and then runs `gameFrame`, once a millisecond. A test that has not ended after 10 s
/// is terminated. Gives what the test or its end threw, or null.
template <class Body>
std::exception_ptr RunOnTestThread(Body body, const std::function<void()>& gameFrame = [] {}) {
    std::promise<void> started;
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    std::thread test([&] {
        TAFCore::BeforeTestStarted();
        started.set_value();
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            TAFCore::AfterTestFinished();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    started.get_future().wait();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < giveUp) {
        try {
            TAFCore::UpdateFromEngineThread();
        } catch (...) {
            TAFCore::RespondFail(std::current_exception());
        }
        gameFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!done) TAFCore::TerminateTest();
    test.join();
    return failure;
}

}  // namespace Brask::Taf
