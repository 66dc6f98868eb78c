/*
 * Rewrites a text in a reserved buffer, so that repeated changes reuse its memory.
 */
#include "foundation/util/garbage_free_string.h"

#include "core/error.h"

namespace Brask {

void GarbageFreeString::EnsureCapacity(int capacity) {
    if (capacity <= m_capacity) return;
    m_capacity = capacity;
    m_text.reserve(capacity);
}

void GarbageFreeString::StartChange(int ensureCapacity) {
    EnsureCapacity(ensureCapacity);
    m_text.clear();
}

void GarbageFreeString::Append(std::string_view text) {
    // Tested before anything is added, so a text that does not fit leaves the earlier content
    // intact.
    if (m_text.size() + text.size() > m_capacity) throw OutOfRangeError("The text does not fit its buffer.");
    m_text += text;
}

}  // namespace Brask
