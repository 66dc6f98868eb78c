/*
 * Presents commanders to the UI, both those that exist as entities and those still to be recruited
 * from a template. For an entity, a full setup rebuilds the skill trees and fills every value,
 * while later updates touch mainly the data marked as modified. Level, experience and fleet
 * capacity come from combining the commander's zero-based level with the level table named by its
 * definition. Skill trees are built from the definition first and then filled with the commander's
 * own progress, from which the spent points and the short sorted list follow. A recruitable
 * commander uses the same tables and trees, but reads them at the starting level.
 */
#include "screens/shared/fleet/commander_model.h"

#include <algorithm>

#include "components/definitions/factions.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/research.h"
#include "components/messages/commanders.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/commander_flagship_model.h"
#include "screens/shared/fleet/skill_tree_model.h"

namespace Brask {
namespace {

Ref<IDefinitionDatabase> Definitions(IServiceContext& services) {
    return services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
}

// Null when there is no definition or its table cannot be found; callers then fall back to fixed
// values.
Ref<CommanderLevelTableData> LevelTableOf(IServiceContext& services, const CommanderDefinitionData* definition) {
    return definition ? Definitions(services)->FindData<CommanderLevelTableData>(definition->LevelTable) : nullptr;
}

// The index is clamped into the table, so asking one past the last level repeats the last
// threshold. With thresholds 0, 100 and 300, index 3 gives 300 again. An empty table gives 0.
int64_t RequiredXpAt(const CommanderLevelTableData& table, int index) {
    if (table.Levels.empty()) return 0;
    const auto last = static_cast<int>(table.Levels.size()) - 1;
    return table.Levels[static_cast<size_t>(std::clamp(index, 0, last))]->RequiredXp;
}

}  // namespace

AvatarModel::AvatarModel(IServiceContext& services, String name, String avatarTemplate)
    : EntityModel(services, std::move(name)), m_avatarTemplate(std::move(avatarTemplate)) {
    // The base constructor cannot reach this override and SetAvatar ignores an unchanged name, so
    // the first image has to be set here.
    UpdateImageModel();
}

void AvatarModel::SetAvatar(const String& avatarTemplate) {
    if (avatarTemplate == m_avatarTemplate) return;
    m_avatarTemplate = avatarTemplate;
    UpdateImageModel();
}

// If the services are gone or the name has no definition, the image is given a null set, so the
// previous portrait is not kept.
void AvatarModel::UpdateImageModel() {
    const auto services = Services.Lock();
    const auto avatar = services ? Definitions(*services)->FindData<AvatarDefinitionData>(m_avatarTemplate) : nullptr;
    m_imageModel->SetValues(avatar ? avatar->ImageSet : nullptr);
}

CommanderModel::CommanderModel(IServiceContext& services, String name) : EntityModel(services, std::move(name)) {
    m_nameModel->SetRequiresLocalization(false);
    m_flagship = AddModel(Make<CommanderFlagshipModel>(services, "Flagship", nullptr));
    m_isOnOperation = Add<BoolModel>("IsOnOperation", false);
    m_isDeployed = Add<BoolModel>("IsDeployed", false);
    m_avatar = AddModel(Make<AvatarModel>(services, "Avatar"));
    m_xpDelta = Add<BoundedNumberModel>("XpDelta", Value(0.0f), Value(0.0f), Value(0.0f));
    m_xp = Add<LongModel>("Xp", 0);
    m_xpToCurrent = Add<LongModel>("XpToCurrent", 0);
    m_xpToNext = Add<LongModel>("XpToNext", 0);
    m_progress = Add<FloatModel>("Progress", 0.0f);
    m_level = Add<IntModel>("Level", 1);
    m_maxLevel = Add<IntModel>("MaxLevel", 1);
    m_race = Add<StringModel>("Race", "");
    m_buffSet = Add<BuffSetModel>("BuffSet", BuffSetModel::BuffList(), services);
    m_fleetCapacityCurrent = Add<IntModel>("FleetCapacityCurrentLevel", 0);
    m_fleetCapacityNext = Add<IntModel>("FleetCapacityNextLevel", 0);
    m_expertise = Add<ListModelCollection>("Expertise", true);
    m_expertiseSorted = Add<ListModelCollection>("ExpertiseSorted", false);
    m_availableSkillPoints = Add<IntModel>("AvailableSkillPoints", 0);
    m_skillPointsSpent = Add<IntModel>("SkillPointsSpent", 0);
}

// A linear search by tree name over the full list, not the shortened sorted one, so a tree that is
// not displayed there is still found.
Ref<SkillTreeModel> CommanderModel::GetSkillTree(std::string_view skillTree) const {
    for (const auto& tree : m_expertise->GetIndexedModels()) {
        if (tree->Name() == skillTree) return tree.As<SkillTreeModel>();
    }
    return nullptr;
}

// Unlike RequiredXpAt this does not clamp: a negative index, or one at or past the entry count,
// throws. Callers must check an index that may run off the table, as SetupSummaryModels does for
// the next level.
int CommanderModel::FleetCapacityAt(const CommanderLevelTableData& table, int index) {
    if (index < 0 || index >= CountOf(table.Levels)) {
        throw ArgumentError(
            fmt::format("CommanderLevelTableData only has {} entries but you asked for an entry at "
                        "index {}",
                        table.Levels.size(), index));
    }
    return table.Levels[static_cast<size_t>(index)]->FleetCapacity;
}

// Fills everything from the bound entity without asking what was modified, and is the only place
// that builds the skill trees. UpdateInternalModels relies on those trees being there and only
// refreshes their contents.
void CommanderModel::SetupInternalModels() {
    EntityModel::UpdateInternalModels();
    const auto commander = Entity();
    if (!commander) {
        ClearModelValues();
        m_flagship->SetValue(RuntimeEntityRef::Empty);
        return;
    }
    SetupSummaryModels(*commander);
    const auto buffs = commander->Current<CommanderBuffsData>();
    m_buffSet->SetValues(buffs ? buffs->Buffs : BuffSetModel::BuffList());

    const auto expertise = commander->Current<CommanderExpertiseData>();
    m_availableSkillPoints->SetValue(expertise ? expertise->AvailableSkillPoints : 0);
    // The sorted list is filled from the models in m_expertise, so it is emptied before they are.
    m_expertiseSorted->Clear();
    m_expertise->Clear();
    const auto template_ = commander->Template();
    const auto definition = template_ ? template_->Current<CommanderDefinitionData>() : nullptr;
    if (definition) SkillTreeUtils::BuildSkillTreeModels(*Services.Lock(), definition->Expertise, *m_expertise);
    // Runs after the trees are built, because it walks m_expertise to fill them. Without a
    // definition that list is empty and the spent points become 0.
    SetupSkillTreeModels(expertise);
    m_flagship->SetEntity(commander);
}

void CommanderModel::UpdateInternalModels() {
    const auto commander = Entity();
    // Clearing the values for a missing commander is left to SetupInternalModels.
    if (!commander) return;
    EntityModel::UpdateInternalModels();
    const auto summary = commander->Current<CommanderSummaryData>();
    // The name is written on every update, straight after the base class has done its own, and not
    // only when the summary is modified.
    if (summary && summary->CommanderProperties) m_nameModel->SetValue(summary->CommanderProperties->Name);
    if (summary && summary->IsModified()) SetupSummaryModels(*commander);

    const auto buffs = commander->Current<CommanderBuffsData>();
    // Data that is absent cannot report a modification, so its absence is handled first and clears
    // the buffs on every such update.
    if (!buffs) {
        m_buffSet->ClearValues();
    } else if (buffs->IsModified()) {
        m_buffSet->SetValues(buffs->Buffs);
    }

    const auto expertise = commander->Current<CommanderExpertiseData>();
    if (!expertise) {
        m_availableSkillPoints->SetValue(0);
        // With null, each tree is updated without instance data, and the spent points and sorted
        // list are worked out again from the result.
        SetupSkillTreeModels(nullptr);
    } else if (expertise->IsModified()) {
        m_availableSkillPoints->SetValue(expertise->AvailableSkillPoints);
        SetupSkillTreeModels(expertise);
    }
}

// Leaves all values as they are when the summary or its properties are missing.
void CommanderModel::SetupSummaryModels(const RuntimeEntity& commander) {
    const auto summary = commander.Current<CommanderSummaryData>();
    if (!summary || !summary->CommanderProperties) return;
    const auto& props = *summary->CommanderProperties;
    m_isOnOperation->SetValue(props.Status == CommanderStatus::OPERATION);
    m_isDeployed->SetValue(!props.FleetId.IsEmpty());
    m_avatar->SetAvatar(props.Avatar);
    m_nameModel->SetValue(props.Name);
    m_xp->SetValue(props.Xp);

    const auto template_ = commander.Template();
    const auto definition = template_ ? template_->Current<CommanderDefinitionData>() : nullptr;
    const auto table = LevelTableOf(*Services.Lock(), definition.Get());
    // props.Level counts from zero and indexes the table directly. With thresholds 0, 100 and 300,
    // level 1 and 150 experience, current is 100 and next is 300.
    const int64_t current = table ? RequiredXpAt(*table, props.Level) : 0;
    const int64_t next = table ? RequiredXpAt(*table, WrappingAdd(props.Level, 1)) : 0;
    m_xpToCurrent->SetValue(current);
    m_xpToNext->SetValue(next);
    // In the example above this is 50 / 200 = 0.25. At the last level the clamped lookup makes
    // both thresholds equal, so the bar shows full and the division by zero is avoided. Without a
    // table both are 0, which also shows full.
    m_progress->SetValue(current < next ? static_cast<float>(props.Xp - current) / static_cast<float>(next - current)
                                        : 1.0f);
    // Experience counted from the start of the current level: range 0 to 200 and value 50 in the
    // same example.
    m_xpDelta->SetRange(Value(0.0f), Value(static_cast<float>(next - current)),
                        Value(static_cast<float>(props.Xp - current)));
    // Shown counting from one, so that the last table index matches MaxLevel, which is the number
    // of entries.
    m_level->SetValue(WrappingAdd(props.Level, 1));
    m_maxLevel->SetValue(table ? CountOf(table->Levels) : 1);
    m_race->SetValue(props.Race);
    if (table) {
        // Throws if the commander's level lies outside the table, although the experience lookups
        // above accept such a level.
        m_fleetCapacityCurrent->SetValue(FleetCapacityAt(*table, props.Level));
        const int nextLevel = WrappingAdd(props.Level, 1);
        // -1 stands for no next level. In a table of three entries, level 2 has nextLevel 3 and
        // gets -1. The lower bound also catches a sum that wrapped to a negative number.
        m_fleetCapacityNext->SetValue(
            nextLevel >= 0 && nextLevel < CountOf(table->Levels) ? FleetCapacityAt(*table, nextLevel) : -1);
    }
}

// Matches instance data to trees by name; a tree without an entry is updated with null. The sum
// covers all trees, since it is taken before the sorted list is shortened.
void CommanderModel::SetupSkillTreeModels(const Ref<CommanderExpertiseData>& expertise) {
    int sum = 0;
    for (const auto& item : m_expertise->GetIndexedModels()) {
        const auto tree = item.CastTo<SkillTreeModel>();
        const auto instance = expertise ? expertise->Expertise.GetOrDefault(tree->Name()) : nullptr;
        tree->UpdateFromInstanceData(instance.Get());
        sum = WrappingAdd(sum, tree->SkillPointsValue());
    }
    m_skillPointsSpent->SetValue(sum);
    m_expertiseSorted->SetRange(m_expertise->GetIndexedModels());
    m_expertiseSorted->Sort(&SkillTreeModelInvestedPointsComparer::Compare);
    // Only the sorted list is cut. With five trees, the three from index 2 on are removed there,
    // while m_expertise keeps all five.
    if (m_expertiseSorted->Count() > MAX_VISIBLE_SORTED_EXPERTISE) {
        m_expertiseSorted->RemoveRange(MAX_VISIBLE_SORTED_EXPERTISE,
                                       m_expertiseSorted->Count() - MAX_VISIBLE_SORTED_EXPERTISE);
    }
}

void CommanderModel::ClearModelValues() {
    m_isOnOperation->SetValue(false);
    m_isDeployed->SetValue(false);
    m_avatar->SetAvatar("");
    m_xp->SetValue(0);
    // The upper bound is 1 here, so the cleared range is not empty and a value of 0 reads as no
    // progress.
    m_xpDelta->SetRange(Value(0.0f), Value(1.0f), Value(0.0f));
    m_xpToCurrent->SetValue(0);
    m_xpToNext->SetValue(0);
    m_progress->SetValue(0.0f);
    m_level->SetValue(1);
    m_maxLevel->SetValue(1);
    m_race->SetValue("");
    m_fleetCapacityCurrent->SetValue(0);
    m_fleetCapacityNext->SetValue(0);
    m_buffSet->ClearValues();
    m_expertiseSorted->Clear();
    m_expertise->Clear();
    m_availableSkillPoints->SetValue(0);
    m_skillPointsSpent->SetValue(0);
}

RecruitableCommanderModel::RecruitableCommanderModel(IServiceContext& services, String name)
    : ModelBase(std::move(name)), m_services(&services) {
    m_nameModel = Add<StringModel>("Name", "");
    m_raceModel = Add<StringModel>("Race", "");
    m_avatarModel = AddModel(Make<AvatarModel>(services, "Avatar"));
    m_maxLevel = Add<IntModel>("MaxLevel", 1);
    m_fleetCapacityCurrent = Add<IntModel>("FleetCapacityCurrentLevel", 0);
    m_expertise = Add<ListModelCollection>("Expertise", true);
    m_isRecruiting = Add<BoolModel>("IsRecruiting", false);
}

const String& RecruitableCommanderModel::Avatar() const {
    return m_avatarModel->Avatar();
}
void RecruitableCommanderModel::SetAvatar(const String& avatar) {
    m_avatarModel->SetAvatar(avatar);
}

// Stores the name and looks the definition up again even when the name is unchanged. Name, race
// and avatar are set separately and are not touched.
void RecruitableCommanderModel::SetTemplate(const String& commanderTemplate) {
    m_template = commanderTemplate;
    UpdateModels();
}

Ref<SkillTreeModel> RecruitableCommanderModel::GetSkillTree(std::string_view skillTree) const {
    for (const auto& tree : m_expertise->GetIndexedModels()) {
        if (tree->Name() == skillTree) return tree.As<SkillTreeModel>();
    }
    return nullptr;
}

bool RecruitableCommanderModel::IsRecruitValid() const {
    return !m_nameModel->AsString().IsNullOrEmpty() && !Avatar().IsNullOrEmpty();
}

void RecruitableCommanderModel::UpdateModels() {
    auto& services = *m_services.Lock();
    const auto definition = Definitions(services)->FindData<CommanderDefinitionData>(m_template);
    // An unknown template goes back to the constructor's values and drops the trees, so nothing of
    // the previous template remains in them.
    if (!definition) {
        m_maxLevel->SetValue(1);
        m_fleetCapacityCurrent->SetValue(0);
        m_expertise->Clear();
        return;
    }
    const auto table = LevelTableOf(services, definition.Get());
    m_maxLevel->SetValue(table ? CountOf(table->Levels) : 1);
    // Entry 0 is the starting level. A table that exists must have at least one entry, or
    // FleetCapacityAt throws.
    m_fleetCapacityCurrent->SetValue(table ? CommanderModel::FleetCapacityAt(*table, 0) : 0);
    // Trees that already match the definition are kept, so models handed out by GetSkillTree stay
    // in the list when the same expertise is set again.
    if (!SkillTreeUtils::CheckSkillTreesMatch(definition->Expertise, *m_expertise)) {
        m_expertise->Clear();
        SkillTreeUtils::BuildSkillTreeModels(services, definition->Expertise, *m_expertise);
    }
}

}  // namespace Brask
