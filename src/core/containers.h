#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/small_block_allocator.h"
#include "core/string.h"

namespace Brask {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

inline ByteSpan AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

namespace Detail {
[[noreturn]] void ThrowOutOfRange(int64_t index, size_t size);
[[noreturn]] void ThrowDuplicateKey();
[[noreturn]] void ThrowKeyNotFound();
}  // namespace Detail

/// The element at an index that comes from data; throws `OutOfRangeError`.
template <class List>
decltype(auto) At(List&& list, int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= std::size(list)) Detail::ThrowOutOfRange(index, std::size(list));
    return list[static_cast<size_t>(index)];
}

/// A container's size as the `int` that game code counts in.
template <class List>
int CountOf(const List& list) {
    return static_cast<int>(std::size(list));
}

/// The index of the first equal element, or -1.
template <class T, class A, class U>
int IndexOf(const std::vector<T, A>& list, const U& item) {
    auto found = std::find(list.begin(), list.end(), item);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

template <class T, class A, class U>
bool Contains(const std::vector<T, A>& list, const U& item) {
    return IndexOf(list, item) >= 0;
}

/// Removes the first equal element and tells whether there was one.
template <class T, class A, class U>
bool RemoveFirst(std::vector<T, A>& list, const U& item) {
    int index = IndexOf(list, item);
    if (index < 0) return false;
    [[maybe_unused]] T removed = std::move(list[index]);  // Released once the list is whole again.
    list.erase(list.begin() + index);
    return true;
}

/// -1, 0 or 1, for three-way comparers.
template <class T>
int Compare(const T& left, const T& right) {
    return left < right ? -1 : right < left ? 1 : 0;
}

/// A merge sort by a three-way comparer. An inconsistent comparer gives some order of the same elements, and one that
/// throws leaves the list as it was.
template <class T, class Comparer>
void StableSort(std::vector<T>& list, Comparer&& compare) {
    const size_t size = list.size();
    std::vector<size_t> order(size), merged(size);
    for (size_t i = 0; i < size; ++i) order[i] = i;
    for (size_t width = 1; width < size; width *= 2) {
        for (size_t start = 0; start < size; start += 2 * width) {
            const size_t middle = std::min(start + width, size), end = std::min(middle + width, size);
            for (size_t out = start, left = start, right = middle; out < end; ++out) {
                bool takeRight = left == middle || (right < end && compare(list[order[left]], list[order[right]]) > 0);
                merged[out] = order[takeRight ? right++ : left++];
            }
        }
        order.swap(merged);
    }
    std::vector<T> sorted;
    sorted.reserve(size);
    for (size_t index : order) sorted.push_back(std::move(list[index]));
    list.swap(sorted);
}

namespace Detail {

/// Entries in insertion order, with holes where some were removed, under an open-addressed index. A table of a few
/// entries has no index and is scanned: most tables are that small, and each saves an allocation.
template <class K, class Entry, class Hash>
class OrderedTable {
    struct Slot {
        uint32_t Code;
        std::optional<Entry> Item;
    };

public:
    /// Text keys are looked up without making a `String`.
    using KeyArg = std::conditional_t<std::is_same_v<K, String>, std::string_view, const K&>;

    /// Walks by position, so removing entries meanwhile is safe. Adding may move them, as in a vector.
    template <class Table, class Item>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = Item*;
        using reference = Item&;

        Iterator() = default;
        Iterator(Table* table, size_t position) : m_table(table), m_position(position) { SkipHoles(); }
        Item& operator*() const { return *m_table->m_slots[m_position].Item; }
        Item* operator->() const { return &**this; }
        Iterator& operator++() {
            ++m_position;
            SkipHoles();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_position == other.m_position; }

    private:
        void SkipHoles() {
            const auto& slots = m_table->m_slots;
            while (m_position < slots.size() && !slots[m_position].Item) ++m_position;
            if (m_position >= slots.size()) m_position = End;
        }

        Table* m_table = nullptr;
        size_t m_position = End;
    };

    OrderedTable() = default;
    OrderedTable(const OrderedTable&) = default;
    OrderedTable(OrderedTable&& other) noexcept { Swap(other); }
    OrderedTable& operator=(OrderedTable other) noexcept {
        Swap(other);
        return *this;
    }

    auto begin() const { return Iterator<const OrderedTable, const Entry>(this, 0); }
    auto end() const { return Iterator<const OrderedTable, const Entry>(this, End); }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    int Count() const { return static_cast<int>(m_count); }
    bool IsEmpty() const { return m_count == 0; }

    bool Contains(KeyArg key) const { return FindEntry(key) != nullptr; }
    bool Remove(KeyArg key) {
        const size_t position = PositionOf(key);
        if (position == End) return false;
        // The entry is released once the table is whole again.
        [[maybe_unused]] std::optional<Entry> removed = std::move(m_slots[position].Item);
        m_slots[position].Item.reset();
        --m_count;
        return true;
    }
    void Clear() { OrderedTable().Swap(*this); }
    void Reserve(size_t count) {
        if (count > std::max(m_index.size() / 2, m_slots.capacity())) Rebuild(count);
    }

protected:
    static constexpr size_t End = SIZE_MAX;
    /// Up to this many slots, holes included, a table is scanned.
    static constexpr size_t ScannedSlots = 8;

    /// What the index files a key by. A caller that both looks a key up and adds it hashes it once, with this.
    static uint32_t CodeOf(KeyArg key) { return CodeOfHash(Hash()(key)); }
    static uint32_t CodeOfHash(size_t hash) {
        return static_cast<uint32_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15u) >> 32);
    }
    Entry* FindEntry(KeyArg key) const { return FindEntry(key, CodeOf(key)); }
    Entry* FindEntry(KeyArg key, uint32_t code) const {
        const size_t position = PositionOf(key, code);
        return position == End ? nullptr : const_cast<Entry*>(&*m_slots[position].Item);
    }
    Entry& Append(Entry entry) {
        const uint32_t code = CodeOf(KeyOf(entry));
        return Append(std::move(entry), code);
    }
    /// `code` is that of the entry's key.
    Entry& Append(Entry entry, uint32_t code) {
        const bool isFull = m_index.empty() ? m_slots.size() >= ScannedSlots : m_slots.size() >= m_index.size() / 2;
        if (isFull) Rebuild(2 * m_count);
        if (m_slots.empty()) m_slots.reserve(4);
        m_slots.push_back({code, std::move(entry)});
        if (!m_index.empty()) Link(m_slots.size() - 1);
        ++m_count;
        return *m_slots.back().Item;
    }

    /// Holds `count` entries in place of those it held, `entryAt(i)` giving each in turn, with room for all of them
    /// taken at once. A key that repeats throws `ArgumentError` and leaves the table empty.
    template <class EntryAt>
    void Refill(size_t count, EntryAt&& entryAt) {
        if (!m_slots.empty()) Clear();
        if (count == 0) return;
        const bool isScanned = count <= ScannedSlots;
        if (isScanned && m_index.empty()) {
            m_slots.reserve(std::bit_ceil(std::max<size_t>(count, 4)));  // As `Rebuild` makes room.
        } else {
            Rebuild(count);
        }
        try {
            for (size_t i = 0; i < count; ++i) {
                Slot& slot = m_slots.emplace_back();
                const K& key = KeyOf(slot.Item.emplace(entryAt(i)));
                slot.Code = CodeOf(key);
                ++m_count;
                if (isScanned) {
                    for (size_t j = 0; j < i; ++j) {
                        const Slot& before = m_slots[j];
                        if (before.Code == slot.Code && KeyOf(*before.Item) == key) Detail::ThrowDuplicateKey();
                    }
                } else {
                    // The slot is not linked yet, so the look-up finds only an earlier one.
                    if (PositionOf(key, slot.Code) != End) Detail::ThrowDuplicateKey();
                    Link(i);
                }
            }
        } catch (...) {
            Clear();
            throw;
        }
    }

