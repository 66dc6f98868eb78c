#pragma once

#include <vector>

#include "core/containers.h"

namespace Brask {

/// A list that may be changed, and walked again, from inside a walk. Unlike `WorryFreeList`, every walk has its own
/// cursor: no item is skipped or visited twice, and one that is removed before its turn is not visited.
template <class T>
class ReentrantList {
public:
    /// Whether a walk goes on to items that were added after it began.
    enum class Added { Skip, Visit };

    const std::vector<T>& Items() const { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }
    void Add(T item) { m_items.push_back(std::move(item)); }

    /// Removes the first equal item and tells whether there was one.
    bool Remove(const T& item) {
        const int index = IndexOf(m_items, item);
        if (index < 0) return false;
        for (Cursor& cursor : m_cursors) {
            if (index < cursor.Next) --cursor.Next;
            if (index < cursor.End) --cursor.End;
        }
        return RemoveFirst(m_items, item);
    }

    /// The visitor's argument is the list's own item: copy it before doing anything that may change the list.
    template <class Visitor>
    void Walk(Visitor&& visit, Added added = Added::Skip) {
        const size_t depth = m_cursors.size();
        m_cursors.push_back({0, CountOf(m_items)});
        const CursorScope scope{m_cursors};
        while (m_cursors[depth].Next < (added == Added::Visit ? CountOf(m_items) : m_cursors[depth].End)) {
            visit(m_items[m_cursors[depth].Next++]);
        }
    }

private:
    struct Cursor {
        int Next;
        int End;
    };
    struct CursorScope {
        ~CursorScope() { Cursors.pop_back(); }
        std::vector<Cursor>& Cursors;
    };

    std::vector<T> m_items;
    std::vector<Cursor> m_cursors;
};

}  // namespace Brask
