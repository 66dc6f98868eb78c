/*
 * Fills the models that describe a ship: its class, its stats, its template, the template combined
 * with overridden stats, and rows of such ships with amounts. UnitTemplateModel reads a definition
 * by name and passes it on to its children, while the class models are reached through proxies
 * that the shared model service repoints. BuffedUnitModel puts stats of its own beside a template
 * proxy, so an override stays out of the template model. UnitStackModel wraps one of these with an
 * amount, and FleetAssignedUnitsModel builds a stack for each available unit. Later steps read
 * what earlier ones stored, so the order inside the SetData methods matters.
 */
#include "screens/shared/fleet/unit_template_model.h"

#include "components/instances/fleet_strength.h"
#include "services/game/settings/shared_constants_service.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/unit_stacks.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {

namespace {

// Turns a rate per second into the hourly rate that is shown: 0.5 per second becomes 1800.
constexpr float SecondsPerHour = 3600;

Ref<IDefinitionDatabase> DatabaseOf(IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

}  // namespace

// ---- UnitClassModel

UnitClassModel::UnitClassModel(String name) : NamedModelCollection(std::move(name)) {
    m_displayDataModel = Add<UIDisplayDataModel>("DisplayData", Make<UIDisplayData>());
}

void UnitClassModel::SetData(ShipClass shipClass, IServiceContext& services) {
    m_primaryShipClass = shipClass;
    // The definition's name is the prefix plus the lower-case enum name, so renaming a ShipClass
    // member also changes which definition is looked up. If none is found, the display data is set
    // to null.
    const auto definition = DatabaseOf(services)->TryGetDefinition(CLASS_PREFIX + ToLower(EnumName(shipClass)));
    m_displayDataModel->SetData(definition ? definition->Current<UIDisplayData>() : nullptr);
}

// The first listed class counts as the primary one. The two fallbacks differ: a name without unit
// data gives CapitalShip, while a unit that lists no classes gives Starfighter.
ShipClass UnitClassModel::GetShipClassFromUnitTemplateName(const String& unitTemplateName, IServiceContext& services) {
    const auto unit = DatabaseOf(services)->FindData<UnitDefinitionData>(unitTemplateName);
    if (!unit || !unit->Unit) return ShipClass::CapitalShip;
    return unit->Unit->Classes.empty() ? ShipClass::Starfighter : unit->Unit->Classes.front();
}

// ---- UnitStatsModel

UnitStatsModel::UnitStatsModel(String collectionName) : ModelBase(std::move(collectionName)) {
    m_combatUnitModel = Add<BoolModel>("CombatUnit", false);
    m_sizeModel = Add<IntModel>("Size", 0);
    m_cargoCapacityModel = Add<LongModel>("CargoCapacity", 0);
    m_miningSpeedModel = Add<FloatModel>("MiningSpeed", 0);
    m_hullModel = Add<LongModel>("Hull", 0);
    m_speedModel = Add<FloatModel>("Speed", 0);
    m_strengthModel = Add<UnitClassStrengthModel>("FleetStrength");
}

// Size and hull come from the template in either case. Mining speed, cargo, strength and travel
// speed come from the override when there is one, and otherwise from the template. A null template
// clears everything, even if an override is given.
void UnitStatsModel::SetData(const Ref<IEntityTemplate>& unitTemplate, const Ref<UnitStatsOverrideData>& statsOverride,
                             IServiceContext& services) {
    if (!unitTemplate) return Clear();
    const auto item = unitTemplate->Current<ItemDefinitionData>();
    const auto unitDefinition = unitTemplate->Current<UnitDefinitionData>();
    const auto unit = unitDefinition ? unitDefinition->Unit : nullptr;
    m_sizeModel->SetValue(item && item->SizeInfo ? item->SizeInfo->ItemSize : 0);
    m_hullModel->SetValue(unit ? unit->Hull : 0);
    if (statsOverride) {
        SetStatsOverride(*statsOverride);
    } else {
        m_miningSpeedModel->SetValue(unit ? unit->ResourcesPerSecond * SecondsPerHour : 0);
        m_cargoCapacityModel->SetValue(unit ? unit->CargoCapacity : 0);
        if (unit) {
            const float scalar = services.GetProvider<ISharedConstantsService>()->GetFleetStrengthScalar();
            // The strength model gets a freshly made map that nobody else holds, so its in-place
            // clearing and refilling cannot reach the definition.
            m_strengthModel->SetValue(std::make_shared<UnitClassStrengthModel::StrengthMap>(
                FleetStrength::CalculateUnitStrength(*unit, 1, scalar)));
        } else {
            m_strengthModel->ClearValue();
        }
        m_speedModel->SetValue(unit ? unit->Speed : 0);
    }
    // Reads back the mining speed and strength just written, so it has to follow both branches. A
    // ship that mines is not a combat unit however strong it is, and neither is one whose total
    // strength rounds to 0.
    m_combatUnitModel->SetValue(m_miningSpeedModel->Get() <= 0 && m_strengthModel->GetTotalStrength() > 0);
}

void UnitStatsModel::SetStatsOverride(const UnitStatsOverrideData& statsOverride) {
    m_miningSpeedModel->SetValue(statsOverride.ResourcesPerSecond * SecondsPerHour);
    // An override without strength shows none; the template's strength is not used in its place.
    if (statsOverride.Strength)
        m_strengthModel->SetValue(*statsOverride.Strength);
    else
        m_strengthModel->ClearValue();
    m_cargoCapacityModel->SetValue(statsOverride.CargoCapacity);
    m_speedModel->SetValue(statsOverride.TravelSpeed);
}

void UnitStatsModel::Clear() {
    m_sizeModel->SetValue(0);
    m_cargoCapacityModel->SetValue(0);
    m_miningSpeedModel->SetValue(0);
    m_hullModel->SetValue(0);
    m_speedModel->SetValue(0);
    m_strengthModel->ClearValue();
    m_combatUnitModel->SetValue(false);
}

// ---- UnitTemplateModel

UnitTemplateModel::UnitTemplateModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)), m_services(&services) {
    // The class proxies start out empty and are added once. SetData later hands the same proxies
    // back to the service to be repointed, so whatever is bound to them stays attached.
    const auto shared = services.GetProvider<ISharedModelService>();
    m_nameModel = Add<StringModel>("Name", "", true);
    m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    m_tierModel = Add<ShipTierModel>("Tier", services);
    m_statsModel = Add<UnitStatsModel>("Stats");
    m_hasClassStrengthModel = Add<BoolModel>("HasClassStrength", false);
    m_strongVsModel = AddModel(shared->GetEmptyUnitClassModelProxy("UnitClassStrongVs"));
    m_hasClassWeaknessModel = Add<BoolModel>("HasClassWeakness", false);
    m_weakVsModel = AddModel(shared->GetEmptyUnitClassModelProxy("UnitClassWeakVs"));
    m_unitClassModel = AddModel(shared->GetEmptyUnitClassModelProxy("UnitClass"));
    UpdateDefinitionData();
}

