#pragma once

#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/players.h"
#include "foundation/property_block.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/server_time_util.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/view/i_view_service.h"
#include "screens/world/world_fixture.h"
#include "server_api/requests/i_governance_requests.h"
#include "services/game/ui/screen_selections.h"
#include "support/game/service_stand_ins.h"

namespace Brask {

/// Keeps the errors that the screens report.
class CountedErrors final : public IErrorHandlerService {
public:
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override {}
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>& info) override {
        // Errors stay in the order they were reported, so a test can check both their number and
        // their contents.
        Errors.push_back(info);
    }
    void Withdraw(const Ref<ErrorInfo>&) override {}
    bool BootflowRestart() override { return false; }
    void HandleSystemCapacity(const Ref<ErrorInfo>&) override {}
    std::vector<Ref<ErrorInfo>> Errors;
};

/// Keeps each kick request and its callbacks, to answer them when the test says; the other governance requests go
/// nowhere.
class HeldKicks : public IGovernanceRequests {
public:
    void AppointPlanetaryGovernor(IServiceContext&, const String&, const String&, const String&,
                                  AnswerCallback<AppointPlanetaryGovernorResultData>, RequestCallback) override {}
    void GetPlanetaryGovernorCandidates(IServiceContext&, const String&, int,
                                        AnswerCallback<LeaderBoardAllianceViewData>, RequestCallback) override {}
    void GetPlanetaryGovernorCandidatesFromCoalition(IServiceContext&, const String&,
                                                     AnswerCallback<LeaderBoardAllianceViewData>,
                                                     RequestCallback) override {}
    // Each kick adds its node id to Kicked, but Answer and Error hold just the latest pair of
    // callbacks. After two kicks, calling Answer replies to the second; before the first kick both
    // are unset and must not be called.
    void KickPlanetaryGovernor(IServiceContext&, const String& spaceNodeId,
                               AnswerCallback<KickPlanetaryGovernorResultData> callback,
                               RequestCallback errorCallback) override {
        Kicked.push_back(spaceNodeId);
        Answer = callback;
        Error = errorCallback;
    }

    std::vector<String> Kicked;
    AnswerCallback<KickPlanetaryGovernorResultData> Answer;
    RequestCallback Error;
};

/// A clock that stands where the test puts it.
class StoppedClock final : public ITimeProvider {
public:
    // Time moves only when a test writes Millis, so two reads in a row give the same value.
    int64_t NowMillis() const override { return Millis; }
    int64_t Millis = 0;
};

/// The world models with the views, navigation and governance selections that the governance screens use, and a
/// local player "me" of the Dominion. The starter galaxy's capitals are "sec_aurelon" (Dominion, capital planet
/// "pln_aurelon_prime") and "sec_tarnhollow" (Insurgency).
class GovernanceScreens : public WorldModels {
protected:
    // The services are registered before the player is set up, and the player's id is set before
    // SetPlayer gives the entity "me" its data. The order matters to later calls as well:
    // SetPlayerAlliance reads the faction back through m_me.
    GovernanceScreens() {
        m_services->Register<IViewService>(m_views);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<IGovernanceMenuInfoService>(m_menuInfo);
        m_services->Register<ILocalPlayerService>(m_me);
        m_services->Register<ITimeProvider>(m_clock);
        m_clock->Millis = Now;
        m_me->SetLocalPlayerId(EntityId("me"));
        SetPlayer("Dominion", "");
        // ServerTimeUtil is one instance shared by the whole process, so a test that moves it, say
        // to Now + 1, would leave that time for the next one. Setting it here starts each test at
        // Now, level with m_clock.
        ServerTimeUtil::Instance().UpdateServerTime(Now);
    }

    // In milliseconds. Tests write deadlines relative to it, such as Now + 60'000 for one minute
    // ahead.
    static constexpr int64_t Now = 1'000'000'000;

