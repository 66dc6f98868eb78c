#pragma once

#include <cmath>
#include <cstdint>

#include "core/delegate.h"

namespace Brask {

/// A value that tells its subscribers when it changes, with an id that its owner chooses, such as the hash of the
/// animation parameter that it drives.
template <class T>
class WatchableProperty {
public:
    using ChangedEvent = Event<int32_t, T>;

    ChangedEvent Changed;
    int32_t PropertyId = 0;

    const T& Value() const { return m_value; }
    /// Tells the subscribers only when the value differs; NaN equals NaN.
    void SetValue(T value) {
        if (Same(value, m_value)) return;
        m_value = value;
        FireOnChange();
    }
    void FireOnChange() { Changed.Raise(PropertyId, m_value); }

private:
    static bool Same(const T& left, const T& right) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(left) && std::isnan(right)) return true;
        }
        return left == right;
    }

    T m_value{};
};

using WatchableBool = WatchableProperty<bool>;
using WatchableInt = WatchableProperty<int32_t>;
using WatchableFloat = WatchableProperty<float>;

}  // namespace Brask
