/*
 * Builds a bindable tree of skill nodes from a definition once, at construction, and afterwards
 * only refreshes it from the player's instance data. An update starts at the tree, which passes
 * the instance to each node and adds up the resulting levels. A node derives its current buff, its
 * next buff and its blocked state from its own level and the levels of the nodes it requires. The
 * helpers at the end order trees by points spent, and compare or fill a list of trees by name.
 */
#include "screens/shared/fleet/skill_tree_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/research.h"
#include "components/definitions/shared.h"
#include "components/instances/skill_extensions.h"
#include "components/messages/skills.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

SkillNodeRequirementModel::SkillNodeRequirementModel(String modelName) : ModelBase(std::move(modelName)) {
    Add<StringModel>("TemplateType", TEMPLATE_TYPE);
    m_titleModel = Add<StringModel>("Title", "", true);
    m_imageModel = Add<SimpleImageModel>("Image", DEFAULT_IMAGE);
    m_levelModel = Add<IntModel>("Level", 0);
    m_metModel = Add<BoolModel>("RequirementMet", false);
}

// The level here is the one the requirement asks for, not the one the player has reached.
void SkillNodeRequirementModel::SetRequiredSkillNodeData(const SkillNodeData& node, int level) {
    m_titleModel->SetValue(node.Title);
    m_imageModel->SetValue(node.Icon);
    m_levelModel->SetValue(level);
}

SkillNodeModel::SkillNodeModel(IServiceContext& services, String modelName, String nodeTemplateName,
                               const SkillTreeDefinitionData& tree)
    : ModelBase(std::move(modelName)), m_templateName(std::move(nodeTemplateName)) {
    m_nodeData = tree.Nodes.GetOrDefault(m_templateName);
    // Checked once here, since the later methods read m_nodeData without a null check.
    if (!m_nodeData) throw KeyNotFoundError(fmt::format("The skill tree has no node \"{}\"", m_templateName));
    m_levelModel = Add<IntModel>("Level", 0);
    m_maxLevelModel = Add<IntModel>("MaxLevel", CountOf(m_nodeData->Levels));
    Add<StringModel>("Title", m_nodeData->Title, true);
    Add<SimpleImageModel>("Image", m_nodeData->Icon);
    m_buffModel = Add<BuffSetModel>("Buff", BuffSetModel::BuffList(), services);
    m_nextBuffModel = Add<BuffSetModel>("BuffUpgrade", BuffSetModel::BuffList(), services);
    // Gives the same next buff as SetLevel(0) would, so the upgrade is right before any instance
    // data arrives.
    if (!m_nodeData->Levels.empty()) m_nextBuffModel->SetValue(m_nodeData->Levels.front()->Buff);
    // A node starts out blocked even if it has no requirements; the first update works out the
    // real state.
    m_blockedModel = Add<BoolModel>("Blocked", true);
    m_requirementsModel = Add<ListModelCollection>("Requirements");
    for (const auto& requirement : m_nodeData->Requirements) {
        const auto required = tree.Nodes.GetOrDefault(requirement->NodeName);
        if (!required) {
            throw KeyNotFoundError(fmt::format("The skill node \"{}\" requires \"{}\", which its tree lacks",
                                               m_templateName, requirement->NodeName));
        }
        // The model is named after the required node, and UpdateRequirementModels uses that name
        // to look up the player's level.
        auto model = Make<SkillNodeRequirementModel>(requirement->NodeName);
        model->SetRequiredSkillNodeData(*required, requirement->Level);
        m_requirementsModel->Add(model);
    }
}

void SkillNodeModel::UpdateFromInstanceData(const SkillTreeInstanceData* instance) {
    // The level has to be set before the requirements are updated, because the blocked state reads
    // it. A null instance counts as level 0, with every requirement unmet.
    SetLevel(instance ? SkillTreeInstanceDataExtension::GetNodeLevel(*instance, m_templateName) : 0);
    UpdateRequirementModels(instance);
}

void SkillNodeModel::SetLevel(int level) {
    m_levelModel->SetValue(level);
    m_buffModel->SetValue(GetBuffForLevel(level));
    m_nextBuffModel->SetValue(GetBuffForLevel(level + 1));
}

