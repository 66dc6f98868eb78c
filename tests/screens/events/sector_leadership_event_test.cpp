/*
 * Opens the data provider of a sector's leadership event over a made-up world and reads the models
 * it publishes. A test first adds the sector and the local player, then calls Open, which runs the
 * provider's Initialize and returns the event's collection. Requests sent on the way are recorded
 * rather than answered, so a test plays the server by calling a recorded callback with an answer
 * of its own and then reads the models again. The world has to be set up before Open, because the
 * provider turns down a sector it was not given and an event it cannot find.
 */
#include "screens/events/sector_leadership_event_provider.h"

#include <algorithm>

#include "components/definitions/events.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/messages/players.h"
#include "components/messages/times.h"
#include "screens/events/leaderboard_fixture.h"
#include "screens/events/leaderboard_models.h"
#include "services/account/remote_player_info_service.h"

namespace Brask {
namespace {

/// Knows no players: the sector's governor row asks for its player's summary.
class NoRemotePlayers final : public IRemotePlayerInfoService {
public:
    // These overrides drop the callback without calling it, so whoever waits for a summary here
    // gets no answer for the whole test.
    void RequestSummary(const String&, SummaryCallback) override {}
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String&, Delegate<void(const String&)>) override {}
};

class SectorLeadershipEvent : public LeaderboardModels {
protected:
    SectorLeadershipEvent() {
        m_services->Register<ILocalPlayerService>(m_me)->SetLocalPlayerId(EntityId("me"));
        m_services->Register<IRemotePlayerInfoService>(Make<NoRemotePlayers>());
        // The text table belongs to the concrete manager and not to the interface, hence the cast.
        // With these two texts the description can be checked as a finished sentence: {0} takes
        // the sector's name, which gives "Lead Aurelon!".
        m_services->GetProvider<ILocalizationService>()
            .CastTo<BraskLocalizationManager>()
            ->LocalizedTextTable()
            .AddTable({{"txt_sle_sector_leadership_desc", "Lead {0}!"}, {"txt_sec_aurelon_name", "Aurelon"}});
    }
    ~SectorLeadershipEvent() override {
        // Null until Open runs. Open assigns the provider before it initializes it, so one whose
        // Initialize threw is disposed here too. A test may have disposed it already, so Dispose
        // has to bear a second call.
        if (m_provider) m_provider->Dispose();
    }

    // An empty governor leaves the reference empty, which means that nobody governs the sector.
    // The template name picks the event's definition, so a name without one makes Open throw.
    void AddSector(const String& governor, const String& eventTemplate = "sle_sector_leadership") {
        auto summary = Make<SectorSummaryData>();
        summary->Governor = governor.IsNullOrEmpty() ? RuntimeEntityRef() : RuntimeEntityRef(EntityId(governor));
        summary->SLESummary = Make<SectorLeadershipEventSummaryData>();
        summary->SLESummary->Template = eventTemplate;
        summary->SLESummary->Schedule = Make<SectorLeadershipEventScheduleData>();
        auto interval = Make<ScheduledIntervalData>();
        interval->UniverseTimeEndDate = Make<NullableDateLongData>();
        // One day in milliseconds, 24 * 60 * 60 * 1000. The first test expects it back unchanged
        // as EndTime.
        interval->UniverseTimeEndDate->MilliTime = 86'400'000;
        summary->SLESummary->Schedule->ScheduledInterval = interval;
        AddEntity("sec_aurelon", "sec_aurelon", {summary});
    }
    /// The local player of the Insurgency, in that alliance, which governs those entities.
    void JoinAlliance(const String& alliance, std::vector<String> governed) {
        auto player = Make<PlayerSummaryData>();
        player->Contents = Make<PlayerSummaryContentsData>();
        player->Contents->AllianceId = alliance;
        player->Contents->Faction = "Insurgency";
        AddEntity("me", "", {player});
        // The player's entity is in place by now; without an alliance there is no subscription to
        // add, and the governed list is ignored.
        if (alliance.IsNullOrEmpty()) return;
        auto subscription = Make<AllianceSubscriptionData>();
        subscription->Summary = Make<AllianceSummaryData>();
        // Each id becomes one governorship. The player's alliance rules the sector when
        // sec_aurelon is among them: {"sec_other", "sec_aurelon"} sets InRulingAlliance,
        // {"sec_other"} alone does not.
        for (const auto& id : governed) {
            auto governorship = Make<GovernorshipData>();
            governorship->GovernedEntityId = RuntimeEntityRef(EntityId(id));
            subscription->Summary->Governorships.push_back(governorship);
        }
        AddEntity(alliance, "", {subscription});
    }
    Ref<NamedModelCollection> Open() {
        // The sector goes into the block before the provider is injected with it, and Inject comes
        // before Initialize, which throws when it has no sector. Each call replaces m_provider, so
        // a test that opens twice must dispose the first provider itself.
        m_provider = Make<SectorLeadershipEventDataProvider>();
        m_block->SetProperty("SLEMenuCurrentSector", EntityId("sec_aurelon"));
        m_provider->Inject(*m_block);
        m_provider->Initialize(*m_services);
        return m_provider->TryGetModel<NamedModelCollection>("SLEEvent");
    }

