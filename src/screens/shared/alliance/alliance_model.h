#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "screens/shared/alliance/alliance_membership_models.h"
#include "screens/shared/alliance/coalition_node_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/social/chat_preview_model.h"

namespace Brask {

class ILocalPlayerService;

/// The one shared model of an alliance, which every screen that shows the alliance binds to. The shared model service
/// keeps one for each alliance id.
///
/// It holds what the server said of the alliance (summary, details, its leader's summary, the membership applications
/// and the coalition tree) and fetches each the first time a view asks for a key that needs it, and again once it is
/// older than `FETCHED_DATA_VALIDITY_SECONDS` of server time. The alliance data processor pushes new summaries and
/// details into it.
class AllianceModel : public NamedModelCollection, public ISharedAllianceModel {
public:
    using CoalitionCallback = Delegate<void(const Ref<CoalitionTreeNodeData>&)>;

    static constexpr int FETCHED_DATA_VALIDITY_SECONDS = 30;

    AllianceModel(IServiceContext& services, String name, EntityId allianceId, String allianceName);
    /// Keeps the summary without showing it: the first look at a key fetches a fresh one.
    AllianceModel(IServiceContext& services, String name, const Ref<AllianceSummaryData>& summary);

    virtual bool IsEmptyModel() const { return false; }
    /// The empty model, or one whose id is empty.
    bool IsEmptyModelOrNoAlliance() const { return IsEmptyModel() || m_allianceId.IsEmpty(); }
    const EntityId& AllianceId() const { return m_allianceId; }
    /// Empty for the empty id.
    String AllianceIdAsString() const { return m_allianceId.IsEmpty() ? String("") : m_allianceId.Id(); }

    /// Null until one arrives.
    const Ref<AllianceSummaryData>& Summary() const { return m_allianceSummaryData; }
    const Ref<AllianceDetailsData>& Details() const { return m_allianceDetailsData; }
    /// Both make the record fresh and show it.
    void SetAllianceSummaryData(const Ref<AllianceSummaryData>& summary) override;
    void SetAllianceDetailsData(const Ref<AllianceDetailsData>& details) override;

    /// The "Name" text, else the name of the summary, else that of the details.
    String AllianceName() const;
    /// An empty name or the same name changes nothing.
    void SetAllianceName(const String& name) override;
    EntityId LeaderId() const;
    String CoalitionId() const { return m_coalitionIdModel->AsString(); }
    int CoalitionTier() const { return m_coalitionTierModel->Get(); }
    int TiersLead() const { return m_tiersLeadModel->Get(); }
    /// The coalition node, once `CreateCoalitionModel` made it; null before.
    const Ref<CoalitionNodeModel>& CoalitionModel() const { return m_coalitionModel; }
    /// The root of the coalition tree that the node holds, or null.
    Ref<CoalitionTreeNodeData> CoalitionRoot() const;
    void CreateCoalitionModel();
    /// The call-sign form of the name, with the coalition's when there is one.
    String CoalitionAndAllianceName();

    /// While set, nothing is fetched: the alliance is going away.
    bool IsDisbanding() const { return m_isDisbanding; }
    void SetIsDisbanding(bool isDisbanding) { m_isDisbanding = isDisbanding; }

    /// Runs the callback once the summary is there: at once when it is fresh, when the id is empty or while
    /// disbanding, or else with the answer, after the callbacks of earlier callers.
    virtual void FetchAllianceSummaryIfNeeded(bool forceFetch, Action callback);
    /// The callback runs only after an answer to a request that this call sent.
    virtual void FetchAllianceDetailsIfNeeded(Action callback, bool forceFetch);
    void FetchAllianceDetailsIfNeeded(bool forceFetch) { FetchAllianceDetailsIfNeeded(nullptr, forceFetch); }
    /// Names a model that has no name yet. Throws `InvalidOperationError` for another name than its own.
    void FetchAllianceDetailsIfNeeded(const String& allianceName);
    virtual void FetchLeaderDetailsIfNeeded(bool forceFetch);
    /// Without a coalition node the callback gets null; without a request, the root that the node holds.
    void FetchCoalitionDetailsIfNeeded(CoalitionCallback callback, bool forceFetch);
    void FetchCoalitionDetailsIfNeeded(bool forceFetch) override { FetchCoalitionDetailsIfNeeded(nullptr, forceFetch); }
    void FetchCoalitionDetailsIfNeeded() { FetchCoalitionDetailsIfNeeded(nullptr, false); }
    void FetchAllianceMembershipApplicationsIfNeeded(bool forceFetch);

