#pragma once

#include <random>

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity.h"

// The commander screens: a commander's skill trees, the commander list with recruiting, and the mod picker.

namespace Brask {

class AvatarModel;
class CommanderModel;
class EntityModel;
class IUIActionRegistry;
class LocalPlayerCommanderProcessor;
class RecruitableCommanderModel;
class RuntimeEntity;
class UnitModificationModel;

/// One commander's expertise as tabs of skill trees ("EntityStoreCommander", "SelectedTab", "SelectedItem"): a node
/// is chosen with "ViewDetails" and takes a skill point with "Upgrade"; "Reset" spends a reset item on the commander
/// and "BoostCommanderXP" opens the store. The commander is the one stored under "Commander" before it opens.
class CommanderEntityStoreProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* EntityKey = "Commander";
    static constexpr const char* ErrorModifyWhileDeployedTitle = "txt_skills_menu_modify_while_deployed_title";
    static constexpr const char* ErrorModifyWhileDeployedBody = "txt_skills_menu_modify_while_deployed";
    static constexpr const char* ResetItem = "con_commander_reset_skills";

    void Initialize(IServiceContext& services) override;

    Ref<CommanderModel> Commander() const;
    void UpdateActionContexts();

protected:
    void OnDispose() override;

private:
    void HandleTabChanged(const Ref<ModelBase>& model, std::string_view actionName, const Values& actionParams);
    void HandleViewDetailsAction(std::string_view actionName, const Values& actionParams);
    void HandleUpgradeAction(std::string_view actionName, const Values& actionParams);
    void HandleResetAction(std::string_view actionName, const Values& actionParams);
    void HandleBoostXPAction(std::string_view actionName, const Values& actionParams);
    void HandleCommanderModelUpdated(const Ref<EntityModel>& model);
    void RequestResetCommanderConfirmation();
    void ResetCommanderExpertise();
    void ShowErrorPopup(const String& title, const String& message);

    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<ProxyModel> m_commanderProxy;
    Ref<TabGroupModel> m_selectedTab;
    Ref<ProxyModel> m_selectedItem;
    Subscriptions m_commanderSubscriptions;
};

/// One commander place of the building: its commander, or the level that unlocks it and the expertise that a
/// commander recruited into it would bring.
class CommanderListSlotModel final : public ModelBase {
public:
    CommanderListSlotModel(IServiceContext& services, String collectionName, int index, int unlockLevel,
                           const Ref<RuntimeEntity>& commander, const Ref<RuntimeEntity>& building);

    int UnlockLevel() const { return m_unlockedAtLevelModel->Get(); }
    bool IsLocked() const { return m_lockedModel->AsBool(); }
    const Ref<RuntimeEntity>& Commander() const { return m_commander; }
    void SetCommander(const Ref<RuntimeEntity>& commander);
    void SetRecruitmentData(const CommanderDefinitionData& recruitableCommanderDefinition);
    const Ref<ListModelCollection>& FutureExpertise() const { return m_futureExpertiseModel; }

private:
    Ref<RuntimeEntity> m_commander;
    Ref<ProxyModel> m_commanderModel;
    Ref<IntModel> m_unlockedAtLevelModel;
    Ref<BoolModel> m_lockedModel;
    Ref<ListModelCollection> m_futureExpertiseModel;
    WeakRef<IServiceContext> m_services;
};

/// The commander places of the selected building ("CommanderList") and the recruiting of a new commander
/// ("Commander", "EditAvatar", "AvatarList"), through the global actions "SelectCommander", "SelectAvatar",
/// "PickAvatar" and "Recruit".
class CommanderListDataProvider final : public BraskUIDataProviderBase {
public:
    CommanderListDataProvider();

    void Initialize(IServiceContext& services) override;

    /// The unlock level of each commander place that a capacity table grants.
    static std::vector<int> CommanderUnlockLevels(const BuildingItemCapacityTableData& table);
    Ref<CommanderSelectionData> FindCommanderSelectionForAcademyLevel(int level) const;
    void RandomizeProspectiveCommander(std::mt19937& rng, const CommanderSelectionData& selection);
    void GotoRecruitCommander(int unlockLevel);
    void UpdateRecruitActionContext();
    int GetCommanderSlotsWithCommanderModel() const;

    const Ref<ListModelCollection>& CommanderList() const { return m_commanderListModel; }

protected:
    void OnDispose() override;

private:
    void HandleSelectCommanderAction(std::string_view actionName, const Values& actionParams);
    void HandleSelectAvatarAction(std::string_view actionName, const Values& actionParams);
    void HandlePickAvatarAction(std::string_view actionName, const Values& actionParams);
    void HandleRecruitAction(std::string_view actionName, const Values& actionParams);
    void HandleSetName(const Ref<ModelBase>& nameModel, std::string_view actionName, const Values& actionParams);
    void OnCommanderUpdated();
    void UpdateNewlyRecruitedCommanderSlots(const EntityList& commanders, int numSlotsWithCommanderEntities);

    std::mt19937 m_random;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<RecruitableCommanderModel> m_prospectiveCommander;
    Ref<BoolModel> m_pickingAvatarModel;
    Ref<ListModelCollection> m_avatarListModel;
    Ref<ListModelCollection> m_commanderListModel;
    Ref<LocalPlayerCommanderProcessor> m_commanderProcessor;
};

/// One mod of the picker: "FlagshipMod", whether the commander may equip it, and the commander that wears it.
class UnitModListEntryModel final : public ModelBase {
public:
    UnitModListEntryModel(String modelName, IServiceContext& services, const String& modName);

    const Ref<UnitModificationModel>& GetUnitModificationModel() const { return m_modModel; }
    void SetCanBeEquipped(bool canBeEquipped) { m_canBeEquippedModel->SetValue(canBeEquipped); }
    bool CanBeEquipped() const { return m_canBeEquippedModel->AsBool(); }
    void SetEquippedByCommander(const EntityId& commanderEntityId);

private:
    WeakRef<IServiceContext> m_services;
    Ref<UnitModificationModel> m_modModel;
    Ref<BoolModel> m_canBeEquippedModel;
    Ref<BoolModel> m_isEquipped;
    Ref<ProxyModel> m_equippedByCommanderModel;
};

/// The mods of one slot type for the flagship dock's picker ("ModList" / "Selected"): those in the inventory, which
/// the commander may equip up to its level, then those worn on any flagship.
class UnitModListDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    void SetModificationType(UnitModificationType type) { SetModificationTypeAndCommanderLevel(type, 0); }
    void SetModificationTypeAndCommanderLevel(UnitModificationType type, int commanderLevel);
    /// Throws "Can only compare UnitModListEntryModel" for anything else.
    static int Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y);
    const Ref<ListModelCollection>& Selected() const { return m_selectedModsList; }

private:
    void LoadUnitModsFromInventory(UnitModificationType type, int commanderLevel);
    void LoadUnitModsFromFlagships(UnitModificationType type);

    Ref<ListModelCollection> m_selectedModsList;
};

}  // namespace Brask
