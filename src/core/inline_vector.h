#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/small_block_allocator.h"

namespace Brask {

/// A list of plain values that keeps its first `N` inside itself, and only a longer list in the small-block pool: for
/// the short lists that each of thousands of records holds, such as the data types of an entity, where a block of its
/// own for each list would cost more than its values. Unlike a container on an `InlineFirstAllocator`, it can be
/// copied and moved, and so can lie in a table that grows. Adding or removing moves the values after, as in a vector.
template <class T, size_t N>
class InlineVector {
    static_assert(std::is_trivial_v<T> && N > 0, "An inline vector holds a few plain values");

public:
    InlineVector() = default;
    InlineVector(const InlineVector& other) { Assign(other); }
    InlineVector(InlineVector&& other) noexcept { Take(other); }
    InlineVector& operator=(const InlineVector& other) {
        if (this != &other) Assign(other);
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~InlineVector() { Free(); }

    T* begin() { return Data(); }
    T* end() { return Data() + m_size; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + m_size; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t index) { return Data()[index]; }
    const T& operator[](size_t index) const { return Data()[index]; }

    T& push_back(const T& value) {
        if (m_size == m_capacity) Grow(2 * m_capacity);
        T* added = Data() + m_size++;
        *added = value;
        return *added;
    }
    /// Keeps the order of the values after it.
    void erase(const T* position) {
        T* at = Data() + (position - Data());
        std::memmove(at, at + 1, (end() - at - 1) * sizeof(T));
        --m_size;
    }
    void clear() { m_size = 0; }

private:
    bool IsInline() const { return m_capacity == N; }
    T* Data() { return IsInline() ? m_inline : m_heap; }
    const T* Data() const { return IsInline() ? m_inline : m_heap; }

    void Grow(uint32_t capacity) {
        T* heap = static_cast<T*>(Detail::AllocateSmall(capacity * sizeof(T)));
        std::memcpy(heap, Data(), m_size * sizeof(T));
        Free();
        m_heap = heap;
        m_capacity = capacity;
    }
    void Assign(const InlineVector& other) {
        m_size = 0;
        if (other.m_size > m_capacity) Grow(other.m_capacity);
        std::memcpy(Data(), other.Data(), other.m_size * sizeof(T));
        m_size = other.m_size;
    }
    /// Leaves `other` empty. This holds nothing of its own.
    void Take(InlineVector& other) noexcept {
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        if (other.IsInline()) {
            std::memcpy(m_inline, other.m_inline, m_size * sizeof(T));
        } else {
            m_heap = other.m_heap;
        }
        other.m_size = 0;
        other.m_capacity = N;
    }
    void Free() noexcept {
        if (!IsInline()) Detail::FreeSmall(m_heap, m_capacity * sizeof(T));
        m_capacity = N;
    }

    uint32_t m_size = 0;
    uint32_t m_capacity = N;  // N exactly while the values lie inside.
    union {
        T m_inline[N];
        T* m_heap;
    };
};

}  // namespace Brask
