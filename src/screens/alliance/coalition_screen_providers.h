#pragma once

#include "components/forward.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/entity/entity_collection_processor.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class ISharedModelService;
class PlayerAllianceChangeListener;

/// One row of a coalition leaderboard: "Rank" counted from 1 (0 for unranked), "Name" and "Score".
class CoalitionLeaderboardEntryModel final : public ModelBase {
public:
    explicit CoalitionLeaderboardEntryModel(String name = "");

    int Rank() const { return m_rankModel->Get(); }
    int64_t Score() const { return m_scoreModel->Get(); }
    String AllianceName() const { return m_nameModel->AsString(); }
    void SetData(int rank, int64_t score, const String& name);
    /// A row with neither score nor rank is unranked.
    static bool IsRankValid(int rank, int64_t score) { return score != 0 || rank != 0; }
    // The server's ranks count from 0. A node without contribution figures leaves the row as it is.
    void SetSoloLeaderboardData(const CoalitionTreeNodeData& node);
    void SetAttributedLeaderboardData(const CoalitionTreeNodeData& node);
    void SetLeaderboardEntryData(const CoalitionLeaderBoardEntryData& entry);

private:
    void SetServerData(int32_t rank, int64_t score, const String& name);

    Ref<IntModel> m_rankModel = Add<IntModel>("Rank");
    Ref<StringModel> m_nameModel = Add<StringModel>("Name");
    Ref<LongModel> m_scoreModel = Add<LongModel>("Score");
};

/// Ranked rows first, by rank, then the unranked ones.
struct CoalitionLeaderboardEntryComparer {
    int Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const;
};

