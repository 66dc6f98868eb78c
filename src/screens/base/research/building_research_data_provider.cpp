/*
 * Drives the research screen of one building, from table definitions and player state to bound
 * models, button states and server requests. UpdateModels refreshes the tables, the player's
 * progress, the trees and the details, in that order. Events about progress, the building or the
 * player lead there and then to UpdateActionContexts, which decides which buttons can be used.
 * Picking a node stores the selection that the upgrade and instant handlers read later. Initialize
 * attaches the listeners and OnDispose detaches those on shared objects, so the two must be
 * changed together.
 */
#include "screens/base/research/building_research_data_provider.h"

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/research.h"
#include "components/messages/skills.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/processors/building_event_types.h"
#include "contracts/services/i_local_player_service.h"
#include "foundation/event_dispatcher.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "processors/player_base/research_processors.h"
#include "processors/shared_processor_service.h"
#include "screens/base/buildings/requirement_model.h"
#include "screens/shared/fleet/skill_tree_model.h"
#include "screens/shared/store/store_constants.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/ui/popup_utils.h"
#include "services/game/world/entity_selection_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

constexpr const char* ResearchRush = "research_project_rush";

}  // namespace

// Initialize and OnDispose both walk this list, so an action added here is registered and removed
// without further edits. The delegates are built anew on each call, so removal depends on two
// Binds of the same object and method being treated as equal.
std::vector<std::pair<const char*, UIActionDelegate>> BuildingResearchDataProvider::GlobalActions() {
    using Self = BuildingResearchDataProvider;
    return {{"ViewDetails", Bind(this, &Self::HandleViewDetailsAction)},
            {"ShowResearchNode", Bind(this, &Self::HandleShowResearchNodeAction)},
            {"Upgrade", Bind(this, &Self::HandleUpgradeAction)},
            {"Info", Bind(this, &Self::HandleInfoAction)},
            {"Instant", Bind(this, &Self::HandleInstantAction)},
            {"RushConsumable", Bind(this, &Self::HandleRushConsumable)}};
}

void BuildingResearchDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Goto", Bind(this, &BuildingResearchDataProvider::GoToRequirement));
    HandleAction("GetMore", Bind(this, &BuildingResearchDataProvider::GetMore));
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_navigationManager = services.GetProvider<INavigationService>();
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    // Read once: the provider stays with the building that was selected when the screen was set
    // up, and does not follow later selections. It may be null, which UpdateTableMap and
    // StartResearch check for.
    m_selectedBuilding = services.GetProvider<IEntitySelectionService>()->SelectedEntity();

    m_researchIsInProgress = Add<BoolModel>("InProgress", false);
    m_researchInProgressModel = AddModel(Make<ResearchInProgressModel>(services, "Researching", m_selectedBuilding));
    m_researchInProgressModel->ResearchProgressUpdated.Add(
        Bind(this, &BuildingResearchDataProvider::UpdateResearchInProgressDataModels));
    m_researchSkillTrees = Add<ListModelCollection>("ResearchTrees");
    // An empty value means that no table is open; UpdateActionContexts then keeps Upgrade invalid.
    m_tabGroupModel = Add<TabGroupModel>("SelectedTab", "");
    m_tabGroupModel->AddActionListener(Bind(this, &BuildingResearchDataProvider::HandleTabChanged));
    m_selectedNodeModel = Add<ProxyModel>("SelectedItem");
    m_selectedResearchItemDetailsModel = AddModel(Make<ResearchItemModel>(services, "ResearchItemDetails"));

    m_researchProgressProcessor = m_sharedProcessorService->RegisterForProcessor<BuildingResearchProcessor>(this);
    // The processor can be null, in which case the screen goes without building change events and
    // relies on the other two sources of updates.
    if (m_researchProgressProcessor) {
        m_researchProgressProcessor->OnResearchBuildingChanged.Add(
            Bind(this, &BuildingResearchDataProvider::OnResearchProgressBuildingChanged));
    }
    // Subscribe hands back the function that ends the subscription; OnDispose calls it.
    m_removePlayerListener =
        services.GetProvider<IEventDispatcherService>()->EventDispatcher()->Subscribe<PlayerResearchStateChanged>(
            Bind(this, &BuildingResearchDataProvider::OnResearchPlayerChanged));
    // Runs once the models exist, since it writes to the tree list and the details. The global
    // actions are registered after it, so their handlers start from filled models.
    UpdateModels();
    for (auto& [name, handler] : GlobalActions()) m_actionRegistry->AddActionListener(name, handler);
}

