/*
 * Builds info panels that show a title, an action text and one row per level, for buildings and
 * for the slots a commander's flagship gains. InfoDataProvider::Initialize fixes the order: it
 * calls OnInitialize to load the data, creates the models, fills them from overridable getters and
 * lastly has PopulateLevelInfoList add the rows. The building and flagship providers supply those
 * steps from the selected entity. The flagship rows rest on helpers that turn absolute slot counts
 * per level into gains. A small separate provider backs the building move screen, whose one action
 * is to cancel.
 */
#include "screens/base/buildings/building_info_providers.h"

#include "components/definitions/buildings.h"
#include "components/definitions/research.h"
#include "components/definitions/shared.h"
#include "components/definitions/units.h"
#include "components/messages/commanders.h"
#include "components/messages/player_base.h"
#include "contracts/navigation/i_navigation_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/inventory/loot_util.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {

void InfoDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Runs before the models are made, because the getters and PopulateLevelInfoList below read
    // the entity and tables that a derived class loads here.
    OnInitialize();
    m_infoModel = Add<NamedModelCollection>(InfoModelName());
    m_levelInfoList = m_infoModel->Add<TreeModelCollection>("Levels", true);
    m_displayData = m_infoModel->Add<UIDisplayDataModel>("DisplayData", nullptr, services);
    m_actionInfo = m_infoModel->Add<BuildingActionInfoModel>("ActionData", nullptr);
    m_isMaxLevelModel = m_infoModel->Add<BoolModel>("IsMaxLevel");
    m_useTwoPartTitleModel = m_infoModel->Add<BoolModel>("UseTwoPartTitle");
    m_currentLevelModel = m_infoModel->Add<IntModel>("Level", -1);
    m_displayData->SetData(DisplayData());
    m_displayData->SetDescriptionParameters(services, DisplayDataParameters());
    m_actionInfo->SetActionData(ActionInfoData());
    m_isMaxLevelModel->SetValue(IsMaxLevel());
    m_useTwoPartTitleModel->SetValue(UseTwoPartTitle());
    m_currentLevelModel->SetValue(CurrentLevel());
    // Rows are appended by PopulateLevelInfoList, so the root has to be empty first or old rows
    // would stay in front of the new ones.
    m_levelInfoList->GetRoot()->ClearChildren();
    PopulateLevelInfoList();
}

void BuildingInfoDataProvider::OnInitialize() {
    auto& services = Services();
    m_playerBaseUtilityService = services.GetProvider<IPlayerBaseUtilityService>();
    m_selectedEntity = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    // Only an entity with building instance data gets a level table. For anything else the table
    // stays null and PopulateLevelInfoList adds no rows.
    if (m_selectedEntity && m_selectedEntity->ContainsData<BuildingInstanceData>())
        m_levelTableData = m_playerBaseUtilityService->GetBuildingLevelTableData(m_selectedEntity);
}

Ref<UIDisplayData> BuildingInfoDataProvider::DisplayData() const {
    return m_selectedEntity ? m_playerBaseUtilityService->GetBuildingDisplayData(m_selectedEntity->TemplateName())
                            : nullptr;
}

// Null both when nothing is selected and when the selected template has no building definition.
Ref<BuildingActionInfoData> BuildingInfoDataProvider::ActionInfoData() const {
    const auto definition =
        m_selectedEntity ? m_playerBaseUtilityService->GetBuildingDefinitionData(m_selectedEntity->TemplateName())
                         : nullptr;
    return definition ? definition->BuildingActionInfo : nullptr;
}

// Without a selection this gives -1, the same value that the "Level" model starts with.
int BuildingInfoDataProvider::CurrentLevel() const {
    return m_selectedEntity ? m_playerBaseUtilityService->GetBuildingLevel(m_selectedEntity) : -1;
}

// No selection counts as the maximum level, so the panel does not suggest an upgrade for a
// building that is not there.
bool BuildingInfoDataProvider::IsMaxLevel() const {
    return !m_selectedEntity || !m_playerBaseUtilityService->HasUpgradeAvailable(m_selectedEntity);
}

void BuildingInfoDataProvider::PopulateLevelInfoList() {
    if (!m_selectedEntity || !m_levelTableData) return;
    auto& services = Services();
    const String buildingTemplate = m_selectedEntity->TemplateName();
    // The row type depends on the building's template alone, so it is looked up once and shared by
    // all rows.
    const auto rowType = BuildingLevelInfoModelUtils::GetBuildingInfoModelTypeFromEntity(buildingTemplate, services);
    const int n = CountOf(m_levelTableData->Levels);
    // Levels are counted from 1 and the last one is included: a table with 3 entries gives rows
    // for levels 1, 2 and 3.
    for (int level = 1; level <= n; ++level) {
        m_levelInfoList->GetRoot()->AddChild(BuildingLevelInfoModelUtils::GetLevelInfoModelForType(
            rowType, buildingTemplate, m_selectedEntity, level, services));
    }
}

