/*
 * Checks how the conflict and leadership lists turn sector, player and alliance entities into
 * event cards, and how they order them, group them and pick the time to count down to. The fixture
 * builds both fetchers but leaves Initialize to each test, which can place entities before it or
 * change them afterwards; the lists follow such changes through the entity store. A clock set by
 * hand decides which schedules are over, and the texts and faction definitions loaded by the
 * fixture make labels and titles comparable. The destructor cleans up both fetchers, whether or
 * not a test used them.
 */
#include "screens/events/event_list_fetchers.h"

#include "components/messages/alliances.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/times.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/time_util.h"
#include "screens/events/leaderboard_fixture.h"
#include "screens/shared/tasks/event_summaries_fetcher.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

/// A clock that stands where the test puts it.
class FixedClock final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Now; }
    // At the initial 1000 a conflict from 0 to 7000 is running, one from 0 to 500 is over and one
    // from 3000 is still to come.
    int64_t Now = 1000;
};

Ref<NullableDateLongData> At(int64_t millis) {
    auto date = Make<NullableDateLongData>();
    date->MilliTime = millis;
    return date;
}

class EventLists : public LeaderboardModels {
protected:
    EventLists() {
        m_services->Register<ITimeProvider>(m_clock);
        // The title texts are filled with the faction's name: "Sectors of {0}" and "the
        // Insurgency" give "Sectors of the Insurgency".
        m_services->GetProvider<ILocalizationService>()
            .CastTo<BraskLocalizationManager>()
            ->LocalizedTextTable()
            .AddTable({{"txt_event_endin_label", "Ends in"},
                       {"txt_event_startin_label", "Starts in"},
                       {"txt_conflict_category_home_sector", "Home"},
                       {"txt_conflict_category_owned_sector", "Sectors of {0}"},
                       {"txt_conflict_category_neutral_sector", "Neutral"},
                       {"txt_faction_dominion_name", "the Dominion"},
                       {"txt_faction_insurgency_name", "the Insurgency"}});
        LoadPackage(*m_database, PackDefinitions(R"(
FactionConfiguration:
  factionconfig_Dominion: {ui_display_fields: {display_name: txt_faction_dominion_name}}
  factionconfig_Insurgency: {ui_display_fields: {display_name: txt_faction_insurgency_name}}
)"));
        // Comes after LoadPackage, because the two faction definitions have to be in the database
        // when the provider is initialised.
        m_services->GetProvider<IFactionConfigProviderService>().CastTo<FactionConfigProviderService>()->Initialize();
    }
    // Cleanup has to cope with a fetcher that was never initialised, as the leadership one in the
    // conflict tests, and with a second call, as after the test that cleans up the conflicts
    // itself.
    ~EventLists() override {
        m_conflicts->Cleanup();
        m_leadership->Cleanup();
    }

    /// A sector of the faction with a conflict from `start` to `end`, or none when both are 0.
    DataList Sector(const String& faction, int64_t start, int64_t end, bool active) {
        auto summary = Make<SectorSummaryData>();
        // A start of 0 with a nonzero end is a real schedule, used for conflicts that have already
        // begun.
        if (start || end) {
            summary->ConflictSummary = Make<ConflictSummaryData>();
            summary->ConflictSummary->Active = active;
            summary->ConflictSummary->ConflictSchedule = Make<ConflictDetailScheduleData>();
            auto interval = Make<ScheduledIntervalData>();
            interval->UniverseTimeStartDate = At(start);
            interval->UniverseTimeEndDate = At(end);
            summary->ConflictSummary->ConflictSchedule->ScheduledInterval = interval;
        }
        auto owner = Make<FactionData>();
        owner->Faction = faction;
        // The order counts: withEvent in the leadership test takes the summary as element 1.
        return {owner, summary};
    }
    // Overrides components on an entity that must have been added before, then runs Update so that
    // the lists react before the next expectation.
    void Change(const String& id, DataList data) {
        const auto entity = Entities()->GetEntity(EntityId(id));
        for (const auto& component : data) entity->AddOrOverride(component);
        Entities()->Update();
    }
    std::vector<String> Listed() {
        std::vector<String> ids;
        for (int i = 0; i < m_conflicts->TotalEventsCount(); ++i) {
            ids.push_back(
                m_conflicts->GetEvent(i, 0).As<SectorConflictEventCardModel>()->SectorEntity()->UniqueId().Id());
        }
        return ids;
    }

    Ref<FixedClock> m_clock = Make<FixedClock>();
    Ref<ConflictEventSummariesFetcher> m_conflicts = Make<ConflictEventSummariesFetcher>();
    Ref<LeadershipEventSummariesFetcher> m_leadership = Make<LeadershipEventSummariesFetcher>();
};

// A conflict's card says how long the trip from the player's home sector takes, and nothing in the home sector.
TEST_F(EventLists, AConflictsCardSaysHowLongTheTripFromTheHomeSectorTakes) {
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(EntityId("me"));
    AddEntity("sec_home", "sec_aurelon", Sector("Dominion", 0, 9000, true));
    // The home sector is found in steps: the player's HomePOI refers to the entity base, and that
    // node lies in sec_home.
    AddEntity("base", "", {NodeIn("sec_home")});
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("base"));
    Entities()->UpdateEntityData(EntityId("me"), nullptr, {base});
    Entities()->Update();
    AddEntity("sec_far", "sec_tarnhollow", Sector("Insurgency", 0, 9000, true));
    m_conflicts->Initialize(*m_services);
    std::map<String, String> trips;
    for (int i = 0; i < m_conflicts->TotalEventsCount(); ++i) {
        const auto card = m_conflicts->GetEvent(i, 0).As<SectorConflictEventCardModel>();
        trips[card->SectorEntity()->UniqueId().Id()] = card->TryGetModel<StringModel>("TravelTime")->AsString();
    }
    // The home sector's own hyperspace table gives the far one 125 seconds, at the default speed.
    EXPECT_EQ(trips, (std::map<String, String>{{"sec_far", TimeUtil::TimeString(125, 2)},
                                               {"sec_home", TimeUtil::TimeString(0, 2)}}));
}

