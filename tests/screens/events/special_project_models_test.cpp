/*
 * Checks how special projects are shown in three places: the fetcher that lists them for the hub,
 * the card of a single project and the project's own screen. Tests build a project as a list of
 * data components, put it on an entity and read the models made from it. The fetcher follows its
 * entities and is tested by changing them afterwards, while cards are made directly from an entity
 * and disposed by the test. The card's details action and the screen meet in the block property
 * SpecialProject, which carries the project's id from one to the other.
 */
#include "screens/events/special_project_models.h"

#include "components/definitions/events.h"
#include "components/messages/jobs.h"
#include "components/runtime/player_data.h"
#include "foundation/time/time_provider.h"
#include "screens/events/leaderboard_fixture.h"
#include "screens/events/player_leaderboard_models.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

class SpecialProjects : public LeaderboardModels {
protected:
    // A prize leads to its contents in two steps: the community reward names an individual prize,
    // and that reward holds items, a contribution or neither. prize_nothing stops at the first
    // step, while prize_empty reaches a reward that gives nothing; both must end in an empty list.
    // node_kepler and sec_aurelon are here to give the planet and the sector used below a display
    // name.
    static constexpr const char* Definitions = R"(
CommunityRewardDefinition:
  prize_items: {individual_prizes: reward_project_items}
  prize_nothing: {}
  prize_contribution: {individual_prizes: reward_project_contribution}
  prize_empty: {individual_prizes: reward_project_empty}
RewardDefinition:
  reward_project_items: {rewards: {sp_token: 500, sp_badge: 20}, contribution: 0}
  reward_project_contribution: {contribution: 40}
  reward_project_empty: {contribution: 0}
ItemDefinition:
  sp_token:
    item_type: resource
    ui_display_fields: {display_name: txt_credits_name, description: txt_credits_desc}
  sp_badge:
    item_type: resource
    ui_display_fields: {display_name: txt_credits_name, description: txt_credits_name}
  node_kepler:
    item_type: resource
    ui_display_fields: {display_name: txt_node_kepler}
  sec_aurelon:
    item_type: resource
    ui_display_fields: {display_name: txt_sec_aurelon}
SpecialProjectFlavourDefinition:
  flv_dominion: {character: char_dominion, ui_display_fields: {display_name: txt_project_dominion}}
  flv_insurgency: {character: char_insurgency, ui_display_fields: {display_name: txt_project_insurgency}}
)";

    SpecialProjects() {
        // The definitions have to be loaded before a card is made, since cards look up prizes and
        // flavours by id.
        LoadPackage(*m_database, PackDefinitions(Definitions));
        m_services->Register<ITimeProvider>(Make<LocalTimeProvider>());
    }
    // Only the hub test initializes the fetcher, so Cleanup also has to work on one that was never
    // started.
    ~SpecialProjects() override { m_fetcher->Cleanup(); }

    /// A faction project of the faction, with the prize for the Insurgency, 30 points of a goal and the player's 12.
    DataList Project(const String& faction, int64_t goal, const String& prize, bool dialogViewed = false) {
        auto summary = Make<SpecialProjectSummaryData>();
        summary->EndsAt = 50'000;
        summary->SpecialProjectPoints = 30;
        auto goals = Make<SpecialProjectGoalsDefinitionData>();
        goals->FactionGoal = goal;
        // In seconds; the card shows it as "02h".
        goals->FactionDuration = 7200;
        // Both sides get the same prize, so it is found whichever faction runs the project. Tests
        // that need to tell the sides apart overwrite these fields.
        goals->NewCommonwealthFactionPrize = prize;
        goals->DominionFactionPrize = prize;
        auto scope = Make<FactionSpecialProjectData>();
        scope->Faction = faction;
        auto player = Make<PlayerSpecialProjectRuntimeData>();
        player->PlayerPointsEarned = 12;
        player->IsActive = true;
        player->DialogViewed = dialogViewed;
        // The order is relied on: tests take the goals at index 1, erase the scope at index 2 and
        // reach the player's data at index 3. Anything new belongs at the end.
        return {summary, goals, scope, player};
    }
    // Puts new data on a project that exists already. Components missing from the list stay as
    // they were, and Update then passes the change on to the listeners.
    void Change(const String& id, DataList data) {
        const auto entity = Entities()->GetEntity(EntityId(id));
        for (const auto& component : data) entity->AddOrOverride(component);
        Entities()->Update();
    }
    // The amounts are returned as shown and in row order, so comparing them checks the number and
    // the order of the rewards too.
    static std::vector<String> Amounts(ModelBase& card) {
        std::vector<String> amounts;
        for (const auto& row : card.TryGetModel<ListModelCollection>("Rewards")->GetIndexedModels()) {
            amounts.push_back(Text(*row, "Amount"));
        }
        return amounts;
    }

    Ref<SpecialProjectsSummariesFetcher> m_fetcher = Make<SpecialProjectsSummariesFetcher>();
};