// The order matters: the completed map translates table IDs through the table map, and the trees
// read both. Action contexts are not touched here, so callers that need new button states must
// also call UpdateActionContexts.
void BuildingResearchDataProvider::UpdateModels() {
    UpdateTableMap();
    UpdateCompletedMap();
    UpdateResearchTrees();
    m_selectedResearchItemDetailsModel->UpdateAllModels();
}

void BuildingResearchDataProvider::UpdateTableMap() {
    // Cleared before the checks, so a missing building, one that cannot research or one without
    // tables leaves an empty map rather than stale entries.
    m_researchTableData.clear();
    auto& services = Services();
    if (!m_selectedBuilding || !services.GetProvider<IPlayerBaseUtilityService>()->CanResearch(m_selectedBuilding))
        return;
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto building = database->FindData<BuildingDefinitionData>(m_selectedBuilding->TemplateName());
    if (!building || !building->ResearchTables) return;
    for (const String& tableId : building->ResearchTables->ResearchTableIds) {
        const auto table = database->FindData<ResearchTableDefinitionData>(tableId);
        if (!table) continue;
        // The first table listed for a skill tree wins. If T1 and T2 both belong to tree A and T3
        // to tree B, the map holds A with T1 and B with T3, and T2 is skipped. This keeps one
        // entry for each tree, which the lookups by tree ID rely on.
        const bool treeTaken = std::ranges::any_of(
            m_researchTableData, [&](const auto& entry) { return entry.first.first == table->SkillTreeID; });
        if (!treeTaken) m_researchTableData.push_back({{table->SkillTreeID, tableId}, table});
    }
}

void BuildingResearchDataProvider::UpdateCompletedMap() {
    m_researchCompletedData.Clear();
    const auto player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto state = player ? player->Current<PlayerResearchStateData>() : nullptr;
    if (!state) return;
    // The player's state is keyed by table, while the trees are looked up by skill tree ID, so
    // each table ID is translated through the table map. Progress in a table that the map does not
    // hold is left out.
    for (const auto& [tableId, instance] : state->ResearchState) {
        if (!instance) continue;
        for (const auto& [key, table] : m_researchTableData) {
            if (key.second == tableId) {
                m_researchCompletedData.Set(key.first, instance);
                break;
            }
        }
    }
}

void BuildingResearchDataProvider::UpdateResearchTrees() {
    std::vector<String> ids;
    for (const auto& [key, table] : m_researchTableData) ids.push_back(key.first);
    // The tree models are rebuilt only when the IDs no longer match. Otherwise the existing models
    // stay and just receive new data, so references to them, such as the selected node, remain in
    // use.
    if (!SkillTreeUtils::CheckSkillTreesMatch(ids, *m_researchSkillTrees)) {
        m_researchSkillTrees->Clear();
        SkillTreeUtils::BuildResearchSkillTreeModels(Services(), *m_researchSkillTrees, m_researchTableData);
    }
    for (int i = 0; i < m_researchSkillTrees->Count(); ++i) {
        const auto tree = m_researchSkillTrees->Item(i).As<ResearchSkillTreeModel>();
        // Trees and IDs are paired by position, so the builder must produce one model per table
        // entry in the same order. If there were more models than IDs, at() would throw instead of
        // reading past the end.
        const auto instance = m_researchCompletedData.GetOrDefault(ids.at(static_cast<size_t>(i)));
        if (tree) tree->UpdateFromData(instance.Get());
    }
}

