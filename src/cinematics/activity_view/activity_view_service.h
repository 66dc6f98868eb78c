/*
 * Holds the state of one visit to the activity view and links it to the screen's data provider.
 * Narration, combat rounds, cinematics and changes of the watched node are forwarded to the
 * provider, while the ship list, debug scene and sector values are only stored for whoever asks.
 * The provider is optional, and without it the forwarding calls reach nobody.
 */
#pragma once

#include "cinematics/cinematic_player.h"
#include "contracts/cinematics/i_activity_view_service.h"
#include "core/object.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class ICinematicService;
class IServiceContext;

/// The activity view service of one visit: it watches the node for the screen and mirrors the cinematics' playing
/// flag into it.
class ActivityViewService final : public IActivityViewService, public IEntityListener, public Disposable {
public:
    explicit ActivityViewService(IServiceContext& services);
    // Cinematic events arrive only after this call, as the constructor does not subscribe.
    void PostConstruct() override;

    Ref<Brask::ActivityViewDataProvider> ActivityViewDataProvider() const override {
        return m_activityViewDataProvider;
    }
    void SetActivityViewDataProvider(const Ref<Brask::ActivityViewDataProvider>& provider) override {
        m_activityViewDataProvider = provider;
    }
    void SetNarrationActive(bool value) override;
    bool IsInCinematics() const override;
    bool ShipListIsShown() const override { return m_shipListIsShown; }
    void SetShipListIsShown(bool value) override { m_shipListIsShown = value; }
    bool IsInDebugScene() const override { return m_isInDebugScene; }
    void SetIsInDebugScene(bool value) override { m_isInDebugScene = value; }
    void UpdateFromCombatRoundEvent(const Ref<CombatRoundEvent>& roundEvent) override;
    void Deactivate() override;
    const EntityId& SectorId() const override { return m_sectorId; }
    void SetSectorId(EntityId sectorId) override { m_sectorId = std::move(sectorId); }
    void StopWatchingSpaceNode(const EntityId& nodeId) override;
    void WatchSpaceNode(const EntityId& nodeId) override;

    // Can name a node while `IsWatching` is false, for instance after `Deactivate`, so test the
    // flag to learn whether a watch runs.
    const EntityId& WatchedEntityId() const { return m_watchedEntityId; }
    bool IsWatching() const { return m_isWatching; }

    // Does nothing; the id and the watching flag stay until a stop, a new watch or `Deactivate`.
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;

private:
    void OnDispose() override;
    void OnCinematicChanged(const Ref<CinematicPlayer>& player);
    void Unwatch();

    Ref<Brask::ActivityViewDataProvider> m_activityViewDataProvider;
    // The last value set, used to drop repeated calls.
    bool m_isInNarration = false;
    // Held weakly, so it is locked before each use and the service does not keep its context
    // alive.
    WeakRef<IServiceContext> m_services;
    EntityId m_watchedEntityId;
    // True only between a successful `WatchEntity` call and the matching `Unwatch`.
    bool m_isWatching = false;
    Ref<ICinematicService> m_cinematicService;
    bool m_shipListIsShown = false;
    bool m_isInDebugScene = false;
    EntityId m_sectorId;
};

}  // namespace Brask