TEST_F(SpecialProjects, TheHubListsTheProjectsOfThePlayersFactionOnly) {
    AddEntity("sp_ours", "", Project("Insurgency", 60, "prize_items"));
    AddEntity("sp_theirs", "", Project("Dominion", 60, "prize_items"));
    // Declared before the subscription whose handler writes to it, so it outlives that
    // subscription.
    std::vector<String> removed;
    Subscriptions heard;
    heard.Add(m_fetcher->OnEventRemoved, [&](auto&, const Ref<ModelBase>& card) {
        removed.push_back(card.As<SpecialProjectCardModel>()->ProjectEntity()->UniqueId().Id());
    });
    // The handler is in place before the fetcher starts, so no removal can be missed. Both
    // projects exist by now, and only the Insurgency's is listed.
    m_fetcher->Initialize(*m_services);
    ASSERT_EQ(m_fetcher->TotalEventsCount(), 1);
    const auto card = m_fetcher->GetEvent(0, 0);
    EXPECT_EQ(Text(*card, "TemplateType"), "SpecialProject");
    EXPECT_TRUE(Flag(*card, "IsFaction"));
    EXPECT_EQ(card->TryGetModel<IntModel>("Total")->Get(), 60);
    // 30 points of a goal of 60.
    EXPECT_FLOAT_EQ(card->TryGetModel<BoundedNumberModel>("Progress")->Current->AsFloat(), 0.5f);
    EXPECT_EQ(card->TryGetModel<IntModel>("SoloContribution")->Get(), 12);

    // Changed three times, the rewards are listed once; turned over to the other side, the project goes.
    for (int i = 0; i < 3; ++i) Change("sp_ours", Project("Insurgency", 60, "prize_items"));
    // The rows must be replaced and not added to: with two at the start and two more for each
    // change, appending would leave eight.
    EXPECT_EQ(Amounts(*m_fetcher->GetEvent(0, 0)), (std::vector<String>{"500", "20"}));
    // The entity stays and only its faction changes, so the removal comes from the filter and not
    // from a deleted project.
    Change("sp_ours", Project("Dominion", 60, "prize_items"));
    EXPECT_EQ(m_fetcher->TotalEventsCount(), 0);
    EXPECT_EQ(removed, std::vector<String>{"sp_ours"});
}

