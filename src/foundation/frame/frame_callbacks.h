#pragma once

#include <memory>

#include "core/delegate.h"

namespace Brask {

/// Callbacks that run once a frame, in order of adding. One added during a run first runs in the next; one removed
/// before its turn does not run. What one throws is logged, and the rest still run.
class FrameCallbacks {
public:
    using Listener = Action;

    FrameCallbacks();

    void Add(Listener callback);
    /// Removes one occurrence, if there is one.
    void Remove(const Listener& callback);
    [[nodiscard]] Action Subscribe(Listener callback);
    int Count() const;
    void Run();

private:
    struct List;
    std::shared_ptr<List> m_list;
};

}  // namespace Brask
