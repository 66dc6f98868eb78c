#include "screens/shared/alliance/alliance_model.h"

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "components/instances/coalition_tree_node_data.h"
#include "components/messages/alliances.h"
#include "components/messages/coalitions.h"
#include "components/messages/governance.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/engine_log.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/server_time_util.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/entity_util.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

namespace {

using KeySet = std::initializer_list<std::string_view>;

// Which record a key needs: a view's first look at one fetches that record.
constexpr KeySet SummaryKeys = {"AllianceMembersCount", "Description", "PledgeTarget",         "CanBeSupported",
                                "Governorship",         "Name",        "IsLocalPlayerAlliance"};
constexpr KeySet DetailsKeys = {"Faction", "Contribution", "Governorship", "IsClosed"};
constexpr KeySet LeaderKeys = {"Leader", "LeaderName", "HomePoi", "HomeSector"};
constexpr KeySet CoalitionKeys = {"CoalitionTopAlliance", "CoalitionAndAllianceName", "CanBeSupported",
                                  "CoalitionTier"};
constexpr KeySet MemberKeys = {"AllianceMembers", "AllianceMembershipsAllTypes"};

bool Holds(KeySet keys, std::string_view key) {
    return std::ranges::find(keys, key) != keys.end();
}

const MemberContributionComparer MemberComparer;

/// The display name of a definition template, or null when there is none.
String TemplateDisplayName(IServiceContext& services, const String& templateName) {
    if (templateName.IsNullOrEmpty()) return {};
    const auto found = services.EntityManager()->EntityTemplateProvider()->GetTemplate(templateName);
    const auto display = found ? found->Current<UIDisplayData>() : nullptr;
    return display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String();
}

}  // namespace

AllianceModel::AllianceModel(IServiceContext& services, String name, EntityId allianceId, String allianceName)
    : NamedModelCollection(std::move(name)),
      m_services(&services),
      m_sharedModelService(services.TryGetServiceProvider<ISharedModelService>()),
      m_allianceId(std::move(allianceId)) {
    m_governorshipTitleModel = m_governorshipModel->Add<StringModel>("Title", "", true);
    m_governorshipTypeModel = m_governorshipModel->Add<StringModel>("Type", "", true);
    m_governorshipEntityModel = m_governorshipModel->Add<StringModel>("Entity", "", true);
    m_tooltipModel->SetAllianceId(m_allianceId);
    ClearModels();
    SetAllianceName(allianceName);
}

AllianceModel::AllianceModel(IServiceContext& services, String name, const Ref<AllianceSummaryData>& summary)
    : AllianceModel(services, std::move(name), summary->Id.EntityId(), String()) {
    m_allianceSummaryData = summary;
}

IServiceContext* AllianceModel::Services() const {
    return m_services.Lock().Get();
}

Ref<ILocalPlayerService> AllianceModel::LocalPlayer() const {
    const auto services = m_services.Lock();
    return services ? services->TryGetServiceProvider<ILocalPlayerService>() : nullptr;
}

String AllianceModel::Translate(std::string_view id, const Values& parameters) const {
    const auto services = m_services.Lock();
    const auto localization = services ? services->TryGetServiceProvider<ILocalizationService>() : nullptr;
    return localization ? localization->Translate(id, parameters) : String(id);
}

bool AllianceModel::IsStale(int64_t expiryTime) const {
    return expiryTime < ServerTimeUtil::Instance().ServerTimeMillis();
}

int64_t AllianceModel::NewExpiryTime() const {
    return ServerTimeUtil::Instance().ServerTimeMillis() + FETCHED_DATA_VALIDITY_SECONDS * 1000;
}

Ref<AllianceSettingsData> AllianceModel::AllianceSettings() const {
    const auto services = m_services.Lock();
    const auto constants = services ? services->TryGetServiceProvider<ISharedConstantsService>() : nullptr;
    return constants ? constants->AllianceSettings() : nullptr;
}

void AllianceModel::SetAllianceSummaryData(const Ref<AllianceSummaryData>& summary) {
    m_allianceSummaryData = summary;
    m_summaryExpiryTime = NewExpiryTime();
    UpdateModels();
}

void AllianceModel::SetAllianceDetailsData(const Ref<AllianceDetailsData>& details) {
    m_allianceDetailsData = details;
    m_detailsExpiryTime = NewExpiryTime();
    UpdateModels();
}

String AllianceModel::AllianceName() const {
    if (!m_nameModel->AsString().IsNullOrEmpty()) return m_nameModel->AsString();
    if (m_allianceSummaryData) return m_allianceSummaryData->DisplayName;
    if (m_allianceDetailsData) return m_allianceDetailsData->DisplayName;
    return m_nameModel->AsString();
}

