#pragma once

#include <atomic>

#include "core/numbers.h"

namespace Brask {

/// Hands out 0, 1, 2 and so on, wrapping at the end of the range.
class UniqueIntGenerator {
public:
    /// Any thread.
    int Next() { return m_next.fetch_add(1); }
    /// Marks a number as taken, so that later ones lie above it. For set-up: it is not atomic with `Next`.
    void Consume(int taken) {
        if (taken >= m_next) m_next = WrappingAdd(taken, 1);
    }

private:
    std::atomic<int> m_next = 0;
};

}  // namespace Brask