    std::vector<String> GovernorStandingsAsked() const {
        std::vector<String> asked;
        for (const auto& request : m_requests->PrizeTrackStandings) {
            // A recorded request reads as the player's id, a space and the sector, such as "gov
            // sec_aurelon". The space in "me " matters: without it a governor whose id merely
            // begins with "me" would be left out as well.
            if (!request.Asked.StartsWith("me ")) asked.push_back(request.Asked);
        }
        return asked;
    }

    Ref<LocalPlayerService> m_me = Make<LocalPlayerService>(*m_services);
    Ref<SectorLeadershipEventDataProvider> m_provider;
};

TEST_F(SectorLeadershipEvent, ShowsTheSectorsEventAndWhereItsGovernorStands) {
    AddSector("gov");
    JoinAlliance("all_1", {"sec_other", "sec_aurelon"});
    const auto event = Open();
    // The names are compared as a list, so a model that is added, dropped or moved to another
    // place fails here.
    std::vector<String> keys;
    for (const auto& model : event->GetAllModels(false)) keys.push_back(model->Name());
    EXPECT_EQ(keys, (std::vector<String>{"Leaderboard", "PrizeTrack", "EndTime", "Description", "Sector",
                                         "InRulingAlliance", "GovernorRank", "GovernorContribution"}));
    EXPECT_EQ(Long(*event, "EndTime"), 86'400'000);
    EXPECT_EQ(Text(*event, "Description"), "Lead Aurelon!");
    EXPECT_TRUE(Flag(*event, "InRulingAlliance"));
    ASSERT_EQ(m_requests->SectorPages.size(), 1u);
    EXPECT_EQ(m_requests->SectorPages[0].Board + " " + m_requests->SectorPages[0].Sector, "leadership sec_aurelon");

    EXPECT_EQ(GovernorStandingsAsked(), (std::vector<String>{"gov sec_aurelon"}));
    auto standing = Make<SLEPrizeTrackContributionData>();
    standing->AllianceRank = 0;
    // The player's own standing is recorded in the same list, so back() relies on the governor's
    // being asked for last.
    m_requests->PrizeTrackStandings.back().Callback(standing);
    EXPECT_EQ(event->TryGetModel<IntModel>("GovernorRank")->Get(), 1) << "the server counts ranks from 0";

    ASSERT_EQ(m_requests->PlayerSLE.size(), 1u);
    EXPECT_EQ(m_requests->PlayerSLE[0].Asked, "sec_aurelon Insurgency gov");
    // A half goes to the even neighbour: 1234.5 gives 1234 and 1235.5 gives 1236. Both are exact
    // as floats, so they really are ties. The same callback is called twice, and the later answer
    // replaces the earlier one.
    for (const auto& [given, shown] : {std::pair{1234.5f, 1234}, std::pair{1235.5f, 1236}}) {
        auto contribution = Make<PlayerContributionData>();
        contribution->Contribution = given;
        m_requests->PlayerSLE[0].Callback(contribution);
        EXPECT_EQ(Long(*event, "GovernorContribution"), shown) << given;
    }
}

// The player's own standing in the event comes with their alliance's: its rank, which the server counts from 0, and
// its points, kept by the prize track beside the player's progress; a failed answer leaves both as they were.
TEST_F(SectorLeadershipEvent, ThePlayersOwnStandingGivesTheirAlliancesRankCountedFromOne) {
    AddSector("");
    JoinAlliance("all_1", {});
    const auto track = Open()->TryGetModel<NamedModelCollection>("PrizeTrack");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->TryGetModel<IntModel>("AllianceRank")->Get(), 0) << "not known before the answer";
    // The request is looked up by its text and not by its position, so other standings asked for
    // on opening do not disturb the test.
    const auto own = std::ranges::find_if(m_requests->PrizeTrackStandings,
                                          [](const auto& request) { return request.Asked == "me sec_aurelon"; });
    ASSERT_NE(own, m_requests->PrizeTrackStandings.end());
    // Two different ranks tell adding one from showing a fixed number: 0 is shown as 1 and 4 as 5.
    // The round with 4 comes last, which is why 5 is expected after the failed answer below.
    for (const auto& [rank, shown] : {std::pair{0, 1}, std::pair{4, 5}}) {
        auto standing = Make<SLEPrizeTrackContributionData>();
        standing->AllianceRank = rank;
        standing->AllianceContribution = 250.5f;
        own->Callback(standing);
        EXPECT_EQ(track->TryGetModel<IntModel>("AllianceRank")->Get(), shown) << rank;
        EXPECT_FLOAT_EQ(track->TryGetModel<FloatModel>("AllianceContribution")->Get(), 250.5f);
    }
    own->Callback(nullptr);
    EXPECT_EQ(track->TryGetModel<IntModel>("AllianceRank")->Get(), 5);
}

