#pragma once

#include <climits>

#include "core/containers.h"
#include "core/delegate.h"

namespace Brask {

/// UI elements by their `GetStringId`. A full cache expels its oldest entry for each new one.
template <class T>
class NamedUIElementCache {
public:
    using CacheDelegate = Event<const Ref<T>&>;

    /// Raised with an entry that was expelled, purged, or had no room at all.
    CacheDelegate EntryExpired;

    explicit NamedUIElementCache(int maxCachedEntries = INT_MAX) { SetMaxCacheSize(maxCachedEntries); }

    int MaxCacheSize() const { return m_maxCacheSize; }

    /// Expels nothing by itself.
    void SetMaxCacheSize(int size) { m_maxCacheSize = std::max(size, 0); }

    /// The ids, oldest first.
    std::vector<String> Entries() const { return m_cachedEntries.Keys(); }
    bool HasEntry(std::string_view id) const { return m_cachedEntries.Contains(id); }
    Ref<T> TryGetEntry(std::string_view id) const { return m_cachedEntries.GetOrDefault(id); }

    /// An id that is already there keeps its entry.
    void AddEntry(const Ref<T>& entry) {
        if (m_maxCacheSize == 0) return EntryExpired.Raise(entry);
        if (HasEntry(entry->GetStringId())) return;
        if (m_cachedEntries.Count() >= m_maxCacheSize) ExpireOldest();
        m_cachedEntries.Set(entry->GetStringId(), entry);
    }

    void RemoveEntry(std::string_view id) { m_cachedEntries.Remove(id); }

    void PurgeCache() {
        while (!m_cachedEntries.IsEmpty()) ExpireOldest();
    }

private:
    void ExpireOldest() {
        const auto [id, entry] = *m_cachedEntries.begin();
        m_cachedEntries.Remove(id);
        EntryExpired.Raise(entry);
    }

    int m_maxCacheSize = 0;
    /// In the order they came, which is the order of expiry.
    Map<String, Ref<T>> m_cachedEntries;
};

}  // namespace Brask