void AllianceModel::SetAllianceName(const String& name) {
    if (!name.IsNullOrEmpty() && name != m_nameModel->AsString()) m_nameModel->SetValue(name);
}

EntityId AllianceModel::LeaderId() const {
    if (m_allianceSummaryData) return m_allianceSummaryData->LeaderId.EntityId();
    if (m_allianceDetailsData) return m_allianceDetailsData->LeaderId.EntityId();
    return EntityId::Empty;
}

Ref<CoalitionTreeNodeData> AllianceModel::CoalitionRoot() const {
    return m_coalitionModel ? m_coalitionModel->NodeData() : nullptr;
}

void AllianceModel::CreateCoalitionModel() {
    const auto services = m_services.Lock();
    if (m_coalitionModel || !services) return;
    m_coalitionModel = AddModel(Make<CoalitionNodeModel>(*services, nullptr, "CoalitionTopAlliance"));
}

String AllianceModel::CoalitionAndAllianceName() {
    UpdateNameModels();
    return m_coalitionAndAllianceTagModel->AsString();
}

Ref<ModelBase> AllianceModel::GetModel(std::string_view key) {
    if (!IsEmptyModel()) {
        if (Holds(SummaryKeys, key)) {
            FetchAllianceSummaryIfNeeded(false, nullptr);
        } else if (Holds(DetailsKeys, key)) {
            FetchAllianceDetailsIfNeeded(false);
        } else if (Holds(MemberKeys, key)) {
            if (m_allianceDetailsData && (!m_requiresMemberModels || m_forceMembersUpdate)) {
                m_forceMembersUpdate = false;
                m_requiresMemberModels = true;
                UpdateDetailsModels();
            }
            FetchAllianceDetailsIfNeeded(false);
        } else if (Holds(LeaderKeys, key)) {
            if (!m_leaderModel && m_sharedModelService) {
                m_leaderModel = m_leaderId.IsEmpty()
                                    ? m_sharedModelService->GetEmptyPlayerModelProxy("Leader")
                                    : m_sharedModelService->GetPlayerModelProxy("Leader", m_leaderId.EntityId());
                AddModel(m_leaderModel);
            }
            FetchLeaderDetailsIfNeeded(false);
        }
    }
    if (Holds(CoalitionKeys, key) && !m_requestedCoalitionDetails) {
        CreateCoalitionModel();
        FetchCoalitionDetailsIfNeeded();
    }
    return NamedModelCollection::GetModel(key);
}

// The update steps

void AllianceModel::UpdateModels() {
    if (IsEmptyModel() || IsDisposed()) return;
    Ref self(this);
    ClearModels();
    if (m_allianceSummaryData) UpdateSummaryModels();
    if (m_allianceDetailsData) UpdateDetailsModels();
    UpdateNameModels();
    UpdateLeaderModels();
    UpdateSupportModel();
}

void AllianceModel::ClearModels() {
    for (const auto& text : {m_nameModel, m_leaderNameModel, m_homePoiModel, m_homeSectorModel,
                             m_governorshipTitleModel, m_governorshipTypeModel, m_governorshipEntityModel,
                             m_coalitionAndAllianceNameModel, m_coalitionAndAllianceTagModel})
        text->SetValue("");
    m_membersCountModel->SetValue(0);
    m_membersMaxCountModel->SetValue(0);
    m_tiersLeadModel->SetValue(0);
    for (const auto& flag : {m_isLocalPlayerAllianceModel, m_canBeJoinedModel, m_isPlanetGovernorModel,
                             m_isSectorGovernorModel, m_isFactionLeaderModel})
        flag->SetValue(false);
    m_pledgeTargetModel->SetValue(Translate("txt_no_pledge_target"));
    m_descriptionModel->SetValue(Translate("txt_no_description"));
    SetFaction("None");
}

void AllianceModel::SetFaction(const String& faction) {
    m_faction = faction;
    const auto services = m_services.Lock();
    const auto factions = services ? services->TryGetServiceProvider<IFactionConfigProviderService>() : nullptr;
    if (!factions) return;
    // A faction that the record leaves out, or one that the configurations do not know, shows as none.
    const bool known = faction == "Dominion" || faction == "Insurgency";
    const auto config = known ? factions->GetFactionConfig(faction.Str()) : factions->None();
    if (config) m_factionModel->ChangeReferencedModel(config->Model());
}

String AllianceModel::LocalPlayerFaction() const {
    const auto local = LocalPlayer();
    return local ? local->PlayerFaction() : String("None");
}

