#pragma once

#include "boot/frontend/loading_navigation_state.h"
#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

class ActivityViewBackgroundPanoramaLoader;
class ActivityViewLightweightSceneLoader;
class ActivityViewSceneRules;
class ActivityViewService;
class CombatNarrativeAsset;
class CombatRoundEvent;
class CombatRoundEventDescription;
class IActiveSectorService;
class IActivityViewService;
class IAssetHandle;
class ICombatRoundNarratorService;
class PanoramaCinematicsManager;
class SectorMapRootNavState;
class StationedFleetsProcessor;

namespace Engine {
class SceneObject;
}

/// The activity view's placeholder loader, which the sector map's root keeps for its whole visit.
Ref<ActivityViewLightweightSceneLoader> LightweightSceneLoaderOf(const SectorMapRootNavState& root);

/// Starts the wipe into the activity view of the node that the active sector service names.
class ActivityViewEnterNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<ActivityViewEnterNavState>& fields);

private:
    void OnEnter() override;
};

/// The root of one visit of the activity view: it subscribes the node, and once the placeholder shows it registers
/// the visit's services, the narrator and the panorama.
class ActivityViewNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<ActivityViewNavState>& fields);

    /// Called by the placeholder loader once the placeholder and the node's data are there.
    void InitActivityView();
    /// The narrator's next major event shows only this; the first session forces arrival cinematics so.
    void SetNextCombatMajorEvent(const Ref<CombatRoundEventDescription>& description);
    /// The scene rules have arrived, or failed to.
    bool AreSceneRulesReady() const;

    const EntityId& CurrentSpaceNodeId() const;
    const EntityId& CurrentSectorId() const;
    const RuntimeEntityRef& CurrentSpaceNode() const { return m_currentSpaceNode; }
    const Ref<PanoramaCinematicsManager>& PanoManager() const { return m_panoramaCinematicsManager; }
    const Ref<BattleNarratorSettingsData>& NarratorSettingsData() const { return m_narratorSettingsData; }

    /// The asset whose `ActivityViewSceneRules` choose the panorama of a node.
    String SceneRulesAsset = String("ActivityViewCinematics");

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;
    Ref<ActivityViewSceneRules> SceneRules() const;
    /// The view service let go of every node's view as it subscribed its views again after a lost connection: the
    /// node watched here is subscribed anew, so that its sides show what is there, not what the sweep left.
    void SubscribeToTheNodeAgain();

    RuntimeEntityRef m_currentSpaceNode;
    Subscriptions m_viewEvents;
    Ref<ICombatRoundNarratorService> m_narratorService;
    Ref<BattleNarratorSettingsData> m_narratorSettingsData;
    Ref<PanoramaCinematicsManager> m_panoramaCinematicsManager;
    Ref<IActiveSectorService> m_sectorService;
    Ref<ActivityViewService> m_activityViewService;
    Ref<IAssetHandle> m_sceneRulesHandle;
    Ref<Engine::SceneObject> m_sceneRulesObject;
};

/// Shows the placeholder of the node while the activity view sets itself up.
class ActivityViewLoadingNavState final : public LoadingNavigationState {
public:
    static void Describe(Fields<ActivityViewLoadingNavState>& fields);

private:
    void OnEnter() override;
    Ref<IStateAssetLoader> FetchStateAssetLoader() override;
    void OnLoadComplete() override;

    Ref<SectorMapRootNavState> m_rootState;
};

/// The live activity view: the placeholder plays until the panorama is ready, then the node's round is narrated and
/// its major events cut to combat cinematics.
class ActivityViewActiveNavState final : public HierarchicalNavigationState, public IEntityListener {
public:
    static void Describe(Fields<ActivityViewActiveNavState>& fields);

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;

    bool IsNarrationActive() const { return m_bNarrationActive; }

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;
    void OnPanoramaReady();
    void OnMinorEvent(const Ref<CombatRoundEvent>& roundEvent);
    void OnMajorEvent(const Ref<CombatRoundEvent>& roundEvent);
    void DisposeBackgroundLoader();
    /// Whether the watched node still holds a combat round, which the server clears once it has ended the round.
    bool NodeHoldsARound();

    EntityId m_spaceNodeId;
    bool m_bNarrationActive = false;
    bool m_isPanoramaReady = false;
    bool m_isWatching = false;
    Ref<ICombatRoundNarratorService> m_narratorService;
    Ref<IActivityViewService> m_activityViewService;
    Ref<StationedFleetsProcessor> m_fleetsProcessor;
    Ref<CombatNarrativeAsset> m_ftueNarrative;
    Ref<ActivityViewNavState> m_rootState;
    Ref<SectorMapRootNavState> m_sectorRoot;
    Ref<PanoramaCinematicsManager> m_panoManager;
    Ref<ActivityViewBackgroundPanoramaLoader> m_backgroundPanoramaLoader;
};

/// Starts the wipe back to the sector map.
class ActivityViewExitToSectorNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<ActivityViewExitToSectorNavState>& fields);

private:
    void OnEnter() override;

    /// The way back to the sector has been asked for, and waits for the wipe to cover the screen.
    bool m_isRequested = false;
};

namespace ActivityViewStateUtils {
/// The scene of every node's activity view.
String GetActivityViewScene(const Ref<RuntimeEntity>& poiEntity);
}  // namespace ActivityViewStateUtils

}  // namespace Brask
