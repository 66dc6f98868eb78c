/*
 * Fills one faction's configuration from its templates and answers look-ups on it. `Initialize`
 * resolves the build menu, copies the configuration component and then makes the screen model;
 * `InitializeBuildingSlots` adds the slots and puts their buildings into the same list. Both
 * append, so a refill needs `CleanUp` first or the earlier buildings and slots stay in the lists.
 */
#include "definitions/faction_config.h"

#include "components/definitions/faction.h"
#include "contracts/first_session/i_ftue_service.h"
#include "core/engine_log.h"
#include "foundation/service_context.h"

namespace Brask {
namespace {

// One linear scan serves names, types and ids. `T` is deduced from both the list and the field, so
// the field must be declared in the listed type itself: one inherited from a base would not
// compile. The items are dereferenced, so the list must hold no nulls.
template <class T, class Field, class Wanted>
Ref<T> FindFirst(const std::vector<Ref<T>>& list, Field T::* field, const Wanted& wanted) {
    auto found = std::ranges::find_if(list, [&](const Ref<T>& item) { return (*item).*field == wanted; });
    return found == list.end() ? nullptr : *found;
}

}  // namespace

FactionConfig::FactionConfig(Ref<IDefinitionDatabase> definitionDatabase, IServiceContext& services)
    : m_definitionDatabase(std::move(definitionDatabase)), m_services(&services) {}

// A template without `FactionConfigurationData` leaves the previous or default data in place, but
// the display data and the model are still replaced.
void FactionConfig::Initialize(const EntityTemplate& entityTemplate, const String& modelName, const String& id) {
    if (auto data = entityTemplate.Current<FactionConfigurationData>()) {
        // Each part is optional. Buildings are appended, whereas the two unit lists below replace
        // what was there.
        if (data->BuildMenu) AddBuildings(data->BuildMenu->Buildings);
        if (data->TrainableUnits) m_trainableUnits = data->TrainableUnits->Units;
        if (data->RepairableUnits) m_repairableUnits = data->RepairableUnits->Units;
        m_data = Make<FactionConfigurationData>(*data);
    }
    m_displayData = entityTemplate.Current<UIDisplayData>();

    // The model reads this configuration, so it comes last. Its failure must not stop the other factions.
    m_model = nullptr;
    // `m_model` is already null here, so a failure leaves it null and not pointing to a model from
    // an earlier fill.
    CatchAndLog("FactionConfig", [&] {
        m_model = FactionModelFactories::Create("FactionModel", modelName, id, Ref<IFactionConfig>(this),
                                                id == Faction::None, *m_services.Lock());
    });
}

void FactionConfig::InitializeBuildingSlots(const EntityTemplate& entityTemplate, bool isDominion,
                                            bool isNewCommonwealth) {
    auto data = entityTemplate.Current<BuildingSlotConfigurationData>();
    if (!data || !(isDominion || isNewCommonwealth)) return;
    for (const auto& record : data->BuildingSlots->BuildingSlots) {
        auto slot = Make<BuildingSlotDefinition>();
        slot->SlotID = record->Id;
        slot->Requirements = record->Requirements;
        slot->Data = record;
        // `isDominion` wins if both flags are set. The same objects also go into `m_buildings`, so
        // look-ups by name or type find slot buildings too.
        slot->Buildings = AddBuildings(isDominion ? record->DominionBuildings : record->NewCommonwealthBuildings);
        m_buildingSlots.push_back(slot);
    }
}

// `m_data` is kept because the accessors dereference it without a test.
void FactionConfig::CleanUp() {
    m_buildings.clear();
    m_buildingSlots.clear();
    m_trainableUnits.clear();
}

// The first session is recognised by the presence of an `IFTUEService`, tested on each call, so
// the answer can change while the game runs. Once the services are gone, the regular capital is
// used.
String FactionConfig::CapitalSector() const {
    const auto services = m_services.Lock();
    const bool inFTUE = services && services->TryGetServiceProvider<IFTUEService>();
    return inFTUE ? m_data->FtueCapitalSector : m_data->CapitalSector;
}

Ref<BuildingDefinition> FactionConfig::GetBuildingDefinition(std::string_view buildingTemplate) const {
    return FindFirst(m_buildings, &BuildingDefinition::Name, buildingTemplate);
}

Ref<BuildingDefinition> FactionConfig::GetBuildingDefinitionByType(BuildingType buildingType) const {
    return FindFirst(m_buildings, &BuildingDefinition::BuildingType, buildingType);
}

Ref<BuildingSlotDefinition> FactionConfig::GetBuildingSlotData(int slotId) const {
    return FindFirst(m_buildingSlots, &BuildingSlotDefinition::SlotID, slotId);
}

Ref<TrainableUnitEntryData> FactionConfig::GetTrainableUnit(std::string_view unitName) const {
    return FindFirst(m_trainableUnits, &TrainableUnitEntryData::Unit, unitName);
}

Ref<RepairableUnitEntryData> FactionConfig::GetRepairableUnit(std::string_view unitName) const {
    return FindFirst(m_repairableUnits, &RepairableUnitEntryData::Unit, unitName);
}

String FactionConfig::GetPlayerTitleDisplayName(PlayerTitleType titleType) const {
    auto title = Titles().GetOrDefault(titleType);
    // A title that is listed but has no display fields also gives an empty text.
    return title && title->UIDisplayFields ? title->UIDisplayFields->DisplayName : "";
}

// Names that don't resolve are skipped: of two names with one unknown, the result holds one
// building. Duplicates are kept, and each occurrence gets an object of its own, so compare
// buildings by name and not by reference.
std::vector<Ref<BuildingDefinition>> FactionConfig::AddBuildings(const std::vector<String>& names) {
    std::vector<Ref<BuildingDefinition>> added;
    for (const String& name : names) {
        if (auto building = ResolveBuilding(name)) added.push_back(building);
    }
    m_buildings.insert(m_buildings.end(), added.begin(), added.end());
    return added;
}

Ref<BuildingDefinition> FactionConfig::ResolveBuilding(const String& name) const {
    auto definition = m_definitionDatabase->TryGetDefinition(name);
    // An unknown name is dropped without a warning; only a known template that lacks a part is
    // logged below.
    if (!definition) return nullptr;

    auto prefab = definition->Current<StreamedPrefabData>();
    auto data = definition->Current<BuildingDefinitionData>();
    // Without `data` there are no `levels` either, so the test below covers all three parts.
    auto levels = data ? m_definitionDatabase->FindData<BuildingLevelTableData>(data->LevelTable) : nullptr;
    if (!prefab || !levels) {
        // `data` is tested first, because a missing table is then only a consequence: a template
        // with neither component is reported as lacking its building definition.
        const char* missing = !data ? "building definition" : !prefab ? "prefab" : "level table";
        EngineLog::Warning(fmt::format("Building {} is left out: it has no {}", name, missing));
        return nullptr;
    }

    auto building = Make<BuildingDefinition>();
    building->Name = name;
    building->PrefabName = prefab->PrefabName;
    building->Tags = data->Tags;
    building->BuildingType = data->BuildingType;
    building->BuildingLevelTable = levels;
    return building;
}

}  // namespace Brask