void SkillNodeModel::UpdateRequirementModels(const SkillTreeInstanceData* instance) {
    bool anyUnmet = false;
    for (const auto& item : m_requirementsModel->GetIndexedModels()) {
        const auto requirement = item.CastTo<SkillNodeRequirementModel>();
        const bool met = instance && SkillTreeInstanceDataExtension::GetNodeLevel(*instance, requirement->Name()) >=
                                         requirement->Level();
        requirement->SetRequirementMet(met);
        anyUnmet = anyUnmet || !met;
    }
    // One unmet requirement blocks a node only while its level is below 1. A node already at level
    // 1 stays unblocked even if a requirement is no longer met.
    m_blockedModel->SetValue(anyUnmet && Level() < 1);
}

String SkillNodeModel::GetBuffForLevel(int level) const {
    const auto& levels = m_nodeData->Levels;
    if (level <= 0 || levels.empty()) return "";
    // Levels count from 1 and the list from 0, and a level past the end uses the last entry. With
    // three levels, level 1 reads index 0, and both 3 and 4 read index 2, so a node at its maximum
    // shows the same buff as current and next.
    return levels[std::min<size_t>(static_cast<size_t>(level), levels.size()) - 1]->Buff;
}

SkillTreeModel::SkillTreeModel(IServiceContext& services, String modelName, const String& skillTreeTemplateName)
    : ModelBase(std::move(modelName)), m_templateName(skillTreeTemplateName) {
    Add<StringModel>("Template", skillTreeTemplateName);
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto definition = database->TryGetDefinition(skillTreeTemplateName);
    const auto tree = definition ? definition->Current<SkillTreeDefinitionData>() : nullptr;
    // For an unknown name, or a definition that is no skill tree, the model keeps just "Template".
    // The points model then stays null, which is how UpdateFromInstanceData knows there is nothing
    // to refresh.
    if (!tree) return;
    Add<UIDisplayDataModel>("DisplayData", DisplaySource(definition->Current<UIDisplayData>()), services);
    Add<StringModel>("UiPrefab", tree->UiPrefab);
    for (const auto& [node, data] : tree->Nodes) {
        m_nodeModels.Add(node, AddModel(Make<SkillNodeModel>(services, node, node, *tree)));
    }
    m_skillPointsModel = Add<IntModel>("SkillPointsSpent", 0);
}

void SkillTreeModel::UpdateFromInstanceData(const SkillTreeInstanceData* instance) {
    if (!m_skillPointsModel) return;
    int sum = 0;
    for (const auto& [name, node] : m_nodeModels) {
        node->UpdateFromInstanceData(instance);
        // Each level counts as one point, so nodes at levels 2, 0 and 3 give 5. The node must be
        // updated first, or its old level would be added.
        sum = WrappingAdd(sum, node->Level());
    }
    m_skillPointsModel->SetValue(sum);
}

int SkillTreeModelInvestedPointsComparer::Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) {
    // The operands are swapped to sort in descending order: with 5 points in x and 2 in y this
    // compares 2 with 5, which puts x first. Both models must be SkillTreeModels.
    return Brask::Compare(y.CastTo<SkillTreeModel>()->SkillPointsValue(),
                          x.CastTo<SkillTreeModel>()->SkillPointsValue());
}

namespace SkillTreeUtils {

bool CheckSkillTreesMatch(const std::vector<String>& names, const ListModelCollection& list) {
    // Equal counts make the indexing below valid for both lists. The order matters too: A, B does
    // not match B, A.
    if (CountOf(names) != list.Count()) return false;
    for (int i = 0; i < list.Count(); ++i) {
        if (names[static_cast<size_t>(i)] != list.Item(i)->Name()) return false;
    }
    return true;
}

void BuildSkillTreeModels(IServiceContext& services, const std::vector<String>& names, ListModelCollection& list) {
    // Appends without clearing, so a caller that rebuilds must empty the list first. The name
    // serves as both model name and template name, which lets CheckSkillTreesMatch recognise the
    // result.
    for (const auto& name : names) list.Add(Make<SkillTreeModel>(services, name, name));
}

}  // namespace SkillTreeUtils

}  // namespace Brask