void BuildingInfoDataProvider::OnDispose() {
    InfoDataProvider::OnDispose();
    // Released after the base class has been disposed of. The getters check m_selectedEntity
    // before they use the utility service, so clearing both together keeps them consistent.
    m_selectedEntity = nullptr;
    m_levelTableData = nullptr;
    m_playerBaseUtilityService = nullptr;
}

void BuildingMoveDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Cancel", Bind(this, &BuildingMoveDataProvider::Cancel));
    // The collection gets no values here; it gives the move screen a model under this name.
    m_moveModel = Add<NamedModelCollection>("BuildingPlacement");
}

void BuildingMoveDataProvider::Cancel() {
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("back");
}

namespace FlagshipDockDataProviderUtils {

// The types that are converted from counts to gains. A type left out of this list would keep its
// absolute count on each level. The vector is built on the first call and shared afterwards.
const std::vector<UnitModificationType>& UnitModificationTypes() {
    static const std::vector<UnitModificationType> s_unitModificationTypes = {
        UnitModificationType::Armament, UnitModificationType::Hull, UnitModificationType::Auxiliary};
    return s_unitModificationTypes;
}

void CalculateFlagshipModSlotsGainedPerLevel(const IEntityTemplateProvider& templates,
                                             const CommanderLevelTableData& levelTable,
                                             std::vector<ModSlotCounts>& modSlotsPerLevel) {
    // The result is rebuilt from nothing, so whatever the caller's vector held is lost.
    modSlotsPerLevel.clear();
    modSlotsPerLevel.reserve(levelTable.Levels.size());
    for (const auto& entry : levelTable.Levels) {
        const auto flagshipTemplate = entry ? templates.GetTemplate(entry->Flagship) : nullptr;
        const auto flagship = flagshipTemplate ? flagshipTemplate->Current<FlagshipDefinitionData>() : nullptr;
        // A level without an entry, flagship or slots still adds an empty set of counts. Skipping
        // it would shift the later levels, since a row's level is worked out from its index.
        ModSlotCounts slots;
        if (flagship && flagship->Slots) {
            for (const auto& [type, count] : flagship->Slots->ModSlots) slots.Set(type, count);
        }
        modSlotsPerLevel.push_back(std::move(slots));
    }
    // Until here the vector holds absolute counts; the conversion needs all levels in place, as
    // each one is compared with the level before it.
    ConvertModSlotsPerLevelToSlotsGainedPerLevel(modSlotsPerLevel);
}

void CalculateFlagshipModSlotsGainedPerLevel(const IEntityTemplateProvider& templates,
                                             const CommanderDefinitionData& commanderDefinition,
                                             std::vector<ModSlotCounts>& slotsGainedPerLevel) {
    const auto tableTemplate = templates.GetTemplate(commanderDefinition.LevelTable);
    const auto table = tableTemplate ? tableTemplate->Current<CommanderLevelTableData>() : nullptr;
    // When the commander has no level table, the vector is left as the caller passed it and is not
    // cleared.
    if (table) CalculateFlagshipModSlotsGainedPerLevel(templates, *table, slotsGainedPerLevel);
}

// Works in place. Armament counts of 1, 2 and 4 become 4 - 2 = 2, then 2 - 1 = 1, while the first
// level keeps its 1, so the gains are 1, 1, 2. Going forwards would subtract the already reduced 1
// from 4 and give 3.
void ConvertModSlotsPerLevelToSlotsGainedPerLevel(std::vector<ModSlotCounts>& modSlotsPerLevel) {
    // From the end, so that each level subtracts the absolute count of the one before it.
    for (int i = CountOf(modSlotsPerLevel) - 1; i >= 1; --i) {
        for (const auto type : UnitModificationTypes()) {
            // A type that this level lacks stays absent instead of turning into a negative gain.
            if (!modSlotsPerLevel[i].Contains(type)) continue;
            const int previous = modSlotsPerLevel[i - 1].GetOrDefault(type, 0);
            modSlotsPerLevel[i].Set(type, modSlotsPerLevel[i].GetOrDefault(type, 0) - previous);
        }
    }
}

}  // namespace FlagshipDockDataProviderUtils

FlagshipModSlotsGainedModel::FlagshipModSlotsGainedModel(IServiceContext& services, String collectionName,
                                                         ModSlotCounts slotsGained, int level, int commanderLevel)
    : LevelInfoModel(std::move(collectionName), level, services),
      m_commanderLevel(commanderLevel),
      m_slotsGained(std::move(slotsGained)) {
    // Called in the body, when m_slotsGained has been set, because CreateModel makes its lines
    // from it.
    CreateModel();
}

