/*
 * Keeps the bindable values of one player up to date from two sources: the player's entity in the
 * store and a summary handed in or requested from the remote service. Both end in ApplySummary,
 * which stores the summary, points the alliance proxy and then recomputes whatever depends on the
 * alliance. The alliance's own data may come later, so its callbacks run
 * UpdateAllianceDependantModels and ProcessCoalitionSupportTreeResponse again on the state held by
 * then. m_playerId is the player shown, and m_watchedId the one registered with the entity
 * manager. Callbacks hold a strong reference and check for disposal before they write.
 */
#include "screens/shared/profile/models/player_model.h"

#include "components/definitions/faction.h"
#include "components/definitions/factions.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/instances/coalition_tree_node_data.h"
#include "components/messages/alliances.h"
#include "components/messages/chat.h"
#include "components/messages/governance.h"
#include "components/messages/players.h"
#include "components/messages/profiles.h"
#include "components/messages/stationed_fleets.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "definitions/i_faction_config.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/world/sector_model.h"
#include "screens/shared/world/space_node_model.h"
#include "services/account/remote_player_info_service.h"

namespace Brask {
namespace {

// Id of the display data that ApplySummary falls back on when a summary names no avatar, or one
// that the definitions do not have.
constexpr const char* NoAvatar = "NoAvatar";
using PlayerSummaryComponent = Generated::DataComponents::PlayerSummaryData;

bool HasText(const String& text) {
    return !text.IsNullOrEmpty();
}

}  // namespace

PlayerTitleModel::PlayerTitleModel(String name) : ModelBase(std::move(name)) {
    m_displayDataModel->ConfigureProxyToName(*m_titleNameProxy);
}

// Both lookups can fail, for a type without an entry and for an entry that is null. Each returns
// before anything is written, so name and border do not end up from different titles.
void PlayerTitleModel::SetData(const IFactionConfig& factionConfig, PlayerTitleType titleType) {
    const auto& titles = factionConfig.Titles();
    if (!titles.Contains(titleType)) return;
    const auto& title = titles.At(titleType);
    if (!title) return;
    m_displayDataModel->SetData(title->UIDisplayFields);
    m_borderImagesModel->SetValues(title->BorderImages);
}

void PlayerTitleModel::SetEmpty() {
    m_displayDataModel->SetEmpty();
    m_borderImagesModel->ClearValues();
}

// The name proxy refers to a model inside the display data, so it lets go of that before the base
// class disposes of this model.
void PlayerTitleModel::OnDispose() {
    m_titleNameProxy->ChangeReferencedModel(nullptr);
    ModelBase::OnDispose();
}

// The initialisers in the class body call Services() and read m_playerId, so both m_services and
// m_playerId must stay declared ahead of the models. The id is only stored here; PostConstruct
// does the lookups. All three faction proxies start at the "None" model, and the neutral one is
// not pointed elsewhere later.
PlayerModel::PlayerModel(IServiceContext& services, String name, EntityId playerId)
    : NamedModelCollection(std::move(name)),
      m_services(&services),
      m_sharedModelService(services.GetProvider<ISharedModelService>()),
      m_playerId(std::move(playerId)) {
    const auto none = FactionConfig(Faction::None);
    const auto noneModel = none ? none->Model() : nullptr;
    for (const auto& proxy : {m_factionModel, m_opposingFactionModel, m_neutralFactionModel})
        proxy->ChangeReferencedModel(noneModel);
    m_sharedModelService->GetEmptyAllianceModelProxy("", m_allianceModel);
}

// SetPlayerId registers this model as a listener and may capture a reference to it, so it runs
// here and not in the constructor. The id is moved out into a local first: SetPlayerId then starts
// from an empty model, and its reference argument does not alias the field that it assigns.
void PlayerModel::PostConstruct() {
    NamedModelCollection::PostConstruct();
    const EntityId playerId = std::exchange(m_playerId, EntityId::Empty);
    SetPlayerId(playerId);
}

Ref<IFactionConfig> PlayerModel::FactionConfig(const String& faction) const {
    // A faction that the configuration does not know is shown as none, in the faction and in the title alike.
    const auto configs = Services().GetProvider<IFactionConfigProviderService>();
    // Any other text, an empty one included, skips the lookup and gets the configuration of none.
    const bool known = Faction::IsDominion(faction) || Faction::IsCommonwealth(faction);
    auto config = known ? configs->GetFactionConfig(faction) : nullptr;
    return config ? config : configs->None();
}

Ref<AllianceModel> PlayerModel::Alliance() const {
    return m_allianceModel->ReferencedModel().As<AllianceModel>();
}

// Remembers the id that was registered, because m_playerId may already name another player when
// the watch has to end.
void PlayerModel::WatchPlayer() {
    if (m_playerId.IsEmpty() || IsDisposed()) return;
    m_watchedId = m_playerId;
    Services().EntityManager()->WatchEntity(m_watchedId, this);
}

// Locks the services itself instead of calling Services(), which dereferences them unchecked: this
// also runs during disposal, when they may be gone. The id is cleared either way, so a second call
// does nothing.
void PlayerModel::UnwatchPlayer() {
    if (m_watchedId.IsEmpty()) return;
    if (const auto services = m_services.Lock()) services->EntityManager()->UnwatchEntity(m_watchedId, this);
    m_watchedId = EntityId::Empty;
}

void PlayerModel::SetPlayerId(const EntityId& playerId) {
    // The same id counts as done only while it is watched. An id that was stored without a watch,
    // as after construction, still goes through the whole set-up.
    if (playerId == m_playerId && !m_watchedId.IsEmpty()) return;
    // Has to come before a new watch, since WatchPlayer overwrites m_watchedId and the old
    // registration could then no longer be found.
    UnwatchPlayer();
    m_playerId = playerId;
    if (m_playerId.IsEmpty() || IsDisposed()) return;
    m_resourcesModel->SetPlayerId(m_playerId);

    // The mute state comes from the local player's own entity and not from this player's summary,
    // so it is worked out here for the new id. Without a list the flag keeps its value.
    const auto localPlayer = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto muteList = localPlayer ? localPlayer->Current<MuteListData>() : nullptr;
    if (muteList) UpdateIsMuted(&muteList->MutedList);

    WatchPlayer();
    const auto entity = Services().EntityManager()->GetEntity(m_playerId);
    // The component is checked first because WatchedEntityModified throws for an entity without a
    // summary.
    if (entity && entity->Current<PlayerSummaryComponent>()) {
        WatchedEntityModified(entity);
        return;
    }
    // Stays true until ApplySummary has a summary to show, whether that comes from the entity, the
    // remote answer or a caller.
    m_isLoadingModel->SetValue(true);
    const auto remote = Services().TryGetServiceProvider<IRemotePlayerInfoService>();
    if (!remote) return;
    // The captured reference keeps the model alive until the answer arrives, and the copied id
    // tells whether it still shows the same player. If it asked for player 5 and was then set to
    // player 8, the answer for 5 is ignored.
    remote->RequestSummary(m_playerId.Id(), [self = Ref(this), askedFor = m_playerId](
                                                const String&, const Ref<PlayerSummaryContentsData>& summary) {
        // An answer for an id that the model no longer shows, or one that came after the entity, is dropped.
        if (self->IsDisposed() || self->m_playerId != askedFor || !summary) return;
        const auto entity = self->Services().EntityManager()->GetEntity(askedFor);
        if (entity && entity->Current<PlayerSummaryComponent>()) return;
        self->ApplySummary(summary);
    });
}

// The entity must carry a summary component; one without it raises an error instead of leaving
// half of the values old.
void PlayerModel::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (IsDisposed()) return;
    const auto summary = entity->Current<PlayerSummaryComponent>();
    if (!summary) throw InvalidOperationError("Player entity found, but no player summary component");
    if (const auto increments = entity->CurrentAndModified<PlayerPowerStatsUpdateData>())
        m_powerScoreModel->UpdatePowerModels(increments);
    ApplySummary(summary->Contents);
    // Without the component the deployment stays as it is. ApplyRemoteDeployment would take its
    // absence for "not deployed" and clear the proxies.
    if (entity->Current<RemoteDeploymentUpdateData>()) ApplyRemoteDeployment(entity);
}

