#pragma once

#include <algorithm>
#include <vector>

#include "core/containers.h"

namespace Brask {

/// A list that may be changed while it is walked:
///
///     list.StartIteration();
///     for (int i; list.NextIteration(i);) Use(list[i]);
///
/// Each item that was there at the start, and is not removed before its turn, is visited once; items appended meanwhile
/// are not. There is one cursor, so a nested walk ends the outer one (`ReentrantList` has no such limit).
template <class T>
class WorryFreeList {
public:
    static constexpr int DefaultCapacity = 8;

    WorryFreeList() = default;
    explicit WorryFreeList(int capacity) { m_data.reserve(capacity); }
    explicit WorryFreeList(std::vector<T> items) : m_data(std::move(items)) {}

    const std::vector<T>& Data() const { return m_data; }
    int Count() const { return CountOf(m_data); }
    bool IsEmpty() const { return m_data.empty(); }
    T& operator[](int index) { return At(m_data, index); }
    const T& operator[](int index) const { return At(m_data, index); }
    int Capacity() const { return static_cast<int>(m_data.capacity()); }
    /// Only ever grows.
    void SetCapacity(int capacity) {
        if (capacity > Capacity()) m_data.reserve(std::max({2 * Capacity(), capacity, DefaultCapacity}));
    }

    void StartIteration() {
        m_nextIndex = 0;
        m_endIndex = Count();
    }
    void ForceStartIteration() { StartIteration(); }
    /// Gives -1 and false at the end.
    bool NextIteration(int& index) {
        index = m_nextIndex == m_endIndex ? -1 : m_nextIndex++;
        return index >= 0;
    }
    void BreakIteration() { m_nextIndex = m_endIndex; }

    void Add(T item) {
        SetCapacity(Count() + 1);
        m_data.push_back(std::move(item));
    }
    void AddRange(std::vector<T> items) {
        SetCapacity(Count() + CountOf(items));
        std::ranges::move(items, std::back_inserter(m_data));
    }
    /// A walk in progress meets the new item only if it lands between two items that are still to be visited.
    void Insert(int index, T item) {
        if (index < 0 || index > Count()) Detail::ThrowOutOfRange(index, m_data.size());
        if (index < m_endIndex) {
            if (index <= m_nextIndex) ++m_nextIndex;
            ++m_endIndex;
        }
        SetCapacity(Count() + 1);
        m_data.insert(m_data.begin() + index, std::move(item));
    }

    void RemoveAt(int index) {
        [[maybe_unused]] const T removed = std::move((*this)[index]);  // Released once the list is whole again.
        m_data.erase(m_data.begin() + index);
        if (index < m_nextIndex) --m_nextIndex;
        if (index < m_endIndex) --m_endIndex;
    }
    /// In constant time, at the cost of order.
    void RemoveAtBySwapBack(int index) {
        [[maybe_unused]] const T removed = std::move((*this)[index]);
        int hole = index;
        const bool isWalking = m_nextIndex != m_endIndex;
        if (isWalking && index >= m_nextIndex && index < m_endIndex) {
            hole = Fill(hole, --m_endIndex);
        } else if (isWalking && index < m_nextIndex && m_endIndex == Count()) {
            // The last item is still to be visited, so it must land at the cursor.
            hole = Fill(hole, --m_nextIndex);
            --m_endIndex;
        }
        Fill(hole, Count() - 1);
        m_data.pop_back();
        if (!isWalking) m_nextIndex = m_endIndex = 0;
    }
    void Remove(const T& item) { RemoveIfExists(item); }
    bool RemoveIfExists(const T& item) {
        const int index = IndexOfOpt(item);
        if (index >= 0) RemoveAt(index);
        return index >= 0;
    }
    void RemoveBySwapBack(const T& item) { RemoveIfExistsBySwapBack(item); }
    bool RemoveIfExistsBySwapBack(const T& item) {
        const int index = IndexOfOpt(item);
        if (index >= 0) RemoveAtBySwapBack(index);
        return index >= 0;
    }
    /// Ends a walk in progress.
    void Clear() {
        m_nextIndex = m_endIndex = 0;
        m_data.clear();
    }

    int IndexOf(const T& item) const { return Brask::IndexOf(m_data, item); }
    /// Tries the item that is being visited first.
    int IndexOfOpt(const T& item) const {
        const int visiting = m_nextIndex - 1;
        return visiting >= 0 && visiting < Count() && m_data[visiting] == item ? visiting : IndexOf(item);
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    template <class Comparer = decltype(&Compare<T>)>
    void Sort(Comparer compare = &Compare<T>) {
        StableSort(m_data, compare);
    }
    /// The index of an equal item in a sorted list, or the complement of the index where it would go.
    template <class Comparer = decltype(&Compare<T>)>
    int BinarySearch(const T& item, Comparer compare = &Compare<T>) const {
        const auto found = std::ranges::partition_point(m_data, [&](const T& each) { return compare(each, item) < 0; });
        const int index = static_cast<int>(found - m_data.begin());
        return found != m_data.end() && compare(*found, item) == 0 ? index : ~index;
    }

private:
    /// Moves an item into the hole, and gives the place of the hole that this leaves.
    int Fill(int hole, int from) {
        if (hole != from) m_data[hole] = std::move(m_data[from]);
        return from;
    }

    std::vector<T> m_data;
    int m_nextIndex = 0;
    int m_endIndex = 0;
};

}  // namespace Brask