void BuildingResearchDataProvider::UpdateResearchInProgressDataModels() {
    // The progress event may fire many times during one research, but only a change between
    // running and not running passes this check. Ticks within a running research therefore cost no
    // rebuild. The flag is stored before the refresh, so a nested call with the same state returns
    // at once.
    if (m_researchInProgressModel->IsInProgress() == m_researchIsInProgress->AsBool()) return;
    m_researchIsInProgress->SetValue(m_researchInProgressModel->IsInProgress());
    UpdateModels();
    UpdateActionContexts();
}

void BuildingResearchDataProvider::OnResearchProgressBuildingChanged(const Ref<RuntimeEntity>&) {
    UpdateModels();
    UpdateActionContexts();
}

void BuildingResearchDataProvider::OnResearchPlayerChanged(const PlayerResearchStateChanged&) {
    UpdateModels();
    UpdateActionContexts();
}

// Reads the tab, the selected node and the details model, so these have to be up to date before
// the call. It also replaces the Spinning state that the upgrade and instant handlers set, which
// is how a button leaves that state once an event arrives.
void BuildingResearchDataProvider::UpdateActionContexts() {
    if (m_tabGroupModel->AsString().IsNullOrEmpty()) {
        m_actionRegistry->SetActionContext("Upgrade", ActionContextValue::Invalid);
        return;
    }
    if (const auto node = m_selectedNodeModel->TryCastReferencedModel<SkillNodeModel>()) {
        UpdateUpgradeActionContext(*node);
    } else {
        m_actionRegistry->SetActionContext("Upgrade", ActionContextValue::Invalid);
    }
    m_actionRegistry->SetActionContext(
        "Instant", ActionContext::ConvertToValid(m_selectedResearchItemDetailsModel->CanInstantUpgrade()));
}

void BuildingResearchDataProvider::UpdateUpgradeActionContext(const SkillNodeModel& node) {
    // A blocked node, a node at its top level (3 of 3, say) and one that the details refuse to
    // upgrade all disable both actions.
    if (node.Blocked() || node.Level() >= node.MaxLevel() || !m_selectedResearchItemDetailsModel->CanUpgrade()) {
        m_actionRegistry->SetActionContext("Upgrade", ActionContextValue::Invalid);
        m_actionRegistry->SetActionContext("ShowResearchNode", ActionContextValue::Invalid);
        return;
    }
    // Unmet requirements disable only Upgrade. A node at level 2 of 3 with a requirement missing
    // can still be opened through ShowResearchNode.
    m_actionRegistry->SetActionContext(
        "Upgrade", ActionContext::ConvertToValid(m_selectedResearchItemDetailsModel->RequirementsMet()));
    m_actionRegistry->SetActionContext("ShowResearchNode", ActionContextValue::Valid);
}

void BuildingResearchDataProvider::HandleViewDetailsAction(std::string_view, const Values& actionParams) {
    const auto node = UIActionUtils::GetModelFromActionWithKeyParams<SkillNodeModel>(actionParams);
    if (!node) return;
    m_selectedNodeModel->ChangeReferencedModel(node);
    const auto item = FindResearchItemFromSkillNodeModel(*node);
    // The lab lays all its trees out at once, with no tab to press: choosing a node opens its table, as pressing the
    // table's tab would. Without one the node could never be researched.
    String tableId;
    String itemName;
    if (m_tabGroupModel->AsString().IsNullOrEmpty() && item &&
        FindResearchTableAndItemNameFromItem(*item, tableId, itemName)) {
        m_tabGroupModel->SetValue(tableId);
    }
    // The item may be null when no table holds the node; StartResearch then finds no item data and
    // sends nothing. The selection and the tab are set by now, because the two updates below read
    // them, and navigation comes last so that the next screen opens on current data.
    m_selectedResearchItemDetailsModel->SetItemData(node, m_researchInProgressModel, item);
    UpdateModels();
    UpdateActionContexts();
    m_navigationManager->HandleNavigationRequest("advance");
}