void PlayerModel::SetPlayerSummaryData(const EntityId& playerId, const Ref<PlayerSummaryContentsData>& summary) {
    if (playerId.IsEmpty() || IsDisposed()) return;
    if (playerId != m_playerId) {
        UnwatchPlayer();
        // A summary carries nothing for the power score, so the former player's numbers would
        // otherwise remain under the new name.
        m_powerScoreModel->Clear();
        m_playerId = playerId;
        m_resourcesModel->SetPlayerId(m_playerId);
        WatchPlayer();
    }
    ApplySummary(summary);
    const auto entity = Services().EntityManager()->GetEntity(m_playerId);
    if (entity && entity->Current<RemoteDeploymentUpdateData>()) ApplyRemoteDeployment(entity);
}

// The order matters: later steps read what earlier ones store. The summary and the name come
// first, then the alliance proxy, then the values derived from the alliance, and the coalition
// names last, as they are built from the name and the alliance name.
void PlayerModel::ApplySummary(const Ref<PlayerSummaryContentsData>& summary) {
    if (!summary) return;
    auto& services = Services();
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    const auto definitions = services.GetProvider<IDefinitionDatabase>();

    m_playerSummaryData = summary;
    m_nameModel->SetValue(summary->DisplayName);
    m_resourcesModel->SetPlayerId(m_playerId);
    m_faction = HasText(summary->Faction) ? summary->Faction : String(Faction::None);
    m_isUnderageModel->SetValue(summary->IsUnderage);

    // Read before UpdateAllianceDependantModels, which sets this flag to false at its start. Read
    // any later, the comparison that decides on OnAllianceChanged would not see the former state.
    const bool wasInAlliance = m_isInAllianceModel->AsBool();
    const bool hasAlliance = HasText(summary->AllianceId);
    PointAlliance(hasAlliance ? EntityId(summary->AllianceId) : EntityId::Empty);
    UpdateAllianceDependantModels("", m_faction);

    // Without the local player's summary the player counts as outside the local alliance.
    const EntityId localAlliance = localPlayer->PlayerAllianceId();
    // Two players without an alliance both have an empty id; hasAlliance keeps them from counting
    // as members of the same one.
    m_isInLocalAllianceModel->SetValue(hasAlliance && !localAlliance.IsEmpty() &&
                                       localAlliance.Id() == summary->AllianceId);

    const auto factionConfig = FactionConfig(m_faction);
    m_factionModel->ChangeReferencedModel(factionConfig->Model());
    // None has no opposite, so it stands on both sides.
    const auto opposing = m_faction == Faction::None ? FactionConfig(Faction::None)
                                                     : FactionConfig(Faction::GetOpposingFaction(m_faction));
    m_opposingFactionModel->ChangeReferencedModel(opposing->Model());

    const bool isLocal = localPlayer->IsLocalPlayer(m_playerId);
    m_isLocalPlayerModel->SetValue(isLocal);
    if (isLocal) m_isAtMaxAllianceApplications->SetValue(localPlayer->IsLocalPlayerAtMaxMembershipApplications());

    // The call above may have set these. Until the governed names are found again, GetModel asks
    // for the alliance's data whenever one of them is requested.
    m_hasGovernedPlanetInfo = m_hasGovernedSectorInfo = false;
    if (const auto sector = definitions->FindData<UIDisplayData>(summary->HomeSectorTemplate))
        m_homeSectorModel->SetData(sector);
    if (const auto node = definitions->FindData<UIDisplayData>(summary->HomeSpaceNodeTemplate))
        m_homePoiModel->SetData(node);

    FetchAllianceSummaryIfNeeded();
    UpdateAllianceCoalitionLeaderDetails();

    // Needed here as well, because UpdateAllianceDependantModels returns before its own call when
    // the alliance has no summary yet or the player has no alliance.
    UpdateAllianceNames();

    auto avatar = HasText(summary->Avatar) ? definitions->FindData<UIDisplayData>(summary->Avatar) : nullptr;
    if (!avatar) avatar = definitions->FindData<UIDisplayData>(NoAvatar);
    m_avatarModel->SetData(avatar);

    m_hqLevelModel->SetValue(summary->HqLevel);
    m_isLoadingModel->SetValue(false);

    if (wasInAlliance != hasAlliance) OnAllianceChanged.Raise(Ref(this));
    // A handler of the event may have disposed of this model.
    if (IsDisposed()) return;

    const auto held = Alliance();
    ProcessCoalitionSupportTreeResponse(held ? held->CoalitionRoot() : nullptr);
}

