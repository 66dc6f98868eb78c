/*
 * Builds and fills the rows of a building's level table, each holding the values shown for one
 * level and the gain at the next. A building or template name is resolved to a building type, the
 * type to an entry of a static table, and that entry's function makes the row, with a default row
 * when no entry matches. Every row passes through three steps in a fixed order: the constructor
 * looks up shared data, CreateModel adds the named sub-models, and UpdateModel computes the values
 * and writes them into those sub-models. The setters keep a plain copy of each value beside its
 * sub-model, and that copy decides whether a new value is written and feeds later differences.
 */
#include "screens/base/buildings/building_level_info_models.h"

#include <cmath>
#include <limits>

#include "components/definitions/buildings.h"
#include "core/numbers.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/ui/display_utils.h"

namespace Brask {

// Only stores its arguments. The sub-models have to wait, because CreateModel calls the virtual
// GetTemplateKey and GetCurrentLevel, which cannot reach a derived class while this base is still
// being constructed. The services are held weakly, so a row does not keep them alive.
LevelInfoModel::LevelInfoModel(String collectionName, int level, IServiceContext& services)
    : NamedModelCollection(std::move(collectionName)), m_level(level), m_services(&services) {}

void LevelInfoModel::CreateModel() {
    Add<StringModel>("TemplateType", GetTemplateKey());
    Add<IntModel>("Level", m_level);
    // Evaluated once, when the row is built. A building that levels up later does not move the
    // mark to another row.
    Add<BoolModel>("IsCurrentLevel", GetCurrentLevel() == m_level);
}

// The sub-models must all exist before Refresh, which writes to each of them without a check. With
// null data Refresh is skipped and they keep the values they were added with.
BuildingActionInfoModel::BuildingActionInfoModel(String collectionName, const Ref<BuildingActionInfoData>& actionData)
    : NamedModelCollection(std::move(collectionName)), m_actionData(actionData) {
    m_iconModel = Add<SimpleImageModel>("Image");
    m_primaryActionModel = Add<StringModel>("PrimaryAction", "", true);
    m_secondaryActionModel = Add<StringModel>("SecondaryAction", "", true);
    m_hasSecondayActionModel = Add<BoolModel>("HasSecondayAction");
    if (m_actionData) Refresh();
}

// The test is on the reference, so changing fields inside the object already held shows nothing.
// Only passing a different object, or null, triggers a refresh.
void BuildingActionInfoModel::SetActionData(const Ref<BuildingActionInfoData>& actionData) {
    if (actionData == m_actionData) return;
    m_actionData = actionData;
    Refresh();
}

// Rewrites all four values together, so nothing of the previous building's action remains. Null
// data blanks the icon and both texts and sets the flag to false; a null icon inside valid data is
// replaced by an empty string.
void BuildingActionInfoModel::Refresh() {
    const auto& data = m_actionData;
    m_iconModel->SetValue(data && !data->Icon.IsNull() ? data->Icon : String(""));
    m_primaryActionModel->SetValue(data ? data->PrimaryAction : String(""));
    m_secondaryActionModel->SetValue(data ? data->SecondaryAction : String(""));
    m_hasSecondayActionModel->SetValue(data && !data->SecondaryAction.IsNullOrEmpty());
}

void BuildingActionInfoModel::OnDispose() {
    m_actionData = nullptr;
    NamedModelCollection::OnDispose();
}

// The difference is computed here from the parameters, so the models start out consistent: 1000
// now and 1500 next gives a delta of 500. The display data may be null, as it is when the vault
// row creates these.
ResourceCapacityModel::ResourceCapacityModel(String collectionName, const Ref<UIDisplayData>& displayData,
                                             int64_t capacity, int64_t nextCapacity)
    : NamedModelCollection(std::move(collectionName)),
      m_displayData(displayData),
      m_capacity(capacity),
      m_nextCapacity(nextCapacity),
      m_delta(nextCapacity - capacity) {
    m_displayDataModel = Add<UIDisplayDataModel>("DisplayData", displayData);
    m_capacityModel = Add<LongModel>("Capacity", m_capacity);
    m_nextCapacityModel = Add<LongModel>("NextCapacity", m_nextCapacity);
    m_deltaModel = Add<LongModel>("Delta", m_delta);
}

void ResourceCapacityModel::SetDisplayData(const Ref<UIDisplayData>& displayData) {
    if (displayData == m_displayData) return;
    m_displayData = displayData;
    m_displayDataModel->SetData(displayData);
}

// The new amount has to be stored before SetDelta, which reads the fields and not the argument.
// With 1000 and 1500 held, setting the capacity to 1200 changes the delta from 500 to 300.
// SetNextCapacity follows the same order.
void ResourceCapacityModel::SetCapacity(int64_t capacity) {
    if (capacity == m_capacity) return;
    m_capacity = capacity;
    m_capacityModel->SetValue(capacity);
    SetDelta();
}

void ResourceCapacityModel::SetNextCapacity(int64_t nextCapacity) {
    if (nextCapacity == m_nextCapacity) return;
    m_nextCapacity = nextCapacity;
    m_nextCapacityModel->SetValue(nextCapacity);
    SetDelta();
}

void ResourceCapacityModel::SetDelta() {
    m_delta = WrappingSubtract(m_nextCapacity, m_capacity);
    m_deltaModel->SetValue(m_delta);
}

// Drops this class's references before the base disposes the collection. The setters write through
// these pointers, so none of them may be called afterwards.
void ResourceCapacityModel::OnDispose() {
    m_displayData = nullptr;
    m_displayDataModel = nullptr;
    m_capacityModel = m_nextCapacityModel = m_deltaModel = nullptr;
    NamedModelCollection::OnDispose();
}

namespace {

/// Equal within a millionth of the larger, or a few of the smallest floats.
bool RateEquals(float a, float b) {
    const float tolerance =
        std::max(0.000001f * std::max(std::abs(a), std::abs(b)), 8 * std::numeric_limits<float>::denorm_min());
    return std::abs(b - a) < tolerance;
}

}  // namespace

// Fetches the capacity entries for this level and the one after it, so that the row can show the
// gain. Without a template name the tables and entries stay null, and code that reads them has to
// allow for that. The entity may also be null, when the row describes a template and not a
// building that exists.
BuildingLevelInfoModel::BuildingLevelInfoModel(String collectionName, const String& buildingTemplate, int level,
                                               const Ref<RuntimeEntity>& entity, IServiceContext& services)
    : LevelInfoModel(std::move(collectionName), level, services), m_entity(entity) {
    m_playerBaseService = services.GetProvider<IPlayerBaseUtilityService>();
    if (buildingTemplate.IsNullOrEmpty()) return;
    m_buildingTemplate = buildingTemplate;
    m_capacityTable = m_playerBaseService->GetBuildingCapacityTableData(buildingTemplate);
    m_capacityEntryData = m_playerBaseService->GetBuildingCapacityEntryData(buildingTemplate, level);
    m_nextCapacityEntryData = m_playerBaseService->GetBuildingCapacityEntryData(buildingTemplate, level + 1);
    m_levelTable = m_playerBaseService->GetBuildingLevelTableDataForBuilding(buildingTemplate);
}

// The base models come first, then the ones that every building row shares. Display and action
// models are added even when there is no template, with null data, so the set of names is the same
// for each row. The service provider must still be alive here, since the locked reference is
// dereferenced without a check.
void BuildingLevelInfoModel::CreateModel() {
    LevelInfoModel::CreateModel();
    const auto services = m_services.Lock();
    m_rateUnitModel = Add<StringModel>("RateUnit", m_rateUnit, true);
    const auto display =
        m_buildingTemplate.IsNullOrEmpty() ? nullptr : m_playerBaseService->GetBuildingDisplayData(m_buildingTemplate);
    Add<UIDisplayDataModel>("DisplayData", display, *services);
    const auto definition = m_buildingTemplate.IsNullOrEmpty()
                                ? nullptr
                                : m_playerBaseService->GetBuildingDefinitionData(m_buildingTemplate);
    Add<BuildingActionInfoModel>("ActionData", definition ? definition->BuildingActionInfo : nullptr);
    m_currentProductionRateModel = Add<FloatModel>("CurrentProductionRate");
    m_nextProductionRateModel = Add<FloatModel>("NextProductionRate");
    m_increasingRateModel = Add<FloatModel>("IncreasingProductionRate");
    m_itemListModelCollection = Add<ListModelCollection>("Items");
}

// A row made from a template name alone has no entity and gets -1, so it is not marked as current
// for any level from 0 up. The same answer is given after disposal, when both references are gone.
int BuildingLevelInfoModel::GetCurrentLevel() const {
    return m_entity && m_playerBaseService ? m_playerBaseService->GetBuildingLevel(m_entity) : -1;
}

void BuildingLevelInfoModel::SetRateUnit(const String& rateUnit) {
    if (rateUnit == m_rateUnit) return;
    m_rateUnit = rateUnit;
    m_rateUnitModel->SetValue(rateUnit);
}

// Compares with the last stored rate, not the last one offered, so small steps that are each
// ignored still register once their sum passes the tolerance. Stored rates start at 0, so a first
// rate of 0 writes nothing. The other two rate setters behave the same way. All three need
// CreateModel to have run.
void BuildingLevelInfoModel::SetCurrentRate(float rate) {
    if (RateEquals(m_curentProductionRate, rate)) return;
    m_curentProductionRate = rate;
    m_currentProductionRateModel->SetValue(rate);
}

void BuildingLevelInfoModel::SetNextRate(float rate) {
    if (RateEquals(m_nextProductionRate, rate)) return;
    m_nextProductionRate = rate;
    m_nextProductionRateModel->SetValue(rate);
}

void BuildingLevelInfoModel::SetIncreaseInRate(float rate) {
    if (RateEquals(m_increaseInRate, rate)) return;
    m_increaseInRate = rate;
    m_increasingRateModel->SetValue(rate);
}

// An empty result means that the category is not listed, which callers must tell apart from a
// listed amount of 0. Null elements are skipped, and if a category appears twice the first one
// wins.
std::optional<int64_t> BuildingLevelInfoModel::CapacityAmountOf(const Ref<BuildingItemCapacityEntryData>& entry,
                                                                std::string_view category) {
    if (!entry) return std::nullopt;
    for (const auto& capacity : entry->Capacities) {
        if (capacity && capacity->ItemCategory.View() == category) return capacity->Amount;
    }
    return std::nullopt;
}

std::optional<float> BuildingLevelInfoModel::CapacityOf(const Ref<BuildingItemCapacityEntryData>& entry,
                                                        std::string_view category) {
    const auto amount = CapacityAmountOf(entry, category);
    return amount ? std::optional(static_cast<float>(*amount)) : std::nullopt;
}

// The current rate must be set first, because the increase is taken from CurrentRate. Amounts of 5
// and 8 give 5, 8 and an increase of 3. At the last level there is no next entry, so next and
// increase stay at 0. If only the current amount is missing, the increase equals the whole next
// amount.
void BuildingLevelInfoModel::SetCapacityRates(std::string_view category) {
    if (const auto current = CapacityOf(m_capacityEntryData, category)) SetCurrentRate(*current);
    if (const auto next = CapacityOf(m_nextCapacityEntryData, category)) {
        SetNextRate(*next);
        SetIncreaseInRate(*next - CurrentRate());
    }
}

// Releases the references in this class and the weak one in its base, then hands over to the base.
// GetCurrentLevel checks for the cleared references, but the UpdateModel overrides that use the
// service do not, so a row cannot be refilled after this.
void BuildingLevelInfoModel::OnDispose() {
    m_services = nullptr;
    m_capacityTable = nullptr;
    m_capacityEntryData = m_nextCapacityEntryData = nullptr;
    m_levelTable = nullptr;
    m_playerBaseService = nullptr;
    m_entity = nullptr;
    LevelInfoModel::OnDispose();
}

namespace {

using BuildingLevelInfoModelUtils::Round;

/// Completes a row class: made, its sub-models added, and filled by the caller.
template <class Row>
Ref<BuildingLevelInfoModel> CreateRow(const String& buildingTemplate, int level, const Ref<RuntimeEntity>& entity,
                                      IServiceContext& services) {
    // Every row gets the same collection name, so rows are told apart by their "Level" value and
    // not by name.
    auto row = Make<Row>(BuildingLevelInfoModelUtils::LEVEL_INFO_NAME, buildingTemplate, level, entity, services);
    row->Complete();
    return row;
}

/// The shared constructor and the step that adds the sub-models once the row's class is complete.
class LevelRow : public BuildingLevelInfoModel {
public:
    LevelRow(String name, const String& buildingTemplate, int level, const Ref<RuntimeEntity>& entity,
             IServiceContext& services)
        : BuildingLevelInfoModel(std::move(name), buildingTemplate, level, entity, services) {}
    // Makes the protected CreateModel callable from CreateRow once the object is fully
    // constructed. Only then does the virtual call reach overrides such as the vault row's, and
    // the right template key.
    void Complete() { CreateModel(); }
};

/// Rows whose rate is the capacity of one item category.
template <const char* Category, const char* TemplateKey>
class CapacityLevelInfoModel final : public LevelRow {
public:
    using LevelRow::LevelRow;
    String GetTemplateKey() const override { return TemplateKey; }
    void UpdateModel() override { SetCapacityRates(Category); }
};

// These are named arrays because a string literal cannot be a template argument of pointer type.
// The categories are compared with ItemCategory character by character, case included, so a
// changed spelling makes the lookup find nothing and leaves the rates at 0.
constexpr char COMMANDERS[] = "commanders", FLEET_SLOTS[] = "fleets", RESEARCH_ITEM[] = "researchItems",
               UNITS[] = "units";
constexpr char CANTINA_KEY[] = "Cantina", COMMAND_TOWER_KEY[] = "CommandTower", RESEARCH_KEY[] = "ResearchLab",
               HANGER_KEY[] = "Hanger";

using CantinaLevelInfoModel = CapacityLevelInfoModel<COMMANDERS, CANTINA_KEY>;
using CommandTowerLevelInfoModel = CapacityLevelInfoModel<FLEET_SLOTS, COMMAND_TOWER_KEY>;
using ResearchLevelInfoModel = CapacityLevelInfoModel<RESEARCH_ITEM, RESEARCH_KEY>;
using ShipHangerLevelInfoModel = CapacityLevelInfoModel<UNITS, HANGER_KEY>;

class HeadquartersLevelInfoModel final : public LevelRow {
public:
    using LevelRow::LevelRow;
    String GetTemplateKey() const override { return "Headquarters"; }
    void UpdateModel() override {
        const int current = m_playerBaseService->NumOpenSlotsAtLevel(m_level);
        const int next = m_playerBaseService->NumOpenSlotsAtLevel(m_level + 1);
        SetCurrentRate(static_cast<float>(current));
        SetNextRate(static_cast<float>(next));
        // Subtracted as integers before the conversion, so the increase is exact: 3 slots now and
        // 5 at the next level show 2.
        SetIncreaseInRate(static_cast<float>(next - current));
    }
};

class ResourceGeneratorsLevelInfoModel final : public LevelRow {
public:
    using LevelRow::LevelRow;
    String GetTemplateKey() const override { return "ResourceGenerator"; }
    void UpdateModel() override {
        SetRateUnit(ResourceUtil::RATE_HOUR_STRING);
        const auto current = m_playerBaseService->GetResourceGeneratorEntry(m_buildingTemplate, m_level);
        const auto next = m_playerBaseService->GetResourceGeneratorEntry(m_buildingTemplate, m_level + 1);
        const float currentRate = Round(ResourceUtil::PerSecondToPerHour(current ? current->Rate : 0));
        // Without a next entry the next rate repeats the current one, so a last level at 900 shows
        // 900 and an increase of 0. A missing current entry counts as a rate of 0. Both rates are
        // rounded before the subtraction, so the increase agrees with the two numbers shown.
        const float nextRate = next ? Round(ResourceUtil::PerSecondToPerHour(next->Rate)) : currentRate;
        SetCurrentRate(currentRate);
        SetNextRate(nextRate);
        SetIncreaseInRate(nextRate - currentRate);
    }
};

class ResourceVaultLevelInforModel final : public LevelRow {
public:
    using LevelRow::LevelRow;
    String GetTemplateKey() const override { return "ResourceVault"; }
    // Adds one sub-model for each listed category instead of setting a rate, so a second call
    // would add them all again. A category that the next level does not list is given its present
    // amount, which makes its delta 0.
    void UpdateModel() override {
        if (m_capacityEntryData) {
            for (const auto& capacity : m_capacityEntryData->Capacities) {
                if (!capacity) continue;
                // Whole amounts: a float would round a vault's capacity above 16,777,216.
                const auto next = CapacityAmountOf(m_nextCapacityEntryData, capacity->ItemCategory.View());
                m_resources->Add<ResourceCapacityModel>(capacity->ItemCategory, nullptr, capacity->Amount,
                                                        next.value_or(capacity->Amount));
            }
        }
        SetCurrentRate(0);
    }

protected:
    // Creates the collection that UpdateModel adds to, so it has to run before the row is filled.
    void CreateModel() override {
        LevelRow::CreateModel();
        m_resources = Add<NamedModelCollection>("Resources");
    }

private:
    Ref<NamedModelCollection> m_resources;
};

/// Repair bonuses, in percent; the flagship platform shows its own the same way.
class ShipRepairLevelInfoModel : public LevelRow {
public:
    // The base constructor has already obtained the service that is used here. If there is no
    // template both entries stay null, and UpdateModel then sets nothing but the unit.
    ShipRepairLevelInfoModel(String name, const String& buildingTemplate, int level, const Ref<RuntimeEntity>& entity,
                             IServiceContext& services)
        : LevelRow(std::move(name), buildingTemplate, level, entity, services) {
        if (buildingTemplate.IsNullOrEmpty()) return;
        m_unitRepairEntry = m_playerBaseService->GetBuildingUnitRepairEntryData(buildingTemplate, level);
        m_nextUnitRepairEntry = m_playerBaseService->GetBuildingUnitRepairEntryData(buildingTemplate, level + 1);
    }
    String GetTemplateKey() const override { return "Repair"; }
    void UpdateModel() override {
        SetRateUnit(ResourceUtil::RATE_PERCENT_STRING);
        // The bonus is stored as a fraction: 0.25 here and 0.5 at the next level show 25, 50 and
        // an increase of 25. The current rate goes first because the increase is read back from
        // it.
        if (m_unitRepairEntry) SetCurrentRate(Round(m_unitRepairEntry->RepairTimeBonus * 100));
        if (m_nextUnitRepairEntry) {
            SetNextRate(Round(m_nextUnitRepairEntry->RepairTimeBonus * 100));
            SetIncreaseInRate(NextRate() - CurrentRate());
        }
    }

private:
    Ref<BuildingUnitRepairEntryData> m_unitRepairEntry;
    Ref<BuildingUnitRepairEntryData> m_nextUnitRepairEntry;
};

class FlagshipPlatformLevelInfoModel final : public ShipRepairLevelInfoModel {
public:
    using ShipRepairLevelInfoModel::ShipRepairLevelInfoModel;
};

class ShipyardLevelInfoModel final : public LevelRow {
public:
    using LevelRow::LevelRow;
    String GetTemplateKey() const override { return "Shipyard"; }
    void UpdateModel() override {
        const auto current = m_playerBaseService->GetBuildingUnitTrainerEntryData(m_buildingTemplate, m_level);
        const auto next = m_playerBaseService->GetBuildingUnitTrainerEntryData(m_buildingTemplate, m_level + 1);
        // A level without a training entry has no bonus to show.
        if (current) SetCurrentRate(Round(current->SpeedBonus * 100));
        if (next) {
            SetNextRate(Round(next->SpeedBonus * 100));
            SetIncreaseInRate(NextRate() - CurrentRate());
        }
    }
};

class BuildingRewardLevelInfoModel final : public LevelRow {
public:
    using LevelRow::LevelRow;
    String GetTemplateKey() const override { return "TechShop"; }
    // Counts rewards cumulatively, where index i of the table holds what is gained on reaching
    // level i + 1. With 2, 0 and 3 rewards, level 2 shows 2 now, 5 next and an increase of 3. Null
    // levels count as no rewards.
    void UpdateModel() override {
        if (!m_levelTable) {
            SetCurrentRate(0);
            SetNextRate(0);
            return;
        }
        const auto& levels = m_levelTable->Levels;
        const int n = CountOf(levels);
        auto rewards = [&](int index) { return levels[index] ? CountOf(levels[index]->RewardsForAchievingLevel) : 0; };
        int current = 0;
        // The bound keeps a level beyond the table from reading past its end; such a row shows the
        // total of all levels. A negative level adds nothing.
        for (int i = 0; i < std::min(n, m_level); ++i) current += rewards(i);
        // Index m_level is the next level's entry. At the last level, 3 in a table of three, the
        // index is out of range and next stays equal to current.
        const int next = m_level >= 0 && m_level < n ? current + rewards(m_level) : current;
        SetCurrentRate(static_cast<float>(current));
        SetNextRate(static_cast<float>(next));
        SetIncreaseInRate(static_cast<float>(next - current));
    }
};

// Stands in for types without a row class. It still carries the picture, action texts and level,
// while its rates stay at 0.
class DefaultBuildingLevelInfoModel final : public LevelRow {
public:
    using LevelRow::LevelRow;
    String GetTemplateKey() const override { return "Default"; }
    void UpdateModel() override {}
};

/// In the order in which a type is looked up; no type is served twice.
const std::vector<LevelInfoRowType>& AllModelTypes() {
    // Built on first use and never changed afterwards, so the pointers to its entries that the
    // lookup returns stay valid. A new building type needs an entry here, or it gets the default
    // row.
    static const std::vector<LevelInfoRowType> s_allModelTypes = {
        {{BuildingType::Cantina}, &CreateRow<CantinaLevelInfoModel>},
        {{BuildingType::CommandTower}, &CreateRow<CommandTowerLevelInfoModel>},
        {{BuildingType::Headquarters}, &CreateRow<HeadquartersLevelInfoModel>},
        {{BuildingType::Chromium, BuildingType::Credits, BuildingType::Ferralloy, BuildingType::Polymerite,
          BuildingType::Xenthar},
         &CreateRow<ResourceGeneratorsLevelInfoModel>},
        {{BuildingType::Vault}, &CreateRow<ResourceVaultLevelInforModel>},
        {{BuildingType::Hangar}, &CreateRow<ShipHangerLevelInfoModel>},
        {{BuildingType::ShipRepair}, &CreateRow<ShipRepairLevelInfoModel>},
        {{BuildingType::Shipyard}, &CreateRow<ShipyardLevelInfoModel>},
        {{BuildingType::ResearchLab}, &CreateRow<ResearchLevelInfoModel>},
        {{BuildingType::FlagshipPlatform}, &CreateRow<FlagshipPlatformLevelInfoModel>},
        {{BuildingType::Materials}, &CreateRow<BuildingRewardLevelInfoModel>},
    };
    return s_allModelTypes;
}

}  // namespace

namespace BuildingLevelInfoModelUtils {

// Halves are handled by hand because std::round sends them away from zero. 0.03125 scales to
// 312.5, whose whole part is even, and gives 0.0312; 0.09375 scales to 937.5, which is odd, and
// gives 0.0938. The fraction has the sign of the value, so negative halves move the same way.
float Round(float value) {
    const float scaled = value * 10000.0f;
    float integral = 0;
    const float fraction = std::modf(scaled, &integral);
    float rounded;
    if (std::abs(fraction) == 0.5f) {
        rounded = std::fmod(integral, 2.0f) == 0 ? integral : integral + (fraction > 0 ? 1.0f : -1.0f);
    } else {
        rounded = std::round(scaled);
    }
    return rounded / 10000.0f;
}

Ref<BuildingLevelInfoModel> GetLevelInfoModel(const Ref<RuntimeEntity>& building, int level,
                                              IServiceContext& services) {
    const String buildingTemplate = building ? building->TemplateName() : String("");
    return GetLevelInfoModelForType(GetBuildingInfoModelTypeFromEntity(buildingTemplate, services), buildingTemplate,
                                    building, level, services);
}

// Describes a building type without a building: the null entity means that no row built this way
// is marked as the current level.
Ref<BuildingLevelInfoModel> GetLevelInfoModel(const String& buildingTemplate, int level, IServiceContext& services) {
    return GetLevelInfoModelForType(GetBuildingInfoModelTypeFromEntity(buildingTemplate, services), buildingTemplate,
                                    nullptr, level, services);
}

const LevelInfoRowType* GetBuildingInfoModelTypeFromEntity(const String& buildingTemplate, IServiceContext& services) {
    const auto base = services.GetProvider<IPlayerBaseUtilityService>();
    return GetBuildingModelTypeFromBuildingType(base->GetBuildingType(buildingTemplate));
}

const LevelInfoRowType* GetBuildingModelTypeFromBuildingType(BuildingType type) {
    for (const auto& rowType : AllModelTypes()) {
        if (Contains(rowType.Types, type)) return &rowType;
    }
    return nullptr;
}

// The row returned is already filled. UpdateModel can follow directly because both branches go
// through CreateRow, which adds the sub-models; any other Create function must do the same.
Ref<BuildingLevelInfoModel> GetLevelInfoModelForType(const LevelInfoRowType* rowType, const String& buildingTemplate,
                                                     const Ref<RuntimeEntity>& building, int level,
                                                     IServiceContext& services) {
    auto row = rowType ? rowType->Create(buildingTemplate, level, building, services)
                       : CreateRow<DefaultBuildingLevelInfoModel>(buildingTemplate, level, building, services);
    row->UpdateModel();
    return row;
}

}  // namespace BuildingLevelInfoModelUtils
}  // namespace Brask
