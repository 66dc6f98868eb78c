/*
 * Keeps a list of callbacks for each phase and calls a phase's list in order of attaching.
 * Detaching only empties an entry; the next run of that phase skips nothing by shifted indices and
 * sweeps the empty entries out at its end.
 */
#include "engine/scene/frame_loop.h"

#include <array>

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/scene/shown_changes.h"

namespace Brask::Engine {
namespace {

/// Detaching leaves an empty callback, so that a phase can be changed while it runs.
struct Attachments {
    std::array<std::vector<Action>, static_cast<size_t>(FramePhase::End) + 1> Phases;
};

std::vector<Action>& CallbacksOf(FramePhase phase) {
    return Global<Attachments>::Get().Phases.at(static_cast<size_t>(phase));
}

}  // namespace

void FrameLoop::Attach(FramePhase phase, Action callback) {
    CallbacksOf(phase).push_back(std::move(callback));
    if (phase == FramePhase::Draw) ShownChanges::Mark();
}

void FrameLoop::Detach(FramePhase phase, const Action& callback) {
    if (!Global<Attachments>::TryGet()) return;
    auto& callbacks = CallbacksOf(phase);
    const auto found = std::ranges::find(callbacks, callback);
    if (found != callbacks.end()) *found = nullptr;
}

void FrameLoop::Run(FramePhase phase) {
    auto& callbacks = CallbacksOf(phase);
    // The count is taken first: with three callbacks, one that the second attaches becomes entry 3
    // and is first called in the next run.
    for (size_t i = 0, count = callbacks.size(); i < count; ++i) CatchAndLog("the frame loop", callbacks[i]);
    std::erase_if(callbacks, [](const Action& callback) { return !callback || callback.IsExpired(); });
}

}  // namespace Brask::Engine
