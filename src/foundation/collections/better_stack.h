#pragma once

#include <vector>

#include "core/containers.h"

namespace Brask {

/// A stack that can also be read by index, from the bottom.
template <class T>
class BetterStack {
public:
    static constexpr int DefaultCapacity = 4;

    BetterStack() = default;
    explicit BetterStack(int capacity) { m_items.reserve(capacity); }

    int Count() const { return CountOf(m_items); }
    int Capacity() const { return static_cast<int>(m_items.capacity()); }
    T& operator[](int index) { return At(m_items, index); }
    const T& operator[](int index) const { return At(m_items, index); }
    bool Contains(const T& item) const { return Brask::Contains(m_items, item); }

    /// A full stack doubles its array, and an empty one takes four.
    void Push(T item) {
        if (Count() == Capacity()) m_items.reserve(Count() == 0 ? DefaultCapacity : 2 * Count());
        m_items.push_back(std::move(item));
    }
    T Pop() {
        if (m_items.empty()) throw InvalidOperationError("Trying to Pop on empty stack");
        T top = std::move(m_items.back());
        m_items.pop_back();
        return top;
    }
    const T& Peek() const {
        if (m_items.empty()) throw InvalidOperationError("Trying to Peek on empty stack");
        return m_items.back();
    }
    void SetTop(T item) { (*this)[Count() - 1] = std::move(item); }
    void Clear() { m_items.clear(); }
    /// Shrinks the array when less than nine tenths of it are used.
    void TrimExcess() {
        if (Count() < static_cast<int>(Capacity() * 0.9)) m_items.shrink_to_fit();
    }
    /// Top first.
    std::vector<T> ToArray() const { return {m_items.rbegin(), m_items.rend()}; }

private:
    std::vector<T> m_items;
};

}  // namespace Brask
