#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/timer_models.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class IDefinitionDatabase;
using ResearchItemRecord = Generated::DataComponents::ResearchItemData;
class RequirementModel;
class SimpleImageModel;
class SkillNodeModel;

/// The research that runs in one research building: its timer, the title and icon of its node, and whether one runs.
/// It refreshes every frame and then raises `ResearchProgressUpdated`, which the screens use as their tick.
class ResearchInProgressModel : public EntityModel, public IStoreTimerModelContainer {
public:
    ResearchInProgressModel(IServiceContext& services, String name);
    ResearchInProgressModel(IServiceContext& services, String name, const Ref<RuntimeEntity>& building);

    /// The node that the status researches in the building's tables; null when it cannot be found.
    static Ref<SkillNodeData> GetResearchSkillNodeData(const Ref<RuntimeEntity>& building,
                                                       const ResearchItemStatusData& statusData,
                                                       const IDefinitionDatabase& definitions);

    bool IsInProgress() const;
    const Ref<ResearchItemStatusData>& StatusData() const { return m_statusData; }
    const Ref<SkillNodeData>& NodeData() const { return m_nodeData; }
    int64_t EndTimeMS() const { return m_progressTimerModel->EndTimestamp(); }
    int64_t DurationMS() const { return m_progressTimerModel->Duration(); }
    /// Below 0 once the end has passed.
    int64_t TimeRemainingMS() const;

    void ConfigureProxyToBoundedTimer(ProxyModel& proxy) override;
    /// Research never finishes for free.
    void ConfigureProxyToFreeRush(ProxyModel& proxy) override;
    void HandleInstantRush() override {}

    /// Once a frame.
    virtual void UpdateModels();

    /// After every refresh, whether anything changed or not.
    ChangeSafeEvent<> ResearchProgressUpdated;

protected:
    void OnDispose() override;

private:
    void Subscribe();

    Ref<BoundedTimerModel> m_progressTimerModel;
    Ref<StringModel> m_researchItemNameModel;
    Ref<SimpleImageModel> m_researchItemIconModel;
    Ref<BoolModel> m_isUpgradingModel;
    Ref<ResearchItemStatusData> m_statusData;
    Ref<SkillNodeData> m_nodeData;
    Subscriptions m_frameSubscription;
};

/// The details of the research node that the player selected: the time and instant price of its next level, the rush
/// price while it is researched, the buffs it changes, and its requirement and cost rows.
class ResearchItemModel final : public ModelBase {
public:
    ResearchItemModel(IServiceContext& services, String name);

    /// All three may be null, which clears the selection.
    void SetItemData(const Ref<SkillNodeModel>& skillNode, const Ref<ResearchInProgressModel>& researchInProgress,
                     const Ref<ResearchItemRecord>& researchItem);
    void UpdateAllModels();
    bool HasData() const { return m_researchItemData != nullptr; }
    const Ref<ResearchItemRecord>& ResearchItemData() const { return m_researchItemData; }

    /// -1 without a node.
    int CurrentLevel() const;
    bool CanUpgrade() const;
    bool IsUpgrading() const;
    bool IsUpgradingThisItem() const;
    bool CanInstantUpgrade() const;
    /// Seconds.
    float UpgradeTime() const;
    /// What finishes the next level at once; while this node is researched, what finishes the rest of it.
    Ref<ItemWithAmountData> InstantCost() const;

    /// The entry for the level that the rows were last built for: the last one past the end of the list.
    template <class T>
    Ref<T> GetItemForCurrentLevel(const std::vector<Ref<T>>& list) const {
        if (m_currentLevel < 0 || list.empty()) return nullptr;
        return m_currentLevel < CountOf(list) ? list[static_cast<size_t>(m_currentLevel)] : list.back();
    }
    /// The instant price for the current level, kept under the level - 1.
    Ref<ItemWithAmountData> GetItemEntryForCurrentLevel(
        const Ref<ResearchItemInstantCostsPerNodeLevelData>& instantCosts) const;

