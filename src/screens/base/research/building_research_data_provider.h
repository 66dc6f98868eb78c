/*
 * Declares the provider for a building's research screen, which joins three sources: the
 * building's research tables, the player's saved progress and the node selected on screen. The
 * public methods refresh that joined state, look items up in it and send research requests from
 * it. Private handlers react to buttons, tabs and events, and mostly end in the same refresh. The
 * maps are derived data that UpdateModels rebuilds, so they should not be edited elsewhere.
 */
#pragma once

#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "screens/base/research/research_models.h"

namespace Brask {

class BuildingResearchProcessor;
class INavigationService;
class ISharedProcessorService;
class PlayerResearchStateChanged;
class TabGroupModel;

/// The research building's screen: one research tree per skill tree that the building's tables offer, the details of
/// the selected node, and normal, instant and rushed research.
class BuildingResearchDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    void UpdateModels();
    // Recalculates the states of Upgrade, Instant and ShowResearchNode from the current models;
    // call it after UpdateModels, not before.
    void UpdateActionContexts();
    /// False when nothing was sent.
    bool StartResearch(bool instant);
    Ref<ResearchItemRecord> FindResearchItemFromSkillNodeModel(const SkillNodeModel& node) const;
    // On false both output strings are empty; on true they hold the table ID and the item's key in
    // that table.
    bool FindResearchTableAndItemNameFromItem(const ResearchItemRecord& item, String& tableId, String& itemName) const;

    const Ref<ResearchItemModel>& Details() const { return m_selectedResearchItemDetailsModel; }

protected:
    void OnDispose() override;

private:
    /// On a requirement's row.
    ActionResult GoToRequirement(const DataAction& action);
    /// Closes the screen, and leaves the action to the model too.
    ActionResult GetMore(const DataAction& action);
    void HandleViewDetailsAction(std::string_view actionName, const Values& actionParams);
    void HandleShowResearchNodeAction(std::string_view actionName, const Values& actionParams);
    void HandleUpgradeAction(std::string_view actionName, const Values& actionParams);
    void HandleInfoAction(std::string_view actionName, const Values& actionParams);
    void HandleInstantAction(std::string_view actionName, const Values& actionParams);
    void HandleRushConsumable(std::string_view actionName, const Values& actionParams);
    void HandleTabChanged(const Ref<ModelBase>& tabModel, std::string_view actionName, const Values& actionParams);
    void OnResearchProgressBuildingChanged(const Ref<RuntimeEntity>& building);
    void OnResearchPlayerChanged(const PlayerResearchStateChanged& event);
    void UpdateResearchInProgressDataModels();
    void UpdateUpgradeActionContext(const SkillNodeModel& node);
    void UpdateTableMap();
    void UpdateCompletedMap();
    void UpdateResearchTrees();
    /// The six global actions and their handlers.
    std::vector<std::pair<const char*, UIActionDelegate>> GlobalActions();

    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<INavigationService> m_navigationManager;
    Ref<ISharedProcessorService> m_sharedProcessorService;
    Ref<BoolModel> m_researchIsInProgress;
    // Its own progress event triggers the refresh, while m_researchIsInProgress remembers the last
    // state seen, so that only changes count.
    Ref<ResearchInProgressModel> m_researchInProgressModel;
    Ref<TabGroupModel> m_tabGroupModel;
    // Points at a node model inside one of the trees, or at nothing after a tab change.
    Ref<ProxyModel> m_selectedNodeModel;
    Ref<ResearchItemModel> m_selectedResearchItemDetailsModel;
    Ref<ListModelCollection> m_researchSkillTrees;
    Ref<RuntimeEntity> m_selectedBuilding;
    Ref<BuildingResearchProcessor> m_researchProgressProcessor;
    // Each key pairs a skill tree ID with a table ID, in the order the building lists its tables,
    // with one entry per skill tree.
    ResearchTableMap m_researchTableData;
    // Keyed by skill tree ID, not by table ID as in the player's state. A tree without saved
    // progress has no entry.
    Map<String, Ref<SkillTreeInstanceData>> m_researchCompletedData;
    // Ends the player event subscription; empty before Initialize and after disposal.
    Action m_removePlayerListener;
};

}  // namespace Brask