// An empty id selects the shared empty model rather than a null reference, so views bound below
// "Alliance" keep something to bind to.
void PlayerModel::PointAlliance(const EntityId& allianceId) {
    if (allianceId.IsEmpty())
        m_sharedModelService->GetEmptyAllianceModelProxy("", m_allianceModel);
    else
        m_sharedModelService->GetAllianceModelProxy(allianceId, m_allianceModel);
}

Ref<AllianceModel> PlayerModel::UpdateAllianceModel(const String& allianceId) {
    PointAlliance(HasText(allianceId) ? EntityId(allianceId) : EntityId::Empty);
    const auto alliance = Alliance();
    const auto summary = alliance ? alliance->Summary() : nullptr;
    const auto localPlayer = Services().GetProvider<ILocalPlayerService>();
    const bool leaderIsLocal = summary && localPlayer->IsLocalPlayer(summary->LeaderId.EntityId());
    // Kicking is possible when the local player leads the alliance and this model shows somebody
    // else. For the leader's own model both tests are true, so the action is invalid.
    SetActionContextValue(KICK_ACTION,
                          ActionContext::ConvertToValid(leaderIsLocal && !localPlayer->IsLocalPlayer(m_playerId)));
    FetchAllianceSummaryIfNeeded();
    return alliance;
}