TEST_F(EventLists, ConflictsAreListedWhileTheirScheduleHoldsAndTheActiveEndCountsDown) {
    // With the clock at 1000 only sec_scheduled is listed. sec_over is still flagged active, but
    // its end at 500 has passed, and sec_calm has no conflict at all.
    AddEntity("sec_scheduled", "", Sector("Insurgency", 3000, 9000, false));
    AddEntity("sec_over", "", Sector("Insurgency", 0, 500, true));
    AddEntity("sec_calm", "", Sector("Insurgency", 0, 0, false));
    std::vector<String> added, removed;
    // Subscribed before Initialize, so the card made for a sector already in the store is recorded
    // as well.
    Subscriptions heard;
    heard.Add(m_conflicts->OnEventAdded, [&](auto&, const Ref<ModelBase>& card) {
        added.push_back(card.As<SectorConflictEventCardModel>()->SectorEntity()->UniqueId().Id());
    });
    heard.Add(m_conflicts->OnEventRemoved, [&](auto&, const Ref<ModelBase>& card) {
        removed.push_back(card.As<SectorConflictEventCardModel>()->SectorEntity()->UniqueId().Id());
    });
    m_conflicts->Initialize(*m_services);
    EXPECT_EQ(Listed(), std::vector<String>{"sec_scheduled"});
    EXPECT_EQ(m_conflicts->ActiveEventsCount(), 0);
    EXPECT_EQ(m_conflicts->GetCountdown(), (std::pair<int64_t, String>{3000, "Starts in"}));

    // Both arrive after Initialize. No order has been chosen yet, so they stand behind
    // sec_scheduled in order of arrival, though they end sooner.
    AddEntity("sec_active", "", Sector("Dominion", 0, 7000, true));
    AddEntity("sec_sooner", "", Sector("None", 0, 5000, true));
    EXPECT_EQ(Listed(), (std::vector<String>{"sec_scheduled", "sec_active", "sec_sooner"}));
    EXPECT_EQ(m_conflicts->ActiveEventsCount(), 2);
    // 5000 is the earlier of the active ends 5000 and 7000; the start at 3000 is nearer still, yet
    // gives way.
    EXPECT_EQ(m_conflicts->GetCountdown(), (std::pair<int64_t, String>{5000, "Ends in"}))
        << "an active end wins over an upcoming start";

    m_conflicts->OnFilteringModeChanged(0);
    EXPECT_EQ(Listed(), (std::vector<String>{"sec_sooner", "sec_active", "sec_scheduled"}));
    EXPECT_EQ(m_conflicts->GetVisibleEventsCount(0), 3);
    EXPECT_EQ(m_conflicts->GetVisibleEventsCount(1), 3);
    EXPECT_EQ(m_conflicts->GetVisibleEventsCount(2), 0) << "a mode the list does not have shows none";

    // A conflict past its end goes at the next change of its sector; one that stays valid stays.
    m_clock->Now = 8000;
    Change("sec_scheduled", Sector("Insurgency", 3000, 9000, true));
    Change("sec_active", Sector("Dominion", 0, 7000, true));
    // sec_sooner ended at 5000 and is also over, but its sector did not change, and moving the
    // clock alone removes nothing.
    EXPECT_EQ(Listed(), (std::vector<String>{"sec_sooner", "sec_scheduled"}));
    // sec_scheduled appears once: the change to active kept its card instead of adding another.
    EXPECT_EQ(added, (std::vector<String>{"sec_scheduled", "sec_active", "sec_sooner"}));
    EXPECT_EQ(removed, std::vector<String>{"sec_active"});

    using Categories = ConflictEventSummariesFetcher::Categories;
    // An owner of None makes a sector neutral, and Insurgency counts as the player's own side
    // here.
    EXPECT_EQ(m_conflicts->GetEventCategory(m_conflicts->GetEvent(0, 0)), int(Categories::NeutralSectors));
    EXPECT_EQ(m_conflicts->GetEventCategory(m_conflicts->GetEvent(1, 0)), int(Categories::FriendlySectors));
    // A model that is no conflict card falls back to the home category, whose value is 0.
    EXPECT_EQ(m_conflicts->GetEventCategory(Make<NamedModelCollection>("")), int(Categories::HomeSector));
    // A sector of the other faction is the enemy's, under that faction's name.
    AddEntity("sec_enemy", "", Sector("Dominion", 0, 9500, true));
    // The end at 9500 sorts behind 5000 and 9000, which puts the new card at index 2.
    EXPECT_EQ(m_conflicts->GetEventCategory(m_conflicts->GetEvent(2, 0)), int(Categories::EnemySectors));
}