    /// Runs every step of the update from the records held.
    virtual void UpdateModels();
    /// Follows the local player's applications: "CanApply" and the player's own application row.
    void UpdateWithLocalPlayerAllianceApplications() override;
    /// The next look at a member key rebuilds the member rows.
    void ForceMembersUpdate();
    void RemoveMember(const EntityId& memberId);

    /// The answer of a coalition fetch: the node shows it, and the support rules follow it.
    void ProcessCoalitionSupportTreeResponse(const Ref<CoalitionTreeNodeData>& rootNode);

    Ref<ModelBase> GetModel(std::string_view modelName) override;

protected:
    void OnDispose() override;

private:
    /// Found, the number of its vassals, and its depth counted from 1 at the root.
    struct CoalitionInfo {
        bool Found = false;
        int VassalCount = 0;
        int Tier = 0;
    };

    IServiceContext* Services() const;
    Ref<ILocalPlayerService> LocalPlayer() const;
    String Translate(std::string_view id, const Values& parameters = {}) const;
    bool IsStale(int64_t expiryTime) const;
    int64_t NewExpiryTime() const;

    void ClearModels();
    void UpdateSummaryModels();
    void UpdateDetailsModels();
    void UpdateNameModels();
    void UpdateLeaderModels();
    void UpdateGovernorshipModels(const Ref<GovernorshipData>& governorship);
    void UpdateMemberPlayerModels();
    void UpdateLocalPlayerState();
    /// Only the leader of the local player's own alliance manages its members, and never themselves.
    void UpdateMemberPermissions();
    void SetFaction(const String& faction);
    String LocalPlayerFaction() const;
    void OnApplicationsReceived(const Ref<AllianceMembershipApplicationsViewData>& answer);
    void UpdateApplicationModels();
    void SynchronizeMembersAndApplicants();
    void RebuildAllMemberships();
    void FetchSummary(Action callback);

    // The coalition's support rules.
    void UpdateSupportModel();
    CoalitionInfo FindCoalitionInfo(const Ref<CoalitionTreeNodeData>& node, const String& allianceId, int tier);
    static int FindTreeDepth(const Ref<CoalitionTreeNodeData>& node);
    bool SupportingCausesLoop(const Ref<CoalitionTreeNodeData>& root) const;
    static bool IsAllianceInCoalitionPatronPath(const String& allianceId, const Ref<CoalitionTreeNodeData>& node);
    bool IsLocalPlayersImmediatePledgeTarget() const;
    Ref<AllianceSettingsData> AllianceSettings() const;

    WeakRef<IServiceContext> m_services;
    /// Weak: the service caches this model, and a model made after the service's reset would hold it for ever.
    WeakRef<ISharedModelService> m_sharedModelService;
    EntityId m_allianceId;
    Ref<AllianceSummaryData> m_allianceSummaryData;
    Ref<AllianceDetailsData> m_allianceDetailsData;
    RuntimeEntityRef m_leaderId;
    Ref<PlayerSummaryContentsData> m_leaderPlayerSummaryData;
    std::vector<Ref<AllianceMembershipApplicationData>> m_membershipApplicationsData;
    bool m_hasMembershipApplications = false;
    String m_faction = "None";

    int64_t m_summaryExpiryTime = std::numeric_limits<int64_t>::min();
    int64_t m_detailsExpiryTime = std::numeric_limits<int64_t>::min();
    int64_t m_leaderDetailsExpiryTime = std::numeric_limits<int64_t>::min();
    int64_t m_coalitionExpiryTime = std::numeric_limits<int64_t>::min();
    int64_t m_membershipApplicationsExpiryTime = std::numeric_limits<int64_t>::min();
    bool m_isSummaryFetchInProgress = false;
    bool m_isDetailsFetchInProgress = false;
    bool m_isLeaderDetailsFetchInProgress = false;
    bool m_isCoalitionFetchInProgress = false;
    bool m_isAllianceMembershipApplicationsFetchInProgress = false;
    std::vector<Action> m_summaryFetchCallbacks;
    std::vector<CoalitionCallback> m_coalitionFetchCallbacks;
    bool m_requiresMemberModels = false;
    bool m_forceMembersUpdate = false;
    bool m_requestedCoalitionDetails = false;
    bool m_isDisbanding = false;
    Ref<ProxyModel> m_leaderModel;
    Ref<CoalitionNodeModel> m_coalitionModel;

