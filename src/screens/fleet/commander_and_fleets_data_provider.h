#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "contracts/ui/message_box_types.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class CommanderModel;
class CommanderSlotModel;
class IActiveSectorService;
class ICantinaService;
class IInventoryService;
class ILocalPlayerService;
class ISharedConstantsService;
class ISharedModelService;
class IUIActionRegistry;

/// Orders commander slots: those with fleets first, the worst health first, then fleets in combat, then, on a sector
/// map, fleets in the sector shown.
class CommanderAndFleetsComparer final {
public:
    explicit CommanderAndFleetsComparer(IServiceContext& services);

    int Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const;

private:
    Ref<IActiveSectorService> m_activeSectorService;
};

/// The local player's commanders with their fleets, as the HUD, the commanders menu and the commander details show
/// them: "PlayerCommanders" with the lists "All", "Deployed" and "SortedByStatus" of commander slots, the "Selected"
/// slot, and "RushFleetTimePercentage". It sends, redirects and rallies a commander's fleet to the entity selected in
/// the world, opens fleet creation, and explains refusals.
class CommanderAndFleetsDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    static constexpr float COMMAND_POINTS_RES_GEN_CONSTANT = 0.002778f;
    static constexpr int COMMAND_POINTS_CAPACITY_CONSTANT = 6;
    static constexpr const char* COMMAND_POINTS_CAPACITY_ENTRY_NAME = "command_points_capacity";
    static constexpr const char* NOT_ENOUGH_COMMAND_POINTS_TEXT_TITLE = "txt_message_commandpoints_not_enough_title";
    static constexpr const char* NOT_ENOUGH_COMMAND_POINTS_TEXT_BODY = "txt_message_commandpoints_not_enough_body";
    static constexpr const char* FLAGSHIP_REPAIRING_TEXT_TITLE = "txt_message_createfleet_repairing_title";
    static constexpr const char* FLAGSHIP_REPAIRING_TEXT_BODY = "txt_message_createfleet_repairing_body";

    CommanderAndFleetsDataProvider();

    void Initialize(IServiceContext& services) override;

    void WatchedEntityModified(const Ref<RuntimeEntity>&) override { UpdateAllData(); }
    /// Takes the base's cantina once there is one.
    void FindCantina();
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

    void SelectCommander(const Ref<CommanderSlotModel>& slot);
    void SelectCommander(const EntityId& commanderId);
    void DeselectCommander();
    void CloseCommanderDetails();
    void UpdateCanRedirect();

    int64_t GetCurrentCommandPointCount() const;
    float GetCommandPointPerSecondGenerationRate() const;
    int64_t GetCommandPointCap() const;
    bool HasRedirectConsumable() const;

    const Ref<ListModelCollection>& All() const { return m_all; }
    const Ref<ListModelCollection>& SortedByStatus() const { return m_sortedByStatus; }
    Ref<CommanderSlotModel> Selected() const;

protected:
    void OnDispose() override;

private:
    // The actions, raised on a commander's slot or on what it shows.
    void ToggleCommandersList();
    void CloseCommandersList();
    void GoToFleet(const Ref<ModelBase>& model);
    void Recruit();
    void CreateFleetFromCommandersMenu(const Ref<ModelBase>& model);
    void CreateFleet(const Ref<ModelBase>& model);
    void ShowReasonLaunchDisabledPopup(const Ref<ModelBase>& model);
    void OnRedirect(const Ref<ModelBase>& model);
    void SendFleetToRally(const Ref<ModelBase>& model);
    void SendFleet(const Ref<ModelBase>& model);
    void ViewShips(const Ref<ModelBase>& model);
    void OnSelectCommander(const Ref<ModelBase>& model);
    void ViewDetails(const Ref<ModelBase>& model);
    void UpdateAllData();
    void Fill(ListModelCollection& list, const EntityList& commanders);

    /// Each is true when a request went out.
    bool SendFleetToSelectedSpaceNode(const CommanderSlotModel& slot);
    bool RedirectFleetToSelectedSpaceNode(const CommanderSlotModel& slot);
    bool RedirectFleetToSelectedSpaceNodeWithConsumable(const CommanderSlotModel& slot);
    bool StartRally(const CommanderSlotModel& slot);
    bool JoinRally(const CommanderSlotModel& slot, const String& rallyId);
    bool Redirect(const CommanderSlotModel& slot);
    void CreateFleetWithCommander(const CommanderSlotModel& slot);
    void ShowReasonLaunchDisabled(const CommanderSlotModel& slot);
    void ShowCommanderDetails(const Ref<CommanderModel>& commander);
    EntityId FleetIdOf(const CommanderSlotModel& slot) const;

    void HandleUserTriedToRushWhenTooCloseAction();
    void HandleUserDoesNotHaveEnoughCommandPointsToSend();
    void HandleUserDoesNotHaveEnoughCommandPointsToRecall();
    void HandleUserDoesNotHaveEnoughCommandPointsToRedirect();
    void HandleUserDoesNotHaveEnoughCommandPointsForAction(const std::vector<Ref<ItemWithAmountData>>& costs);
    void ShowCommandPointsPopup(double secondsLeft, float rate, int64_t count, double progress);
    void ShowOkPopup(const String& title, const PopupText& body);
    void ShowErrorPopup(const String& title, const String& message);
    void OnFleetRequestComplete(const Ref<FleetOperationsResultData>& result);
    void OnRallyResult(RallyOperationOutcome outcome, const String& rallyId, bool created);

    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<IInventoryService> m_inventoryService;
    Ref<ISharedConstantsService> m_sharedConstantsService;
    Ref<ISharedModelService> m_sharedModelService;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<ICantinaService> m_cantinaService;
    /// Watched, so that "CanRecruit" follows the cantina's level; null while the base has none.
    Ref<RuntimeEntity> m_cantina;
    std::unique_ptr<CommanderAndFleetsComparer> m_comparer;
    Ref<RuntimeEntity> m_playerEntity;
    Ref<ItemWithAmountData> m_redirectItemCost;

    Ref<NamedModelCollection> m_playerCommanders;
    Ref<ListModelCollection> m_all;
    Ref<ListModelCollection> m_deployed;
    Ref<ListModelCollection> m_sortedByStatus;
    Ref<ProxyModel> m_selected;
    Ref<BoolModel> m_hasSelection;
    Ref<BoolModel> m_isCommanderListOpen;
    Ref<BoolModel> m_canRecruit;
    Ref<IntModel> m_inCombatCount;
};

}  // namespace Brask