// Recomputes at once when there is nothing to wait for: no player summary, no alliance, or an
// alliance with both summary and details. Otherwise it asks the alliance model and recomputes in
// the callback. UpdateAllianceDependantModels does not call back into this method, so the two
// cannot loop.
void PlayerModel::FetchAllianceSummaryIfNeeded() {
    auto alliance = Alliance();
    if (!alliance || IsDisposed()) return;
    if (!m_playerSummaryData || !HasText(m_playerSummaryData->AllianceId) ||
        (alliance->Summary() && alliance->Details())) {
        UpdateAllianceDependantModels("", m_faction);
        return;
    }
    // The proxy can still be at the empty model while the summary names an alliance, for instance
    // after UpdateAllianceModel was called with an empty id. It is pointed back before the
    // request, which would otherwise go to the empty model.
    if (alliance->IsEmptyModel()) {
        PointAlliance(EntityId(m_playerSummaryData->AllianceId));
        alliance = Alliance();
    }
    alliance->FetchAllianceSummaryIfNeeded(false, [self = Ref(this)] {
        if (!self->IsDisposed()) self->UpdateAllianceDependantModels("", self->m_faction);
    });
}

// Clears every flag first and then sets those that the alliance's summary supports, so a lost
// office disappears without a case of its own. If that summary is absent, the flags stay false.
void PlayerModel::UpdateAllianceDependantModels(const String& allianceId, const String& allianceFaction) {
    if (IsDisposed()) return;
    for (const auto& flag : {m_isAllianceLeaderModel, m_isCoalitionLeaderModel, m_isPlanetGovernorModel,
                             m_isSectorGovernorModel, m_isFactionLeaderModel, m_isInAllianceModel})
        flag->SetValue(false);
    m_hasGovernedPlanetInfo = m_hasGovernedSectorInfo = false;
    SetActionContextValue(KICK_ACTION, ActionContextValue::Invalid);

    // The id passed in counts only for a player whose own summary is not held. Otherwise the
    // alliance named by that summary has already been chosen.
    if (!m_playerSummaryData && HasText(allianceId)) PointAlliance(EntityId(allianceId));
    const auto alliance = Alliance();
    const auto summary = alliance ? alliance->Summary() : nullptr;
    // If the player has an alliance whose summary is merely awaited, rank and title keep their
    // last values until the callback runs this method again.
    if (!summary) {
        // A player who left the alliance keeps neither its rank nor a title that came with it.
        if (m_playerSummaryData && !HasText(m_playerSummaryData->AllianceId)) {
            m_rankModel->SetValue("");
            m_titleModel->SetEmpty();
        }
        return;
    }

    const bool leads = UpdateAllianceCoalitionLeaderDetails();
    m_rankModel->SetValue(leads ? "Leader" : "Member");
    const auto localPlayer = Services().GetProvider<ILocalPlayerService>();
    SetActionContextValue(KICK_ACTION,
                          ActionContext::ConvertToValid(localPlayer->IsLocalPlayer(summary->LeaderId.EntityId()) &&
                                                        !localPlayer->IsLocalPlayer(m_playerId)));
    m_isInAllianceModel->SetValue(true);

    // Offices belong to the alliance's leader, so other members get none of these flags. The
    // office counts even if the governed entity is not in the store; then only its name is
    // lacking, and the info flag stays false so that GetModel asks again.
    if (leads) {
        const auto entities = Services().EntityManager();
        for (const auto& governorship : summary->Governorships) {
            if (!governorship) continue;
            const auto governed = entities->GetEntity(governorship->GovernedEntityId.EntityId());
            const auto display = governed ? governed->Current<UIDisplayData>() : nullptr;
            const auto fields = DisplaySource(display).DisplayFields;
            switch (governorship->GovernorshipType) {
                case GovernorshipTypeEnum::Sector:
                    m_isSectorGovernorModel->SetValue(true);
                    m_hasGovernedSectorInfo = fields != nullptr;
                    if (fields) m_governedSectorName->SetValue(fields->DisplayName);
                    m_governedSectorName->SetRequiresLocalization(true);
                    break;
                case GovernorshipTypeEnum::SpaceNode:
                    m_isPlanetGovernorModel->SetValue(true);
                    m_hasGovernedPlanetInfo = fields != nullptr;
                    if (fields) m_governedPlanetName->SetValue(fields->DisplayName);
                    m_governedPlanetName->SetRequiresLocalization(true);
                    break;
                case GovernorshipTypeEnum::Faction: m_isFactionLeaderModel->SetValue(true); break;
                default: break;
            }
        }
    }
    // Must follow the loop, because it chooses the title from the governor and faction flags set
    // there.
    UpdateTitle(allianceFaction, leads);
    // The alliance's name may have come only now, after the player's summary: the names that carry its tag follow it.
    UpdateAllianceNames();
    ProcessCoalitionSupportTreeResponse(alliance->CoalitionRoot());
}