    // The default summary is made anew on each call, so sectors do not share one unless a test
    // passes the same object to both.
    Ref<RuntimeEntity> AddSector(const String& id, const String& templateName, const String& faction,
                                 Ref<SectorSummaryData> summary = Make<SectorSummaryData>()) {
        auto factionData = Make<FactionData>();
        factionData->Faction = faction;
        return AddEntity(id, templateName, {factionData, summary});
    }
    // The faction and the resident count are fixed, and a test that needs others changes the
    // returned object. An empty governor still yields a reference, one to an empty id, rather than
    // a null field.
    static Ref<SpaceNodeGovernanceSummaryData> Planet(const String& id, const String& templateName,
                                                      const String& governor = "", const String& offeredTo = "",
                                                      int64_t expiresAt = 0) {
        auto planet = Make<SpaceNodeGovernanceSummaryData>();
        planet->SpaceNodeEntityId = RuntimeEntityRef(EntityId(id));
        planet->TemplateName = templateName;
        planet->GovernorEntityId = RuntimeEntityRef(EntityId(governor));
        planet->Faction = "Dominion";
        planet->ResidentCount = 2;
        // Either argument alone creates an offer. A time without a receiver gives an offer to
        // nobody, which the planet row must not show, while leaving out both keeps PendingOffer
        // null.
        if (!offeredTo.IsNullOrEmpty() || expiresAt) {
            planet->PendingOffer = Make<GovernorshipPendingOfferData>();
            planet->PendingOffer->ReceivingPlayerId = RuntimeEntityRef(EntityId(offeredTo));
            planet->PendingOffer->ExpiresAt = expiresAt;
        }
        return planet;
    }
    static Ref<SectorGovernanceSummaryData> Governance(std::vector<Ref<SpaceNodeGovernanceSummaryData>> planets) {
        auto summary = Make<SectorGovernanceSummaryData>();
        summary->SpaceNodeGovernanceSummaries = std::move(planets);
        return summary;
    }
    /// Puts the local player in the alliance, whose summary holds these governorships and offers.
    Ref<RuntimeEntity> JoinAlliance(const String& allianceId, std::vector<Ref<GovernorshipData>> governorships,
                                    std::vector<Ref<GovernorshipPendingOfferData>> offers = {},
                                    const String& leader = "me") {
        // The player is moved first, then the alliance's own entity is created or updated, so the
        // player's data names the alliance before its summary is there.
        SetPlayerAlliance(allianceId);
        auto summary = Make<AllianceSummaryData>();
        summary->Id = RuntimeEntityRef(EntityId(allianceId));
        summary->LeaderId = RuntimeEntityRef(EntityId(leader));
        summary->Governorships = std::move(governorships);
        summary->GovernorshipOffers = std::move(offers);
        auto subscription = Make<AllianceSubscriptionData>();
        subscription->Summary = summary;
        // A second call for the same alliance replaces its subscription as a whole: governorships
        // and offers that are not passed again are gone.
        if (Entities()->GetEntity(EntityId(allianceId))) return Push(allianceId, subscription);
        return AddEntity(allianceId, "", {subscription});
    }
    // The faction is read back and passed on because SetPlayer replaces the whole summary; without
    // it the change of alliance would wipe the faction.
    void SetPlayerAlliance(const String& allianceId) { SetPlayer(m_me->PlayerFaction(), allianceId); }
    void SetPlayer(const String& faction, const String& allianceId) {
        auto contents = Make<PlayerSummaryContentsData>();
        contents->Faction = faction;
        contents->AllianceId = allianceId;
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = contents;
        // The constructor's call finds no "me" yet and adds it; later calls take the other branch
        // and update the same entity, so what already refers to it sees a change rather than a
        // second player.
        if (Entities()->GetEntity(EntityId("me"))) {
            Push("me", summary);
        } else {
            AddEntity("me", "", {summary});
        }
    }
    /// Gives the entity the data, in place of any of its kind, as a pushed update does.
    Ref<RuntimeEntity> Push(const String& id, const Ref<IData>& data) {
        const auto entity = Entities()->GetEntity(EntityId(id));
        // The template name is handed over again so that the update does not blank it. An id that
        // is not yet known gets an empty one.
        Entities()->UpdateEntityData(EntityId(id), entity ? entity->TemplateName() : String(), {data});
        Entities()->Update();
        // Looked up again rather than returning the earlier result, which is null when the entity
        // did not exist before the push.
        return Entities()->GetEntity(EntityId(id));
    }
    // The incumbent is the local player unless a test names another, so a plain call describes a
    // governorship of one's own.
    static Ref<GovernorshipData> Governs(GovernorshipTypeEnum type, const String& governed,
                                         const String& templateName = "", const String& incumbent = "me") {
        auto governorship = Make<GovernorshipData>();
        governorship->GovernorshipType = type;
        governorship->GovernedEntityId = RuntimeEntityRef(EntityId(governed));
        governorship->GovernedTemplateName = templateName;
        governorship->IncumbentPlayerEntityId = RuntimeEntityRef(EntityId(incumbent));
        return governorship;
    }
    // Only the status and the expiry are set. A test that needs the governed entity, its sector or
    // the receiver fills them in itself.
    static Ref<GovernorshipPendingOfferData> Offer(GovernorshipOfferStatus status, int64_t expiresAt) {
        auto offer = Make<GovernorshipPendingOfferData>();
        offer->Status = status;
        offer->ExpiresAt = expiresAt;
        return offer;
    }
    // The key must name an IntModel that the model can answer, since the result is used without a
    // check.
    static int Int(ModelBase& model, std::string_view key) { return model.TryGetModel<IntModel>(key)->Get(); }

    // Members are initialised in the order they are declared, after the base class: m_services
    // already exists for the player service here, and m_properties has to stay above m_navigation,
    // which is built from it.
    Ref<LocalPlayerService> m_me = Make<LocalPlayerService>(*m_services);
    Ref<StoppedClock> m_clock = Make<StoppedClock>();
    Ref<CountingViews> m_views = Make<CountingViews>();
    Ref<PropertyBlock> m_properties = Make<PropertyBlock>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(m_properties);
    Ref<GovernanceMenuInfoService> m_menuInfo = Make<GovernanceMenuInfoService>();
};

}  // namespace Brask
