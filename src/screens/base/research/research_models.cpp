/*
 * Turns the state of one research building into bindable models for its screens. Each frame
 * ResearchInProgressModel reads the building's first research status, finds the skill node it
 * belongs to, refreshes the timer and raises ResearchProgressUpdated. ResearchItemModel listens to
 * that event and recomputes times, prices and action states for the selected node, rebuilding its
 * requirement rows when the node's level changes. SetItemData has to supply the node, the running
 * research and the research record before those values mean anything. The research tree models
 * wrap the nodes of a skill tree definition and pass instance data on to them.
 */
#include "screens/base/research/research_models.h"

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/research.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/skills.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/base/buildings/requirement_model.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/skill_tree_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "ui/binding/models/image_models.h"

namespace Brask {
namespace {

Ref<IDefinitionDatabase> DatabaseOf(IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

// The cast drops the fraction, so 59.9 seconds is formatted as 59.
String TimeText(IServiceContext& services, float seconds) {
    return services.GetProvider<ITimeProvider>()->TimeString(static_cast<int>(seconds));
}

}  // namespace

// ---- ResearchInProgressModel

ResearchInProgressModel::ResearchInProgressModel(IServiceContext& services, String name)
    : ResearchInProgressModel(services, std::move(name), nullptr) {}

// The child models are added before the entity is set and the frame event is subscribed, because
// UpdateModels writes to them without checking for null.
ResearchInProgressModel::ResearchInProgressModel(IServiceContext& services, String name,
                                                 const Ref<RuntimeEntity>& building)
    : EntityModel(services, std::move(name)) {
    m_progressTimerModel = Add<BoundedTimerModel>("Timer");
    m_researchItemNameModel = Add<StringModel>("Title", "", true);
    m_researchItemIconModel = Add<SimpleImageModel>("CustomImage");
    m_isUpgradingModel = Add<BoolModel>("IsUpgrading", false);
    if (building) SetEntity(building);
    Subscribe();
}

void ResearchInProgressModel::Subscribe() {
    m_frameSubscription.Add(UIDataProviderDispatcher::UpdateEvent(),
                            Bind(this, &ResearchInProgressModel::UpdateModels));
}

// A status whose node could not be found counts as no research, so code that has checked this may
// use both the status and the node without a null check.
bool ResearchInProgressModel::IsInProgress() const {
    return m_statusData && m_statusData->ResearchedPointsState && m_nodeData;
}

// With an end at 10,000 and the clock at 12,500 the result is -2,500; callers clamp it where they
// need to. Without services the clock counts as 0 and the end time itself comes back.
int64_t ResearchInProgressModel::TimeRemainingMS() const {
    const auto services = Services.Lock();
    return WrappingSubtract(EndTimeMS(), services ? services->GetProvider<ITimeProvider>()->NowMillis() : int64_t{0});
}

// Goes from the building's definition to its research tables, from the status's table and item to
// a node id, and from the table's skill tree to the node. A missing link on the way gives null.
Ref<SkillNodeData> ResearchInProgressModel::GetResearchSkillNodeData(const Ref<RuntimeEntity>& building,
                                                                     const ResearchItemStatusData& statusData,
                                                                     const IDefinitionDatabase& definitions) {
    const auto definition = building ? definitions.FindData<BuildingDefinitionData>(building->TemplateName()) : nullptr;
    if (!definition || !definition->ResearchTables) return nullptr;
    Ref<SkillNodeData> node;
    for (const String& tableId : definition->ResearchTables->ResearchTableIds) {
        if (tableId != statusData.TableName) continue;
        // The loop does not stop at a match, so if the table id is listed twice the last one
        // decides, and resetting here keeps an earlier result from outliving a later failed
        // lookup.
        node = nullptr;
        const auto table = definitions.FindData<ResearchTableDefinitionData>(tableId);
        const auto item = table ? table->ResearchItems.GetOrDefault(statusData.ItemName) : nullptr;
        const auto tree = item ? definitions.FindData<SkillTreeDefinitionData>(table->SkillTreeID) : nullptr;
        if (tree) node = tree->Nodes.GetOrDefault(item->SkillNodeID);
    }
    return node;
}

void ResearchInProgressModel::UpdateModels() {
    if (IsDisposed()) return;
    const auto services = Services.Lock();
    if (!services) return;
    // Both are cleared before the early outs below, so a building that is gone or can no longer
    // research makes IsInProgress false in the same frame.
    m_statusData = nullptr;
    m_nodeData = nullptr;
    const auto building = Entity();
    if (building && services->GetProvider<IPlayerBaseUtilityService>()->CanResearch(building)) {
        const auto research = building->Current<BuildingResearchUpdateData>();
        // The first status alone is shown; further entries in the list are ignored. The front may
        // itself be null, hence the separate check.
        if (research && !research->ResearchItemsStatus.empty() && research->ResearchItemsStatus.front()) {
            m_statusData = research->ResearchItemsStatus.front();
            m_nodeData = GetResearchSkillNodeData(building, *m_statusData, *DatabaseOf(*services));
        }
    }
    if (IsInProgress()) {
        const auto progress = services->GetProvider<IProgressPointsService>();
        const auto& state = m_statusData->ResearchedPointsState;
        m_progressTimerModel->SetByEndTimeAndDuration(progress->GetEstimatedCompletionTime(state),
                                                      progress->GetExtrapolatedDuration(state));
        m_researchItemNameModel->SetValue(m_nodeData->Title);
        m_researchItemIconModel->SetValue(m_nodeData->Icon);
        // Raised after the timer is set, so listeners that price a rush read the new end time and
        // duration. The IsUpgrading model changes only afterwards, so listeners should ask
        // IsInProgress instead, which reads the status directly.
        ResearchProgressUpdated.Raise();
        m_isUpgradingModel->SetValue(true);
    } else {
        m_progressTimerModel->Clear();
        m_researchItemNameModel->SetValue("");
        m_researchItemIconModel->SetValue("");
        // Raised while idle too: the selected item learns from this tick that its research has
        // ended and switches back to its normal state.
        ResearchProgressUpdated.Raise();
        m_isUpgradingModel->SetValue(false);
    }
}

void ResearchInProgressModel::ConfigureProxyToBoundedTimer(ProxyModel& proxy) {
    proxy.ChangeReferencedModel(m_progressTimerModel);
}

// Points the proxy at a shared constant false. Without services the proxy keeps the model it had.
void ResearchInProgressModel::ConfigureProxyToFreeRush(ProxyModel& proxy) {
    if (const auto services = Services.Lock()) {
        services->GetProvider<ISharedModelService>()->GetConstantBoolModel(false, Ref(&proxy));
    }
}

void ResearchInProgressModel::OnDispose() {
    // Unsubscribed before the base class disposes, so that no frame update arrives at a model that
    // is being taken down.
    m_frameSubscription.Clear();
    EntityModel::OnDispose();
}

// ---- ResearchItemModel

ResearchItemModel::ResearchItemModel(IServiceContext& services, String name)
    : ModelBase(std::move(name)), m_services(&services) {
    // One item-with-amount object is kept for the model's lifetime; UpdateUpgrading overwrites it
    // at each tick and hands it to the inventory check.
    m_rushCostData = Make<ItemWithAmountData>();
    m_rushCostData->Item = services.GetProvider<ISharedConstantsService>()->RushItemType();
    m_rushCostData->Amount = 0;
    m_skillNodeModelReference = Add<ProxyModel>("SelectedItem");
    m_researchInProgressModelReference = Add<ProxyModel>("Researching");
    m_researchTimeFormattedModel = Add<StringModel>("TimeLeftFormatted", TimeText(services, 0));
    m_researchTimeModel = Add<FloatModel>("TimeLeft", 0.0f);
    m_canInstantModel = Add<BoolModel>("HasInstantCost", false);
    m_canRush = Add<BoolModel>("Rush", false);
    m_infoModel = Add<StringModel>("BuffSet", "");
    m_instantModel = Add<RequirementModel>("Instant", services);
    ResetInstant();
    m_rushCostModel = Add<LongModel>("RushCost", 0);
    m_freeRushModel = Add<BoolModel>("FreeRush", false);
    m_researchRequirementsModels = Add<ListModelCollection>("Items");
    m_isUpgradingModel = Add<BoolModel>("IsUpgrading", false);
    // The rush action stays invalid until UpdateUpgrading has found a price and checked that the
    // inventory holds it.
    SetActionContextValue("Rush", ActionContextValue::Invalid);
    // Subscribed last: the handler writes to nearly all the models above, so a change raised by
    // ResetInstant during construction must not reach it.
    m_subscriptions.Add(m_instantModel->Modified, Bind(this, &ResearchItemModel::UpdateUpgradeProgress));
}

// Makes the instant model a cost requirement for the local player with no item set. OnLevelChange
// supplies the price afterwards through SetItemWithAmountData.
void ResearchItemModel::ResetInstant() {
    RequirementModelData data;
    data.requirementType = RequirementModel::UpgradeRequirementTypes::Cost;
    data.localPlayerEntity = m_services.Lock()->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    m_instantModel->UpdateData(data);
}

Ref<SkillNodeModel> ResearchItemModel::SelectedNode() const {
    return m_skillNodeModelReference->TryCastReferencedModel<SkillNodeModel>();
}

Ref<ResearchInProgressModel> ResearchItemModel::Researching() const {
    return m_researchInProgressModelReference->TryCastReferencedModel<ResearchInProgressModel>();
}

// Swaps the selection and moves the tick subscription from the old in-progress model to the new
// one. Both proxies and the record have to be in place before UpdateAllModels, since the level,
// the running research and the prices are all read back through them.
void ResearchItemModel::SetItemData(const Ref<SkillNodeModel>& skillNode,
                                    const Ref<ResearchInProgressModel>& researchInProgress,
                                    const Ref<ResearchItemRecord>& researchItem) {
    m_skillNodeModelReference->ChangeReferencedModel(skillNode);
    // The subscribed model is remembered apart from the proxy, so the handler is removed from the
    // very model it was added to, even when the proxy has moved on. Without the removal the old
    // building would keep ticking this item.
    if (m_tickSource) {
        m_tickSource->ResearchProgressUpdated.Remove(Bind(this, &ResearchItemModel::UpdateUpgradeProgress));
    }
    m_researchInProgressModelReference->ChangeReferencedModel(researchInProgress);
    m_tickSource = researchInProgress;
    if (m_tickSource) m_tickSource->ResearchProgressUpdated.Add(Bind(this, &ResearchItemModel::UpdateUpgradeProgress));
    m_researchItemData = researchItem;
    UpdateAllModels();
}

void ResearchItemModel::UpdateAllModels() {
    if (m_researchItemData) {
        // The stored level comes first because the per-level lookups in OnLevelChange use it. It
        // also lets UpdateUpgradeProgress see an unchanged level, so the rows are not built twice.
        m_currentLevel = CurrentLevel();
        OnLevelChange();
        UpdateUpgradeProgress();
        return;
    }
    m_researchTimeFormattedModel->SetValue("");
    m_researchTimeModel->SetValue(0.0f);
    m_canInstantModel->SetValue(false);
    m_canRush->SetValue(false);
    ResetInstant();
    m_rushCostModel->SetValue(0);
    m_freeRushModel->SetValue(false);
}

int ResearchItemModel::CurrentLevel() const {
    const auto node = SelectedNode();
    return node ? node->Level() : -1;
}

// With a maximum of 5, levels 0 to 4 can go up; 5 cannot, and neither can the -1 that stands for
// no node.
bool ResearchItemModel::CanUpgrade() const {
    const auto node = SelectedNode();
    return node && node->Level() >= 0 && node->Level() < node->MaxLevel();
}

// True for whatever node the building researches, not just the selected one; IsUpgradingThisItem
// narrows it down.
bool ResearchItemModel::IsUpgrading() const {
    const auto researching = Researching();
    return researching && researching->IsInProgress();
}

bool ResearchItemModel::IsUpgradingThisItem() const {
    const auto node = SelectedNode();
    // IsUpgrading has to be tested first: it proves that Researching() is not null before that is
    // dereferenced.
    return IsUpgrading() && node && node->NodeData() == Researching()->NodeData();
}

// Asks how long the points of the current level's step would take if started now, and turns
// milliseconds into seconds: 90,500 becomes 90.5. No record, a node at its top level or a missing
// step gives 0.
float ResearchItemModel::UpgradeTime() const {
    if (!m_researchItemData || !CanUpgrade() || m_researchItemData->ProgressToCompletePerLevel.empty()) return 0;
    const auto step = GetItemForCurrentLevel(m_researchItemData->ProgressToCompletePerLevel);
    if (!step) return 0;
    auto& services = *m_services.Lock();
    const int64_t millis = services.GetProvider<IProgressPointsService>()->GetEstimatedDuration(
        step->RequiredPoints, ProgressType::Research, services.GetProvider<ITimeProvider>()->NowMillis());
    return static_cast<float>(millis) / 1000.0f;
}

Ref<ItemWithAmountData> ResearchItemModel::InstantCost() const {
    if (!m_researchItemData) return nullptr;
    auto& services = *m_services.Lock();
    // May be null when the level has no instant price of its own; both calls below pass it on as
    // it is.
    const auto entry = GetItemEntryForCurrentLevel(m_researchItemData->InstantCostsPerLevel);
    if (!IsUpgradingThisItem()) {
        // The level's instant price in full, or the price a second of its whole time without one; a research short
        // enough to be rushed free once it runs is free at once too.
        return RushUtils::GetRushItemWithAmountData(services, UpgradeTime(), RushType::ResearchProject, entry, 1.0f);
    }
    // While the node is researched, the price is the share of the level's instant price that is still to run: the
    // remaining time over the research's duration. Once nothing remains, nothing is to pay.
    const auto researching = Researching();
    // Both times are cut to whole seconds before the share is taken. With 90,500 ms left of
    // 360,000 ms that is 90 of 360, a quarter of the level's price. The first argument is clamped
    // at 0 because the remaining time goes negative once the end has passed.
    const int64_t remaining = researching->TimeRemainingMS() / 1000;
    const int64_t duration = researching->DurationMS() / 1000;
    return RushUtils::GetRushItemWithAmountData(services, static_cast<float>(std::max<int64_t>(remaining, 0)),
                                                RushType::ResearchProject, entry,
                                                RushUtils::RemainingShare(remaining, duration));
}

// Another node's research in the same building blocks the instant purchase, while research of this
// very node does not. UpdateUpgrading still hides the instant option in that case, as the rush
// takes its place.
bool ResearchItemModel::CanInstantUpgrade() const {
    if (!m_researchItemData || !InstantRequirementMet()) return false;
    if (IsUpgrading() && !IsUpgradingThisItem()) return false;
    return CanUpgrade();
}

// Rebuilds all that depends on the level: time, instant price, buff line and rows. The caller must
// have set m_currentLevel already, because the step, price and requirement lookups go by it and
// not by the node.
void ResearchItemModel::OnLevelChange() {
    auto& services = *m_services.Lock();
    const float time = UpgradeTime();
    m_researchTimeModel->SetValue(time);
    m_researchTimeFormattedModel->SetValue(TimeText(services, time));
    m_instantModel->SetItemWithAmountData(InstantCost());
    // Has to run before Clear, as it finds the rows to unsubscribe by walking the list. Rows that
    // something else still holds would otherwise go on calling this model.
    RemoveModifiedCallbacks();
    m_researchRequirementsModels->Clear();
    UpdateNextLevel();
    UpdateRequirements();
}

void ResearchItemModel::UpdateNextLevel() {
    // The rows have a fixed order: this header, the requirement header, the node's prerequisites,
    // the level's requirements, then its costs.
    m_researchRequirementsModels->Add(Make<DetailsHeaderModel>(""));
    if (const auto node = SelectedNode()) {
        // The node's buff sets are built when first shown, and this line shows them.
        const auto summary = [](const Ref<BuffSetModel>& set) {
            set->RequestLazyInitialization();
            return set->Summary();
        };
        // What the level gives now, then what the next gives; a node not yet researched gives nothing now, and the
        // arrow still says that the right side is what comes.
        m_infoModel->SetValue(summary(node->CurrentBuffSet()) + " --> " + summary(node->NextBuffSet()));
    }
}

// The requirement header is added even without a record, so the list then ends with that header.
void ResearchItemModel::UpdateRequirements() {
    m_researchRequirementsModels->Add(Make<RequirementHeaderModel>(""));
    if (!m_researchItemData) return;
    const auto player = m_services.Lock()->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    UpdateSkillNodeRequirements();
    UpdateRequirementRequirements(player);
    UpdateCostRequirements(player);
}

// The node's own requirement models are shown through proxies under their own names. They get no
// Modified callback here, and RemoveModifiedCallbacks passes over them because a proxy is not a
// RequirementModel.
void ResearchItemModel::UpdateSkillNodeRequirements() {
    const auto node = SelectedNode();
    if (!node) return;
    const auto& requirements = node->NodeRequirementModels();
    for (int i = 0; i < requirements->Count(); ++i) {
        const auto requirement = requirements->Item(i);
        m_researchRequirementsModels->Add(ProxyModel::Create(requirement->Name(), requirement));
    }
}

void ResearchItemModel::UpdateRequirementRequirements(const Ref<RuntimeEntity>& localPlayer) {
    if (!m_researchItemData || m_researchItemData->RequirementsPerLevel.empty()) return;
    const auto entry = GetItemForCurrentLevel(m_researchItemData->RequirementsPerLevel);
    if (!entry) return;
    for (const String& requirement : entry->Requirements) {
        const auto row = SetupRequirement(requirement, localPlayer);
        // Added after SetupRequirement has filled the row, so its first fill does not call back.
        // Later changes re-evaluate whether the instant purchase is possible.
        row->Modified.Add(Bind(this, &ResearchItemModel::UpdateUpgradeProgress));
        m_researchRequirementsModels->Add(row);
    }
}

void ResearchItemModel::UpdateCostRequirements(const Ref<RuntimeEntity>& localPlayer) {
    if (!m_researchItemData || m_researchItemData->CostsPerLevel.empty()) return;
    const auto entry = GetItemForCurrentLevel(m_researchItemData->CostsPerLevel);
    if (!entry) return;
    for (const auto& cost : entry->Cost) {
        // Null costs in the data are skipped, since SetupCostRequirement reads the item without a
        // check.
        if (!cost) continue;
        const auto row = SetupCostRequirement(cost, localPlayer);
        row->Modified.Add(Bind(this, &ResearchItemModel::UpdateUpgradeProgress));
        m_researchRequirementsModels->Add(row);
    }
}

Ref<RequirementModel> ResearchItemModel::SetupRequirement(const String& requirementId,
                                                          const Ref<RuntimeEntity>& localPlayer) {
    auto row = Make<RequirementModel>(requirementId, *m_services.Lock());
    RequirementModelData data;
    data.requirementType = RequirementModel::UpgradeRequirementTypes::Requirement;
    data.localPlayerEntity = localPlayer;
    data.requirement = requirementId;
    row->UpdateData(data);
    return row;
}

Ref<RequirementModel> ResearchItemModel::SetupCostRequirement(const Ref<ItemWithAmountData>& cost,
                                                              const Ref<RuntimeEntity>& localPlayer) {
    auto row = Make<RequirementModel>(cost->Item, *m_services.Lock());
    RequirementModelData data;
    data.requirementType = RequirementModel::UpgradeRequirementTypes::Cost;
    data.localPlayerEntity = localPlayer;
    data.itemData = cost;
    const auto researching = Researching();
    // The cost row is aimed at the building that the in-progress model follows; with no such model
    // the target is null while its type still says building.
    data.targetEntity = researching ? researching->Entity() : nullptr;
    data.targetEntityType = ConsumableTargetEntityType::Building;
    row->UpdateData(data);
    return row;
}

// The common handler for the frame tick, a change of the instant price model and a change of a
// row. It rebuilds the rows only on a level change and otherwise refreshes the cheaper values.
void ResearchItemModel::UpdateUpgradeProgress() {
    if (IsDisposed()) return;
    if (CurrentLevel() != m_currentLevel) {
        // Stored before OnLevelChange, which sets the instant price. If that raises Modified and
        // comes back here, the levels already match and the rebuild does not start again.
        m_currentLevel = CurrentLevel();
        OnLevelChange();
    }
    if (IsUpgrading() && IsUpgradingThisItem()) {
        UpdateUpgrading();
    } else {
        UpdateNotUpgrading();
    }
}

// Runs at each tick while the selected node is researched, so the rush price follows the remaining
// time. Rush and instant purchase exclude each other.
void ResearchItemModel::UpdateUpgrading() {
    m_canRush->SetValue(true);
    m_canInstantModel->SetValue(false);
    m_isUpgradingModel->SetValue(true);
    const auto cost = InstantCost();
    // Without a price, the rush cost and the state of the rush action stay as they were.
    if (!cost) return;
    m_rushCostData->Amount = cost->Amount;
    m_rushCostData->Item = cost->Item;
    m_rushCostModel->SetValue(cost->Amount);
    auto& services = *m_services.Lock();
    if (const auto inventory = services.TryGetServiceProvider<IInventoryService>()) {
        const bool holds =
            inventory->HasItem(services.GetProvider<ILocalPlayerService>()->InventoryId(), m_rushCostData);
        SetActionContextValue("Rush", ActionContext::ConvertToValid(holds));
    }
}

void ResearchItemModel::UpdateNotUpgrading() {
    m_canRush->SetValue(false);
    m_isUpgradingModel->SetValue(false);
    if (!CanUpgrade()) {
        m_canInstantModel->SetValue(false);
        return;
    }
    const float time = UpgradeTime();
    // Read before the new value is stored, as the comparison below needs the time shown so far.
    const float previous = m_researchTimeModel->Get();
    m_researchTimeModel->SetValue(time);
    // The text is rewritten only when the whole second changes: going from 90.9 to 90.2 leaves it
    // alone, going from 90.2 to 89.9 formats it again.
    if (static_cast<int>(time) != static_cast<int>(previous)) {
        m_researchTimeFormattedModel->SetValue(TimeText(*m_services.Lock(), time));
    }
    m_canInstantModel->SetValue(CanInstantUpgrade());
}

Ref<ItemWithAmountData> ResearchItemModel::GetItemEntryForCurrentLevel(
    const Ref<ResearchItemInstantCostsPerNodeLevelData>& instantCosts) const {
    if (!instantCosts || instantCosts->CostAtLevel.empty()) return nullptr;
    // At level 3 this reads the entry under 2. It uses the stored level, as the rows do, not the
    // node's live one.
    return instantCosts->CostAtLevel.GetOrDefault(m_currentLevel - 1);
}

// Having nothing to check counts as met: no record and no entry for the level both give true.
bool ResearchItemModel::RequirementsAreMet() const {
    if (!m_researchItemData) return true;
    const auto entry = GetItemForCurrentLevel(m_researchItemData->RequirementsPerLevel);
    if (!entry) return true;
    return m_services.Lock()->GetProvider<IRequirementsService>()->EvaluateRequirements(entry->Requirements);
}

// The requirements are checked before the costs, so a level without a cost entry still fails when
// its requirements do. Without a record the answer is true, which is why RequirementsMet tests for
// the record itself.
bool ResearchItemModel::RequirementsMetAndCanAfford() const {
    if (!m_researchItemData) return true;
    const auto entry = GetItemForCurrentLevel(m_researchItemData->CostsPerLevel);
    if (!RequirementsAreMet()) return false;
    if (!entry) return true;
    auto& services = *m_services.Lock();
    return services.GetProvider<IInventoryService>()->HasItems(
        services.GetProvider<ILocalPlayerService>()->InventoryId(), entry->Cost);
}

bool ResearchItemModel::PrerequisitesMet() const {
    const auto node = SelectedNode();
    return node && !node->Blocked();
}

bool ResearchItemModel::InstantRequirementMet() const {
    // A node that waits for another's level is not bought at once, as the screen does not start it either: the server
    // refuses both.
    return m_instantModel->RequirementMet() && RequirementsAreMet() && PrerequisitesMet() && CanUpgrade();
}

// Any research running in the building blocks a normal start, whichever node it is for.
bool ResearchItemModel::RequirementsMet() const {
    return m_researchItemData && RequirementsMetAndCanAfford() && !IsUpgrading() && CanUpgrade();
}

// The end time serves as the whole span: 25 remaining of 100 gives (100 - 25) / 100 = 0.75.
// Nothing remaining is tested first and gives 1 even when the end is 0.
float ResearchItemModel::GetPercentComplete(int64_t timeRemaining, int64_t endTime) {
    if (timeRemaining <= 0) return 1.0f;
    if (endTime <= 0 || endTime <= timeRemaining) return 0.0f;
    const float end = static_cast<float>(endTime);
    return (end - static_cast<float>(timeRemaining)) / end;
}

void ResearchItemModel::RemoveModifiedCallbacks() {
    for (int i = 0; i < m_researchRequirementsModels->Count(); ++i) {
        const auto item = m_researchRequirementsModels->Item(i);
        const ModelBase* row = item.Get();
        // The exact type is compared, so headers, proxies and classes derived from
        // RequirementModel are skipped. The null test must come first, because typeid on a
        // dereferenced null pointer throws.
        if (row && typeid(*row) == typeid(RequirementModel)) {
            item.CastTo<RequirementModel>()->Modified.Remove(Bind(this, &ResearchItemModel::UpdateUpgradeProgress));
        }
    }
}

void ResearchItemModel::OnDispose() {
    // The in-progress model can outlive this one, so its tick must be let go of before the base
    // class disposes.
    if (m_tickSource) {
        m_tickSource->ResearchProgressUpdated.Remove(Bind(this, &ResearchItemModel::UpdateUpgradeProgress));
        m_tickSource = nullptr;
    }
    if (m_researchRequirementsModels) RemoveModifiedCallbacks();
    ModelBase::OnDispose();
}

// ---- ResearchSkillTreeModel

ResearchSkillTreeModel::ResearchSkillTreeModel(IServiceContext& services, String modelName,
                                               const String& skillTreeTemplateName,
                                               Ref<ResearchTableDefinitionData> researchTable)
    : ModelBase(std::move(modelName)), m_researchTableDef(std::move(researchTable)) {
    // Added before the definition is looked up, so a model for an unknown tree still carries its
    // template name; it then has no nodes, and UpdateFromData does nothing.
    Add<StringModel>("Template", skillTreeTemplateName);
    const auto tree = DatabaseOf(services)->TryGetDefinition(skillTreeTemplateName);
    const auto definition = tree ? tree->Current<SkillTreeDefinitionData>() : nullptr;
    if (!definition) return;
    Add<UIDisplayDataModel>("DisplayData", tree->Current<UIDisplayData>(), services);
    Add<StringModel>("UiPrefab", definition->UiPrefab);
    // The tree's layout draws its nodes from this list, in the definition's order; each also stays under its name.
    const auto nodes = Add<ListModelCollection>("Nodes");
    for (const auto& [nodeName, node] : definition->Nodes) {
        if (m_nodeModels.Contains(nodeName)) continue;
        auto model = Make<SkillNodeModel>(services, nodeName, nodeName, *definition);
        m_nodeModels.Add(nodeName, model);
        AddModel(model);
        const auto entry = Make<ProxyModel>(nodeName);
        entry->ChangeReferencedModel(model);
        nodes->Add(entry);
    }
}

// The instance is passed on unchanged, null included, so each node decides for itself what an
// absent instance means.
void ResearchSkillTreeModel::UpdateFromData(const SkillTreeInstanceData* instance) {
    for (const auto& [name, node] : m_nodeModels) node->UpdateFromInstanceData(instance);
}

void SkillTreeUtils::BuildResearchSkillTreeModels(IServiceContext& services, ListModelCollection& list,
                                                  const ResearchTableMap& tables) {
    for (const auto& [key, table] : tables) {
        // The skill tree's id serves as both model name and template; the second half of the key
        // is not used here. Two entries that share a tree therefore give two models of the same
        // name.
        list.Add(Make<ResearchSkillTreeModel>(services, key.first, key.first, table));
    }
}

}  // namespace Brask
