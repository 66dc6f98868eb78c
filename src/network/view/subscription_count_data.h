#pragma once

#include <algorithm>

#include "core/inline_vector.h"
#include "foundation/entity/data.h"

namespace Brask {

/// The data types that one view delivers of one entity. They are a few, so they lie in a short list that is scanned,
/// in the order in which they were added.
class DataTypeSet {
public:
    bool Contains(int typeId) const { return std::ranges::find(m_types, typeId) != m_types.end(); }
    /// False for a type that is there already.
    bool Add(int typeId) {
        if (Contains(typeId)) return false;
        m_types.push_back(typeId);
        return true;
    }
    /// False for a type that is not there.
    bool Remove(int typeId) {
        const int* type = std::ranges::find(m_types, typeId);
        if (type == m_types.end()) return false;
        m_types.erase(type);
        return true;
    }
    bool IsEmpty() const { return m_types.empty(); }
    size_t size() const { return m_types.size(); }
    const int* begin() const { return m_types.begin(); }
    const int* end() const { return m_types.end(); }

private:
    InlineVector<int, 4> m_types;
};

/// How many views deliver a data type of an entity.
struct DataTypeCount {
    int TypeId;
    int Count;
};

/// The counts of an entity's data types, in the order in which they were first delivered: a short list, scanned.
class DataTypeCounts {
public:
    /// Null for a type that has no count.
    int* Find(int typeId) {
        DataTypeCount* entry = std::ranges::find(m_counts, typeId, &DataTypeCount::TypeId);
        return entry == m_counts.end() ? nullptr : &entry->Count;
    }
    /// The count, added at 0 for a type that has none.
    int& GetOrAdd(int typeId) {
        int* count = Find(typeId);
        return count ? *count : m_counts.push_back({typeId, 0}).Count;
    }
    void Remove(int typeId) {
        const DataTypeCount* entry = std::ranges::find(m_counts, typeId, &DataTypeCount::TypeId);
        if (entry != m_counts.end()) m_counts.erase(entry);
    }
    size_t size() const { return m_counts.size(); }
    const DataTypeCount* begin() const { return m_counts.begin(); }
    const DataTypeCount* end() const { return m_counts.end(); }

private:
    InlineVector<DataTypeCount, 4> m_counts;
};

/// How many views deliver each of an entity's components. An entity that has it lives only as long as one does.
class SubscriptionCountData final : public RuntimeOnlyData<SubscriptionCountData> {
public:
    DataTypeCounts SubscriptionCounts;
};

}  // namespace Brask