int UnitTemplateModel::Tier() const {
    return m_tierModel ? m_tierModel->Level() : 0;
}

void UnitTemplateModel::UpdateDefinitionData() {
    // All three are dropped first, so an early return leaves nothing of the former template. A
    // throw further down leaves only the parts found before it: an item without unit data still
    // has its template and item definition set.
    m_unitTemplate = nullptr;
    m_itemDefinition = nullptr;
    m_unitDefinition = nullptr;
    const auto services = m_services.Lock();
    // No name is a valid state and returns quietly, unlike a name that cannot be resolved, which
    // throws.
    if (m_unitTemplateName.IsNullOrEmpty() || !services) return;
    m_unitTemplate = DatabaseOf(*services)->TryGetDefinition(m_unitTemplateName);
    if (!m_unitTemplate)
        throw InvalidOperationError(fmt::format("Failed to find template: {}", m_unitTemplateName.View()));
    m_itemDefinition = m_unitTemplate->Current<ItemDefinitionData>();
    if (!m_itemDefinition)
        throw InvalidOperationError(fmt::format("Template {} does not have ItemDefinitionData (not actually an item?)",
                                                m_unitTemplateName.View()));
    m_unitDefinition = m_unitTemplate->Current<UnitDefinitionData>();
    if (!m_unitDefinition)
        throw InvalidOperationError(
            fmt::format("Item {} does not have UnitDefinitionData (not actually a unit?)", m_unitTemplateName.View()));
}