void AllianceModel::UpdateSummaryModels() {
    const auto summary = m_allianceSummaryData;
    m_nameModel->SetValue(summary->DisplayName);
    SetFaction(summary->Faction);
    if (summary->LeaderId != m_leaderId) FetchLeaderDetailsIfNeeded(true);

    const int count = IsSet(summary->MemberCount) ? summary->MemberCount : 0;
    const auto settings = AllianceSettings();
    const int max = settings && IsSet(settings->MaxMembersPerAlliance) ? settings->MaxMembersPerAlliance : 0;
    m_membersCountModel->SetValue(count);
    m_membersMaxCountModel->SetValue(max);
    m_canBeJoinedModel->SetValue(count < max && m_faction == LocalPlayerFaction());
    UpdateMemberPlayerModels();
    m_pledgeTargetModel->SetValue(summary->PledgeTargetAllianceName.IsNull() ? String("")
                                                                             : summary->PledgeTargetAllianceName);
    m_descriptionModel->SetValue(summary->Description.IsNull() ? String("") : summary->Description);

    // The displayed governorship is the last of the highest kind; a lower flag counts only before every higher one.
    Ref<GovernorshipData> displayed;
    bool sawFaction = false;
    bool sawSector = false;
    for (const auto& governorship : summary->Governorships) {
        if (!governorship) continue;
        switch (governorship->GovernorshipType) {
            case GovernorshipTypeEnum::Faction:
                sawFaction = true;
                m_isFactionLeaderModel->SetValue(true);
                displayed = governorship;
                break;
            case GovernorshipTypeEnum::Sector:
                if (sawFaction) break;
                sawSector = true;
                m_isSectorGovernorModel->SetValue(true);
                displayed = governorship;
                break;
            case GovernorshipTypeEnum::SpaceNode:
                if (sawFaction || sawSector) break;
                m_isPlanetGovernorModel->SetValue(true);
                displayed = governorship;
                break;
            default: break;
        }
    }
    if (displayed) UpdateGovernorshipModels(displayed);

    if (summary->CoalitionId.IsEmpty()) {
        m_coalitionIdModel->SetValue("");
        if (m_coalitionModel) m_coalitionModel->SetNodeData(nullptr);
    } else {
        m_coalitionIdModel->SetValue(summary->CoalitionId.EntityId().Id());
        FetchCoalitionDetailsIfNeeded(nullptr, true);
    }

    if (const auto services = m_services.Lock(); services && summary->AllianceHome) {
        const String sector = TemplateDisplayName(*services, summary->AllianceHome->SectorTemplate);
        if (!sector.IsNullOrEmpty()) m_homeSectorModel->SetValue(sector);
        const String node = TemplateDisplayName(*services, summary->AllianceHome->SpaceNodeTemplate);
        if (!node.IsNullOrEmpty()) m_homePoiModel->SetValue(node);
    }
    UpdateLocalPlayerState();
}

void AllianceModel::UpdateGovernorshipModels(const Ref<GovernorshipData>& governorship) {
    const auto services = m_services.Lock();
    if (!m_allianceDetailsData || !services) return;
    const auto factions = services->TryGetServiceProvider<IFactionConfigProviderService>();
    const String& faction = m_allianceDetailsData->Faction;
    const auto config = !factions                                          ? nullptr
                        : faction == "Dominion" || faction == "Insurgency" ? factions->GetFactionConfig(faction.Str())
                                                                           : factions->None();
    const auto type = governorship->GovernorshipType;
    m_governorshipTypeModel->SetValue(String(EnumName(type)));
    if (config) {
        switch (type) {
            case GovernorshipTypeEnum::Sector:
                m_governorshipTitleModel->SetValue(config->GetPlayerTitleDisplayName(PlayerTitleType::SectorGovernor));
                EntityUtil::FetchDisplayName(*services, *m_governorshipEntityModel, governorship->GovernedEntityId);
                break;
            case GovernorshipTypeEnum::SpaceNode: {
                m_governorshipTitleModel->SetValue(config->GetPlayerTitleDisplayName(PlayerTitleType::PlanetGovernor));
                const String node = TemplateDisplayName(*services, governorship->GovernedTemplateName);
                if (!node.IsNullOrEmpty()) m_governorshipEntityModel->SetValue(node);
                break;
            }
            case GovernorshipTypeEnum::Faction: {
                m_governorshipTitleModel->SetValue(config->GetPlayerTitleDisplayName(PlayerTitleType::FactionLeader));
                const auto display = config->DisplayData();
                if (display && display->UIDisplayFields)
                    m_governorshipEntityModel->SetValue(display->UIDisplayFields->DisplayName);
                break;
            }
            default: return;
        }
    }
    m_governorshipEntityModel->SetRequiresLocalization(true);
}

