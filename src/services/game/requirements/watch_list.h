#pragma once

#include "core/containers.h"

namespace Brask {

/// The latest result for each name that has watchers, in the order in which watching began.
template <class T>
class WatchList {
public:
    /// Adds a watcher; only the first of a name causes an evaluation.
    T Watch(const String& name, auto&& evaluate) {
        if (!m_watches.Contains(name)) m_watches.Add(name, {0, evaluate()});
        Entry& entry = m_watches.At(name);
        ++entry.Watchers;
        return entry.Result;
    }
    void Unwatch(const String& name) {
        Entry* entry = m_watches.Find(name);
        if (entry && --entry->Watchers < 1) m_watches.Remove(name);
    }
    /// A copy, so watches may start and stop during a walk.
    std::vector<String> Names() const { return m_watches.Keys(); }
    /// True when the name is still watched and its result has changed.
    bool Update(const String& name, T result) {
        Entry* entry = m_watches.Find(name);
        return entry && std::exchange(entry->Result, result) != result;
    }

private:
    struct Entry {
        int Watchers;
        T Result;
    };

    Map<String, Entry> m_watches;
};

}  // namespace Brask