// The server ends a conflict early by making it inactive with its end at the server's now, which a client's clock may
// not have reached: its card stays until the next change, but a start that has passed is nothing to count down to.
TEST_F(EventLists, AConflictEndedEarlyCountsDownToNothingWhileItsEndIsStillAhead) {
    m_clock->Now = 4000;
    AddEntity("sec_ended", "", Sector("Insurgency", 1000, 4500, false));
    m_conflicts->Initialize(*m_services);
    EXPECT_EQ(Listed(), std::vector<String>{"sec_ended"});
    // The end at 4500 is not used because the conflict is inactive, and the start at 1000 lies
    // behind the clock's 4000, so the pair is 0 with an empty label.
    EXPECT_EQ(m_conflicts->GetCountdown(), (std::pair<int64_t, String>{0, ""}));
    AddEntity("sec_coming", "", Sector("Insurgency", 6000, 9000, false));
    EXPECT_EQ(m_conflicts->GetCountdown(), (std::pair<int64_t, String>{6000, "Starts in"}));
    AddEntity("sec_first", "", Sector("Insurgency", 5000, 9000, false));
    EXPECT_EQ(m_conflicts->GetCountdown(), (std::pair<int64_t, String>{5000, "Starts in"})) << "the soonest start";
}

TEST_F(EventLists, ByProximityTheHomeSectorsConflictComesFirstThenTheNearest) {
    const auto me = m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services));
    me->SetLocalPlayerId(EntityId("me"));
    auto player = Make<PlayerSummaryData>();
    player->Contents = Make<PlayerSummaryContentsData>();
    player->Contents->Faction = "Insurgency";
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("home_node"));
    AddEntity("me", "", {player, base});
    auto node = Make<SpaceNodeSummaryData>();
    node->Sector = RuntimeEntityRef(EntityId("sec_aurelon"));
    AddEntity("home_node", "", {node});
    // From Aurelon, Karsek lies 95 seconds away and Velmora 55.
    AddEntity("sec_karsek", "sec_karsek", Sector("Insurgency", 0, 5000, true));
    AddEntity("sec_aurelon", "sec_aurelon", Sector("Insurgency", 0, 7000, true));
    AddEntity("sec_velmora", "sec_velmora", Sector("Insurgency", 0, 6000, true));
    m_conflicts->Initialize(*m_services);
    using Modes = ConflictEventSummariesFetcher::ConflictEvent_SortModes;
    m_conflicts->OnFilteringModeChanged(int(Modes::Proximity));
    EXPECT_EQ(Listed(), (std::vector<String>{"sec_aurelon", "sec_velmora", "sec_karsek"}));
    // The sector is also owned by the player's faction, but being the home sector takes
    // precedence.
    EXPECT_EQ(m_conflicts->GetEventCategory(m_conflicts->GetEvent(0, 0)),
              int(ConflictEventSummariesFetcher::Categories::HomeSector));
    m_conflicts->OnFilteringModeChanged(int(Modes::EndTime));
    EXPECT_EQ(Listed(), (std::vector<String>{"sec_karsek", "sec_velmora", "sec_aurelon"}));
    EXPECT_EQ(m_conflicts->GetVisibleEventsCount(2), 0) << "no third mode";

    // The list of all events sorts its conflicts by the mode chosen there, and knows no third mode either.
    using AllModes = AllEventSummariesFetcher::AllEvent_SortModes;
    // Holds m_conflicts itself, so a mode chosen on the combined list shows in Listed. The second
    // argument is null, and choosing a mode has to work without it.
    const auto all = Make<AllEventSummariesFetcher>(m_conflicts, nullptr);
    all->OnFilteringModeChanged(int(AllModes::Proximity));
    EXPECT_EQ(Listed(), (std::vector<String>{"sec_aurelon", "sec_velmora", "sec_karsek"}));
    // An unknown mode is ignored and leaves the order that was there, here the proximity order.
    all->OnFilteringModeChanged(2);
    EXPECT_EQ(Listed(), (std::vector<String>{"sec_aurelon", "sec_velmora", "sec_karsek"}));
    all->OnFilteringModeChanged(int(AllModes::EndTime));
    EXPECT_EQ(Listed(), (std::vector<String>{"sec_karsek", "sec_velmora", "sec_aurelon"}));
}