// The prize track is that of the event that the sector's definition names for the player's faction.
TEST_F(SectorLeadershipEvent, ThePrizeTrackIsThatOfTheEventTheSectorNamesForThePlayersFaction) {
    // Defines an event whose prize track has a single tier. That tier is therefore also the final
    // one, and its threshold tells which event was used.
    const auto event = [&](const char* name, int32_t lastTier) {
        auto tier = Make<ContributionPrizetrackDefinitionData>();
        tier->MinContributionPoint = lastTier;
        const auto entry = Make<EntityTemplate>(name);
        entry->AddData<SectorLeadershipEventDefinitionData>()->LeadershipIndividualContributionRewards = {tier};
        m_database->AddDefinition(name, entry);
    };
    event("sle_dominion", 100);
    event("sle_insurgency", 200);
    const auto sector = m_database->TryGetDefinition("sec_aurelon")->Current<SectorDefinitionData>();
    sector->DominionLeadershipEvent = "sle_dominion";
    // A player of the Insurgency is served by the Commonwealth field: the first round expects 200,
    // the tier of sle_insurgency.
    sector->CommonwealthLeadershipEvent = "sle_insurgency";
    AddSector("");
    JoinAlliance("", {});
    for (const auto& [faction, lastTier] : {std::pair{"Insurgency", 200}, std::pair{"Dominion", 100}}) {
        SCOPED_TRACE(faction);
        auto player = Make<PlayerSummaryData>();
        player->Contents = Make<PlayerSummaryContentsData>();
        player->Contents->Faction = faction;
        // The player already exists from JoinAlliance, so the data is replaced on that entity.
        // This happens before Open, so the new provider starts with the round's faction.
        Entities()->UpdateEntityData(*Entities()->GetEntity(EntityId("me")), {player});
        Entities()->Update();
        // Open would overwrite the provider of the round before, and the destructor disposes only
        // the last one.
        if (m_provider) m_provider->Dispose();
        const auto track = Open()->TryGetModel<NamedModelCollection>("PrizeTrack");
        // The answer holds nothing but default values, so the threshold read next can only come
        // from the event's definition.
        m_requests->PrizeTrackStandings.back().Callback(Make<SLEPrizeTrackContributionData>());
        EXPECT_EQ(track->TryGetModel<IntModel>("FinalPrizeTierThreshold")->Get(), lastTier);
    }
}

TEST_F(SectorLeadershipEvent, ANeitherGovernedNorRuledSectorAsksNothingAboutAGovernor) {
    AddSector("");
    // The alliance governs a sector, but another one. Together with the empty governor this leaves
    // nobody to ask about, and the rank stays 0, which no answered rank can be since those start
    // at 1.
    JoinAlliance("all_1", {"sec_other"});
    const auto event = Open();
    EXPECT_FALSE(Flag(*event, "InRulingAlliance"));
    EXPECT_TRUE(GovernorStandingsAsked().empty());
    EXPECT_TRUE(m_requests->PlayerSLE.empty());
    EXPECT_EQ(event->TryGetModel<IntModel>("GovernorRank")->Get(), 0);
    EXPECT_EQ(Long(*event, "GovernorContribution"), 0);
}

TEST_F(SectorLeadershipEvent, OpensTheFullBoardOfItsSectorAndStopsListeningWhenClosed) {
    AddSector("");
    JoinAlliance("", {});
    EXPECT_FALSE(Flag(*Open(), "InRulingAlliance")) << "a player in no alliance rules nothing";
    m_actions->TriggerAction(SectorLeadershipEventDataProvider::OPEN_LEADERBOARD_ACTION);
    // The action leaves the sector in the block for the board and then asks for the navigation.
    EXPECT_EQ(m_block->GetProperty("SectorEventsSector")->AsString(), "sec_aurelon");
    EXPECT_EQ(m_navigation->Requests, (std::vector<String>{"open_sle_leaderboard"}));
    m_provider->Dispose();
    // Raised again after Dispose, the action must add no second request.
    m_actions->TriggerAction(SectorLeadershipEventDataProvider::OPEN_LEADERBOARD_ACTION);
    EXPECT_EQ(m_navigation->Requests.size(), 1u);
}

TEST_F(SectorLeadershipEvent, RefusesToOpenWithoutASectorOrForAnEventItDoesNotKnow) {
    auto provider = Make<SectorLeadershipEventDataProvider>();
    EXPECT_THROW(provider->Initialize(*m_services), InvalidOperationError);
    // This provider is not in m_provider, so the destructor would not reach it. Dispose has to
    // work although Initialize threw.
    provider->Dispose();
    AddSector("", "sle_nowhere");
    EXPECT_THROW(Open(), InvalidOperationError);
}

}  // namespace
}  // namespace Brask
