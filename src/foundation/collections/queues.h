#pragma once

#include <deque>
#include <vector>

#include "core/containers.h"

namespace Brask {

/// A first-in first-out queue that drops its oldest item when it is over its size.
template <class T>
class FixedSizeQueue {
public:
    explicit FixedSizeQueue(int maxSize) : m_maxSize(std::max(maxSize, 0)) {}

    void Enqueue(T item) {
        m_items.push_back(std::move(item));
        if (Count() > m_maxSize) m_items.pop_front();
    }
    /// Replaces the contents by as many copies as it may hold.
    void FillQueue(T value) { m_items.assign(m_maxSize, value); }
    T Dequeue() {
        T oldest = Peek();
        m_items.pop_front();
        return oldest;
    }
    const T& Peek() const { return At(m_items, 0); }
    void Clear() { m_items.clear(); }
    int Count() const { return CountOf(m_items); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    int m_maxSize;
    std::deque<T> m_items;
};

/// Gives out the item of highest priority first; equal priorities leave in no set order. Reading an empty queue throws
/// `OutOfRangeError`.
template <class T>
class PriorityQueue {
public:
    explicit PriorityQueue(int capacity = 0) { m_data.reserve(capacity); }

    void Add(T item, int priority) {
        m_data.push_back({priority, std::move(item)});
        std::ranges::push_heap(m_data, {}, &Data::Priority);
    }
    T Next() {
        T top = Peek();
        std::ranges::pop_heap(m_data, {}, &Data::Priority);
        m_data.pop_back();
        return top;
    }
    const T& Peek() const { return At(m_data, 0).Item; }
    int PeekPriority() const { return At(m_data, 0).Priority; }
    int Count() const { return CountOf(m_data); }
    bool Empty() const { return m_data.empty(); }
    void Clear() { m_data.clear(); }

private:
    struct Data {
        int Priority;
        T Item;
    };

    std::vector<Data> m_data;
};

}  // namespace Brask
