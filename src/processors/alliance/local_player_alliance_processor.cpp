/*
 * Keeps the local player's alliance subscribed and passes on what arrives to the player's entity
 * and the shared alliance models. The change listener starts the chain: a new alliance id swaps
 * the subscription, and when that alliance's data comes, OnDataModified sets the leader flag, asks
 * for coalition details and picks the governed sector. Changes to the sector subscription all go
 * through SetSubscribedSector, which ignores an unchanged id. A second, independent processor
 * copies alliance summaries and details into the models.
 */
#include "processors/alliance/local_player_alliance_processor.h"

#include "components/messages/alliances.h"
#include "components/messages/players.h"
#include "components/runtime/player_data.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"
#include "network/view/i_view_service.h"
#include "processors/alliance/player_alliance_change_listener.h"
#include "services/game/ui/i_shared_alliance_model.h"

namespace Brask {

namespace {

// Null if the entity, its subscription data or the summary is missing, so callers need only one
// check.
Ref<AllianceSummaryData> SummaryOf(const Ref<RuntimeEntity>& alliance) {
    const auto data = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
    return data ? data->Summary : nullptr;
}

}  // namespace

void LocalPlayerAllianceProcessor::OnInitialize() {
    m_localPlayerEntity = Services()->GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    m_allianceChangeListener = Make<PlayerAllianceChangeListener>();
    m_allianceChangeListener->Initialize(*Services());
    m_subscriptions.Add(m_allianceChangeListener->AllianceChangedEvent,
                        Bind(this, &LocalPlayerAllianceProcessor::OnAllianceChanged));
    m_subscriptions.Add(m_allianceChangeListener->AllianceApplicationsChangedEvent,
                        Bind(this, &LocalPlayerAllianceProcessor::OnApplicationsChanged));
    // The listener raises nothing while it initialises, so the alliance it found is applied by
    // hand. Without this, a player who is already in an alliance would not be subscribed to it.
    OnAllianceChanged(m_allianceChangeListener->AllianceId);
}

void LocalPlayerAllianceProcessor::OnCleanUp() {
    // The handlers go first, so that no late change can subscribe again during the clean-up.
    m_subscriptions.Clear();
    if (m_allianceChangeListener) m_allianceChangeListener->CleanUp();
    SetSubscribedSector({});
}

bool LocalPlayerAllianceProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<AllianceSubscriptionData>();
}

// An alliance can arrive with its data already filled in, so arrival is treated as a change.
void LocalPlayerAllianceProcessor::OnPostInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void LocalPlayerAllianceProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Interest is by type of data, so other alliances come through here too. Only the player's own
    // may affect the permissions and the governed sector.
    if (entity->UniqueId() != m_subscribedAllianceId) return;
    UpdatePermissions();
    UpdateCoalitionDetails();
    SetSubscribedSector(FindGovernedSectorId());
}

void LocalPlayerAllianceProcessor::OnAllianceChanged(const String& allianceId) {
    const auto views = Services()->GetProvider<IViewService>();
    // Must come before the stored id is overwritten, because that id is what tells which alliance
    // to leave.
    if (!m_subscribedAllianceId.IsEmpty()) views->UnsubscribeToAlliance(m_subscribedAllianceId.Id());
    m_subscribedAllianceId = EntityId::FromString(allianceId);
    if (!m_subscribedAllianceId.IsEmpty()) views->SubscribeToAlliance(allianceId);
    // The new alliance's entity may not have arrived yet. Then the permissions are removed and the
    // governed sector comes out empty, which drops the old one; OnDataModified fills in both when
    // the data comes.
    UpdatePermissions();
    SetSubscribedSector(FindGovernedSectorId());
}

// The list holds dropped alliances as well as added ones, so the model is refreshed both when an
// application is made and when it goes away.
void LocalPlayerAllianceProcessor::OnApplicationsChanged(const std::vector<RuntimeEntityRef>& alliances) {
    for (const auto& alliance : alliances) {
        if (alliance.IsEmpty()) continue;
        WithSharedAlliance(alliance.EntityId(),
                           [](ISharedAllianceModel& model) { model.UpdateWithLocalPlayerAllianceApplications(); });
    }
}

