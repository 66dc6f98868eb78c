#pragma once

#include <functional>
#include <vector>

#include "core/engine_log.h"

namespace Brask::ActionUtils {

/// Calls `visit(listener, args...)` for each listener, those appended meanwhile included. What one call throws is
/// logged, and the walk goes on.
template <class T, class Visitor, class... Args>
void SafeVisit(const std::vector<T>& listeners, Visitor&& visit, const Args&... args) {
    for (size_t i = 0; i < listeners.size(); ++i) {
        const T listener = listeners[i];
        CatchAndLog("a listener", [&] { std::invoke(visit, listener, args...); });
    }
}

}  // namespace Brask::ActionUtils