Ref<ResearchItemRecord> BuildingResearchDataProvider::FindResearchItemFromSkillNodeModel(
    const SkillNodeModel& node) const {
    for (const auto& [key, table] : m_researchTableData) {
        for (const auto& [name, item] : table->ResearchItems) {
            // Nodes and research items are joined by skill node ID. The first match in table order
            // is returned, and null entries are skipped.
            if (item && item->SkillNodeID == node.TemplateName()) return item;
        }
    }
    return nullptr;
}

bool BuildingResearchDataProvider::FindResearchTableAndItemNameFromItem(const ResearchItemRecord& item, String& tableId,
                                                                        String& itemName) const {
    // Both outputs are cleared first, so they are empty whenever the result is false.
    tableId = "";
    itemName = "";
    for (const auto& [key, table] : m_researchTableData) {
        for (const auto& [name, candidate] : table->ResearchItems) {
            // Compares node IDs rather than object identity, so an equivalent record from an
            // earlier load of the tables is still found. The name returned is the item's key
            // within its table, which the server request needs.
            if (candidate && candidate->SkillNodeID == item.SkillNodeID) {
                tableId = key.second;
                itemName = name;
                return true;
            }
        }
    }
    return false;
}

void BuildingResearchDataProvider::HandleShowResearchNodeAction(std::string_view, const Values&) {
    if (m_selectedNodeModel->TryCastReferencedModel<SkillNodeModel>()) {
        m_navigationManager->HandleNavigationRequest("open_node_details");
    }
}

bool BuildingResearchDataProvider::StartResearch(bool instant) {
    const auto item = m_selectedResearchItemDetailsModel->ResearchItemData();
    // Without an item or a building there is nothing to send, and callers use the false result to
    // leave the button state alone.
    if (!item || !m_selectedBuilding) return false;
    String tableId;
    String itemName;
    if (!FindResearchTableAndItemNameFromItem(*item, tableId, itemName)) return false;
    Services().GetProvider<IPlayerRequestService>()->StartResearch(m_selectedBuilding->UniqueId(), tableId, itemName,
                                                                   instant);
    return true;
}

void BuildingResearchDataProvider::HandleUpgradeAction(std::string_view, const Values&) {
    if (!StartResearch(false)) return;
    // Set only after a request has gone out. UpdateModels is called without UpdateActionContexts,
    // which would overwrite Spinning at once; the state lasts until a later event recalculates the
    // contexts.
    m_actionRegistry->SetActionContext("Upgrade", ActionContextValue::Spinning);
    UpdateModels();
}

void BuildingResearchDataProvider::HandleInfoAction(std::string_view, const Values&) {
    UpdateModels();
    m_navigationManager->HandleNavigationRequest("info");
}

void BuildingResearchDataProvider::HandleInstantAction(std::string_view, const Values&) {
    // No price means there is nothing to buy or rush, so no popup opens.
    if (!m_selectedResearchItemDetailsModel->InstantCost()) return;
    // What the player is asked about: the rush of the research that runs, or the next level bought at once. Should
    // that research end while the question is open, the question goes, and a yes never buys the next level.
    const bool isRush = m_researchIsInProgress->AsBool();
    // Holds the provider weakly, so the price function alone does not keep a closed screen alive.
    // A null result tells the popup that the question no longer stands.
    PopupUtils::RushPrice price = [self = WeakRef(this), isRush]() -> Ref<ItemWithAmountData> {
        const auto provider = self.Lock();
        if (!provider || provider->IsDisposed()) return nullptr;
        const auto& details = provider->m_selectedResearchItemDetailsModel;
        // For a rush, the shown item must still be under research with time left: 1500 ms keeps
        // the price, 0 withdraws it. For a purchase, no research may be running and the item must
        // still be upgradable.
        const bool isStillAsked =
            isRush ? details->IsUpgradingThisItem() && provider->m_researchInProgressModel->TimeRemainingMS() > 0
                   : !details->IsUpgrading() && details->CanUpgrade();
        return isStillAsked ? details->InstantCost() : nullptr;
    };
    // Holds a strong reference, so the object exists when the player answers, but it may have been
    // disposed by then and has to be checked. The choice made when the popup opened is reused here
    // instead of being read again, so a yes applies to what was asked.
    auto confirm = [self = Ref(this), isRush] {
        if (self->IsDisposed()) return;
        if (isRush) {
            self->Services().GetProvider<IPlayerRequestService>()->InstantRushResearch(
                self->m_selectedBuilding->UniqueId());
        } else if (!self->StartResearch(true)) {
            return;
        }
        self->m_actionRegistry->SetActionContext("Instant", ActionContextValue::Spinning);
        self->UpdateModels();
    };
    PopupUtils::ShowRushPopupWithConfirm(Services(), std::move(price), confirm, "txt_confirm_premium_currency_spend",
                                         "txt_confirm_premium_currency_spend_title");
}