private:
    static const K& KeyOf(const Entry& entry) {
        if constexpr (std::is_same_v<K, Entry>) {
            return entry;
        } else {
            return entry.first;
        }
    }
    size_t PositionOf(KeyArg key) const { return m_count == 0 ? End : PositionOf(key, CodeOf(key)); }
    size_t PositionOf(KeyArg key, uint32_t code) const {
        if (m_count == 0) return End;
        if (m_index.empty()) {
            for (size_t position = 0; position < m_slots.size(); ++position) {
                const Slot& slot = m_slots[position];
                if (slot.Code == code && slot.Item && KeyOf(*slot.Item) == key) return position;
            }
            return End;
        }
        const size_t mask = m_index.size() - 1;
        for (size_t i = code & mask; m_index[i] != 0; i = (i + 1) & mask) {
            const Slot& slot = m_slots[m_index[i] - 1];
            if (slot.Code == code && slot.Item && KeyOf(*slot.Item) == key) return m_index[i] - 1;
        }
        return End;
    }
    void Link(size_t position) {
        const size_t mask = m_index.size() - 1;
        size_t i = m_slots[position].Code & mask;
        while (m_index[i] != 0) i = (i + 1) & mask;
        m_index[i] = static_cast<uint32_t>(position + 1);
    }
    void Rebuild(size_t wanted) {
        size_t capacity = 4;
        while (capacity < wanted) capacity *= 2;
        std::erase_if(m_slots, [](const Slot& slot) { return !slot.Item; });
        m_slots.reserve(capacity);
        if (capacity <= ScannedSlots) {
            m_index.clear();
            return;
        }
        m_index.assign(2 * capacity, 0);
        for (size_t position = 0; position < m_slots.size(); ++position) Link(position);
    }
    void Swap(OrderedTable& other) noexcept {
        m_slots.swap(other.m_slots);
        m_index.swap(other.m_index);
        std::swap(m_count, other.m_count);
    }

    // Most tables are small and short-lived, such as those of a component, so their storage comes from the pool.
    std::vector<Slot, SmallBlockAllocator<Slot>> m_slots;
    std::vector<uint32_t, SmallBlockAllocator<uint32_t>> m_index;  // Position + 1, or 0 for free.
    size_t m_count = 0;
};

}  // namespace Detail