void UnitTemplateModel::SetData(const String& unitTemplateName, IServiceContext& services) {
    // Setting the same name again does nothing, so it cannot be used to reread a changed
    // definition.
    if (unitTemplateName == m_unitTemplateName.View()) return;
    m_unitTemplateName = unitTemplateName;
    // Must come after the name is stored, which it reads, and before the steps below, which use
    // the template and unit definition that it finds.
    UpdateDefinitionData();
    const auto shared = services.GetProvider<ISharedModelService>();
    const auto unit = m_unitDefinition ? m_unitDefinition->Unit : nullptr;
    m_nameModel->SetValue(m_unitTemplate ? m_unitTemplate->Name() : String(""));
    shared->GetUnitClassModelProxy(UnitClassModel::GetShipClassFromUnitTemplateName(m_unitTemplateName, services),
                                   m_unitClassModel);
    m_displayDataModel->SetData(m_unitTemplate ? m_unitTemplate->Current<UIDisplayData>() : nullptr);
    if (unit)
        m_tierModel->SetDataFromTierName(unit->Tier);
    else
        m_tierModel->ClearData();
    m_statsModel->SetUnitTemplate(m_unitTemplate, services);
    m_subclass = unit ? unit->SubClass : String("");

    // Gives the reference below something to bind to when there is no unit, so it has to live as
    // long as that reference.
    const std::vector<ShipClass> noClasses;
    const auto& classes = unit ? unit->Classes : noClasses;
    const ShipClass primary = classes.empty() ? ShipClass::Starfighter : classes.front();
    // Looks at the whole list and not just the primary class: a ship listed as Starfighter and
    // Miner gets no match-up, although Starfighter alone would have one.
    const bool support = Contains(classes, ShipClass::Cargo) || Contains(classes, ShipClass::Miner);
    // Flagships and frigates have no class they beat or lose to, so they show neither.
    const auto matchUp = support ? std::nullopt : StrongAndWeakAgainst(primary);
    // Without a match-up the proxies are left as they were, so a view has to check the two flags
    // below before it shows them.
    if (matchUp) {
        shared->GetUnitClassModelProxy(matchUp->first, m_strongVsModel);
        shared->GetUnitClassModelProxy(matchUp->second, m_weakVsModel);
    }
    m_hasClassStrengthModel->SetValue(matchUp.has_value());
    m_hasClassWeaknessModel->SetValue(matchUp.has_value());
}

// The pair holds the class that the ship beats, then the class that beats it. Starfighter beats
// Bomber, Bomber beats CapitalShip and CapitalShip beats Starfighter, so a change to one of these
// three must be mirrored in the others. Miner and Cargo stand outside that circle.
std::optional<std::pair<ShipClass, ShipClass>> UnitTemplateModel::StrongAndWeakAgainst(ShipClass primary) {
    switch (primary) {
        case ShipClass::Starfighter: return std::pair{ShipClass::Bomber, ShipClass::CapitalShip};
        case ShipClass::Bomber: return std::pair{ShipClass::CapitalShip, ShipClass::Starfighter};
        case ShipClass::CapitalShip: return std::pair{ShipClass::Starfighter, ShipClass::Bomber};
        case ShipClass::Miner: return std::pair{ShipClass::Miner, ShipClass::Starfighter};
        case ShipClass::Cargo: return std::pair{ShipClass::Cargo, ShipClass::Bomber};
        default: return std::nullopt;
    }
}

// ---- BuffedUnitModel

BuffedUnitModel::BuffedUnitModel(IServiceContext& services, String name)
    : ModelBase(std::move(name)), m_services(&services) {
    m_templateModel =
        AddModel(services.GetProvider<ISharedModelService>()->GetEmptyUnitTemplateModelProxy("TemplateData"));
    m_statsModel = Add<UnitStatsModel>("Stats");
}

