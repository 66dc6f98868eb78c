#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "core/containers.h"

namespace Brask {

/// A growable array for lists that are refilled every frame: `Clear` keeps the buffer, and `Swap` copies nothing.
template <class T>
class BetterList {
public:
    static constexpr int MIN_CAPACITY = 16;

    BetterList() = default;
    explicit BetterList(int capacity) { m_buffer.reserve(capacity); }

    int Count() const { return CountOf(m_buffer); }
    int Capacity() const { return static_cast<int>(m_buffer.capacity()); }
    T& operator[](int index) { return At(m_buffer, index); }
    const T& operator[](int index) const { return At(m_buffer, index); }
    int IndexOf(const T& item) const { return Brask::IndexOf(m_buffer, item); }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    /// Grows the buffer, as adding would, to hold at least that many items.
    void Reserve(int capacity) { MakeRoom(capacity - Count()); }
    void Add(T item) { Insert(Count(), std::move(item)); }
    void AddRange(std::vector<T> items) {
        for (T& item : items) Add(std::move(item));
    }
    /// Appends empty items and gives the index of the first.
    int BufferRange(int amount) {
        const int first = Count();
        MakeRoom(amount);
        m_buffer.resize(first + std::max(amount, 0));
        return first;
    }
    /// An index past the end appends.
    void Insert(int index, T item) {
        if (index < 0) Detail::ThrowOutOfRange(index, m_buffer.size());
        MakeRoom(1);
        m_buffer.insert(m_buffer.begin() + std::min(index, Count()), std::move(item));
    }

    bool Remove(const T& item) { return RemoveFirst(m_buffer, item); }
    /// Does nothing outside the list.
    void RemoveAt(int index) {
        if (index >= 0 && index < Count()) m_buffer.erase(m_buffer.begin() + index);
    }
    /// The last item, or the empty value.
    T Pop() {
        if (m_buffer.empty()) return T();
        T last = std::move(m_buffer.back());
        m_buffer.pop_back();
        return last;
    }
    void Clear() { m_buffer.clear(); }
    /// Drops the buffer too.
    void Release() { m_buffer = std::vector<T>(); }
    void Trim() { m_buffer.shrink_to_fit(); }

    /// The list's own buffer, trimmed.
    std::span<T> ToArray() {
        Trim();
        return m_buffer;
    }
    /// Copies the whole list to `array`, starting at that index.
    void CopyTo(std::span<T> array, int arrayIndex) const {
        if (arrayIndex < 0 || arrayIndex + m_buffer.size() > array.size()) {
            throw OutOfRangeError("The list does not fit the array.");
        }
        std::ranges::copy(m_buffer, array.begin() + arrayIndex);
    }
    void Swap(BetterList& other) { m_buffer.swap(other.m_buffer); }
    /// By a three-way comparer; equal items keep their order.
    template <class CompareFunc>
    void Sort(CompareFunc&& compare) {
        StableSort(m_buffer, compare);
    }

    /// Reads the size afresh at every step, so items appended during a walk are visited.
    struct Iterator {
        const T& operator*() const { return List[Index]; }
        void operator++() { ++Index; }
        bool operator==(std::default_sentinel_t) const { return Index >= List.Count(); }

        const BetterList& List;
        int Index = 0;
    };
    Iterator begin() const { return {*this}; }
    std::default_sentinel_t end() const { return {}; }

private:
    void MakeRoom(int extra) {
        if (Count() + extra > Capacity()) m_buffer.reserve(std::max({2 * Capacity(), Count() + extra, MIN_CAPACITY}));
    }

    std::vector<T> m_buffer;
};

}  // namespace Brask