void AllianceModel::UpdateMemberPlayerModels() {
    if (!m_sharedModelService) return;
    const String id = AllianceIdAsString();
    const auto tell = [&](const EntityId& playerId) {
        if (playerId.IsEmpty()) return;
        const auto proxy = m_sharedModelService->GetPlayerModelProxy("", playerId);
        if (const auto player = proxy->TryCastReferencedModel<PlayerModel>())
            player->UpdateAllianceDependantModels(id, m_faction);
        proxy->Dispose();
    };
    if (m_allianceDetailsData && m_requiresMemberModels) {
        for (const auto& member : m_allianceDetailsData->Members) {
            if (member) tell(member->Id.EntityId());
        }
    } else {
        tell(LeaderId());
    }
}

void AllianceModel::UpdateLocalPlayerState() {
    const auto local = LocalPlayer();
    const auto entity = local ? local->LocalPlayerEntity() : nullptr;
    const auto player = entity ? entity->Current<PlayerSummaryData>() : nullptr;
    if (!player || !player->Contents) {
        // Before the player's own summary has arrived there is nothing to compare with; the next update tells.
        EngineLog::Warning("Could not get local player's summary");
        return;
    }
    const bool isLocal = player->Contents->AllianceId == m_allianceSummaryData->Id.EntityId().Id();
    m_isLocalPlayerAllianceModel->SetValue(isLocal);
    if (isLocal) {
        FetchAllianceMembershipApplicationsIfNeeded(true);
    } else {
        UpdateWithLocalPlayerAllianceApplications();
    }
    m_hasAppliedToCoalitionModel->SetValue(local->HasAppliedToCoalition(m_allianceId));
    m_hasAppliedToAllianceModel->SetValue(local->HasAppliedToAlliance(m_allianceId));
    UpdateMemberPermissions();
}

void AllianceModel::UpdateMemberPermissions() {
    const auto local = LocalPlayer();
    const EntityId self = local ? local->LocalPlayerId() : EntityId::Empty;
    const bool leads = !self.IsEmpty() && m_isLocalPlayerAllianceModel->AsBool() && LeaderId() == self;
    for (int i = 0; i < m_membersModel->Count(); ++i) {
        if (const auto row = m_membersModel->Item(i).As<AllianceMemberModel>())
            row->SetCanBeManaged(leads && row->PlayerId() != self);
    }
    // Only the leader decides on applications; an applicant sees the own application without Approve and Decline.
    for (int i = 0; i < m_applicationsModel->Count(); ++i) {
        if (const auto row = m_applicationsModel->Item(i).As<AllianceApplicationModel>()) row->SetCanBeManaged(leads);
    }
}

void AllianceModel::UpdateDetailsModels() {
    const auto details = m_allianceDetailsData;
    m_nameModel->SetValue(details->DisplayName);
    const int count = CountOf(details->Members);
    const auto settings = AllianceSettings();
    const int max = settings && IsSet(settings->MaxMembersPerAlliance) ? settings->MaxMembersPerAlliance : 0;
    // Details fetched before a summary that came later, as a list's summary after a member left, count members who
    // may have gone since: the newer record's count stands.
    if (!m_allianceSummaryData || m_detailsExpiryTime >= m_summaryExpiryTime) {
        m_membersCountModel->SetValue(count);
        m_membersMaxCountModel->SetValue(max);
        m_canBeJoinedModel->SetValue(count < max && LocalPlayerFaction() == m_faction);
    }
    m_isClosedModel->SetValue(details->AllianceMembershipStatus == AllianceMembershipStatus::Closed);
    m_isCoalitionClosedModel->SetValue(details->CoalitionMembershipStatus == CoalitionMembershipStatus::Closed);

    if (m_requiresMemberModels && m_sharedModelService) {
        const String id = AllianceIdAsString();
        const auto tell = [&](const Ref<AllianceMemberModel>& row) {
            if (const auto player = row->PlayerProxyModel()->TryCastReferencedModel<PlayerModel>())
                player->UpdateAllianceDependantModels(id, m_faction);
            return row;
        };
        const auto& members = details->Members;
        const auto sharedService = m_sharedModelService.Lock();
        auto& shared = *sharedService;
        m_membersModel->SetRange<AllianceMemberModel>(
            CountOf(members),
            [&](const Ref<AllianceMemberModel>& row, int i) {
                row->Update(At(members, i), shared);
                tell(row);
            },
            [&](int i) { return tell(Make<AllianceMemberModel>(At(members, i), shared)); });
        UpdateMemberPermissions();
        m_membersModel->Sort(
            [](const Ref<ModelBase>& a, const Ref<ModelBase>& b) { return MemberComparer.Compare(a, b); });
        SynchronizeMembersAndApplicants();
    }
    SetFaction(details->Faction);
    float contribution = 0;
    for (const auto& member : details->Members) {
        if (member && IsSet(member->FleContribution)) contribution += member->FleContribution;
    }
    m_contributionModel->SetValue(contribution);
}