TEST_F(SpecialProjects, ACardShowsItsProgressRewardsAndDialog) {
    struct Case {
        const char* what;
        int64_t goal;
        String prize;
        float progress;
        std::vector<String> amounts;
        String description;
    };
    // With a goal of 0 there is no ratio to take, and the progress is 0 instead of 30 divided by
    // 0. The description is that of the first item: sp_token has txt_credits_desc, while sp_badge,
    // second in the list, has txt_credits_name. A prize of contribution gives one row with its
    // amount, 40, and no description.
    const Case cases[] = {
        {"item prizes, the first describes them", 60, "prize_items", 0.5f, {"500", "20"}, "txt_credits_desc"},
        {"a goal of 0", 0, "prize_items", 0.0f, {"500", "20"}, "txt_credits_desc"},
        {"a prize of nothing", 60, "prize_nothing", 0.5f, {}, ""},
        {"a prize of contribution", 60, "prize_contribution", 0.5f, {"40"}, ""},
        {"a reward of nothing", 60, "prize_empty", 0.5f, {}, ""},
    };
    for (const auto& c : cases) {
        // The case's text becomes part of the id, which gives each case an entity of its own.
        const auto entity = AddEntity(String("sp_") + c.what, "", Project("Insurgency", c.goal, c.prize));
        const auto card = Make<SpecialProjectCardModel>("", *m_services, entity);
        EXPECT_FLOAT_EQ(card->TryGetModel<BoundedNumberModel>("Progress")->Current->AsFloat(), c.progress) << c.what;
        EXPECT_EQ(Amounts(*card), c.amounts) << c.what;
        EXPECT_EQ(Text(*card, "RewardDescription"), c.description) << c.what;
        card->Dispose();
    }
}

// A project looks as the flavour of the faction that runs it and follows that faction's prize track: the Dominion's
// own fields for the Dominion, the other ones for any other faction.
TEST_F(SpecialProjects, AProjectTakesTheFlavourAndPrizeTrackOfTheFactionThatRunsIt) {
    // A track with one tier, so that FinalPrizeTierThreshold is that tier's points and tells the
    // two tracks apart.
    const auto track = [](int32_t points) {
        auto tier = Make<ContributionPrizetrackDefinitionData>();
        tier->MinContributionPoint = points;
        return std::vector{tier};
    };
    // "None" is neither side; it must come out exactly like the Insurgency, which shows that only
    // the Dominion is singled out.
    for (const auto& [faction, name, character, lastTier] :
         {std::tuple{"Dominion", "txt_project_dominion", "char_dominion", 100},
          std::tuple{"Insurgency", "txt_project_insurgency", "char_insurgency", 200},
          std::tuple{"None", "txt_project_insurgency", "char_insurgency", 200}}) {
        SCOPED_TRACE(faction);
        DataList data = Project(faction, 60, "prize_items");
        // This refers to the same object that sits in the list, so what is set on it here reaches
        // the card through data.
        const auto goals = data[1].As<SpecialProjectGoalsDefinitionData>();
        goals->DominionContributionRewards = track(100);
        goals->NewCommonwealthContributionRewards = track(200);
        auto definition = Make<SpecialProjectDefinitionData>();
        definition->DominionFlavour = "flv_dominion";
        definition->CommonwealthFlavour = "flv_insurgency";
        data.push_back(definition);
        const auto card = Make<SpecialProjectCardModel>("", *m_services, AddEntity(String("sp_") + faction, "", data));
        EXPECT_EQ(Text(*card->TryGetModel<ModelBase>("DisplayData"), "Name"), name);
        EXPECT_EQ(Text(*card, "SpecialProjectCharacter"), character);
        EXPECT_EQ(card->TryGetModel<ModelBase>("PrizeTrack")->TryGetModel<IntModel>("FinalPrizeTierThreshold")->Get(),
                  lastTier);
        card->Dispose();
    }
}