// The tag before the player's name depends on the summary's alliance id, while
// "PlayersAllianceName" takes the name of whatever the proxy points at. With "Rook" in "Nova" the
// format gets Nova, then Rook; while the alliance's name is still empty, the result is just
// "Rook".
void PlayerModel::UpdateAllianceNames() {
    if (!m_playerSummaryData || IsDisposed()) return;
    const auto alliance = Alliance();
    const String allianceName = alliance ? alliance->AllianceName() : String();
    const auto& loc = *Services().GetProvider<ILocalizationService>();
    m_allianceAndPlayerName->SetValue(CreateAllianceAndPlayerName(
        loc, m_playerSummaryData->DisplayName, HasText(m_playerSummaryData->AllianceId) ? allianceName : String()));
    m_playersAllianceName->SetValue(allianceName);
}

void PlayerModel::UpdateTitle(const String& allianceFaction, bool leadsAlliance) {
    // A faction that the configuration does not know gives the titles of "None", as the faction itself does.
    const auto config = FactionConfig(allianceFaction);
    // The highest office wins. An alliance leader who governs both a sector and a planet is shown
    // as sector governor.
    if (m_isFactionLeaderModel->AsBool())
        m_titleModel->SetData(*config, PlayerTitleType::FactionLeader);
    else if (m_isSectorGovernorModel->AsBool())
        m_titleModel->SetData(*config, PlayerTitleType::SectorGovernor);
    else if (m_isPlanetGovernorModel->AsBool())
        m_titleModel->SetData(*config, PlayerTitleType::PlanetGovernor);
    else if (leadsAlliance)
        m_titleModel->SetData(*config, PlayerTitleType::AllianceLeader);
    else
        m_titleModel->SetEmpty();
}

bool PlayerModel::UpdateAllianceCoalitionLeaderDetails() {
    const auto alliance = Alliance();
    const auto summary = alliance ? alliance->Summary() : nullptr;
    // Without the check for an empty id, a model without a player would lead an alliance whose
    // leader id is empty.
    const bool leads = summary && !m_playerId.IsEmpty() && summary->LeaderId.EntityId() == m_playerId;
    m_isAllianceLeaderModel->SetValue(leads);
    // Leading the coalition means leading an alliance at tier 1 of it. The test of leads comes
    // first and also guarantees that alliance is not null.
    m_isCoalitionLeaderModel->SetValue(leads && alliance->CoalitionTier() == 1);
    return leads;
}