    Ref<StringModel> m_nameModel = Add<StringModel>("Name");
    Ref<IntModel> m_membersCountModel = Add<IntModel>("AllianceMembersCount");
    Ref<IntModel> m_membersMaxCountModel = Add<IntModel>("AllianceMembersMaxCount");
    Ref<StringModel> m_leaderNameModel = Add<StringModel>("LeaderName");
    Ref<StringModel> m_homePoiModel = Add<StringModel>("HomePoi", "", true);
    Ref<StringModel> m_homeSectorModel = Add<StringModel>("HomeSector", "", true);
    Ref<StringModel> m_pledgeTargetModel = Add<StringModel>("PledgeTarget");
    Ref<StringModel> m_descriptionModel = Add<StringModel>("Description");
    Ref<BoolModel> m_canBeSupportedModel = Add<BoolModel>("CanBeSupported");
    Ref<BoolModel> m_canBeJoinedModel = Add<BoolModel>("AllianceCanBeJoined");
    Ref<BoolModel> m_isPlanetGovernorModel = Add<BoolModel>("IsPlanetGovernor");
    Ref<BoolModel> m_isSectorGovernorModel = Add<BoolModel>("IsSectorGovernor");
    Ref<BoolModel> m_isFactionLeaderModel = Add<BoolModel>("IsFactionLeader");
    Ref<ListModelCollection> m_membersModel = Add<ListModelCollection>("AllianceMembers", true);
    Ref<BoolModel> m_canReceiveDirectSupportModel = Add<BoolModel>("CanReceiveDirectSupport");
    Ref<IntModel> m_coalitionTierModel = Add<IntModel>("CoalitionTier");
    Ref<StringModel> m_coalitionIdModel = Add<StringModel>("CoalitionID");
    Ref<FloatModel> m_contributionModel = Add<FloatModel>("Contribution");
    Ref<ProxyModel> m_factionModel = Add<ProxyModel>("Faction");
    Ref<NamedModelCollection> m_governorshipModel = Add<NamedModelCollection>("Governorship");
    Ref<StringModel> m_coalitionAndAllianceNameModel = Add<StringModel>("CoalitionAndAllianceName");
    Ref<StringModel> m_coalitionAndAllianceTagModel = Add<StringModel>("CoalitionAndAllianceTag");
    Ref<BoolModel> m_isLocalPlayerAllianceModel = Add<BoolModel>("IsLocalPlayerAlliance");
    Ref<BoolModel> m_isAtMaxApplicationsModel = Add<BoolModel>("IsAtMaxAllianceApplications", true);
    Ref<BoolModel> m_canApplyModel = Add<BoolModel>("CanApply");
    Ref<BoolModel> m_isClosedModel = AddModel(Make<BoolModel>("IsClosed", true));
    Ref<BoolModel> m_isCoalitionClosedModel = Add<BoolModel>("IsCoalitionMembershipClosed", true);
    Ref<ListModelCollection> m_applicationsModel = Add<ListModelCollection>("AllianceMembershipApplications", true);
    Ref<ListModelCollection> m_allMembershipsModel = Add<ListModelCollection>("AllianceMembershipsAllTypes", false);
    Ref<AllianceInteractionTooltipModel> m_tooltipModel =
        AddModel(Make<AllianceInteractionTooltipModel>(*m_services.Lock()));
    Ref<IntModel> m_tiersLeadModel = Add<IntModel>("TiersLead");
    Ref<BoolModel> m_hasAppliedToCoalitionModel = Add<BoolModel>("LocalAllianceHasAppliedToCoalition");
    Ref<BoolModel> m_hasAppliedToAllianceModel = Add<BoolModel>("LocalPlayerHasAppliedToAlliance");
    Ref<StringModel> m_governorshipTitleModel;
    Ref<StringModel> m_governorshipTypeModel;
    Ref<StringModel> m_governorshipEntityModel;
};

/// Stands for "no alliance": it fetches nothing, and its summary fetch never calls back.
class EmptyAllianceModel final : public AllianceModel {
public:
    EmptyAllianceModel(IServiceContext& services, String name);

    using AllianceModel::FetchAllianceDetailsIfNeeded;

    bool IsEmptyModel() const override { return true; }
    void UpdateModels() override {}
    void FetchAllianceSummaryIfNeeded(bool, Action) override {}
    void FetchAllianceDetailsIfNeeded(Action, bool) override {}
    void FetchLeaderDetailsIfNeeded(bool) override {}
};

}  // namespace Brask
