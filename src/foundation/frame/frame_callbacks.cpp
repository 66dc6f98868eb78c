/*
 * Keeps an ordered callback list behind a shared pointer. A run walks it, drops expired callbacks
 * and calls the others through a wrapper that logs what they throw.
 */
#include "foundation/frame/frame_callbacks.h"

#include "core/engine_log.h"
#include "foundation/collections/worry_free_list.h"

namespace Brask {

struct FrameCallbacks::List : WorryFreeList<Action> {};

FrameCallbacks::FrameCallbacks() : m_list(std::make_shared<List>()) {}

void FrameCallbacks::Add(Listener callback) {
    m_list->Add(std::move(callback));
}

void FrameCallbacks::Remove(const Listener& callback) {
    m_list->Remove(callback);
}

Action FrameCallbacks::Subscribe(Listener callback) {
    Add(callback);
    // The list is held weakly, so this action may outlive the object and then does nothing.
    return [weak = std::weak_ptr(m_list), callback] {
        if (auto list = weak.lock()) list->Remove(callback);
    };
}

int FrameCallbacks::Count() const {
    return m_list->Count();
}

void FrameCallbacks::Run() {
    m_list->Walk([this](Action callback) {
        if (callback.IsExpired()) return Remove(callback);
        CatchAndLog("a frame callback", callback);
    });
}

}  // namespace Brask