/// A hashed map that enumerates `std::pair`s in insertion order. Adding invalidates references to its values.
template <class K, class V, class Hash = std::hash<K>>
class Map : public Detail::OrderedTable<K, std::pair<K, V>, Hash> {
    using Entry = std::pair<K, V>;
    using Table = Detail::OrderedTable<K, Entry, Hash>;

public:
    using Key = K;
    using Mapped = V;
    using typename Table::KeyArg;

    Map() = default;
    Map(std::initializer_list<Entry> entries) {
        for (const auto& [key, value] : entries) Add(key, value);
    }

    using Table::begin;
    using Table::end;
    auto begin() { return typename Table::template Iterator<Table, Entry>(this, 0); }
    auto end() { return typename Table::template Iterator<Table, Entry>(this, Table::End); }

    /// Throws `ArgumentError` for a key that is already there.
    V& Add(K key, V value) {
        const size_t hash = Hash()(key);
        return Add(std::move(key), std::move(value), hash);
    }
    /// For a caller that has the key's hash, `Hash()(key)`, already.
    V& Add(K key, V value, size_t hash) {
        const uint32_t code = this->CodeOfHash(hash);
        if (this->FindEntry(key, code)) Detail::ThrowDuplicateKey();
        return this->Append({std::move(key), std::move(value)}, code).second;
    }
    /// Holds `count` entries in place of those it held, `entryAt(i)` giving each as a pair, in order, with room for
    /// all of them taken at once: for a map read whole, such as a record's. A key that repeats throws `ArgumentError`
    /// and leaves the map empty.
    template <class EntryAt>
    void Assign(size_t count, EntryAt&& entryAt) {
        this->Refill(count, entryAt);
    }
    bool TryAdd(K key, V value) {
        const uint32_t code = this->CodeOf(key);
        if (this->FindEntry(key, code)) return false;
        this->Append({std::move(key), std::move(value)}, code);
        return true;
    }
    /// Adds, or replaces in place.
    void Set(K key, V value) {
        const uint32_t code = this->CodeOf(key);
        if (Entry* existing = this->FindEntry(key, code)) {
            std::swap(existing->second, value);
        } else {
            this->Append({std::move(key), std::move(value)}, code);
        }
    }
    V& GetOrAdd(const K& key) {
        const uint32_t code = this->CodeOf(key);
        Entry* existing = this->FindEntry(key, code);
        return existing ? existing->second : this->Append({key, V()}, code).second;
    }
    /// The value, or what `make()` gives for a missing key, which is then added with it.
    template <class Maker>
    V& GetOrAdd(KeyArg key, Maker&& make) {
        const uint32_t code = this->CodeOf(key);
        Entry* existing = this->FindEntry(key, code);
        return existing ? existing->second : this->Append({K(key), make()}, code).second;
    }

    /// The value, or null for a missing key.
    V* Find(KeyArg key) {
        Entry* entry = this->FindEntry(key);
        return entry ? &entry->second : nullptr;
    }
    const V* Find(KeyArg key) const { return const_cast<Map*>(this)->Find(key); }
    /// `hash` is `Hash()(key)`.
    V* Find(KeyArg key, size_t hash) {
        Entry* entry = this->FindEntry(key, this->CodeOfHash(hash));
        return entry ? &entry->second : nullptr;
    }
    /// Throws `KeyNotFoundError` for a missing key.
    V& At(KeyArg key) {
        V* value = Find(key);
        if (!value) Detail::ThrowKeyNotFound();
        return *value;
    }
    const V& At(KeyArg key) const { return const_cast<Map*>(this)->At(key); }
    V GetOrDefault(KeyArg key, V fallback = V()) const {
        const V* value = Find(key);
        return value ? *value : std::move(fallback);
    }

    std::vector<K> Keys() const {
        std::vector<K> keys;
        for (const auto& entry : *this) keys.push_back(entry.first);
        return keys;
    }
    std::vector<V> Values() const {
        std::vector<V> values;
        for (const auto& entry : *this) values.push_back(entry.second);
        return values;
    }
};

/// A hashed set that enumerates in insertion order.
template <class T, class Hash = std::hash<T>>
class Set : public Detail::OrderedTable<T, T, Hash> {
public:
    Set() = default;
    Set(std::initializer_list<T> items) {
        for (const T& item : items) Add(item);
    }

    /// False for an item that is already there.
    bool Add(T item) {
        const uint32_t code = this->CodeOf(item);
        if (this->FindEntry(item, code)) return false;
        this->Append(std::move(item), code);
        return true;
    }
    std::vector<T> ToVector() const { return {this->begin(), this->end()}; }
};

}  // namespace Brask
