#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"

// The models of a skill tree: the tree, its nodes, and the requirements of each node on other nodes of the tree. They
// are built once from the tree's definition and then follow the levels that the server reports for it.

namespace Brask {

class BuffSetModel;
class IServiceContext;
class SimpleImageModel;

/// One requirement of a node: another node of the tree, and the level that it must have reached. Its name is the
/// required node's template name.
class SkillNodeRequirementModel final : public ModelBase {
public:
    static constexpr const char* TEMPLATE_TYPE = "SkillNodeRequirement";
    static constexpr const char* DEFAULT_IMAGE = "sym_Circle64pxGlow";

    explicit SkillNodeRequirementModel(String modelName);

    void SetRequiredSkillNodeData(const SkillNodeData& node, int level);
    int Level() const { return m_levelModel->Get(); }
    bool RequirementMet() const { return m_metModel->AsBool(); }
    void SetRequirementMet(bool met) { m_metModel->SetValue(met); }

private:
    Ref<StringModel> m_titleModel;
    Ref<SimpleImageModel> m_imageModel;
    Ref<IntModel> m_levelModel;
    Ref<BoolModel> m_metModel;
};

/// One node: its invested level and maximum, title and icon, the buff of its level and of the next, whether its
/// requirements still block it, and those requirements.
class SkillNodeModel final : public ModelBase {
public:
    /// Throws `KeyNotFoundError` when the tree has no such node.
    SkillNodeModel(IServiceContext& services, String modelName, String nodeTemplateName,
                   const SkillTreeDefinitionData& tree);

    const String& TemplateName() const { return m_templateName; }
    const Ref<SkillNodeData>& NodeData() const { return m_nodeData; }
    int Level() const { return m_levelModel->Get(); }
    int MaxLevel() const { return m_maxLevelModel->Get(); }
    bool Blocked() const { return m_blockedModel->AsBool(); }
    const Ref<BuffSetModel>& CurrentBuffSet() const { return m_buffModel; }
    const Ref<BuffSetModel>& NextBuffSet() const { return m_nextBuffModel; }
    const Ref<ListModelCollection>& NodeRequirementModels() const { return m_requirementsModel; }

    /// A null instance means that nothing is invested in the tree.
    void UpdateFromInstanceData(const SkillTreeInstanceData* instance);
    void SetLevel(int level);
    void UpdateRequirementModels(const SkillTreeInstanceData* instance);
    /// The buff that the level grants: none at level 0, and the last level's above the maximum.
    String GetBuffForLevel(int level) const;

private:
    Ref<SkillNodeData> m_nodeData;
    String m_templateName;
    Ref<IntModel> m_levelModel;
    Ref<IntModel> m_maxLevelModel;
    Ref<BuffSetModel> m_buffModel;
    Ref<BuffSetModel> m_nextBuffModel;
    Ref<BoolModel> m_blockedModel;
    Ref<ListModelCollection> m_requirementsModel;
};

/// One skill tree: "Template", "DisplayData", "UiPrefab", one model per node under the node's name, and
/// "SkillPointsSpent". A template that the definitions lack shows only "Template".
class SkillTreeModel final : public ModelBase {
public:
    SkillTreeModel(IServiceContext& services, String modelName, const String& skillTreeTemplateName);

    const String& TemplateName() const { return m_templateName; }
    int SkillPointsValue() const { return m_skillPointsModel ? m_skillPointsModel->Get() : 0; }
    const Map<String, Ref<SkillNodeModel>>& NodeModels() const { return m_nodeModels; }
    Ref<SkillNodeModel> NodeModel(std::string_view node) const { return m_nodeModels.GetOrDefault(node); }
    void UpdateFromInstanceData(const SkillTreeInstanceData* instance);

private:
    String m_templateName;
    Map<String, Ref<SkillNodeModel>> m_nodeModels;
    Ref<IntModel> m_skillPointsModel;
};

/// Orders skill trees by invested points, most first.
class SkillTreeModelInvestedPointsComparer final {
public:
    static int Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y);
};

namespace SkillTreeUtils {

/// True when the list holds trees of exactly these names, in this order.
bool CheckSkillTreesMatch(const std::vector<String>& names, const ListModelCollection& list);
/// Appends one tree model per name; the list is not cleared first.
void BuildSkillTreeModels(IServiceContext& services, const std::vector<String>& names, ListModelCollection& list);

}  // namespace SkillTreeUtils

}  // namespace Brask
