#pragma once

#include <array>

#include "ui/presentation/panels/brask_panel.h"
#include "ui/presentation/panels/named_ui_element_cache.h"

namespace Brask {

/// Keeps hidden panels in tiers whose sizes the client configuration gives.
///
/// A panel is listed in the tier of its `CachingStrategy` and in all lower ones, and stays until the last of them has
/// dropped it. `AlwaysPersist` stands apart, and drops nothing.
class BraskPanelCacheManager final : public Object {
public:
    static constexpr int DEFAULT_MAX_LOW_CACHE_SIZE = 8;
    static constexpr int DEFAULT_MAX_MEDIUM_CACHE_SIZE = 5;
    static constexpr int DEFAULT_MAX_HIGH_CACHE_SIZE = 5;
    static constexpr int DEFAULT_ALWAYS_PERSIST_HIGH_CACHE_SIZE = 8;

    /// A panel has left the cache for good.
    Event<const Ref<BraskPanel>&> OnCacheEntryExpired;

    BraskPanelCacheManager();

    /// Tells whether this very panel is now in the cache.
    bool AddEntry(const Ref<BraskPanel>& panel);
    bool HasEntry(std::string_view panelId) const { return m_panelCacheItems.HasEntry(panelId); }
    Ref<BraskPanel> TryGetEntry(std::string_view panelId) const { return m_panelCacheItems.TryGetEntry(panelId); }

    /// Takes a panel out without expiring it.
    void RemoveEntry(const String& panelId);
    void PurgeCache() { m_panelCacheItems.PurgeCache(); }

private:
    static bool CanUnload(CacheStrategy strategy) { return strategy != CacheStrategy::AlwaysPersist; }
    bool DoesPanelExistInAnyCache(const String& panelId) const;
    void EvictOldest(std::vector<String>& tier);
    void Expire(const Ref<BraskPanel>& panel);

    /// The ids in each tier, oldest first.
    std::array<std::vector<String>, 4> m_panelCacheTracker;
    NamedUIElementCache<BraskPanel> m_panelCacheItems;
};

}  // namespace Brask
