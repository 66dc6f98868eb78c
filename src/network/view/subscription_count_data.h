#pragma once

#include <algorithm>

#include "core/inline_vector.h"
#include "foundation/entity/data.h"

namespace Brask {

/// How many views deliver a data type of an entity.
struct DataTypeCount {
    int TypeId;
    int Count;

    bool operator==(const DataTypeCount&) const = default;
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

/// One view's count on a data type of an entity.
struct ViewDataType {
    /// The view's `SubscriptionEntry::Serial`.
    int View;
    int TypeId;
};

/// How many views deliver each of an entity's components, and which views hold those counts: the entity keeps both, so
/// that an update finds them where it finds the entity. An entity that has it lives only as long as one view does.
class SubscriptionCountData final : public RuntimeOnlyData<SubscriptionCountData> {
public:
    DataTypeCounts SubscriptionCounts;
    /// In the order in which the views first delivered them; each pair once.
    InlineVector<ViewDataType, 4> ViewCounts;

    bool HasViewCounts(int view) const {
        return std::ranges::any_of(ViewCounts, [&](const ViewDataType& each) { return each.View == view; });
    }
    bool HasViewCount(int view, int typeId) const {
        return std::ranges::any_of(
            ViewCounts, [&](const ViewDataType& each) { return each.View == view && each.TypeId == typeId; });
    }
};

}  // namespace Brask
