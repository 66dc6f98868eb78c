#pragma once

// Handlers by key, the newest first; the exchange keeps its game-side message handlers in one.
//
//     EventDictionary<String, bool(const Values&)> handlers;
//     handlers.Add("_BtnClick", Bind(this, &Buttons::OnClick), "OnClick( Brask.Buttons )");
//     for (const auto& handler : handlers.Handlers("_BtnClick")) {
//         if (handler(args)) break;                    // stops at the first that handled it
//     }
//
// A copy shares the same map. No lock: its owner serialises access.

#include <memory>
#include <vector>

#include "core/containers.h"
#include "core/delegate.h"
#include "core/string.h"
#include "taf/hierarchy_helper.h"
#include "taf/taf_format.h"

namespace Brask::Taf {

template <class Key, class Signature>
class EventDictionary;

template <class Key, class R, class... Args>
class EventDictionary<Key, R(Args...)> {
public:
    using Handler = Delegate<R(Args...)>;
    using HandlerList = std::vector<Handler>;

    /// The newest handler is invoked first. The description is what the debug dump lists for it, a callable's
    /// "name( captured )" (`TAFFormat::Describe`); the target is the object that the handler is bound to, if any.
    void Add(const Key& key, const Handler& handler, String description = {}, const Ref<Object>& target = nullptr) {
        if (!m_events) m_events = std::make_shared<Map<Key, std::vector<Entry>>>();
        std::vector<Entry> list{{handler, std::move(description), target}};
        if (auto* old = m_events->Find(key)) list.insert(list.end(), old->begin(), old->end());
        m_events->Set(key, std::move(list));
    }
    /// Removes the last occurrence; the key goes with its last handler.
    void Remove(const Key& key, const Handler& handler) {
        if (!m_events) return;
        auto* list = m_events->Find(key);
        if (!list) return;
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if (it->Callable == handler) {
                list->erase(std::next(it).base());
                break;
            }
        }
        if (list->empty()) m_events->Remove(key);
    }
    /// In invocation order; empty when there is none.
    HandlerList Handlers(const Key& key) const {
        HandlerList handlers;
        if (!m_events) return handlers;
        if (auto* list = m_events->Find(key)) {
            for (const Entry& entry : *list) handlers.push_back(entry.Callable);
        }
        return handlers;
    }
    bool Contains(const Key& key) const { return m_events && m_events->Contains(key); }
    /// Invokes every handler of the key; false when it has none.
    bool DynamicInvoke(const Key& key, Args... args) const {
        if (!Contains(key)) return false;
        for (const auto& handler : Handlers(key)) handler(args...);
        return true;
    }
    /// Whether the object of one of the key's handlers is gone: freed, or an engine object that was destroyed while
    /// something still holds it.
    bool HasDanglingReferences(const Key& key) const {
        const auto* list = m_events ? m_events->Find(key) : nullptr;
        return list && std::ranges::any_of(*list, [](const Entry& entry) {
                   return entry.Callable.IsExpired() ||
                          HierarchyHelper::IsDanglingReference(Value(entry.Target.Lock()));
               });
    }
    /// One line "   key -> description" for each handler in invocation order, or "   {none}".
    String FormatDebugInfo() const {
        if (!m_events) return "   {none}\n";
        std::string text;
        for (const auto& [key, list] : *m_events) {
            for (const Entry& entry : list) {
                text += "   " + TAFFormat::Format(Value(key)).Str() + " -> " + entry.Description.Str() + "\n";
            }
        }
        return text;
    }
    void Clear() {
        if (m_events) m_events->Clear();
    }

private:
    struct Entry {
        Handler Callable;
        String Description;
        WeakRef<Object> Target;
    };

    std::shared_ptr<Map<Key, std::vector<Entry>>> m_events;
};

}  // namespace Brask::Taf