TEST_F(EventLists, AConflictCardOpensItsSectorsBoards) {
    AddEntity("sec_active", "", Sector("Dominion", 0, 7000, true));
    m_conflicts->Initialize(*m_services);
    ASSERT_EQ(m_conflicts->TotalEventsCount(), 1);
    const auto card = m_conflicts->GetEvent(0, 0);
    EXPECT_EQ(Text(*card, "TemplateType"), "SectorConflict");
    EXPECT_TRUE(RaiseAction(card, "ViewDetails"));
    // The recorded request holds only the menu's name, so the sector has to travel through the
    // property block.
    EXPECT_EQ(m_block->GetProperty("SectorEventsSector")->AsString(), "sec_active");
    EXPECT_EQ(m_navigation->Requests, std::vector<String>{"open_sector_events_menu"});
    EXPECT_EQ(m_conflicts->GetEventCategory(Make<NamedModelCollection>("")), 0);
    // Compared as a difference, since the fixture may register processors of its own. Cleanup has
    // to take exactly one, the fetcher's, out of the entity store.
    const size_t processors = Entities()->Processors().size();
    m_conflicts->Cleanup();
    EXPECT_EQ(Entities()->Processors().size(), processors - 1);
}

TEST_F(EventLists, TheLeadershipListFollowsTheAlliancesHomeAndCountsDownToTheSoonestEnd) {
    const auto me = m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services));
    me->SetLocalPlayerId(EntityId("me"));
    auto player = Make<PlayerSummaryData>();
    player->Contents = Make<PlayerSummaryContentsData>();
    player->Contents->AllianceId = "all_1";
    player->Contents->Faction = "Insurgency";
    AddEntity("me", "", {player});
    // The conflicts' headers name the player's own faction and the other one.
    m_conflicts->Initialize(*m_services);
    // Index 4 lies past the four categories and gives an empty title.
    const std::vector<String> titles = {m_conflicts->GetCategoryTitle(0), m_conflicts->GetCategoryTitle(1),
                                        m_conflicts->GetCategoryTitle(2), m_conflicts->GetCategoryTitle(3),
                                        m_conflicts->GetCategoryTitle(4)};
    EXPECT_THAT(titles,
                testing::ElementsAre("Home", "Sectors of the Insurgency", "Sectors of the Dominion", "Neutral", ""));
    auto leadership = Make<FactionLeadershipData>();
    leadership->NextEventEndTime = 99'000;
    AddEntity("galaxy", "", {leadership});
    const auto withEvent = [&](int64_t end) {
        // With both times 0 the sector gets no conflict, so a leadership event with only an end is
        // all it carries.
        auto data = Sector("Insurgency", 0, 0, false);
        const auto summary = data[1].As<SectorSummaryData>();
        summary->SLESummary = Make<SectorLeadershipEventSummaryData>();
        summary->SLESummary->Schedule = Make<SectorLeadershipEventScheduleData>();
        summary->SLESummary->Schedule->ScheduledInterval = Make<ScheduledIntervalData>();
        summary->SLESummary->Schedule->ScheduledInterval->UniverseTimeEndDate = At(end);
        return data;
    };
    AddEntity("sec_a", "", withEvent(40'000));
    AddEntity("sec_b", "", withEvent(20'000));
    const auto home = [&](const String& sector) {
        auto subscription = Make<AllianceSubscriptionData>();
        subscription->Summary = Make<AllianceSummaryData>();
        subscription->Summary->AllianceHome = Make<SpaceNodeLocationData>();
        subscription->Summary->AllianceHome->Sector = RuntimeEntityRef(EntityId(sector));
        return DataList{subscription};
    };
    AddEntity("all_1", "", home("sec_a"));
    m_leadership->Initialize(*m_services);
    // The names tell the kind of event but not the sector, which is why later checks read SectorId
    // as well.
    const auto ids = [&] {
        std::vector<String> shown;
        for (int i = 0; i < m_leadership->TotalEventsCount(); ++i)
            shown.push_back(m_leadership->GetEvent(i, 0)->Name());
        return shown;
    };
    EXPECT_EQ(ids(), (std::vector<String>{"SectorLeadershipEvent", "FactionLeadershipEvent"}))
        << "the alliance's home sector has a leadership event";
    // How the tasks screen shows each list: the conflicts under headers in two orders, the leadership events flat.
    const auto shown = [](const IEventSummariesFetcher& list) {
        return std::tuple(list.Title(), list.UsesCategorySeparators(), list.FilteringModesCount());
    };
    EXPECT_EQ(shown(*m_conflicts), std::tuple(String("txt_tasksandops_conflict_list_title"), true, 2));
    EXPECT_EQ(shown(*m_leadership), std::tuple(String("txt_tasksandops_leadership_list_title"), false, 0));
    EXPECT_EQ(m_leadership->GetVisibleEventsCount(1), 2) << "every mode shows them all";
    EXPECT_EQ(m_leadership->GetEventCategory(m_leadership->GetEvent(0, 0)), 0);
    EXPECT_EQ(m_leadership->GetCategoryTitle(0), "");
    EXPECT_EQ(Long(*m_leadership->GetEvent(1, 0), "EndTime"), 99'000);
    // The sector card ends at 40'000, before the faction event's 99'000. sec_b ends sooner still
    // at 20'000, but it is not the alliance's home and has no card.
    EXPECT_EQ(m_leadership->GetCountdown(), (std::pair<int64_t, String>{40'000, "Ends in"}));

    // The alliance moves home: the new home's card comes at once, the old one's at the next change of its sector.
    Change("all_1", home("sec_b"));
    EXPECT_EQ(m_leadership->TotalEventsCount(), 3);
    // The same event is written again, so it is the update of the entity and not a new value that
    // drops the card.
    Change("sec_a", withEvent(40'000));
    ASSERT_EQ(m_leadership->TotalEventsCount(), 2);
    EXPECT_EQ(m_leadership->GetCountdown(), (std::pair<int64_t, String>{20'000, "Ends in"}));
    EXPECT_EQ(m_leadership->GetEvent(0, 0).As<SectorLeadershipEventSummaryModel>()->SectorId, EntityId("sec_b"));
    // Destruction is only queued, so Update has to run before the card can go.
    Entities()->QueueDestroy(EntityId("sec_b"));
    Entities()->Update();
    EXPECT_EQ(ids(), std::vector<String>{"FactionLeadershipEvent"});
    EXPECT_EQ(m_leadership->GetCountdown(), (std::pair<int64_t, String>{99'000, "Ends in"}))
        << "without a sector event the faction event's end counts down";

    // A move from a home with an event drops its card at once; a home whose event starts later gets its card then.
    const auto sectorShown = [&] {
        for (int i = 0; i < m_leadership->TotalEventsCount(); ++i) {
            if (const auto card = m_leadership->GetEvent(i, 0).As<SectorLeadershipEventSummaryModel>())
                return card->SectorId.Id();
        }
        return String();
    };
    // sec_a still has its event in the store, so naming it as home again brings its card back
    // without touching the sector.
    Change("all_1", home("sec_a"));
    EXPECT_THAT(ids(), testing::UnorderedElementsAre("SectorLeadershipEvent", "FactionLeadershipEvent"));
    EXPECT_EQ(sectorShown(), "sec_a");
    AddEntity("sec_c", "", withEvent(30'000));
    Change("all_1", home("sec_c"));
    EXPECT_THAT(ids(), testing::UnorderedElementsAre("SectorLeadershipEvent", "FactionLeadershipEvent"));
    EXPECT_EQ(sectorShown(), "sec_c") << "the former home's card went with the move";
    AddEntity("sec_d", "", Sector("Insurgency", 0, 0, false));
    Change("all_1", home("sec_d"));
    EXPECT_EQ(ids(), std::vector<String>{"FactionLeadershipEvent"}) << "the new home has no event";
    // The home is already sec_d, so here the sector's own change brings the card, not the
    // alliance's.
    Change("sec_d", withEvent(25'000));
    EXPECT_THAT(ids(), testing::UnorderedElementsAre("SectorLeadershipEvent", "FactionLeadershipEvent"));
    EXPECT_EQ(sectorShown(), "sec_d");
}

}  // namespace
}  // namespace Brask