// The proxy is held only for the length of the call and is disposed even when it has no model, so
// `use` must not keep the reference. Without the shared model service nothing happens.
void LocalPlayerAllianceProcessor::WithSharedAlliance(const EntityId& allianceId,
                                                      const Delegate<void(ISharedAllianceModel&)>& use) {
    const auto shared = Services()->TryGetServiceProvider<ISharedModelService>();
    if (!shared) return;
    const auto proxy = shared->GetAllianceModelProxy("", allianceId);
    if (const auto model = proxy->ReferencedModel().As<ISharedAllianceModel>()) use(*model);
    proxy->Dispose();
}

// True only when the summary exists, which lets FindGovernedSectorId use the summary without a
// check of its own.
bool LocalPlayerAllianceProcessor::IsLeaderOf(const Ref<RuntimeEntity>& alliance) const {
    const auto summary = SummaryOf(alliance);
    return summary && summary->LeaderId.EntityId() == m_localPlayerEntity->UniqueId();
}

// Three states result: no data without an alliance entity, data with IsLeader false for a member,
// and data with IsLeader true for the leader.
void LocalPlayerAllianceProcessor::UpdatePermissions() {
    if (const auto alliance = Services()->EntityManager()->GetEntity(m_subscribedAllianceId)) {
        m_localPlayerEntity->AddOrModify<PlayerAlliancePermissionsData>()->IsLeader = IsLeaderOf(alliance);
    } else {
        m_localPlayerEntity->RemoveData<PlayerAlliancePermissionsData>();
    }
}

void LocalPlayerAllianceProcessor::UpdateCoalitionDetails() {
    const auto summary = m_localPlayerEntity->Current<PlayerSummaryData>();
    if (!summary || !summary->Contents) return;
    // The id comes from the player's own summary and not from m_subscribedAllianceId. An empty one
    // means there is no alliance to fetch for.
    const auto allianceId = EntityId::FromString(summary->Contents->AllianceId);
    if (allianceId.IsEmpty()) return;
    WithSharedAlliance(allianceId, [](ISharedAllianceModel& model) { model.FetchCoalitionDetailsIfNeeded(true); });
}

String LocalPlayerAllianceProcessor::FindGovernedSectorId() const {
    const auto alliance = Services()->EntityManager()->GetEntity(m_subscribedAllianceId);
    if (!IsLeaderOf(alliance)) return {};
    // The first governorship of the Sector type wins and other types are skipped: if the list
    // holds another type, then sector A, then sector B, the result is A.
    for (const auto& governorship : SummaryOf(alliance)->Governorships) {
        if (governorship->GovernorshipType == GovernorshipTypeEnum::Sector)
            return governorship->GovernedEntityId.EntityId().Id();
    }
    return {};
}

void LocalPlayerAllianceProcessor::SetSubscribedSector(const String& sectorId) {
    // OnDataModified calls this on each update of the alliance, and without this test every update
    // would close and reopen the same subscription. Going from A to B leaves A and then enters B;
    // going from A to an empty id only leaves A.
    if (sectorId == m_subscribedSectorId) return;
    const auto views = Services()->GetProvider<IViewService>();
    if (!m_subscribedSectorId.IsNullOrEmpty()) views->UnsubscribeToSectorGovernanceSummary(m_subscribedSectorId);
    m_subscribedSectorId = sectorId;
    if (!sectorId.IsNullOrEmpty()) views->SubscribeToSectorGovernanceSummary(sectorId);
}

bool AllianceModelsProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<AllianceSubscriptionData>();
}

void AllianceModelsProcessor::OnPostInitialize(const Ref<RuntimeEntity>& entity) {
    OnDataModified(entity);
}

void AllianceModelsProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Alliance data alone is not enough: an entity without SubscriptionViewData is left out.
    if (!entity->ContainsData<SubscriptionViewData>()) return;
    const auto data = entity->Current<AllianceSubscriptionData>();
    const auto shared = Services()->TryGetServiceProvider<ISharedModelService>();
    if (!data || !shared) return;
    const auto proxy = shared->GetAllianceModelProxy("", entity->UniqueId());
    if (const auto model = proxy->ReferencedModel().As<ISharedAllianceModel>()) {
        // Summary and details are passed on separately, so a part that is missing leaves the
        // model's present value alone.
        if (data->Summary) model->SetAllianceSummaryData(data->Summary);
        if (data->Details) model->SetAllianceDetailsData(data->Details);
    }
    proxy->Dispose();
}

}  // namespace Brask