void AllianceModel::UpdateNameModels() {
    const String label = Translate("txt_alliance_label");
    const String name = AllianceName();
    if (const auto root = CoalitionRoot()) {
        m_coalitionAndAllianceNameModel->SetValue(Translate(
            "txt_coalition_and_alliance_callsign_plus_alliance_name_format", {root->AllianceDisplayName, name, label}));
        m_coalitionAndAllianceTagModel->SetValue(
            Translate("txt_coalition_and_alliance_callsign_format", {root->AllianceDisplayName, name}));
    } else {
        m_coalitionAndAllianceNameModel->SetValue(Translate("txt_alliance_call_sign_and_alliance_name", {name, label}));
        m_coalitionAndAllianceTagModel->SetValue(Translate("txt_alliance_name_in_place", {name}));
    }
}

void AllianceModel::UpdateLeaderModels() {
    if (!m_leaderPlayerSummaryData || m_leaderId.IsEmpty() || !m_sharedModelService) return;
    if (m_leaderModel) {
        m_sharedModelService->GetPlayerModelProxy(m_leaderId.EntityId(), m_leaderModel);
    } else {
        m_leaderModel = AddModel(m_sharedModelService->GetPlayerModelProxy("Leader", m_leaderId.EntityId()));
    }
    if (const auto leader = m_leaderModel->TryCastReferencedModel<PlayerModel>())
        leader->SetPlayerSummaryData(m_leaderId.EntityId(), m_leaderPlayerSummaryData);
    m_leaderNameModel->SetValue(m_leaderPlayerSummaryData->DisplayName);
}

// Applications

void AllianceModel::UpdateWithLocalPlayerAllianceApplications() {
    const auto local = LocalPlayer();
    if (!local || IsEmptyModel()) return;
    const bool applied = local->HasAppliedToAlliance(m_allianceId);
    // The player's applications change without the alliance's summary: the flag follows them here, or it would say
    // "not applied" beside the player's own application until the next summary.
    m_hasAppliedToAllianceModel->SetValue(applied);
    // Only a list that was fetched can be full: the applications of other alliances are never fetched.
    if (m_hasMembershipApplications && m_isAtMaxApplicationsModel->AsBool()) {
        m_canApplyModel->SetValue(false);
    } else if (local->IsLocalPlayerAtMaxMembershipApplications()) {
        m_canApplyModel->SetValue(false);
    } else {
        m_canApplyModel->SetValue(!applied);
    }
    if (applied && m_applicationsModel->Count() == 0 && m_sharedModelService) {
        auto own = Make<AllianceMembershipApplicationData>();
        own->AllianceId = AllianceIdAsString();
        own->PlayerId = local->LocalPlayerId().Id();
        own->Contribution = 0;
        m_applicationsModel->Add(Make<AllianceApplicationModel>(own, *m_sharedModelService.Lock()));
    } else if (!applied && !m_hasMembershipApplications) {
        // An application declined or taken back leaves the player's own view of the alliance with it: the row there
        // is the player's own, as no list of the alliance's applications was fetched.
        for (int i = m_applicationsModel->Count() - 1; i >= 0; --i) {
            const auto row = m_applicationsModel->Item(i).As<AllianceApplicationModel>();
            if (row && row->PlayerId() == local->LocalPlayerId()) m_applicationsModel->RemoveAt(i);
        }
    }
    RebuildAllMemberships();
}

void AllianceModel::OnApplicationsReceived(const Ref<AllianceMembershipApplicationsViewData>& answer) {
    m_membershipApplicationsData = answer ? answer->Applications : decltype(m_membershipApplicationsData)();
    m_hasMembershipApplications = true;
    UpdateApplicationModels();
}

void AllianceModel::UpdateApplicationModels() {
    const auto settings = AllianceSettings();
    const int max = settings && IsSet(settings->MaxPendingMembershipApplicationsPerAlliance)
                        ? settings->MaxPendingMembershipApplicationsPerAlliance
                        : std::numeric_limits<int>::max();
    m_isAtMaxApplicationsModel->SetValue(CountOf(m_membershipApplicationsData) >= max);
    if (m_sharedModelService) {
        const auto sharedService = m_sharedModelService.Lock();
        auto& shared = *sharedService;
        const auto& applications = m_membershipApplicationsData;
        m_applicationsModel->SetRange<AllianceApplicationModel>(
            CountOf(applications),
            [&](const Ref<AllianceApplicationModel>& row, int i) { row->Update(At(applications, i), shared); },
            [&](int i) { return Make<AllianceApplicationModel>(At(applications, i), shared); });
    }
    RebuildAllMemberships();
}

