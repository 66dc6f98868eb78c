#pragma once

#include "boot/frontend/loading_navigation_state.h"
#include "core/vectors.h"

namespace Brask {

class BuildingDefinition;
class DataProcessorCollection;
class IAudioService;
class IBuildingSlotManager;
class ITouchSelection;
class LoadSceneOperation;
class PlayerBaseBuildingProcessor;
class PlayerBaseNavState;
class RuntimeEntity;

/// Loads the base scene of the player's faction and starts its slots once it is there.
class PlayerBaseStateAssetLoader final : public IStateAssetLoader {
public:
    PlayerBaseStateAssetLoader(IServiceContext& services, const Ref<PlayerBaseNavState>& owner);

    void BeginLoading() override;
    bool Update(float deltaTime) override;
    void Unload() override;

    const String& SceneName() const { return m_sceneName; }
    const Ref<LoadSceneOperation>& LoadSceneOperation() const { return m_loadSceneOperation; }

private:
    WeakRef<IServiceContext> m_services;
    WeakRef<PlayerBaseNavState> m_playerBaseNavState;
    String m_sceneName;
    Ref<Brask::LoadSceneOperation> m_loadSceneOperation;
    bool m_slotsInitialized = false;
    bool m_reportedLoaded = false;
};

/// Encloses the whole stay in the base: the base's processors, its touch selection and the loader of its scene.
class PlayerBaseNavState final : public HierarchicalNavigationState {
public:
    const Ref<ITouchSelection>& TouchSelection() const { return m_touchSelection; }
    const Ref<PlayerBaseStateAssetLoader>& AssetLoader() const { return m_assetLoader; }
    const Ref<DataProcessorCollection>& Processors() const { return m_dataProcessorCollection; }
    /// Puts every building back on its slot.
    void UpdateBuildingProcessor();

    /// The test automation's taps: an object by name, and nothing.
    bool TAFClickOnBuldingSlot(const String& objectName);
    bool TAFDeselect();

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;

    Ref<DataProcessorCollection> m_dataProcessorCollection;
    Ref<PlayerBaseBuildingProcessor> m_baseBuildingProcessor;
    Ref<ITouchSelection> m_touchSelection;
    Ref<PlayerBaseStateAssetLoader> m_assetLoader;
};

/// Loads the base behind the loading screen.
class PlayerBaseLoadingNavState final : public LoadingNavigationState {
private:
    void OnEnter() override;
    Ref<IStateAssetLoader> FetchStateAssetLoader() override;
    void OnLoadComplete() override;

    WeakRef<PlayerBaseNavState> m_playerBaseNavState;
};

/// The idle base: a tap on a building, a slot or a fleet leads to its state.
class PlayerBaseDefaultNavState final : public HierarchicalNavigationState {
public:
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;

    bool m_loadingScreenRequestIsPending = false;
    Ref<IAudioService> m_audioService;
};

/// Picks the screen for a tapped slot.
class PlayerBaseSlotSelectRedirectNavState final : public HierarchicalNavigationState {
public:
    /// "enter_purchase_building_menu" or "enter_building_slot_requirements" for a slot that takes several kinds of
    /// building, as it is free or not; "enter_upgrade_building" otherwise.
    static String GetAppropriateTransitionForSlot(int slotId, IServiceContext& services);

private:
    void OnEnter() override;
};

/// A building is selected while its screen is open: the camera frames it.
class PlayerBaseBuildingSelectedNavState final : public HierarchicalNavigationState {
public:
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;
    void TransitionIfAllowed(const String& transition, bool allowed);

private:
    void OnEnter() override;
    void Handle(const Ref<RuntimeEntity>& selection, bool onEntry);
    bool NavigationAllowed() const;

    bool m_isDeselecting = false;
};

/// The upgrade screen of a building or slot: the camera frames it.
class PlayerBaseBuildingUpgradeNavState final : public HierarchicalNavigationState {
public:
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

private:
    void OnEnter() override;
    void OnLeave() override;
    void Handle(const Ref<RuntimeEntity>& selection);

    Ref<IBuildingSlotManager> m_buildingSlotManager;
};

/// An empty slot's screen: the camera frames the slot.
class PlayerBaseSlabSelectedNavState final : public HierarchicalNavigationState {
public:
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;

private:
    void OnEnter() override;
    void Handle(const Ref<RuntimeEntity>& selection);

    Ref<IBuildingSlotManager> m_buildingSlotManager;
};

/// The research screen: the camera frames the lab; the server's objections are shown.
class PlayerBaseBuildingResearchNavState final : public HierarchicalNavigationState {
public:
    bool OnEvent(const Ref<Navigation::StateEvent>& evt) override;
    bool OnError(const Ref<ErrorInfo>& info) override;

private:
    void OnEnter() override;
    void Handle(const Ref<RuntimeEntity>& selection);
};

/// The requirements of a building that the player wants to buy; its name comes with the navigation.
class PlayerBasePurchaseBuildingRequirementsNavState final : public HierarchicalNavigationState {
public:
    static constexpr const char* BUILDING_PROPERTY = "PurchaseBuildingRequirementsBuilding";

    static void Describe(Fields<PlayerBasePurchaseBuildingRequirementsNavState>& fields);

    String BuildingName;

private:
    void OnEnter() override;
    /// The panel's provider registers itself once its panel has loaded, which may be after the state has entered.
    void OnUpdate(float deltaTime) override;
    void HandOverDefinition();

    Ref<BuildingDefinition> m_definition;
};

/// A building's information: the camera rests.
class BuildingInfoNavState final : public HierarchicalNavigationState {
private:
    void OnEnter() override;
    void OnLeave() override;
};

/// The building screens that only let go of the selected building when they close.
class PlayerBaseBuildingScreenNavState : public HierarchicalNavigationState {
private:
    void OnLeave() override;
};
class PlayerBaseCommanderListNavState final : public PlayerBaseBuildingScreenNavState {};
class PlayerBaseFlagshipDockNavState final : public PlayerBaseBuildingScreenNavState {};
class PlayerBaseRepairBuildingNavState final : public PlayerBaseBuildingScreenNavState {};
class PlayerBaseTechShopNavState final : public PlayerBaseBuildingScreenNavState {};
class PlayerBasePurchaseBuildingNavState final : public HierarchicalNavigationState {};

/// Move mode: a tap on a free slot that takes the selected building moves it there.
class PlayerBaseBuildingMoveNavState final : public HierarchicalNavigationState {
public:
    static constexpr int SLOT_LAYER_MASK = 1 << 15;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;
    Ref<IBuildingSlotManager> SlotManager() const;
    void MoveSelectedBuilding(const Ref<RuntimeEntity>& slot);

    Vector2 m_startCamPosition{0};
};

}  // namespace Brask
