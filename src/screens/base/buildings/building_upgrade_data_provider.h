#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "screens/base/buildings/building_progress_watch.h"

namespace Brask {

class BuildingModel;
class IEntitySelectionService;
class LocalPlayerBuildingConstructionProcessor;
class RequirementModel;

/// The panel that constructs a building on the selected slot, or upgrades, completes or rushes the selected building.
/// It follows a construction from the slot to the new building without closing, and closes a rush prompt whose
/// upgrade has run out of time. A construction or upgrade that the server refuses gives its button back.
class BuildingUpgradeDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* BUTTON_YES = "txt_btn_yes";
    static constexpr const char* BUTTON_NO = "txt_btn_no";
    static constexpr const char* INSTANT_UPGRADE_MESSAGE = "txt_instant_building_upgrade_conformation_message";
    static constexpr const char* INSTANT_UPGRADE_TITLE = "txt_instant_building_upgrade_conformation_title";
    static constexpr const char* RUSH_UPGRADE_MESSAGE = "txt_rush_building_upgrade_conformation_message";
    static constexpr const char* RUSH_UPGRADE_TITLE = "txt_rush_building_upgrade_conformation_title";
    static constexpr const char* BUILDING_BUILT_PUSHNOTE_BODY = "txt_pushnote_base_buildingComplete";
    static constexpr int NO_POPUP = INT32_MIN;

    void Initialize(IServiceContext& services) override;

    const Ref<BuildingModel>& Model() const { return m_buildingModel; }
    bool IsRushPromptOpen() const { return m_rushPopupId != NO_POPUP; }

private:
    void OnDispose() override;
    /// Orders go out without an answer of their own, so while the card waits for its upgrade or construction to
    /// start it takes any refusal as its own, and offers its button again.
    void OnOrderRefused();
    void OpenRushStore();
    void OpenProductionBoostStore();
    void Upgrade();
    void Instant();
    void Rush();
    void Goto(const Ref<ModelBase>& model);
    /// The upgrade runs and has time left to pay for.
    bool IsRushStillToPay() const;
    void FollowConstruction();
    void StartProgress(const Ref<RuntimeEntity>& entity);
    void OnProgress();
    void OnConstructionCountChanged();
    EntityId ShownId() const;

    Ref<LocalPlayerBuildingConstructionProcessor> m_localPlayerBuildingUpgradeProcessor;
    Ref<BuildingModel> m_buildingModel;
    Ref<RuntimeEntity> m_selectedEntity;
    Ref<IEntitySelectionService> m_selectionService;
    Ref<IPlayerBaseUtilityService> m_baseUtilityService;
    BuildingProgressWatch m_upgradeProcess;
    int m_rushPopupId = NO_POPUP;
};

}  // namespace Brask