void AllianceModel::SynchronizeMembersAndApplicants() {
    if (m_membershipApplicationsData.empty()) {
        RebuildAllMemberships();
        return;
    }
    for (const auto& member : m_allianceDetailsData->Members) {
        if (!member) continue;
        const String memberId = member->Id.EntityId().Id();
        for (int i = CountOf(m_membershipApplicationsData) - 1; i >= 0; --i) {
            if (m_membershipApplicationsData[i]->PlayerId == memberId)
                m_membershipApplicationsData.erase(m_membershipApplicationsData.begin() + i);
        }
    }
    UpdateApplicationModels();
}

void AllianceModel::RebuildAllMemberships() {
    UpdateMemberPermissions();
    ModelList rows = m_applicationsModel->GetIndexedModels();
    const auto& members = m_membersModel->GetIndexedModels();
    rows.insert(rows.end(), members.begin(), members.end());
    m_allMembershipsModel->SetRange(std::move(rows));
}

void AllianceModel::ForceMembersUpdate() {
    m_forceMembersUpdate = true;
    m_requiresMemberModels = true;
}

void AllianceModel::RemoveMember(const EntityId& memberId) {
    for (int i = 0; i < m_membersModel->Count(); ++i) {
        const auto row = m_membersModel->Item(i).As<AllianceMemberModel>();
        const auto player = row ? row->PlayerProxyModel()->TryCastReferencedModel<PlayerModel>() : nullptr;
        if (player && player->PlayerId() == memberId) {
            m_membersModel->RemoveAt(i);
            return;
        }
    }
}

// Fetches

void AllianceModel::FetchAllianceSummaryIfNeeded(bool forceFetch, Action callback) {
    if (m_isDisbanding) {
        if (callback) callback();
        return;
    }
    if (m_isSummaryFetchInProgress) {
        if (callback) m_summaryFetchCallbacks.push_back(std::move(callback));
        return;
    }
    const auto services = m_services.Lock();
    const auto requests = services ? services->TryGetServiceProvider<IAllianceRequestsService>() : nullptr;
    if ((!forceFetch && !IsStale(m_summaryExpiryTime)) || m_allianceId.IsEmpty() || IsDisposed() || !requests) {
        if (callback) callback();
        return;
    }
    FetchSummary(std::move(callback));
}

void AllianceModel::FetchSummary(Action callback) {
    m_isSummaryFetchInProgress = true;
    Services()->GetProvider<IAllianceRequestsService>()->GetAllianceSummary(
        AllianceIdAsString(), [self = Ref(this), callback](const Ref<AllianceSummaryData>& summary) {
            // A lost request answers with nothing: the waiting callers are answered all the same.
            if (summary && !self->IsDisposed()) {
                self->SetAllianceSummaryData(summary);
                self->m_summaryExpiryTime = self->NewExpiryTime();
            }
            self->m_isSummaryFetchInProgress = false;
            if (callback) callback();
            for (const auto& waiting : std::exchange(self->m_summaryFetchCallbacks, {})) waiting();
        });
}

void AllianceModel::FetchAllianceDetailsIfNeeded(Action callback, bool forceFetch) {
    if (m_isDisbanding || m_isDetailsFetchInProgress || (!forceFetch && !IsStale(m_detailsExpiryTime))) return;
    const auto services = m_services.Lock();
    const auto requests = services ? services->TryGetServiceProvider<IAllianceRequestsService>() : nullptr;
    if (m_allianceId.IsEmpty() || !requests || IsDisposed()) return;
    m_isDetailsFetchInProgress = true;
    requests->GetAllianceDetails(
        AllianceIdAsString(),
        [self = Ref(this), callback](const Ref<AllianceDetailsData>& details) {
            self->m_isDetailsFetchInProgress = false;
            if (!details || self->IsDisposed()) return;
            self->SetAllianceDetailsData(details);
            self->m_detailsExpiryTime = self->NewExpiryTime();
            if (callback) callback();
        },
        [self = Ref(this)] { self->m_isDetailsFetchInProgress = false; });
}

void AllianceModel::FetchAllianceDetailsIfNeeded(const String& allianceName) {
    const String current = AllianceName();
    if (!current.IsNullOrEmpty() && current != allianceName)
        throw InvalidOperationError("You can not change the name of an alliance model after it is set.");
    m_nameModel->SetValue(allianceName);
    FetchAllianceDetailsIfNeeded(false);
}