void BuildingResearchDataProvider::HandleRushConsumable(std::string_view, const Values&) {
    auto context = Make<InventoryStoreData>();
    context->SelectedEntity = m_selectedBuilding;
    context->SelectedEntityType = ConsumableTargetEntityType::Building;
    context->DisplayContext = ResearchRush;
    context->Category = StoreConstants::CategoryTime;
    context->Providers = {ResearchRush};
    // The store data goes into the shared property block before the navigation request, so that it
    // is in place when the inventory opens.
    m_navigationManager->PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, context);
    m_navigationManager->HandleNavigationRequest(StoreConstants::OpenInventory);
}

void BuildingResearchDataProvider::HandleTabChanged(const Ref<ModelBase>&, std::string_view,
                                                    const Values& actionParams) {
    // A tab action without a value, or with an empty one, keeps the current selection.
    if (actionParams.empty() || actionParams[0].ToString().IsNullOrEmpty()) return;
    // The selected node belonged to the previous tab, so the node and its details are dropped
    // together. With no node left, UpdateActionContexts makes Upgrade invalid until another one is
    // picked.
    m_selectedNodeModel->ChangeReferencedModel(nullptr);
    m_selectedResearchItemDetailsModel->SetItemData(nullptr, nullptr, nullptr);
    UpdateActionContexts();
}

ActionResult BuildingResearchDataProvider::GoToRequirement(const DataAction& action) {
    const auto row = action.Model ? action.Model->Cast<RequirementModel>() : nullptr;
    // An action whose model is missing or is not a requirement row is left for other handlers.
    if (!row) return ActionResult::PassOn;
    Services().GetProvider<INavigationFlowService>()->Goto(row->GotoLink());
    return ActionResult::Handled;
}

ActionResult BuildingResearchDataProvider::GetMore(const DataAction&) {
    m_navigationManager->HandleNavigationRequest("close");
    return ActionResult::PassOn;
}

void BuildingResearchDataProvider::OnDispose() {
    // The null checks let disposal run even if Initialize never ran or stopped partway.
    if (m_researchInProgressModel) {
        m_researchInProgressModel->ResearchProgressUpdated.Remove(
            Bind(this, &BuildingResearchDataProvider::UpdateResearchInProgressDataModels));
    }
    if (m_researchProgressProcessor) {
        m_researchProgressProcessor->OnResearchBuildingChanged.Remove(
            Bind(this, &BuildingResearchDataProvider::OnResearchProgressBuildingChanged));
    }
    if (m_sharedProcessorService) m_sharedProcessorService->UnregisterForProcessor<BuildingResearchProcessor>(this);
    // The field is emptied before the stored function is called, so the subscription is ended at
    // most once.
    if (m_removePlayerListener) std::exchange(m_removePlayerListener, nullptr)();
    if (m_actionRegistry) {
        for (auto& [name, handler] : GlobalActions()) m_actionRegistry->RemoveActionListener(name, handler);
    }
    // The base class goes last, after the listeners that could still call into this object's
    // models have been removed.
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