/// The coalition screen: one alliance of a coalition tree at a time, with its contributions and its vassals as a row
/// of slots, the applications to join the player's own alliance as vassals, the contribution leaderboards, the
/// sector event leaderboards, and what a leader does with all of it.
class CoalitionSupportTreeUIDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    static constexpr int MAX_ATTEMPTS = 5;
    static constexpr const char* ALLIANCE_ONLY = "AllianceOnly";

    CoalitionSupportTreeUIDataProvider();
    static void Describe(Fields<CoalitionSupportTreeUIDataProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// From "SelectedCoalition": an alliance whose coalition is shown, "AllianceOnly" for an alliance without one, or
    /// empty for the player's own coalition.
    String SelectedCoalition;

    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;
    ModelList GetAllModels(bool includeLazyInstantiations) override;
    void RequestCoalitionDetails();
    void FocusOnNode(const Ref<CoalitionTreeNodeData>& node);

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;

protected:
    void OnDispose() override;

private:
    // The tree and the focus.
    void OnSupportTreeReceived(const Ref<CoalitionTreeNodeData>& root);
    void OnSupportTreeEmpty();
    void OnSupportTreeError();
    void CreateSingleNodeLocalAlliance();
    void PreAllocateVassalModels(int requiredAmount);
    void PopulateVassalModel(const Ref<NamedModelCollection>& slot, const Ref<CoalitionTreeNodeData>& vassal,
                             const String* parentId);
    bool IsLocalPlayerCoalition(const Ref<CoalitionTreeNodeData>& node) const;
    void OnNavigateUpButtonPressed(std::string_view actionName, const Values& actionParams);
    void NavigateUpCoalitionTree();
    void ShowApplicants(const Ref<CoalitionApplicationsViewData>& applications);

    // The contribution leaderboards.
    void UpdateLeaderboardModels(const Ref<CoalitionTreeNodeData>& root);
    void UpdateTopPerformersModel();

    // The sector event leaderboards.
    void UpdateAlliancesByHqSectorId(const Ref<CoalitionTreeNodeData>& root);
    void PopulateSectorsHeadersInSLELeaderboard();
    void InitializeSectorListener();
    void CleanUpSectorListener();
    void OnSectorChanged(const Ref<RuntimeEntity>& entity);
    Ref<NamedModelCollection> CreateSectorHeader(const EntityId& sectorId) const;
    void AddSectorHeaderToSCELeaderboard(const EntityId& sectorId);
    void RemoveSectorHeaderFromSCELeaderboard(const EntityId& sectorId);
    static int GetIndexOfTreeModelChild(const Ref<TreeModelCollection>& tree, const String& sectorId);
    static String GetSectorIdFromHeaderNode(const Ref<TreeModelCollection::Node>& node);
    void OnTabChange();
    void OnExpand(const Ref<ModelBase>& header);
    void OnCollapse(const Ref<ModelBase>& header);
    void OnLeaderboardReceived(const Ref<CoalitionLeaderBoardViewData>& board, bool isSectorLeadership);

    // The actions.
    void OnLeaveButtonPressed(std::string_view actionName, const Values& actionParams);
    void KickAlliance(const String& allianceId, const String& allianceName);
    void Support(const Ref<ModelBase>& model);
    void ReviewApplication(const Ref<ModelBase>& model, bool accept);
    void ApplyToFocus(const Ref<ModelBase>& model);
    /// On a vassal's slot of the tree.
    ActionResult FocusOnSlot(const DataAction& action);
    /// On a vassal's slot, or on the highlighted alliance.
    ActionResult Kick(const DataAction& action);
    void Accept(const Ref<ModelBase>& model) { ReviewApplication(model, true); }
    void Decline(const Ref<ModelBase>& model) { ReviewApplication(model, false); }
    void View(const Ref<ModelBase>& model);
    void Review();
    /// Applies, and leaves the action to the model too.
    ActionResult SubmitApplication(const DataAction& action);
    void ShowSupportAllianceErrorMessage(const char* messageId);

    Ref<CoalitionTreeNodeData> m_coalitionRoot;
    Ref<CoalitionTreeNodeData> m_highlightedCoalitionNode;
    Ref<NamedModelCollection> m_highlightedAllianceModel;
    Ref<NamedModelCollection> m_highlightedAllianceContributionModel;
    Ref<IntModel> m_highlightedAllianceTierModel = IntModel::Create("Tier", 1);
    std::vector<Ref<NamedModelCollection>> m_vassalAlliancesModels;
    Ref<ProxyModel> m_allianceProxyModel;
    Ref<BoolModel> m_isLocalPlayerCoalition;
    Ref<BoolModel> m_isAllianceOnly;
    Ref<ListModelCollection> m_applicants;
    Ref<IntModel> m_applicantCount;
    Ref<ISharedModelService> m_sharedModelService;
    Ref<IUIActionRegistry> m_actionRegistry;
    String m_strLocalPlayerAlliance;
    bool m_PlayerIsAllianceLeader = false;
    int m_currentAttempt = 0;
    /// After a kick an empty tree means that the player's alliance stands alone now, not that the coalition went.
    bool m_isRefreshAfterKick = false;

    Ref<ListModelCollection> m_soloLeaderboard;
    Ref<ListModelCollection> m_attributedLeaderboard;
    Ref<ListModelCollection> m_topPerformers;
    Ref<LongModel> m_coalitionContribution;
    CoalitionLeaderboardEntryComparer m_leaderboardComparer;

    Ref<TabGroupModel> m_tabGroupModel;
    Ref<TreeModelCollection> m_SLELeaderboard;
    Ref<TreeModelCollection> m_SCELeaderboard;
    using HeaderNodes = std::vector<std::pair<Ref<ModelBase>, Ref<TreeModelCollection::Node>>>;
    HeaderNodes m_SLEsectorHeadersByHeaderModel;
    HeaderNodes m_SCEsectorHeadersByHeaderModel;
    Map<String, std::vector<String>> m_alliancesByHqSectorId;
    std::vector<String> m_sectorsToRemove;
    Ref<EntityCollectionProcessor> m_sectorProcessor;
    std::vector<EntityId> m_watchedSectors;
};

/// Whether the player's alliance is in a coalition, followed across alliance changes, pledges and withdrawals.
class CoalitionOverviewUIDataProvider final : public BraskUIDataProviderBase {
public:
    CoalitionOverviewUIDataProvider();
    void Initialize(IServiceContext& services) override;

protected:
    void OnDispose() override;

private:
    void OnPlayerAllianceChanged(const String& newAllianceId);
    void OnPlayerSupportedAlliance(const String& targetAllianceId);
    void OnPlayerLeftCoalition();

    Ref<BoolModel> m_playerIsInCoalitionModel = BoolModel::Create("PlayerIsInCoalition");
    Ref<PlayerAllianceChangeListener> m_allianceChangeListener;
};

}  // namespace Brask