// Works in two steps, as the coalition is asked for through the alliance: first the alliance's
// summary, then the coalition tree. Without an alliance the names are built at once, with no
// coalition part.
void PlayerModel::FetchCoalitionDetails() {
    const auto alliance = Alliance();
    if (!alliance || alliance->IsEmptyModel()) {
        ProcessCoalitionSupportTreeResponse(nullptr);
        return;
    }
    alliance->FetchAllianceSummaryIfNeeded(false, [self = Ref(this)] {
        // Reads the proxy again, because it may point at another alliance by the time the answer
        // comes.
        const auto current = self->Alliance();
        if (self->IsDisposed() || !current) return;
        // Set before the coalition is requested, since ProcessCoalitionSupportTreeResponse reads
        // the alliance name from this model.
        self->m_playersAllianceName->SetValue(current->AllianceName());
        current->CreateCoalitionModel();
        current->FetchCoalitionDetailsIfNeeded(
            [self](const Ref<CoalitionTreeNodeData>& root) {
                if (!self->IsDisposed()) self->ProcessCoalitionSupportTreeResponse(root);
            },
            false);
    });
}

// A null root means no coalition. The root's alliance gives the coalition its name: for "Rook" of
// "Nova" under a root named "Orion", the full name is formatted from Orion, Nova and Rook, and the
// short one from Orion and Rook. Without a root the full name has just Nova and Rook.
void PlayerModel::ProcessCoalitionSupportTreeResponse(const Ref<CoalitionTreeNodeData>& rootNode) {
    if (IsDisposed()) return;
    const auto& loc = *Services().GetProvider<ILocalizationService>();
    const String name = m_nameModel->AsString();
    const String allianceName = m_playersAllianceName->AsString();
    const String lead = rootNode ? rootNode->AllianceDisplayName : String();
    String allianceTitle = CreateCoalitionAndAllianceName(loc, allianceName, String());
    String playerTitle;
    if (rootNode) {
        m_coalitionAndPlayerName->SetValue(CreateCoalitionAndPlayerName(loc, name, allianceName, lead, true));
        m_coalitionAndPlayerNameOnly->SetValue(CreateCoalitionAndPlayerName(loc, name, allianceName, lead, false));
        m_coalitionDisplayName->SetValue(CreateCoalitionAndAllianceName(loc, String(), lead));
        // The call on the left refreshes the coalition flag that the right side reads, so the two
        // must keep this order. A coalition's leader appears in chat under the coalition's name
        // instead of a personal one.
        if (UpdateAllianceCoalitionLeaderDetails() && m_isCoalitionLeaderModel->AsBool()) {
            playerTitle = allianceTitle = m_coalitionDisplayName->AsString();
        } else {
            playerTitle = m_coalitionAndPlayerName->AsString();
        }
    } else {
        playerTitle = CreateCoalitionAndPlayerName(loc, name, allianceName, String(), true);
    }
    // Repeated outside the branch because without a root this value has not been set yet; lead is
    // then empty and the coalition part drops out.
    m_coalitionAndPlayerName->SetValue(CreateCoalitionAndPlayerName(loc, name, allianceName, lead, true));
    m_coalitionAndAllianceName->SetValue(CreateCoalitionAndAllianceName(loc, allianceName, lead));
    m_chatTitleFaction->SetValue(playerTitle);
    m_chatTitleCoalition->SetValue(allianceTitle);
    m_chatTitleCustom->SetValue(playerTitle);
}

// Both proxies change together with the flag. A missing deployment points them at empty models, so
// a recalled fleet does not leave its former sector and node on show.
void PlayerModel::ApplyRemoteDeployment(const Ref<RuntimeEntity>& entity) {
    const auto update = entity ? entity->Current<RemoteDeploymentUpdateData>() : nullptr;
    const auto deployment = update ? update->RemoteDeployment : nullptr;
    if (deployment) {
        m_sharedModelService->GetEntityModelProxy<SectorModel>(deployment->Sector.EntityId(), m_remoteDeploymentSector);
        m_sharedModelService->GetEntityModelProxy<SpaceNodeModel>(deployment->SpaceNode.EntityId(),
                                                                  m_remoteDeploymentSpaceNode);
    } else {
        m_sharedModelService->GetEmptyEntityModelProxy<SectorModel>("", m_remoteDeploymentSector);
        m_sharedModelService->GetEmptyEntityModelProxy<SpaceNodeModel>("", m_remoteDeploymentSpaceNode);
    }
    m_isRemoteDeploymentStationed->SetValue(deployment != nullptr);
}

