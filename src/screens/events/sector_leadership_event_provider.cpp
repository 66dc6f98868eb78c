/*
 * Feeds the leadership event screen of one sector. The sector id is injected first; Initialize
 * then builds one root model holding the leaderboard, the local player's prize track, the event's
 * end time and description, and the governor's standing. Whatever comes from local entities and
 * definitions is set at once, while the prize track progress and the governor's numbers are filled
 * in later by server replies. An action opens the full leaderboard for the same sector until the
 * provider is disposed.
 */
#include "screens/events/sector_leadership_event_provider.h"

#include "components/definitions/events.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "components/messages/sectors.h"
#include "components/messages/times.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/error.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "screens/events/leaderboard_models.h"
#include "screens/events/prize_track_models.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/world/sector_model.h"
#include "server_api/requests/i_player_request_service.h"
#include "server_api/requests/i_sector_requests_service.h"

namespace Brask {
namespace {

// Compares the sector with each governorship in the alliance's subscription summary. No alliance,
// no entity or no summary counts as not governing.
bool AllianceGoverns(IServiceContext& services, const EntityId& sectorId) {
    const EntityId allianceId = services.GetProvider<ILocalPlayerService>()->PlayerAllianceId();
    if (allianceId.IsEmpty()) return false;
    const auto alliance = services.EntityManager()->GetEntity(allianceId);
    const auto subscription = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
    if (!subscription || !subscription->Summary) return false;
    for (const auto& governorship : subscription->Summary->Governorships) {
        if (governorship && governorship->GovernedEntityId.EntityId() == sectorId) return true;
    }
    return false;
}

}  // namespace

void SectorLeadershipEventDataProvider::Describe(Fields<SectorLeadershipEventDataProvider>& fields) {
    fields.Inject("SLEMenuCurrentSector", &SectorLeadershipEventDataProvider::SectorId, Injection::Required);
}

void SectorLeadershipEventDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // SectorId must be injected by now, since the models are built from it straight away.
    if (SectorId.IsEmpty()) {
        throw InvalidOperationError(
            "SectorLeadershipEventDataProvider requires a transition intent with a valid sector id");
    }
    CreateModels(services, SectorId);
    // The weak reference keeps the subscription from holding the provider alive; a call that comes
    // after it is gone does nothing.
    m_subscriptions.Add(
        services.GetProvider<IUIActionRegistry>()->Subscribe(OPEN_LEADERBOARD_ACTION, Action([self = WeakRef(this)] {
                                                                 if (const auto provider = self.Lock())
                                                                     provider->OpenLeaderboard();
                                                             })));
}

void SectorLeadershipEventDataProvider::CreateModels(IServiceContext& services, const EntityId& sectorId) {
    const auto sector = services.EntityManager()->GetEntity(sectorId);
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    const auto event = summary ? summary->SLESummary : nullptr;
    const String& sectorText = SectorId.Id();

    m_rootModel = Add<NamedModelCollection>("SLEEvent");
    m_leaderboard =
        m_rootModel->AddModel(Make<SectorLeaderboardModel>(services, "Leaderboard", RuntimeEntityRef(sectorId),
                                                           SectorLeaderboardModel::SectorLeaderBoardType::Leadership));
    m_prizeTrack = m_rootModel->AddModel(Make<SectorLeadershipPrizeTrackModel>(services, "PrizeTrack", sectorId));
    // Initialize stores the tier definitions, so the reply to the fetch can fill the tiers as soon
    // as it arrives.
    m_prizeTrack->Initialize();
    m_prizeTrack->FetchAndUpdateLocalPlayerProgress();

    const auto schedule = event ? event->Schedule : nullptr;
    const auto interval = schedule ? schedule->ScheduledInterval : nullptr;
    const auto end = interval ? interval->UniverseTimeEndDate : nullptr;
    // Each link from the event to its end date may be absent, and 0 then stands for no end time.
    m_endTimeModel = m_rootModel->Add<LongModel>("EndTime", end ? end->MilliTime : 0);

    const auto database = services.TryGetServiceProvider<IDefinitionDatabase>();
    const auto eventTemplate = event && database ? database->TryGetDefinition(event->Template) : nullptr;
    const auto definition = eventTemplate ? eventTemplate->Current<SectorLeadershipEventDefinitionData>() : nullptr;
    // A missing sector, summary, event, database or template all end here, because each leaves
    // definition null. Past this point sector is known to be set, which is why it is read below
    // without a check.
    if (!definition) throw InvalidOperationError("Invalid sector leadership event");
    const auto localization = services.GetProvider<ILocalizationService>();
    const auto fields = DisplaySource(sector->Current<UIDisplayData>()).DisplayFields;
    Values parameters;
    // The translated sector name is the description's only parameter; without display fields the
    // list stays empty.
    if (fields) parameters.push_back(localization->Translate(fields->DisplayName));
    m_descriptionModel =
        m_rootModel->Add<StringModel>("Description", localization->Translate(definition->Description, parameters));

    m_sectorModel = m_rootModel->AddModel(
        services.GetProvider<ISharedModelService>()->GetEntityModelProxy<SectorModel>("Sector", sectorId));
    // Worked out once while the models are built; nothing here refreshes it later.
    m_rootModel->Add<BoolModel>("InRulingAlliance", AllianceGoverns(services, sectorId));
    m_governorRankModel = m_rootModel->Add<IntModel>("GovernorRank", 0);
    m_governorContributionModel = m_rootModel->Add<LongModel>("GovernorContribution", 0);

    // With no governor both requests are skipped, so rank and contribution keep their 0.
    if (!summary || summary->Governor.EntityId().IsEmpty()) return;
    const String governor = summary->Governor.EntityId().Id();
    services.GetProvider<IPlayerRequestService>()->GetSLEPrizeTrackContribution(
        governor, sectorText,
        [self = Ref(this)](const Ref<SLEPrizeTrackContributionData>& standing) {
            // Ranks arrive counted from 0 and are shown from 1, so a reply of 0 becomes 1 and a
            // shown 0 means no rank has come in.
            if (standing && IsSet(standing->AllianceRank)) {
                self->m_governorRankModel->SetValue(ToInt(WrappingAdd(standing->AllianceRank, 1)));
            }
        },
        {});
    services.GetProvider<ISectorRequestsService>()->GetPlayerSLEContribution(
        sectorText, services.GetProvider<ILocalPlayerService>()->PlayerFaction(), governor,
        [self = Ref(this)](const Ref<PlayerContributionData>& contribution) {
            if (contribution) {
                self->m_governorContributionModel->SetValue(
                    Leaderboards::RoundedContribution(contribution->Contribution));
            }
        },
        {}, {});
}

void SectorLeadershipEventDataProvider::OpenLeaderboard() {
    const auto navigation = Services().GetProvider<INavigationService>();
    // Set before the navigation request, so the sector is in place when the leaderboard opens.
    navigation->PropertyBlock()->SetProperty("SectorEventsSector", SectorId.Id());
    navigation->HandleNavigationRequest("open_sle_leaderboard");
}

void SectorLeadershipEventDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // Ends the action subscription made in Initialize.
    m_subscriptions.Clear();
}

}  // namespace Brask
