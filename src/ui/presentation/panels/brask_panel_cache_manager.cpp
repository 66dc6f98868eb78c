/*
 * Tracks cached panels twice: a map holds them by id, and the tier lists hold only ids, to decide
 * which panel leaves. The map is given no limit of its own, so panels expire through tier eviction
 * or a purge. Both ways end in Expire, which clears the map and the lists before listeners hear of
 * it.
 */
#include "ui/presentation/panels/brask_panel_cache_manager.h"

#include "network/settings/brask_client_config.h"

namespace Brask {
namespace {

int TierSize(CacheStrategy strategy) {
    using Cache = BraskPanelCacheManager;
    // The rows must follow the order of CacheStrategy, whose value is the index.
    static constexpr std::pair<const char*, int> settings[] = {
        {BraskClientConfig::FeaturePanelCacheSizeLow, Cache::DEFAULT_MAX_LOW_CACHE_SIZE},
        {BraskClientConfig::FeaturePanelCacheSizeMedium, Cache::DEFAULT_MAX_MEDIUM_CACHE_SIZE},
        {BraskClientConfig::FeaturePanelCacheSizeHigh, Cache::DEFAULT_MAX_HIGH_CACHE_SIZE},
        {BraskClientConfig::FeaturePanelCacheSizeAlwaysPersist, Cache::DEFAULT_ALWAYS_PERSIST_HIGH_CACHE_SIZE},
    };
    const auto [key, defaultSize] = At(settings, static_cast<int>(strategy));
    return BraskClientConfig::Instance().GetFeatureConfigInt(key, defaultSize);
}

}  // namespace

BraskPanelCacheManager::BraskPanelCacheManager() {
    m_panelCacheItems.EntryExpired += Bind(this, &BraskPanelCacheManager::Expire);
}

bool BraskPanelCacheManager::AddEntry(const Ref<BraskPanel>& panel) {
    const String panelId = panel->GetStringId();
    // A different panel under a cached id is refused, and adding the same one again does not renew
    // its age.
    if (HasEntry(panelId)) return TryGetEntry(panelId) == panel;
    const int size = TierSize(panel->CachingStrategy);
    if (panel->DisableCache || size <= 0) return false;

    const bool canUnload = CanUnload(panel->CachingStrategy);
    const int ownTier = static_cast<int>(panel->CachingStrategy);
    // Panels of higher tiers are listed here too without a check of this tier's size, so several
    // may have to go: with a limit of 8 and 9 listed, two are evicted and the new one makes 8.
    while (CountOf(m_panelCacheTracker[ownTier]) >= size) {
        if (!canUnload) return false;
        EvictOldest(m_panelCacheTracker[ownTier]);
    }
    m_panelCacheItems.AddEntry(panel);
    for (int tier = canUnload ? 0 : ownTier; tier <= ownTier; ++tier) m_panelCacheTracker[tier].push_back(panelId);
    return true;
}

void BraskPanelCacheManager::RemoveEntry(const String& panelId) {
    m_panelCacheItems.RemoveEntry(panelId);
    for (auto& tier : m_panelCacheTracker) std::erase(tier, panelId);
}

bool BraskPanelCacheManager::DoesPanelExistInAnyCache(const String& panelId) const {
    return std::ranges::any_of(m_panelCacheTracker, [&](const auto& tier) { return Contains(tier, panelId); });
}

void BraskPanelCacheManager::EvictOldest(std::vector<String>& tier) {
    const String panelId = tier.front();
    tier.erase(tier.begin());
    // A panel dropped from the high tier lives on while a lower tier still lists it, and the other
    // way round.
    if (!DoesPanelExistInAnyCache(panelId)) Expire(TryGetEntry(panelId));
}

void BraskPanelCacheManager::Expire(const Ref<BraskPanel>& panel) {
    RemoveEntry(panel->GetStringId());
    OnCacheEntryExpired.Raise(panel);
}

}  // namespace Brask