void PlayerModel::UpdateIsMuted(const std::vector<RuntimeEntityRef>* muteList) {
    if (!muteList) return;
    // An empty list gives false and so clears an earlier mute. The check for an empty id keeps a
    // model without a player from matching an empty entry.
    const bool muted = std::ranges::any_of(*muteList, [&](const RuntimeEntityRef& muted) {
        return !m_playerId.IsEmpty() && muted.EntityId() == m_playerId;
    });
    m_isMutedModel->SetValue(muted);
}

// The comparison is exact: "coalition" in lower case gets the custom title.
const Ref<StringModel>& PlayerModel::ChatTitle(std::string_view roomType) const {
    if (roomType == "Coalition") return m_chatTitleCoalition;
    if (roomType == "Faction") return m_chatTitleFaction;
    if (roomType == "Alliance") return m_chatTitleAlliance;
    return m_chatTitleCustom;
}

// Asking for certain names starts a fetch, so the cost arises only when a view binds to them. The
// model is returned right away and its value may change later, when the answer comes. Once the
// alliance's data is complete, a request for a governed name or "IsAllianceLeader" merely
// recomputes.
Ref<ModelBase> PlayerModel::GetModel(std::string_view modelName) {
    if (!IsDisposed()) {
        if ((modelName == "GovernedPlanetName" && !m_hasGovernedPlanetInfo) ||
            (modelName == "GovernedSectorName" && !m_hasGovernedSectorInfo) || modelName == "IsAllianceLeader") {
            FetchAllianceSummaryIfNeeded();
        } else if (modelName == "CoalitionAndPlayerName" || modelName == "CoalitionAndAllianceName" ||
                   modelName == "CoalitionDisplayName") {
            // Each is filled only by the coalition's answer, so a view that shows one asks for it.
            FetchCoalitionDetails();
        }
    }
    return NamedModelCollection::GetModel(modelName);
}

// UnwatchPlayer does not test IsDisposed, so it still works after the base class has finished.
// Without it the entity manager would keep a disposed model as listener.
void PlayerModel::OnDispose() {
    NamedModelCollection::OnDispose();
    UnwatchPlayer();
}

String PlayerModel::CreateAllianceAndPlayerName(const ILocalizationManager& loc, const String& playerName,
                                                const String& allianceName) {
    if (!HasText(allianceName)) return playerName;
    return loc.Translate("txt_allianceprefix_plus_playername_format", {allianceName, playerName});
}

// Covers four cases: both names give the combined format, one name alone gives its own format, and
// neither gives an empty text.
String PlayerModel::CreateCoalitionAndAllianceName(const ILocalizationManager& loc, const String& allianceName,
                                                   const String& coalitionLeadAllianceName) {
    if (!HasText(coalitionLeadAllianceName))
        return HasText(allianceName) ? loc.Translate("txt_alliance_name_in_place", {allianceName}) : String("");
    if (HasText(allianceName))
        return loc.Translate("txt_coalition_and_alliance_callsign_format", {coalitionLeadAllianceName, allianceName});
    return loc.Translate("txt_coalition_name_in_place", {coalitionLeadAllianceName});
}

// Without a coalition it yields the same as CreateAllianceAndPlayerName, or the bare player name
// when the alliance is not wanted. The arguments go from the largest group to the player, and the
// translated formats rely on that order.
String PlayerModel::CreateCoalitionAndPlayerName(const ILocalizationManager& loc, const String& playerName,
                                                 const String& allianceName, const String& coalitionLeadAllianceName,
                                                 bool addAllianceName) {
    if (!HasText(coalitionLeadAllianceName)) {
        if (!addAllianceName || !HasText(allianceName)) return playerName;
        return loc.Translate("txt_allianceprefix_plus_playername_format", {allianceName, playerName});
    }
    if (addAllianceName) {
        return loc.Translate("txt_coalition_alliance_player_name_format",
                             {coalitionLeadAllianceName, allianceName, playerName});
    }
    return loc.Translate("txt_coalition_player_name_format", {coalitionLeadAllianceName, playerName});
}

// With an empty id, SetPlayerId returns before it watches or requests anything, so the model keeps
// the "None" faction and the empty alliance from the base constructor.
EmptyPlayerModel::EmptyPlayerModel(IServiceContext& services, String name)
    : PlayerModel(services, std::move(name), EntityId::Empty) {}

}  // namespace Brask