void AllianceModel::FetchLeaderDetailsIfNeeded(bool forceFetch) {
    if (m_isDisbanding) return;
    bool changed = false;
    if (m_allianceSummaryData || m_allianceDetailsData) {
        const RuntimeEntityRef leader =
            m_allianceSummaryData ? m_allianceSummaryData->LeaderId : m_allianceDetailsData->LeaderId;
        changed = leader != m_leaderId;
        m_leaderId = leader;
    } else {
        FetchAllianceSummaryIfNeeded(false, nullptr);
    }
    if (m_leaderId.IsEmpty() || m_isLeaderDetailsFetchInProgress) return;
    if (!forceFetch && !IsStale(m_leaderDetailsExpiryTime) && !changed) return;
    const auto services = m_services.Lock();
    if (!services) return;
    m_leaderDetailsExpiryTime = NewExpiryTime();
    const auto entity = services->EntityManager()->GetEntity(m_leaderId.EntityId());
    if (const auto summary = entity ? entity->Current<PlayerSummaryData>() : nullptr) {
        m_leaderPlayerSummaryData = summary->Contents;
        UpdateModels();
        return;
    }
    const auto players = services->TryGetServiceProvider<IRemotePlayerInfoService>();
    if (!players) return;
    m_isLeaderDetailsFetchInProgress = true;
    players->RequestSummary(m_leaderId.EntityId().Id(),
                            [self = Ref(this)](const String&, const Ref<PlayerSummaryContentsData>& summary) {
                                self->m_isLeaderDetailsFetchInProgress = false;
                                if (!summary || self->IsDisposed()) return;
                                self->m_leaderPlayerSummaryData = summary;
                                self->UpdateModels();
                            });
}

void AllianceModel::FetchCoalitionDetailsIfNeeded(CoalitionCallback callback, bool forceFetch) {
    if (m_isDisbanding) return;
    if (m_isCoalitionFetchInProgress && callback) {
        m_coalitionFetchCallbacks.push_back(std::move(callback));
        return;
    }
    if (!m_coalitionModel) {
        if (callback) callback(nullptr);
        return;
    }
    const auto services = m_services.Lock();
    const auto requests = services ? services->TryGetServiceProvider<IAllianceRequestsService>() : nullptr;
    if (!IsEmptyModel() && !m_allianceId.IsEmpty() && requests && (forceFetch || IsStale(m_coalitionExpiryTime))) {
        m_isCoalitionFetchInProgress = true;
        m_coalitionExpiryTime = NewExpiryTime();
        m_requestedCoalitionDetails = true;
        const auto answerWaiters = [](const Ref<AllianceModel>& self) {
            const auto held = self->CoalitionRoot();
            for (const auto& waiting : std::exchange(self->m_coalitionFetchCallbacks, {})) waiting(held);
            self->m_isCoalitionFetchInProgress = false;
        };
        requests->GetCoalitionSupportTree(
            AllianceIdAsString(),
            [self = Ref(this), callback, answerWaiters](const Ref<CoalitionTreeNodeData>& root) {
                if (!self->IsDisposed()) self->ProcessCoalitionSupportTreeResponse(root);
                if (callback) callback(root);
                answerWaiters(self);
            },
            [self = Ref(this), answerWaiters] { answerWaiters(self); }, forceFetch);
        return;
    }
    if (callback) callback(CoalitionRoot());
}

void AllianceModel::FetchAllianceMembershipApplicationsIfNeeded(bool forceFetch) {
    if (m_isDisbanding || m_isAllianceMembershipApplicationsFetchInProgress || IsEmptyModel() ||
        m_allianceId.IsEmpty() || (!forceFetch && !IsStale(m_membershipApplicationsExpiryTime)))
        return;
    const auto services = m_services.Lock();
    const auto requests = services ? services->TryGetServiceProvider<IAllianceRequestsService>() : nullptr;
    if (!requests) return;
    m_isAllianceMembershipApplicationsFetchInProgress = true;
    m_membershipApplicationsExpiryTime = NewExpiryTime();
    requests->GetAllianceMembershipApplications(
        AllianceIdAsString(),
        [self = Ref(this)](const Ref<AllianceMembershipApplicationsViewData>& answer) {
            self->m_isAllianceMembershipApplicationsFetchInProgress = false;
            if (!self->IsDisposed()) self->OnApplicationsReceived(answer);
        },
        [self = Ref(this)] { self->m_isAllianceMembershipApplicationsFetchInProgress = false; });
}

// The coalition's support rules

void AllianceModel::ProcessCoalitionSupportTreeResponse(const Ref<CoalitionTreeNodeData>& rootNode) {
    if (m_coalitionModel) m_coalitionModel->SetNodeData(rootNode);
    UpdateSupportModel();
    UpdateNameModels();
}