void FlagshipModSlotsGainedModel::CreateModel() {
    LevelInfoModel::CreateModel();
    const auto services = m_services.Lock();
    const auto list = Add<ListModelCollection>("SlotsUnlocked");
    // This order is the order of the lines on screen, and it differs from that of
    // UnitModificationTypes.
    for (const auto type :
         {UnitModificationType::Armament, UnitModificationType::Auxiliary, UnitModificationType::Hull}) {
        const int gained = m_slotsGained.GetOrDefault(type, 0);
        // Leaves out types without a gain, including negative values: counts of 2 and then 1 give
        // -1 and no line. The services are needed for the localized name, so without them the list
        // stays empty.
        if (gained < 1 || !services) continue;
        auto entry = Make<NamedModelCollection>(String(EnumName(type)));
        entry->Add<StringModel>("ModType", UnitModificationUtil::GetLocalizedName(*services, type));
        entry->Add<IntModel>("Amount", gained);
        list->Add(entry);
    }
}

// OnInitialize reads CommanderId, so "SelectedCommander" has to be injected by then; an empty id
// means that no commander is selected.
void FlagshipSlotsGainedDataProvider::Describe(Fields<FlagshipSlotsGainedDataProvider>& fields) {
    fields.Inject("SelectedCommander", &FlagshipSlotsGainedDataProvider::CommanderId);
}

void FlagshipSlotsGainedDataProvider::OnInitialize() {
    auto& services = Services();
    const auto entities = services.EntityManager();
    m_selectedEntity = CommanderId.IsNullOrEmpty() ? nullptr : entities->GetEntity(EntityId(CommanderId));
    const auto definition = m_selectedEntity ? m_selectedEntity->Current<CommanderDefinitionData>() : nullptr;
    if (!definition) return;
    const auto summary = m_selectedEntity->Current<CommanderSummaryData>();
    const auto& templates = *entities->EntityTemplateProvider();
    const auto tableTemplate = templates.GetTemplate(definition->LevelTable);
    const auto table = tableTemplate ? tableTemplate->Current<CommanderLevelTableData>() : nullptr;
    // Takes the level of the last entry, which relies on the table being in ascending order. It is
    // set before the summary check because it depends on the definition alone.
    if (table && !table->Levels.empty() && table->Levels.back()) m_maximumLevel = table->Levels.back()->Level;
    // Without the commander's summary the gains are not calculated, so the panel gets no rows.
    if (!summary || !summary->CommanderProperties) return;
    m_currentLevel = summary->CommanderProperties->Level;
    if (table)
        FlagshipDockDataProviderUtils::CalculateFlagshipModSlotsGainedPerLevel(templates, *table,
                                                                               m_slotsGainedPerLevel);
}

// The texts are the same for every commander, so one object is built on the first call and
// returned each time; a change made to it would show in all later panels.
Ref<UIDisplayData> FlagshipSlotsGainedDataProvider::DisplayData() const {
    static const Ref<UIDisplayData> s_displayData = [] {
        auto data = Make<UIDisplayData>();
        data->UIDisplayFields = Make<UIDisplayFieldsData>();
        data->UIDisplayFields->DisplayName = "txt_ui_upgrade_slots";
        data->UIDisplayFields->Description = "txt_ui_commander_lvl";
        return data;
    }();
    return s_displayData;
}

// Shared in the same way as the display data; only the primary action has a text.
Ref<BuildingActionInfoData> FlagshipSlotsGainedDataProvider::ActionInfoData() const {
    static const Ref<BuildingActionInfoData> s_buildingActionInfoData = [] {
        auto data = Make<BuildingActionInfoData>();
        data->Icon = "";
        data->PrimaryAction = "txt_ui_slots_unlocked";
        data->SecondaryAction = "";
        return data;
    }();
    return s_buildingActionInfoData;
}

void FlagshipSlotsGainedDataProvider::PopulateLevelInfoList() {
    if (!m_selectedEntity) return;
    auto& services = Services();
    for (int i = 0; i < CountOf(m_slotsGainedPerLevel); ++i) {
        // The index and the current level are both raised by one: index 0 becomes level 1, and an
        // m_currentLevel of 4 is passed as 5.
        m_levelInfoList->GetRoot()->AddChild(Make<FlagshipModSlotsGainedModel>(
            services, m_selectedEntity->TemplateName(), m_slotsGainedPerLevel[i], i + 1, m_currentLevel + 1));
    }
}

void FlagshipSlotsGainedDataProvider::OnDispose() {
    InfoDataProvider::OnDispose();
    m_selectedEntity = nullptr;
    // Cleared so that no gains of this commander remain after the panel is closed.
    m_slotsGainedPerLevel.clear();
}

}  // namespace Brask
