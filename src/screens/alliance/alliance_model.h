#pragma once

// Filled in with the alliance screens: details, leader, members, applications, the coalition node and the update
// steps. Until then it holds its records, answers by name and summary, and fetches its summary.

#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"
#include "screens/profile/shared_model_service.h"

namespace Brask {

/// The one shared model of an alliance, which every screen that shows the alliance binds to. The shared model service
/// keeps one for each alliance id.
class AllianceModel : public NamedModelCollection, public ISharedAllianceModel {
public:
    using CoalitionCallback = Delegate<void(const Ref<CoalitionTreeNodeData>&)>;

    AllianceModel(IServiceContext& services, String name, EntityId allianceId, String allianceName);
    AllianceModel(IServiceContext& services, String name, const Ref<AllianceSummaryData>& summary);

    virtual bool IsEmptyModel() const { return false; }
    const EntityId& AllianceId() const { return m_allianceId; }

    /// Null until one arrives.
    const Ref<AllianceSummaryData>& Summary() const { return m_allianceSummaryData; }
    const Ref<AllianceDetailsData>& Details() const { return m_allianceDetailsData; }
    void SetAllianceSummaryData(const Ref<AllianceSummaryData>& summary) override;
    void SetAllianceDetailsData(const Ref<AllianceDetailsData>& details);

    /// The "Name" text, else the name of the summary, else that of the details.
    String AllianceName() const;
    /// An empty name or the same name changes nothing.
    void SetAllianceName(const String& name) override;
    int CoalitionTier() const { return m_coalitionTierModel->Get(); }
    /// The coalition node, once `CreateCoalitionModel` made it; null before.
    Ref<ModelBase> CoalitionModel() const { return m_coalitionModel; }
    void CreateCoalitionModel();

    /// Runs the callback once the summary is there, at once when it is there already or the id is empty.
    virtual void FetchAllianceSummaryIfNeeded(bool forceFetch, Action callback);
    /// Without a coalition node the callback gets null.
    void FetchCoalitionDetailsIfNeeded(CoalitionCallback callback, bool forceFetch);

protected:
    void OnDispose() override;

private:
    WeakRef<IServiceContext> m_services;
    EntityId m_allianceId;
    Ref<AllianceSummaryData> m_allianceSummaryData;
    Ref<AllianceDetailsData> m_allianceDetailsData;
    bool m_isSummaryFetchInProgress = false;
    std::vector<Action> m_summaryFetchCallbacks;
    Ref<ModelBase> m_coalitionModel;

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
    Ref<BoolModel> m_isClosedModel = Add<BoolModel>("IsClosed", true);
    Ref<BoolModel> m_isCoalitionClosedModel = Add<BoolModel>("IsCoalitionMembershipClosed", true);
    Ref<ListModelCollection> m_applicationsModel = Add<ListModelCollection>("AllianceMembershipApplications", true);
    Ref<ListModelCollection> m_allMembershipsModel = Add<ListModelCollection>("AllianceMembershipsAllTypes", false);
    // TODO(AllianceModel): "Tooltip", the alliance's interaction tooltip, goes here.
    Ref<IntModel> m_tiersLeadModel = Add<IntModel>("TiersLead");
    Ref<BoolModel> m_hasAppliedToCoalitionModel = Add<BoolModel>("LocalAllianceHasAppliedToCoalition");
    Ref<BoolModel> m_hasAppliedToAllianceModel = Add<BoolModel>("LocalPlayerHasAppliedToAlliance");
};

/// Stands for "no alliance": it fetches nothing, and its summary fetch never calls back.
class EmptyAllianceModel final : public AllianceModel {
public:
    EmptyAllianceModel(IServiceContext& services, String name);

    bool IsEmptyModel() const override { return true; }
    void FetchAllianceSummaryIfNeeded(bool, Action) override {}
};

}  // namespace Brask