void AllianceModel::UpdateSupportModel() {
    const auto local = LocalPlayer();
    const bool leader = local && local->IsLocalPlayerAllianceLeader();
    if (!m_coalitionModel || !m_requestedCoalitionDetails) return;
    if (const auto root = CoalitionRoot()) {
        const auto info = FindCoalitionInfo(root, AllianceIdAsString(), 1);
        if (info.Found) {
            const auto settings = AllianceSettings();
            const int maxVassals = settings && IsSet(settings->MaxVassalAlliancesPerAlliance)
                                       ? settings->MaxVassalAlliancesPerAlliance
                                       : 0;
            m_canReceiveDirectSupportModel->SetValue(info.VassalCount < maxVassals);
            m_coalitionTierModel->SetValue(info.Tier);
        }
        if (SupportingCausesLoop(root) || !leader) m_canReceiveDirectSupportModel->SetValue(false);
    } else {
        m_canReceiveDirectSupportModel->SetValue(true);
        m_coalitionTierModel->SetValue(0);
        m_tiersLeadModel->SetValue(0);
    }

    int localTiersLead = 0;
    if (local && m_sharedModelService && !local->PlayerAllianceId().IsEmpty()) {
        if (local->PlayerAllianceId() == m_allianceId) {
            localTiersLead = TiersLead();
        } else {
            const auto proxy = m_sharedModelService->GetAllianceModelProxy("", local->PlayerAllianceId());
            if (const auto own = proxy->TryCastReferencedModel<AllianceModel>()) localTiersLead = own->TiersLead();
            proxy->Dispose();
        }
    }
    const auto settings = AllianceSettings();
    const int maxTiers = settings && IsSet(settings->MaxTiersPerCoalition) ? settings->MaxTiersPerCoalition
                                                                           : std::numeric_limits<int>::max();
    if (m_isLocalPlayerAllianceModel->AsBool() || IsLocalPlayersImmediatePledgeTarget() ||
        localTiersLead + CoalitionTier() >= maxTiers)
        m_canReceiveDirectSupportModel->SetValue(false);
}

AllianceModel::CoalitionInfo AllianceModel::FindCoalitionInfo(const Ref<CoalitionTreeNodeData>& node,
                                                              const String& allianceId, int tier) {
    if (!node) return {};
    if (node->AllianceId == allianceId) {
        m_tiersLeadModel->SetValue(FindTreeDepth(node));
        return {true, CountOf(node->Vassals), tier};
    }
    for (const auto& vassal : node->Vassals) {
        if (const auto found = FindCoalitionInfo(vassal, allianceId, tier + 1); found.Found) return found;
    }
    return {};
}

int AllianceModel::FindTreeDepth(const Ref<CoalitionTreeNodeData>& node) {
    int deepest = 0;
    for (const auto& vassal : node->Vassals) {
        if (vassal) deepest = std::max(deepest, FindTreeDepth(vassal));
    }
    return 1 + deepest;
}

bool AllianceModel::SupportingCausesLoop(const Ref<CoalitionTreeNodeData>& root) const {
    const auto local = LocalPlayer();
    const auto entity = local ? local->LocalPlayerEntity() : nullptr;
    const auto summary = entity ? entity->Current<PlayerSummaryData>() : nullptr;
    const String own = summary && summary->Contents ? summary->Contents->AllianceId : String();
    return !own.IsNullOrEmpty() && IsAllianceInCoalitionPatronPath(own, root);
}

bool AllianceModel::IsAllianceInCoalitionPatronPath(const String& allianceId, const Ref<CoalitionTreeNodeData>& node) {
    for (auto each = node; each; each = each->Patron.Lock()) {
        if (each->AllianceId == allianceId) return true;
    }
    return false;
}

bool AllianceModel::IsLocalPlayersImmediatePledgeTarget() const {
    const auto local = LocalPlayer();
    const auto services = m_services.Lock();
    if (!local || !services || local->PlayerAllianceId().IsEmpty()) return false;
    const auto entity = services->EntityManager()->GetEntity(local->PlayerAllianceId());
    const auto data = entity ? entity->Current<AllianceSubscriptionData>() : nullptr;
    const String target = data && data->Summary ? data->Summary->PledgeTargetAllianceName : String();
    if (target.IsNullOrEmpty() || !m_allianceSummaryData) return false;
    // The pledge target is named by its display name, so it is compared with this alliance's name.
    return target == m_allianceSummaryData->DisplayName;
}

void AllianceModel::OnDispose() {
    m_summaryFetchCallbacks.clear();
    m_coalitionFetchCallbacks.clear();
    m_coalitionModel = nullptr;
    m_leaderModel = nullptr;
    NamedModelCollection::OnDispose();
}

EmptyAllianceModel::EmptyAllianceModel(IServiceContext& services, String name)
    : AllianceModel(services, std::move(name), EntityId::Empty, String()) {}

}  // namespace Brask
