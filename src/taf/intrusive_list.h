#pragma once

// A doubly linked list whose links live in its elements: linking and unlinking allocate nothing, and an element
// removes itself in constant time. The list owns only its sentinel; whoever made the elements owns them.
//
//     struct Block : IntrusiveListNode { String Name; };
//
//     IntrusiveList<Block> running;
//     Block block;
//     running.AddLast(&block);
//     for (Block* each : running) {
//         if (IsDone(*each)) each->Remove();    // removing the element just handed out is safe
//     }
//
// No operation checks its arguments; an element is in at most one list at a time. No lock.

#include <iterator>
#include <utility>

#include "core/error.h"

namespace Brask::Taf {

class IntrusiveListNode {
public:
    IntrusiveListNode() = default;
    IntrusiveListNode(const IntrusiveListNode&) = delete;
    IntrusiveListNode& operator=(const IntrusiveListNode&) = delete;

    /// Unlinks this from its neighbours; its own links stay as they were.
    void Remove() {
        PrevNode->NextNode = NextNode;
        NextNode->PrevNode = PrevNode;
    }
    bool IsLinked() const { return NextNode != this; }
    /// Points both links at this, so that `IsLinked` is false.
    void ClearLinkFlag() { PrevNode = NextNode = this; }

    IntrusiveListNode* PrevNode = nullptr;
    IntrusiveListNode* NextNode = nullptr;
};

template <class T>
class IntrusiveList {
public:
    /// A walk that reads the next node before it hands out the current one.
    template <bool Forward>
    class Walk {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;

        Walk() = default;
        Walk(IntrusiveListNode* at, IntrusiveListNode* end) : m_at(at), m_end(end) { Advance(); }

        T* operator*() const { return m_current; }
        Walk& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(std::default_sentinel_t) const { return m_done; }

    private:
        void Advance() {
            if (m_at == m_end) {
                m_done = true;
                return;
            }
            m_current = static_cast<T*>(m_at);
            m_at = Forward ? m_at->NextNode : m_at->PrevNode;
        }

        IntrusiveListNode* m_at = nullptr;
        IntrusiveListNode* m_end = nullptr;
        T* m_current = nullptr;
        bool m_done = false;
    };

    IntrusiveList() { Reset(); }
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;

    bool IsEmpty() const { return m_base.NextNode == &m_base; }
    T* First() const { return IsEmpty() ? nullptr : static_cast<T*>(m_base.NextNode); }
    T* Last() const { return IsEmpty() ? nullptr : static_cast<T*>(m_base.PrevNode); }
    IntrusiveListNode* Begin() const { return m_base.NextNode; }
    IntrusiveListNode* End() const { return const_cast<IntrusiveListNode*>(&m_base); }
    IntrusiveListNode* ReverseBegin() const { return m_base.PrevNode; }
    IntrusiveListNode* ReverseEnd() const { return End(); }

    void AddFirst(T* item) { InsertBefore(Begin(), item); }
    void AddLast(T* item) { InsertBefore(End(), item); }
    void AddBefore(IntrusiveListNode* pos, T* item) { InsertBefore(pos, item); }
    void AddAfter(IntrusiveListNode* pos, T* item) { InsertBefore(pos->NextNode, item); }

    void RemoveFirst() { m_base.NextNode->Remove(); }
    void RemoveLast() { m_base.PrevNode->Remove(); }
    void Remove(IntrusiveListNode* pos) { pos->Remove(); }
    T* RemoveResult(T* pos) {
        pos->Remove();
        return pos;
    }
    /// The list must not be empty.
    T* RemoveFirstResult() { return RemoveResult(First()); }
    T* RemoveLastResult() { return RemoveResult(Last()); }

    /// Empties the list without touching the former elements' links.
    void Clear() { Reset(); }
    /// Unlinks the elements one by one from the front.
    void ClearAllLinksFlag() {
        while (!IsEmpty()) RemoveFirst();
    }
    bool Contains(const IntrusiveListNode* item) const {
        for (auto* node = Begin(); node != End(); node = node->NextNode) {
            if (node == item) return true;
        }
        return false;
    }
    /// Exchanges the contents in constant time, in order; either list may be empty, and a list swapped with itself
    /// stays as it is.
    void Swap(IntrusiveList& other) {
        // The ends are read first: in an empty list they are the sentinel, whose links the first write changes.
        IntrusiveListNode* first = m_base.NextNode;
        IntrusiveListNode* last = m_base.PrevNode;
        IntrusiveListNode* otherFirst = other.m_base.NextNode;
        IntrusiveListNode* otherLast = other.m_base.PrevNode;
        last->NextNode = &other.m_base;
        first->PrevNode = &other.m_base;
        otherLast->NextNode = &m_base;
        otherFirst->PrevNode = &m_base;
        std::swap(m_base.NextNode, other.m_base.NextNode);
        std::swap(m_base.PrevNode, other.m_base.PrevNode);
    }

    Walk<true> begin() const { return Walk<true>(Begin(), End()); }
    std::default_sentinel_t end() const { return {}; }
    /// Backwards, from the last element.
    auto Reversed() const {
        struct Range {
            const IntrusiveList* List;
            Walk<false> begin() const { return Walk<false>(List->ReverseBegin(), List->ReverseEnd()); }
            std::default_sentinel_t end() const { return {}; }
        };
        return Range{this};
    }

private:
    void Reset() { m_base.PrevNode = m_base.NextNode = &m_base; }
    static void InsertBefore(IntrusiveListNode* pos, T* node) {
        node->PrevNode = pos->PrevNode;
        node->NextNode = pos;
        pos->PrevNode->NextNode = node;
        pos->PrevNode = node;
    }

    IntrusiveListNode m_base;
};

}  // namespace Brask::Taf
