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
/// are not. There is one such cursor, so a walk of this kind started inside another ends the outer one. `Walk` has no
/// such limit: each of its walks keeps a cursor of its own, so every list of callbacks, listeners and processors, whose
/// callees may raise the same list again, is walked by it.
template <class T>
class WorryFreeList {
public:
    static constexpr int DefaultCapacity = 8;
    /// Whether a `Walk` goes on to items that were added after it began.
    enum class Added { Skip, Visit };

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

    /// Visits the items as a `StartIteration` walk does, but nests: a `Walk` started by a visit has a cursor of its
    /// own, and once it ends this one goes on where it was. The visitor's argument is the list's own item: copy it
    /// before doing anything that may change the list.
    template <class Visitor>
    void Walk(Visitor&& visit, Added added = Added::Skip) {
        m_suspended.push_back({m_nextIndex, m_endIndex});
        const Resume resume{*this};
        StartIteration();
        for (int index;;) {
            if (added == Added::Visit) m_endIndex = Count();
            if (!NextIteration(index)) break;
            visit(m_data[index]);
        }
    }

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
        AdjustForInsert(m_nextIndex, m_endIndex, index);
        for (Cursor& cursor : m_suspended) AdjustForInsert(cursor.Next, cursor.End, index);
        SetCapacity(Count() + 1);
        m_data.insert(m_data.begin() + index, std::move(item));
    }

    void RemoveAt(int index) {
        [[maybe_unused]] const T removed = std::move((*this)[index]);  // Released once the list is whole again.
        m_data.erase(m_data.begin() + index);
        AdjustForRemoval(m_nextIndex, m_endIndex, index);
        for (Cursor& cursor : m_suspended) AdjustForRemoval(cursor.Next, cursor.End, index);
    }
    /// In constant time, at the cost of order. While a `Walk` runs it keeps the order instead, which keeps the cursors
    /// of the walks it may be nested in right.
    void RemoveAtBySwapBack(int index) {
        if (!m_suspended.empty()) return RemoveAt(index);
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
    /// Ends the walks in progress.
    void Clear() {
        m_nextIndex = m_endIndex = 0;
        for (Cursor& cursor : m_suspended) cursor = {};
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
    /// Where a walk that a nested `Walk` interrupted is to go on.
    struct Cursor {
        int Next = 0;
        int End = 0;
    };
    struct Resume {
        ~Resume() {
            List.m_nextIndex = List.m_suspended.back().Next;
            List.m_endIndex = List.m_suspended.back().End;
            List.m_suspended.pop_back();
        }
        WorryFreeList& List;
    };

    static void AdjustForInsert(int& next, int& end, int index) {
        if (index < end) {
            if (index <= next) ++next;
            ++end;
        }
    }
    static void AdjustForRemoval(int& next, int& end, int index) {
        if (index < next) --next;
        if (index < end) --end;
    }

    /// Moves an item into the hole, and gives the place of the hole that this leaves.
    int Fill(int hole, int from) {
        if (hole != from) m_data[hole] = std::move(m_data[from]);
        return from;
    }

    std::vector<T> m_data;
    int m_nextIndex = 0;
    int m_endIndex = 0;
    std::vector<Cursor> m_suspended;
};

}  // namespace Brask
