#pragma once

#include "core/string.h"

namespace Brask {

/// A text of fixed capacity that is rewritten in place, for labels that change every frame: `StartChange`, any number
/// of `Append`s, `EndChange`. It allocates only when its capacity is raised.
class GarbageFreeString {
public:
    explicit GarbageFreeString(int size) { EnsureCapacity(size); }

    /// What was written. It stays at the same address until the capacity is raised.
    std::string_view View() const { return m_text; }
    int Capacity() const { return m_capacity; }
    void EnsureCapacity(int capacity);

    void StartChange(int ensureCapacity = 0);
    /// Throws `OutOfRangeError` for text that does not fit.
    void Append(std::string_view text);
    /// Tells whether anything was written.
    bool EndChange() const { return !m_text.empty(); }

private:
    std::string m_text;
    int m_capacity = 0;
};

}  // namespace Brask