// A project's scope is its planet, else its sector, else its faction: the card takes that scope's goal, length and
// prize and shows the planet's or the sector's look, and the hub lists the project for the faction that runs it.
TEST_F(SpecialProjects, ACardTakesTheGoalLengthPrizeAndLookOfItsScopeThePlanetFirst) {
    // The three flags say which scope components the project carries, and more than one may be
    // set. The scope field names the one flag the card must raise, and listed is what the hub's
    // filter must answer.
    struct Case {
        const char* what;
        bool planet, sector, faction;
        String runBy;
        const char* scope;
        int total;
        String length;
        std::vector<String> amounts;
        String domain;
        bool listed;
    };
    // The third case carries all three scopes and must look just like the planet alone. Goals and
    // lengths differ for each scope: 10 and 01h for the planet, 20 and 01h30m for the sector, 60
    // and 02h for the faction. Only the planet's prize gives anything, so the amounts also show
    // whose prize was taken. The last cases differ from the first two in who runs the project,
    // which changes only whether it is listed.
    const Case cases[] = {
        {"planet", true, false, false, "Insurgency", "IsPlanet", 10, "01h", {"500", "20"}, "txt_node_kepler", true},
        {"sector", false, true, false, "Insurgency", "IsSector", 20, "01h30m", {}, "txt_sec_aurelon", true},
        {"planet and sector",
         true,
         true,
         true,
         "Insurgency",
         "IsPlanet",
         10,
         "01h",
         {"500", "20"},
         "txt_node_kepler",
         true},
        {"faction", false, false, true, "Insurgency", "IsFaction", 60, "02h", {}, "txt_faction_insurgent_name", true},
        {"sector of the other side",
         false,
         true,
         false,
         "Dominion",
         "IsSector",
         20,
         "01h30m",
         {},
         "txt_sec_aurelon",
         false},
        {"planet of the other side",
         true,
         false,
         false,
         "Dominion",
         "IsPlanet",
         10,
         "01h",
         {"500", "20"},
         "txt_node_kepler",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataList data = Project(c.runBy, 60, "prize_nothing");
        const auto goals = data[1].As<SpecialProjectGoalsDefinitionData>();
        goals->PlanetGoal = 10;
        // The length arrives with a fraction: 3600.9 seconds must still be shown as 01h.
        goals->PlanetDuration = 3600.9f;
        goals->DominionPlanetPrize = goals->NewCommonwealthPlanetPrize = "prize_items";
        goals->SectorGoal = 20;
        goals->SectorDuration = 5400;
        goals->DominionSectorPrize = goals->NewCommonwealthSectorPrize = "prize_nothing";
        // Takes out the faction scope that Project puts at index 2, so that a case has only the
        // scopes it asks for. The goals at index 1 keep their place.
        data.erase(data.begin() + 2);
        if (c.faction) {
            auto faction = Make<FactionSpecialProjectData>();
            faction->Faction = c.runBy;
            data.push_back(faction);
        }
        if (c.sector) {
            auto sector = Make<SectorSpecialProjectData>();
            sector->SectorId = RuntimeEntityRef(EntityId("sec_aurelon"));
            sector->Faction = c.runBy;
            sector->SectorTemplate = "sec_aurelon";
            data.push_back(sector);
        }
        // The planet is added last, after the faction and the sector, so the card cannot be
        // picking simply the first scope in the list.
        if (c.planet) {
            auto planet = Make<PlanetSpecialProjectData>();
            planet->PlanetId = RuntimeEntityRef(EntityId("node_kepler"));
            planet->Faction = c.runBy;
            planet->PlanetTemplate = "node_kepler";
            data.push_back(planet);
        }
        const auto entity = AddEntity(String("sp_") + c.what, "", data);
        const auto card = Make<SpecialProjectCardModel>("", *m_services, entity);
        // Exactly one flag may be raised. The comparison goes through string_view because two char
        // pointers would compare addresses instead of text.
        for (const char* scope : {"IsPlanet", "IsSector", "IsFaction"})
            EXPECT_EQ(Flag(*card, scope), std::string_view(scope) == c.scope) << scope;
        EXPECT_EQ(card->TryGetModel<IntModel>("Total")->Get(), c.total);
        EXPECT_EQ(Text(*card, "SpecialProjectsLength"), c.length);
        EXPECT_EQ(Amounts(*card), c.amounts);
        const auto domain = card->TryGetModel<NamedModelCollection>("Domain")->TryGetModel<ModelBase>("DisplayData");
        ASSERT_TRUE(domain);
        EXPECT_EQ(Text(*domain, "Name"), c.domain);
        // The filter is a static query on the entity, so the fetcher need not be initialized for
        // it.
        EXPECT_EQ(SpecialProjectsSummariesFetcher::ShouldShowSpecialProject(*m_services, entity), c.listed);
        card->Dispose();
    }
}

TEST_F(SpecialProjects, EachScopeTakesItsOwnGoalAndThePrizeOfItsFaction) {
    struct Case {
        const char* scope;
        const char* faction;
        const char* flag;
        int total;
        std::vector<String> amounts;
    };
    // Scope and faction together pick one prize field. A sector run by the Dominion takes
    // DominionSectorPrize and gives 500 and 20; a project of the Dominion's own takes
    // DominionFactionPrize and gives nothing, while the same scope for the Insurgency gives both
    // items. A mix-up of either scope or side changes the amounts.
    const Case cases[] = {
        {"planet", "Insurgency", "IsPlanet", 40, {"500", "20"}},
        {"sector", "Dominion", "IsSector", 90, {"500", "20"}},
        {"faction", "Dominion", "IsFaction", 60, {}},
        {"faction", "Insurgency", "IsFaction", 60, {"500", "20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scope) + " " + c.faction);
        auto data = Project(c.faction, 60, "prize_items");
        const auto goals = data[1].As<SpecialProjectGoalsDefinitionData>();
        // Each scope and side has a prize of its own: only the Dominion's in a sector, and the others' elsewhere, give
        // anything.
        goals->DominionFactionPrize = goals->DominionPlanetPrize = goals->NewCommonwealthSectorPrize = "prize_nothing";
        goals->DominionSectorPrize = goals->NewCommonwealthPlanetPrize = "prize_items";
        goals->PlanetGoal = 40;
        goals->SectorGoal = 90;
        // The faction scope from Project stays in the list, so a planet or a sector has to win
        // over it, and a faction case needs nothing more. Neither gets an id or a template here:
        // goal and prize do not depend on them.
        if (std::string(c.scope) == "planet") {
            auto planet = Make<PlanetSpecialProjectData>();
            planet->Faction = c.faction;
            data.push_back(planet);
        } else if (std::string(c.scope) == "sector") {
            auto sector = Make<SectorSpecialProjectData>();
            sector->Faction = c.faction;
            data.push_back(sector);
        }
        const auto card =
            Make<SpecialProjectCardModel>("", *m_services, AddEntity(String("sp_") + c.scope + c.faction, "", data));
        // Turning one side into a std::string makes this a comparison of text and not of pointers.
        for (const char* flag : {"IsPlanet", "IsSector", "IsFaction"})
            EXPECT_EQ(Flag(*card, flag), flag == std::string(c.flag)) << flag;
        EXPECT_EQ(card->TryGetModel<IntModel>("Total")->Get(), c.total);
        EXPECT_EQ(Amounts(*card), c.amounts);
        card->Dispose();
    }
}

/// Records which projects were marked as seen.
class SeenProjects final : public ISpecialProjectService {
public:
    void MarkSpecialProjectViewed(const String& id) override { Seen.push_back(id); }
    void FetchSpecialProjectLeaderboard(const String&, int, AnswerCallback<LeaderboardPlayerViewData>) override {}
    std::vector<String> Seen;
};

TEST_F(SpecialProjects, HidingTheDialogMarksItSeenOnlyOnce) {
    const auto seen = Make<SeenProjects>();
    // Registered before the cards are made, so they find this recorder whenever they look the
    // service up.
    m_services->Register<ISpecialProjectService>(seen);
    const auto fresh =
        Make<SpecialProjectCardModel>("", *m_services, AddEntity("sp_new", "", Project("Insurgency", 60, "")));
    // The last argument says that the player has seen this project's dialog before.
    const auto known =
        Make<SpecialProjectCardModel>("", *m_services, AddEntity("sp_known", "", Project("Insurgency", 60, "", true)));
    // Both cards go through the same steps and show the same flags. The difference lies in the
    // service: hiding the new card's dialog reports sp_new, hiding the known one's reports
    // nothing.
    for (const auto& card : {fresh, known}) {
        EXPECT_TRUE(RaiseAction(card, SpecialProjectCardModel::SHOW_DIALOG_ACTION));
        EXPECT_TRUE(Flag(*card, "ShowDialog"));
        EXPECT_TRUE(RaiseAction(card, SpecialProjectCardModel::HIDE_DIALOG_ACTION));
        EXPECT_FALSE(Flag(*card, "ShowDialog"));
    }
    EXPECT_EQ(seen->Seen, std::vector<String>{"sp_new"});
    EXPECT_TRUE(RaiseAction(fresh, SpecialProjectCardModel::VIEW_DETAILS_ACTION));
    // The id is left in the block under the key that the project screen reads when it opens.
    EXPECT_EQ(m_block->GetProperty("SpecialProject")->AsString(), "sp_new");
    EXPECT_EQ(m_navigation->Requests, std::vector<String>{"open_special_project_menu"});
    fresh->Dispose();
    known->Dispose();
}

TEST_F(SpecialProjects, TheProjectScreenCountsItsRewardsListsTheMissionsAndOpensTheOtherScreens) {
    auto data = Project("Insurgency", 60, "prize_items");
    auto mission = Make<PlayerSpecialProjectMissionInfoData>();
    // Points and contribution differ on purpose of the check below: the reward shown is the 5
    // points and not the 2 of contribution.
    mission->Points = 5;
    mission->Contribution = 2;
    mission->TimesCompleted = 3;
    // The mission is stored under its job's entity, which is how the screen gets from a mission to
    // the job's data.
    data[3].As<PlayerSpecialProjectRuntimeData>()->Missions.Add(RuntimeEntityRef(EntityId("job_1")), mission);
    AddEntity("sp_1", "", data);
    auto job = Make<JobUpdateData>();
    job->Progress = 0.25f;
    AddEntity("job_1", "", {job});
    AddTexts(*m_services, {{"txt_specialprojects_menu_label_rewards", "{0} rewards"}});

    const auto screen = Make<SpecialProjectDataProvider>();
    // The project has to be named in the block before Inject and Initialize, as the card's details
    // action would have done.
    m_block->SetProperty("SpecialProject", String("sp_1"));
    screen->Inject(*m_block);
    screen->Initialize(*m_services);
    const auto root = screen->TryGetModel<NamedModelCollection>("SpecialProjects");
    // Counts the kinds of item, sp_token and sp_badge, and not their amounts of 500 and 20.
    EXPECT_EQ(Text(*root, "RewardText"), "2 rewards");
    const auto jobs = root->TryGetModel<ListModelCollection>("JobList")->GetIndexedModels();
    // Stops the test here if the list is empty, since the lines below index into it.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]->TryGetModel<IntModel>("Reward")->Get(), 5);
    EXPECT_EQ(jobs[0]->TryGetModel<IntModel>("JobCount")->Get(), 3);
    EXPECT_TRUE(RaiseAction(jobs[0], "ViewDetails"));
    EXPECT_EQ(m_navigation->Requests, std::vector<String>{"open_specialproject_prizetrack"}) << "a mission's details";
    // These two go through the shared actions, while the mission's details are raised on the row
    // itself. The prize track opens both ways, so it stands twice in the expected list.
    m_actions->TriggerAction("ViewPrizetrack");
    m_actions->TriggerAction("ViewLeaderboard");
    EXPECT_EQ(m_navigation->Requests,
              (std::vector<String>{"open_specialproject_prizetrack", "open_specialproject_prizetrack",
                                   "open_specialproject_leaderboard"}));
    screen->Dispose();
    m_actions->TriggerAction("ViewLeaderboard");
    EXPECT_EQ(m_navigation->Requests.size(), 3u) << "a closed screen hears no action";
}

}  // namespace
}  // namespace Brask