void BuffedUnitModel::SetData(const String& unitTemplate, const Ref<UnitStatsOverrideData>& statsData,
                              IServiceContext& services) {
    const auto shared = services.GetProvider<ISharedModelService>();
    // The proxy is repointed before the stats are set, because TemplateModel reads through it. An
    // empty name leads to a null template, which clears the stats.
    if (unitTemplate.IsNullOrEmpty())
        shared->GetEmptyUnitTemplateModelProxy("TemplateData", m_templateModel);
    else
        shared->GetUnitTemplateModelProxy(unitTemplate, m_templateModel);
    const auto templateModel = TemplateModel();
    m_statsModel->SetData(templateModel ? Ref<IEntityTemplate>(templateModel->UnitTemplate()) : nullptr, statsData,
                          services);
}

Ref<UnitTemplateModel> BuffedUnitModel::TemplateModel() const {
    // Null when the proxy refers to no unit template, so callers have to check the result.
    return m_templateModel->TryCastReferencedModel<UnitTemplateModel>();
}

Ref<ModelBase> BuffedUnitModel::FindModel(const UIDataKey& key, const ModelQuery& query) {
    // The model's own children win over the template's. "Stats" therefore finds the stats with the
    // override applied, while a key that only the template has, such as "Tier", is passed on to
    // it.
    if (auto own = ModelBase::FindModel(key, query)) return own;
    const auto templateModel = TemplateModel();
    return templateModel ? templateModel->FindModel(key, query) : nullptr;
}

// ---- UnitStackModel

UnitStackModel::UnitStackModel(String collectionName, IServiceContext& services, const String& unitTemplateName,
                               int64_t currentUnits, int64_t maxUnits)
    : NamedModelCollection(std::move(collectionName)) {
    m_unit = AddModel(Make<BuffedUnitModel>(services, "Unit"));
    // No override is given, so a stack shows the template's plain stats.
    m_unit->SetData(unitTemplateName, nullptr, services);
    m_amounts = Add<SoftBoundedNumberModel>("Amounts", Value(int64_t{0}), Value(currentUnits), Value(maxUnits));
}

void UnitStackModel::SetAmount(int64_t numUnits) {
    m_amounts->SetRange(0.0f, static_cast<float>(numUnits), static_cast<float>(numUnits));
}

// ---- FleetAssignedUnitsModel

FleetAssignedUnitsModel::FleetAssignedUnitsModel(IServiceContext& services, String collectionName)
    : ListModelCollection(std::move(collectionName)), m_services(&services) {}

void FleetAssignedUnitsModel::SetUnits(Units availableUnits, Units assignedUnits) {
    m_availableUnits = std::move(availableUnits);
    m_assignedUnits = std::move(assignedUnits);
    const auto services = m_services.Lock();
    // Both lists are needed; if either is null, or the services are gone, the rows already shown
    // stay as they are.
    if (!services || !m_availableUnits || !m_assignedUnits) return;
    const auto& available = *m_availableUnits;
    const auto& assigned = *m_assignedUnits;
    // The lists run in parallel: entry i of the assigned units belongs to entry i of the available
    // ones. The row count comes from the available list, so the assigned list must be at least as
    // long. The first callback refills an existing row and the second makes a new one.
    SetRange<UnitStackModel>(
        CountOf(available),
        [&](const Ref<UnitStackModel>& stack, int i) {
            stack->SetAmount(At(assigned, i)->Amount);
            stack->Unit()->SetData(At(available, i)->Item, nullptr, *services);
        },
        [&](int i) {
            auto stack = Make<UnitStackModel>("AssignedUnitModel", *services, At(available, i)->Item,
                                              At(available, i)->Amount, At(assigned, i)->Amount);
            // Both actions are enabled when a row is made; refilling a row leaves them alone.
            stack->SetActionContextValue("AddToFleet", ActionContextValue::Valid);
            stack->SetActionContextValue("RemoveFromFleet", ActionContextValue::Valid);
            return stack;
        });
}

}  // namespace Brask
