/*
 * Runs the training screen: the ships that the player's faction can train, the build queues, the
 * unit capacity and the order panel. The provider maps named UI actions to calls on one training
 * model, which hands those about counts and orders to the panel. Choosing a ship goes through
 * ShowBuildShipUI, which loads the panel, shows it and then sets the lock. The ship to open with
 * travels in a static string, set before the training model is built, then read and cleared by its
 * PostConstruct. Listeners registered with services are withdrawn in the OnDispose methods.
 */
#include "screens/base/units/unit_training_data_provider.h"

#include <charconv>

#include "components/definitions/factions.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/ui_display_data_extension.h"
#include "components/messages/inventory.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/string.h"
#include "definitions/i_faction_config.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "foundation/util/ui_utils.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/shared_processor_service.h"
#include "screens/base/units/unit_training_build_ships_model.h"
#include "screens/base/units/unit_training_queue_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "states/stately/i_stately_tutorial_service.h"

namespace Brask {
namespace {

// One string for the whole program, shared by UnitTrainingModel and the provider. It is made on
// first use, so it does not depend on the order in which static objects are set up.
String& InitialUnit() {
    static String unit;
    return unit;
}

Ref<EventDispatcher> DispatcherOf(IServiceContext& services) {
    return services.GetProvider<IEventDispatcherService>()->EventDispatcher();
}

}  // namespace

// Accepts text that is a whole number from end to end, apart from space around it: " 12 " gives
// 12, while an empty field, "12a" and "+5" give nothing. "-3" does give -3, which the panel's
// UpdateCount later raises to its minimum.
std::optional<int> ParseEnteredCount(const Values& actionParams) {
    if (actionParams.empty()) return std::nullopt;
    const String trimmed = Trim(actionParams[0].ToString().View());
    const std::string_view digits = trimmed.View();
    if (digits.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops without an error at the first character that does not fit, so "12a" is
    // caught by the test of the end alone. A number too large for int comes back as an error.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// ---- UnitCapacityModel

UnitCapacityModel::UnitCapacityModel(String collectionName, IServiceContext& services,
                                     Ref<UnitTrainingBuildingUIProcessor> unitTrainingProcessor)
    : NamedModelCollection(std::move(collectionName)),
      m_services(&services),
      m_unitTrainingProcessor(std::move(unitTrainingProcessor)),
      m_inventoryId(services.GetProvider<ILocalPlayerService>()->InventoryId()) {
    const auto capacity = services.GetProvider<ICapacityService>();
    // The listener is added before the first values are read, so a change between the two is not
    // lost. OnDispose has to withdraw it with the same inventory, type and method.
    capacity->AddCapacityListener(m_inventoryId, CapacityType, Bind(this, &UnitCapacityModel::OnCapacityChange));
    // Without a processor nothing counts as in training, and the model still shows total and used.
    const int64_t inTraining = m_unitTrainingProcessor ? m_unitTrainingProcessor->UnitCapacityInTraining() : 0;
    if (m_unitTrainingProcessor) {
        m_subscriptions.Add(m_unitTrainingProcessor->OnCapacityChanged,
                            Bind(this, &UnitCapacityModel::UnitTrainingProcessorOnOnChange));
    }
    SetValues(capacity->GetTotalCapacity(m_inventoryId, CapacityType),
              capacity->GetUsedCapacity(m_inventoryId, CapacityType), inTraining);
}

// Room already promised to ships in training is taken off what remains: 100 in all, 60 used and 15
// in training leave 25. The result goes below zero if more is taken than there is.
void UnitCapacityModel::SetValues(int64_t total, int64_t used, int64_t inTraining) {
    m_totalModel->SetValue(total);
    m_usedModel->SetValue(used);
    m_projectedModel->SetValue(inTraining);
    m_remainingModel->SetValue(WrappingSubtract(WrappingSubtract(total, used), inTraining));
}

// The capacity service reports total and used but not training, so that figure is fetched from the
// processor. The handler below is the mirror case: it is told the training share and fetches the
// other two.
void UnitCapacityModel::OnCapacityChange(int64_t total, int64_t used) {
    SetValues(total, used, m_unitTrainingProcessor ? m_unitTrainingProcessor->UnitCapacityInTraining() : 0);
}

void UnitCapacityModel::UnitTrainingProcessorOnOnChange(int64_t currentlyTraining) {
    const auto capacity = m_services.Lock()->GetProvider<ICapacityService>();
    SetValues(capacity->GetTotalCapacity(m_inventoryId, CapacityType),
              capacity->GetUsedCapacity(m_inventoryId, CapacityType), currentlyTraining);
}

// The services may already be gone when the screen is torn down, so they are tested first.
void UnitCapacityModel::OnDispose() {
    if (const auto services = m_services.Lock()) {
        services->GetProvider<ICapacityService>()->RemoveCapacityListener(
            m_inventoryId, CapacityType, Bind(this, &UnitCapacityModel::OnCapacityChange));
    }
    NamedModelCollection::OnDispose();
}

// ---- TrainableUnitModel

TrainableUnitModel::TrainableUnitModel(IServiceContext& services, String name,
                                       Ref<TrainableUnitEntryData> trainableUnit)
    : NamedModelCollection(std::move(name)),
      m_services(&services),
      m_trainableUnit(std::move(trainableUnit)),
      m_inventoryId(services.GetProvider<ILocalPlayerService>()->InventoryId()) {
    const auto shared = services.GetProvider<ISharedModelService>();
    const auto requirements = services.GetProvider<IRequirementsService>();
    // Hands the ship's requirements to the service; OnDispose gives the same list back through
    // RemoveProcessRequirements, so the two calls have to stay paired.
    requirements->ProcessRequirements(m_trainableUnit->Requirements);
    // The event arrives for changes of any requirement; OnRequirementStatusChanged filters out
    // those this ship does not list.
    m_subscriptions.Add(DispatcherOf(services)->Subscribe<RequirementStatusChangeEvent>(
        Bind(this, &TrainableUnitModel::OnRequirementStatusChanged)));
    const auto inventory = services.GetProvider<IInventoryService>();
    inventory->SubscribeToItemAddOrRemove(m_inventoryId, m_trainableUnit->Unit,
                                          Bind(this, &TrainableUnitModel::OnItemChanged));

    AddModel(shared->GetUnitTemplateModelProxy("Unit", m_trainableUnit->Unit));
    m_countModel = Add<LongModel>("Count", inventory->GetItemCount(m_inventoryId, m_trainableUnit->Unit));
    m_currentShipIsLockedModel = Add<BoolModel>("ShipLocked", CalculateIfShipIsLocked());
    m_unitClassModel = AddModel(shared->GetUnitClassModelProxy(
        "UnitClass", UnitClassModel::GetShipClassFromUnitTemplateName(m_trainableUnit->Unit, services)));
    // Valid for a locked ship too: it can still be chosen, and the training model then shows why
    // it is locked.
    SetActionContextValue("Train", ActionContextValue::Valid);
}

// A missing item or one without stack data counts as 0, so the row falls to zero when the stack is
// gone.
void TrainableUnitModel::UpdateCount(const Ref<RuntimeEntity>& item) {
    const auto stack = item ? item->Current<ItemStackData>() : nullptr;
    UpdateCount(stack ? stack->Count : 0);
}

const String& TrainableUnitModel::GetUnitTemplateName() const {
    return m_trainableUnit->Unit;
}

// Evaluates the whole list anew at each call and does not read the stored ShipLocked value.
bool TrainableUnitModel::CalculateIfShipIsLocked() const {
    return !m_services.Lock()->GetProvider<IRequirementsService>()->EvaluateRequirements(m_trainableUnit->Requirements);
}

// Names the first unmet requirement in list order, not all of them: with the first met and the
// second and third unmet, the text is about the second. It is empty when all are met or the
// services are gone.
String TrainableUnitModel::LockReason() const {
    const auto services = m_services.Lock();
    if (!services) return String();
    const auto requirements = services->GetProvider<IRequirementsService>();
    const auto localization = services->GetProvider<ILocalizationService>();
    const String faction = services->GetProvider<ILocalPlayerService>()->PlayerFaction();
    for (const String& requirement : m_trainableUnit->Requirements) {
        if (requirements->EvaluateRequirement(requirement)) continue;
        const auto display = requirements->GetRequirementDisplayData(requirement);
        const String name = UIDisplayDataExtension::GetFactionSpecificDisplayName(
            display ? display->UIDisplayFields : nullptr, faction);
        // Translates twice: the inner call turns the requirement's name key into text, which the
        // outer one sets into the lock message.
        return localization->Translate(LOCKED_BY, {localization->Translate(name.View())});
    }
    return String();
}

void TrainableUnitModel::OnRequirementStatusChanged(const RequirementStatusChangeEvent& event) {
    if (Contains(m_trainableUnit->Requirements, event.RequirementName)) UpdateLockedValue();
}

void TrainableUnitModel::OnDispose() {
    if (const auto services = m_services.Lock()) {
        services->GetProvider<IInventoryService>()->UnsubscribeToItemAddOrRemove(
            m_inventoryId, m_trainableUnit->Unit, Bind(this, &TrainableUnitModel::OnItemChanged));
        // The subscriptions go before the requirements are withdrawn, so a status event raised by
        // the withdrawal no longer reaches this model.
        m_subscriptions.Clear();
        services->GetProvider<IRequirementsService>()->RemoveProcessRequirements(m_trainableUnit->Requirements);
    }
    NamedModelCollection::OnDispose();
}

// ---- UnitTrainingModel

void UnitTrainingModel::SetInitialUnit(String unit) {
    // Takes effect when the next training model runs PostConstruct; one that is already set up
    // does not look at it again.
    InitialUnit() = std::move(unit);
}

const String& UnitTrainingModel::GetInitialUnit() {
    return InitialUnit();
}

// Leaves the children to PostConstruct, which hands a Ref of this object to the order panel; that
// should not happen while the object is still under construction.
UnitTrainingModel::UnitTrainingModel(String name, IServiceContext& services)
    : NamedModelCollection(std::move(name)), m_services(&services) {}

// Works in order of need: the processor first, as the panel, queues and capacity use it, then the
// child models, and the opening ship last, because ShowBuildShipUI writes to nearly all of them.
void UnitTrainingModel::PostConstruct() {
    auto& services = *m_services.Lock();
    m_showBuildShipModel = Make<BoolModel>("ShowBuildShip", false);
    m_currentShipIsLockedModel = Make<BoolModel>("ShipLocked", false);
    m_lockReasonModel = Make<StringModel>("LockReason", "");
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    // Registered in this object's name and released in OnDispose the same way. The result is
    // tested for null before its buildings are read.
    m_unitTrainingProcessor = m_sharedProcessorService->RegisterForProcessor<UnitTrainingBuildingUIProcessor>(this);

    m_unitListCollection = Make<ListModelCollection>("UnitList");
    Ref<TrainableUnitModel> initial;
    const auto faction = services.GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    if (faction) {
        for (const auto& entry : faction->TrainableUnits()) {
            if (!entry) continue;
            auto unit = Make<TrainableUnitModel>(services, "UnitList", entry);
            // If the requested ship is not among those the faction trains, initial stays null and
            // the screen opens with no ship chosen.
            if (entry->Unit == InitialUnit()) initial = unit;
            m_unitListCollection->Add(unit);
        }
    }
    m_slotListCollection = Make<ListModelCollection>("BuildQueue");
    // Made before the first queue, since the queues pass their updates on to this panel.
    m_buildShipsModel = Make<UnitTrainingBuildShipsModel>("BuildShips", services, m_unitTrainingProcessor, Ref(this));
    if (m_unitTrainingProcessor) {
        for (const auto& building : m_unitTrainingProcessor->TrainingBuildings()) AddQueue(building);
        m_subscriptions.Add(m_unitTrainingProcessor->OnNumBuildingsChanged,
                            Bind(this, &UnitTrainingModel::OnNumBuildingsChanged));
    }
    m_subscriptions.Add(DispatcherOf(services)->Subscribe<RequirementStatusChangeEvent>(
        Bind(this, &UnitTrainingModel::OnRequirementStatusChanged)));

    AddModel(Make<UnitCapacityModel>("Capacity", services, m_unitTrainingProcessor));
    AddModel(m_unitListCollection);
    AddModel(m_showBuildShipModel);
    AddModel(m_currentShipIsLockedModel);
    AddModel(m_lockReasonModel);
    AddModel(m_slotListCollection);
    AddModel(m_buildShipsModel);
    if (initial) ShowBuildShipUI(initial);
    // The request holds for one opening; left in place, it would choose the same ship for the next
    // model as well.
    InitialUnit() = String();
}

void UnitTrainingModel::AddQueue(const Ref<RuntimeEntity>& building) {
    auto queue = Make<UnitTrainingQueueModel>(*m_services.Lock(), "BuildQueue");
    queue->SetEntity(building);
    // Every queue, also one gained while the screen is open, keeps the order buttons current.
    m_subscriptions.Add(queue->UnitTrainingUpdated, Bind(this, &UnitTrainingModel::OnUnitTrainingUpdated));
    m_slotListCollection->Add(queue);
    // Keeps the building's id beside a weak reference to its queue, so that OnNumBuildingsChanged
    // can later find the row of a lost building without this list keeping the queue alive.
    m_queueBuildings.emplace_back(building->UniqueId(), queue);
}

// Choosing the ship already on show does nothing, so its count is not put back to 1 and the
// tutorials are not told twice. Once the panel has been closed, the same ship goes through all the
// steps again.
void UnitTrainingModel::ShowBuildShipUI(const Ref<TrainableUnitModel>& entry) {
    if (!entry) return;
    const String& unit = entry->GetUnitTemplateName();
    if (m_showBuildShipModel->AsBool() && m_currentUnit == unit) return;
    // Filled before it is shown, so the panel does not appear with the former ship's figures.
    m_buildShipsModel->SetUnit(unit);
    m_showBuildShipModel->SetValue(true);
    m_currentUnit = unit;
    // Must be set before ShowLock, which reads the lock and its reason from this model.
    m_currentUnitModel = entry;
    ShowLock();
    auto& services = *m_services.Lock();
    if (const auto ftue = services.TryGetServiceProvider<IFTUEService>()) ftue->OnTrainUnitSelected(unit);
    // The chosen ship may be what a tutorial of the base waits for.
    if (const auto tutorials = services.TryGetServiceProvider<IStatelyTutorialService>()) {
        tutorials->CheckStateForTutorial("base");
    }
}

// This and the methods after it hand the call straight to the order panel, which holds the count
// and its limits; nothing is checked here.
void UnitTrainingModel::InstantButton() {
    m_buildShipsModel->InstantButton();
}
void UnitTrainingModel::OrderButton() {
    m_buildShipsModel->TrainUnits(false);
}
void UnitTrainingModel::PlusButton() {
    m_buildShipsModel->PlusButton();
}
void UnitTrainingModel::MinusButton() {
    m_buildShipsModel->MinusButton();
}
void UnitTrainingModel::NumberToTrainEntered(int num) {
    m_buildShipsModel->NumberToTrainEntered(num);
}
void UnitTrainingModel::NumberToTrainTyped(int num) {
    m_buildShipsModel->NumberToTrainTyped(num);
}
void UnitTrainingModel::TrainingSliderUpdated(int num) {
    m_buildShipsModel->UpdateCount(num);
}

void UnitTrainingModel::OnUnitTrainingUpdated() {
    if (m_buildShipsModel) m_buildShipsModel->OnUnitTrainingUpdated();
}

// Handles one building at a time, and a gained one takes precedence. A loss searches the rows for
// the queue of that building; if no row matches, nothing changes.
void UnitTrainingModel::OnNumBuildingsChanged(int, const Ref<RuntimeEntity>& buildingGained,
                                              const Ref<RuntimeEntity>& buildingLost) {
    if (buildingGained) return AddQueue(buildingGained);
    if (!buildingLost) return;
    for (int i = 0; i < m_slotListCollection->Count(); ++i) {
        const auto queue = m_slotListCollection->Item(i).As<UnitTrainingQueueModel>();
        // Finds the row's pair by identity of the queue object; the building's id is then compared
        // through that pair.
        const auto building = std::ranges::find_if(
            m_queueBuildings, [&](const auto& each) { return each.second.Lock() == Ref<ModelBase>(queue); });
        // The test of queue matters: a row of another type gives null, and so does the weak
        // reference of a queue that no longer exists, so the two would match each other.
        if (queue && building != m_queueBuildings.end() && building->first == buildingLost->UniqueId()) {
            m_queueBuildings.erase(building);
            m_slotListCollection->RemoveAt(i);
            // Leaves at once, because the removal has shifted the rows that follow and ended the
            // use of the iterator.
            return;
        }
    }
}

// Does not filter by name. It asks the chosen ship's own model for its lock, and that model
// listens to the same event; PostConstruct builds it, and so subscribes it, before this one.
void UnitTrainingModel::OnRequirementStatusChanged(const RequirementStatusChangeEvent&) {
    if (m_currentUnitModel) ShowLock();
}

// With no ship chosen it counts as not locked. The reason is emptied for an unlocked ship, so the
// text of the ship before it does not stay on.
void UnitTrainingModel::ShowLock() {
    const bool locked = m_currentUnitModel && m_currentUnitModel->GetCurrentShipIsLocked();
    m_currentShipIsLockedModel->SetValue(locked);
    m_lockReasonModel->SetValue(locked ? m_currentUnitModel->LockReason() : String());
}

// Stops the events first, so none arrives while the rest is let go. The processor service is null
// if PostConstruct never ran.
void UnitTrainingModel::OnDispose() {
    m_subscriptions.Clear();
    if (m_sharedProcessorService)
        m_sharedProcessorService->UnregisterForProcessor<UnitTrainingBuildingUIProcessor>(this);
    m_currentUnitModel = nullptr;
    NamedModelCollection::OnDispose();
}

// ---- UnitTrainingDataProvider

bool UnitTrainingDataProvider::IsNonCargoShipSelected(IServiceContext& services) {
    // Each step may be missing, the screen, its model or the chosen ship, and each then gives
    // false. So false does not mean that a cargo ship is chosen.
    const auto providers = services.TryGetServiceProvider<IUIDataProvidingService>();
    const auto training = providers ? providers->GetDataProvider<UnitTrainingDataProvider>() : nullptr;
    const auto model = training ? training->Model() : nullptr;
    if (!model || model->GetCurrentUnit().IsNullOrEmpty()) return false;
    const auto definitions = services.TryGetServiceProvider<IDefinitionDatabase>();
    const auto unit = definitions ? definitions->FindData<UnitDefinitionData>(model->GetCurrentUnit()) : nullptr;
    // A definition without unit data has no classes to look in and counts as non-cargo; no
    // definition at all gives false.
    return unit && !(unit->Unit && Contains(unit->Unit->Classes, ShipClass::Cargo));
}

void UnitTrainingDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto faction = services.GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    // Falls back to the faction's first ship when none was asked for. This has to come before the
    // model is made, since the model reads the name and then clears it.
    if (InitialUnit().IsNullOrEmpty() && faction && !faction->TrainableUnits().empty() &&
        faction->TrainableUnits().front()) {
        InitialUnit() = faction->TrainableUnits().front()->Unit;
    }
    m_unitTrainingModel = AddModel(Make<UnitTrainingModel>("UnitTraining", services));
    HandleAction("Train", Bind(this, &UnitTrainingDataProvider::Train));
    HandleAction("Cancel", Bind(this, &UnitTrainingDataProvider::Cancel));
    HandleAction("Instant", Bind(m_unitTrainingModel, &UnitTrainingModel::InstantButton));
    HandleAction("Order", Bind(m_unitTrainingModel, &UnitTrainingModel::OrderButton));
    HandleAction("Plus", Bind(m_unitTrainingModel, &UnitTrainingModel::PlusButton));
    HandleAction("Minus", Bind(m_unitTrainingModel, &UnitTrainingModel::MinusButton));
    // The three count actions go through the provider because their parameters have to be turned
    // into a number first; the four above carry none and go straight to the model.
    HandleAction("NumberEntered", Bind(this, &UnitTrainingDataProvider::NumberEntered));
    HandleAction("Modify", Bind(this, &UnitTrainingDataProvider::NumberTyped));
    HandleAction("Set", Bind(this, &UnitTrainingDataProvider::SliderSet));
}

// An action from a model that is not a trainable ship is passed on, so that another handler can
// take it.
ActionResult UnitTrainingDataProvider::Train(const DataAction& action) {
    const auto entry = action.Model ? action.Model->Cast<TrainableUnitModel>() : nullptr;
    if (!entry) return ActionResult::PassOn;
    m_unitTrainingModel->ShowBuildShipUI(entry);
    return ActionResult::Handled;
}

// One action name serves two buttons, and the model it came from decides: the order panel is
// hidden, a queue is told to cancel. Anything else is ignored.
void UnitTrainingDataProvider::Cancel(const Ref<ModelBase>& model) {
    if (model && model->Cast<UnitTrainingBuildShipsModel>()) {
        m_unitTrainingModel->SetShowBuildShipUI(false);
    } else if (const auto queue = model ? model->Cast<UnitTrainingQueueModel>() : nullptr) {
        queue->OnCancelPressed();
    }
}

void UnitTrainingDataProvider::NumberEntered(const Values& params) {
    // Text that is no whole number leaves the count as it is.
    if (const auto count = ParseEnteredCount(params)) m_unitTrainingModel->NumberToTrainEntered(*count);
}

// Runs at each keystroke: typing 12 sets 1 and then 12. Emptying the field parses to nothing and
// keeps the last count.
void UnitTrainingDataProvider::NumberTyped(const Values& params) {
    if (const auto count = ParseEnteredCount(params)) m_unitTrainingModel->NumberToTrainTyped(*count);
}

void UnitTrainingDataProvider::SliderSet(const Values& params) {
    // Indexing an empty list would be out of range, hence the test; the panel clamps the value
    // afterwards.
    if (!params.empty()) m_unitTrainingModel->TrainingSliderUpdated(UiUtils::ConvertToInt(params[0]));
}

void UnitTrainingDataProvider::OnDispose() {
    m_unitTrainingModel = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
