#pragma once

#include "core/delegate.h"

namespace Brask {

/// Runs background jobs, a limited number at a time; the others wait in order of submission. What a job throws is
/// logged. Jobs may be submitted from any thread.
class Threader {
public:
    static constexpr int DefaultMaxThreads = 8;

    Threader() = delete;

    /// Sets the number of slots, if no job was submitted yet; -1 keeps the default.
    static void Initialize(int maxThreads);
    static void RunAsync(Action action);
    /// Calls the task again and again, until it returns false or the pool is cleaned up.
    static void RunTask(Delegate<bool()> task);
    /// For the quit: drops the waiting jobs and joins the running ones. Later jobs never start.
    static void CleanUp();
};

}  // namespace Brask