    bool RequirementsAreMet() const;
    bool RequirementsMetAndCanAfford() const;
    /// The node's prerequisite nodes are at their levels: it is not blocked.
    bool PrerequisitesMet() const;
    /// The instant price is affordable, the level's requirements and prerequisites hold and the node can go up a
    /// level.
    bool InstantRequirementMet() const;
    /// Normal research may start.
    bool RequirementsMet() const;
    int NextLevel() const { return CanUpgrade() ? CurrentLevel() + 1 : CurrentLevel(); }
    /// 1 when nothing remains; 0 for an end at or before the remaining time.
    static float GetPercentComplete(int64_t timeRemaining, int64_t endTime);

    void UpdateSkillNodeRequirements();
    void UpdateRequirementRequirements(const Ref<RuntimeEntity>& localPlayer);
    void UpdateCostRequirements(const Ref<RuntimeEntity>& localPlayer);
    Ref<RequirementModel> SetupRequirement(const String& requirementId, const Ref<RuntimeEntity>& localPlayer);
    Ref<RequirementModel> SetupCostRequirement(const Ref<ItemWithAmountData>& cost,
                                               const Ref<RuntimeEntity>& localPlayer);

protected:
    void OnDispose() override;

private:
    Ref<SkillNodeModel> SelectedNode() const;
    Ref<ResearchInProgressModel> Researching() const;
    void OnLevelChange();
    void UpdateUpgradeProgress();
    void UpdateUpgrading();
    void UpdateNotUpgrading();
    void UpdateNextLevel();
    void UpdateRequirements();
    void RemoveModifiedCallbacks();
    void ResetInstant();

    WeakRef<IServiceContext> m_services;
    Ref<ProxyModel> m_skillNodeModelReference;
    Ref<ProxyModel> m_researchInProgressModelReference;
    Ref<StringModel> m_researchTimeFormattedModel;
    Ref<FloatModel> m_researchTimeModel;
    Ref<BoolModel> m_canInstantModel;
    Ref<BoolModel> m_canRush;
    Ref<StringModel> m_infoModel;
    Ref<RequirementModel> m_instantModel;
    Ref<LongModel> m_rushCostModel;
    Ref<BoolModel> m_freeRushModel;
    Ref<ListModelCollection> m_researchRequirementsModels;
    Ref<BoolModel> m_isUpgradingModel;
    Ref<ResearchItemRecord> m_researchItemData;
    Ref<ItemWithAmountData> m_rushCostData;
    /// The in-progress model that ticks this one.
    Ref<ResearchInProgressModel> m_tickSource;
    int m_currentLevel = -1;
};

/// One research tree: a skill tree whose nodes show the items of one research table.
class ResearchSkillTreeModel final : public ModelBase {
public:
    ResearchSkillTreeModel(IServiceContext& services, String modelName, const String& skillTreeTemplateName,
                           Ref<ResearchTableDefinitionData> researchTable);

    const Map<String, Ref<SkillNodeModel>>& NodeModels() const { return m_nodeModels; }
    /// A null instance means that nothing is researched in the tree.
    void UpdateFromData(const SkillTreeInstanceData* instance);

private:
    Ref<ResearchTableDefinitionData> m_researchTableDef;
    Map<String, Ref<SkillNodeModel>> m_nodeModels;
};

/// A skill tree and the research table that fills it.
using ResearchTableKey = std::pair<String, String>;
using ResearchTableMap = std::vector<std::pair<ResearchTableKey, Ref<ResearchTableDefinitionData>>>;

namespace SkillTreeUtils {

/// Appends one research tree per table entry, named by its skill tree; the list is not cleared first.
void BuildResearchSkillTreeModels(IServiceContext& services, ListModelCollection& list, const ResearchTableMap& tables);

}  // namespace SkillTreeUtils

}  // namespace Brask
