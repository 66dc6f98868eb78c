#include <gmock/gmock.h>

#include "components/messages/alliances.h"
#include "components/messages/commanders.h"
#include "components/messages/players.h"
#include "components/messages/rallies.h"
#include "components/runtime/player_data.h"
#include "foundation/entity/framework_data.h"
#include "processors/alliance/local_player_alliance_processor.h"
#include "processors/alliance/player_alliance_change_listener.h"
#include "processors/alliance/rally_list_processor.h"
#include "processors/player/player_processors.h"
#include "processors/processor_fixture.h"
#include "screens/shared/profile/shared_model_service.h"
#include "services/game/ui/i_shared_alliance_model.h"
#include "support/game/service_stand_ins.h"

namespace Brask {
namespace {

class AllianceProcessorsTest : public ProcessorFixture {
protected:
    void SetAlliance(const char* alliance) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.AllianceId = alliance; });
             })});
    }
    // Takes the full list of applications, not a difference: withdrawing one means pushing the
    // list without it. The inventory reference is the same in each push, so two pushes differ in
    // the applications alone.
    void SetApplications(std::vector<RuntimeEntityRef> applications) {
        Push("me", {With<PlayerInternalUpdateData>([&](auto& d) {
                 d.Inventory = RefTo("inv");
                 d.AllianceMembershipApplications = applications;
             })});
    }
    static std::vector<String> Ids(const std::vector<RuntimeEntityRef>& refs) {
        std::vector<String> ids;
        for (const auto& each : refs) ids.push_back(each.EntityId().Id());
        return ids;
    }
};

// The listener tells a change of the player's alliance, and which applications came and went, only while it watches.
TEST_F(AllianceProcessorsTest, TheChangeListenerTellsANewAllianceAndTheApplicationsThatCameAndWent) {
    // Pushed before the listener exists, so no alliance and the application "a" are what later
    // changes are measured against.
    SetAlliance("");
    SetApplications({RefTo("a")});
    const auto listener = Make<PlayerAllianceChangeListener>();
    listener->Initialize(*Services);
    std::vector<String> alliances;
    std::vector<std::vector<String>> changes;
    listener->AllianceChangedEvent.Add([&](const String& id) { alliances.push_back(id); });
    listener->AllianceApplicationsChangedEvent.Add(
        [&](const std::vector<RuntimeEntityRef>& refs) { changes.push_back(Ids(refs)); });
    EXPECT_TRUE(alliances.empty() && changes.empty()) << "starting to watch raises nothing";

    SetAlliance("ally");
    SetAlliance("ally");
    SetAlliance("");
    EXPECT_THAT(alliances, testing::ElementsAre("ally", ""));
    EXPECT_TRUE(changes.empty()) << "the applications stayed as they were";

    // From {a}, adding b tells {b}; dropping a tells {a}; replacing b by c tells {c, b}. One push
    // makes one event even when something came and something else went.
    SetApplications({RefTo("a"), RefTo("b")});
    SetApplications({RefTo("b")});
    SetApplications({RefTo("c")});
    EXPECT_THAT(changes, testing::ElementsAre(testing::ElementsAre("b"), testing::ElementsAre("a"),
                                              testing::ElementsAre("c", "b")))
        << "those that came, then those that went";

    // Both pushes after this would count as changes, "" to "other" and {c} to nothing, so the
    // unchanged lists show that the listener has let go.
    listener->CleanUp();
    SetAlliance("other");
    SetApplications({});
    EXPECT_THAT(alliances, testing::ElementsAre("ally", ""));
    EXPECT_EQ(changes.size(), 3u);
}

// The local player's commanders are listed idle first, then by name whatever its case, and those that lead a fleet
// again apart; another player's commander is never listed.
TEST_F(AllianceProcessorsTest, TheLocalPlayersCommandersAreSortedByStatusThenNameAndThoseLeadingAFleetApart) {
    const auto processor = Start<LocalPlayerCommanderProcessor>();
    int updates = 0;
    processor->CommanderUpdated.Add([&] { ++updates; });
    // Pushing the same id again replaces the commander's summary, which is how the test sends one
    // out and calls it back. Fleet and status follow from the same argument: with no fleet named,
    // the status is IDLE and the fleet reference has an empty id.
    const auto commander = [&](const char* id, const char* name, const char* owner, const char* fleet = "") {
        return Push(id, {With<CommanderSummaryData>([&](auto& d) {
                        d.Owner = RefTo(owner);
                        d.CommanderProperties = With<CommanderPropertiesData>([&](auto& p) {
                            p.Name = name;
                            p.FleetId = RefTo(fleet);
                            p.Status = *fleet ? CommanderStatus::FLEET : CommanderStatus::IDLE;
                        });
                    })});
    };
    // The names tell a case-blind order from a plain one: compared by character code, "A" and "C"
    // would both come before "b", and the list would be a, c, b.
    const auto b = commander("b", "b", "me"), a = commander("a", "A", "me"), c = commander("c", "C", "me");
    commander("stranger", "Aaron", "other");
    const auto listed = [&] { return Store()->GetEntity(EntityId("me"))->Current<LocalPlayerCommandersData>(); };
    EXPECT_THAT(listed()->AllCommanders, testing::ElementsAre(a, b, c));

    const int before = updates;
    commander("a", "A", "me", "fleet");
    // With a fleet, "A" drops behind the idle b and c although its name sorts first: status
    // outweighs name.
    EXPECT_THAT(listed()->AllCommanders, testing::ElementsAre(b, c, a));
    EXPECT_THAT(listed()->DeployedCommanders, testing::ElementsAre(a));
    EXPECT_EQ(updates, before + 1);
    commander("a", "A", "me");
    EXPECT_TRUE(listed()->DeployedCommanders.empty());
    Destroy(b);
    EXPECT_THAT(listed()->AllCommanders, testing::ElementsAre(a, c));

    // One whose properties have not come leads no fleet, and is listed first.
    const auto bare = Push("bare", {With<CommanderSummaryData>([](auto& d) { d.Owner = RefTo("me"); })});
    EXPECT_THAT(listed()->AllCommanders, testing::ElementsAre(bare, a, c));
    EXPECT_TRUE(listed()->DeployedCommanders.empty());
}

// A rally is filed by the node it names when it first arrives. A later change of its gathering
// node raises an update but does not move it, and it leaves the list of its first node when it is
// destroyed.
TEST_F(AllianceProcessorsTest, RalliesAreFiledUnderTheNodeWhereTheyGather) {
    const auto rallies = Start<RallyListProcessor>();
    int updates = 0;
    rallies->OnRallyListUpdated.Add([&](const EntityList&) { ++updates; });
    const auto at = [](const char* node) {
        return With<RallySummaryData>([&](auto& d) { d.GatheringNodeId = RefTo(node); });
    };
    const auto first = Push("first", {at("node")}), second = Push("second", {at("node")});
    Push("elsewhere", {at("other")});
    EXPECT_THAT(rallies->GetRalliesGatheringAtNode(EntityId("node")), testing::ElementsAre(first, second));
    int before = updates;
    Push("first", {at("other")});
    EXPECT_EQ(rallies->GetRalliesGatheringAtNode(EntityId("node")).size(), 2u) << "filed under its first node";
    EXPECT_EQ(updates, before + 1);
    Destroy(first);
    before = updates;
    Destroy(second);
    EXPECT_EQ(updates, before + 1);
    EXPECT_TRUE(rallies->GetRalliesGatheringAtNode(EntityId("node")).empty());
}

/// Keeps what it is told, in place of the screens' alliance model.
class KeptAlliance final : public ModelBase, public ISharedAllianceModel {
public:
    using ModelBase::ModelBase;

    void SetAllianceName(const String&) override {}
    void SetAllianceSummaryData(const Ref<AllianceSummaryData>& summary) override { Summary = summary; }
    void SetAllianceDetailsData(const Ref<AllianceDetailsData>& details) override { Details = details; }
    void UpdateWithLocalPlayerAllianceApplications() override { ++ApplicationUpdates; }
    // Keeps the flag of each call rather than a number, so a test can check both how often the
    // coalition was fetched and whether it was forced.
    void FetchCoalitionDetailsIfNeeded(bool forceFetch) override { CoalitionFetches.push_back(forceFetch); }

    Ref<AllianceSummaryData> Summary;
    Ref<AllianceDetailsData> Details;
    int ApplicationUpdates = 0;
    std::vector<bool> CoalitionFetches;
};

// The shared model of an alliance hears its summary and details only while the alliance is part of a live view.
TEST_F(AllianceProcessorsTest, AnAlliancesSharedModelIsFedOnlyWhileItIsInAView) {
    Ref<KeptAlliance> kept;
    ModelFactories<EntityId, String>::Add("AllianceModel", [&](IServiceContext&, String name, EntityId, String) {
        kept = Make<KeptAlliance>(name);
        return kept;
    });
    const auto shared = Services->Register<ISharedModelService>(Make<SharedModelService>(nullptr, *Services));
    const auto proxy = shared->GetAllianceModelProxy("Watching", EntityId("ally"));
    Start<AllianceModelsProcessor>();
    const auto subscription = [](const char* name) {
        return With<AllianceSubscriptionData>([&](auto& d) {
            d.Summary = With<AllianceSummaryData>([&](auto& summary) { summary.Name = name; });
            d.Details = Make<AllianceDetailsData>();
        });
    };
    Push("ally", {subscription("Old")});
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->Summary) << "not yet in a view";
    // Puts the alliance into a view. The model is looked at after one more subscription push, so
    // whether entering the view already hands over "Old" is not settled here.
    Push("ally", {Make<SubscriptionViewData>()});
    Push("ally", {subscription("New")});
    ASSERT_TRUE(kept->Summary);
    EXPECT_EQ(kept->Summary->Name, "New");
    EXPECT_TRUE(kept->Details);
    proxy->Dispose();
    shared->Reset();
}

// Each update of the player's own alliance fetches its coalition afresh, and an alliance that the player applied to, or
// whose application went, refreshes what its model shows of the player's applications.
TEST_F(AllianceProcessorsTest, ThePlayersAllianceRefetchesItsCoalitionAndAlliancesAppliedToShowTheApplications) {
    Map<String, Ref<KeptAlliance>> kept;
    ModelFactories<EntityId, String>::Add("AllianceModel", [&](IServiceContext&, String name, EntityId id, String) {
        // Bound by reference, so that the model made on the first request is stored in the map; a
        // later request for the same alliance gets it back with its counts intact.
        auto& model = kept.GetOrAdd(id.Id());
        if (!model) model = Make<KeptAlliance>(name);
        return model;
    });
    const auto shared = Services->Register<ISharedModelService>(Make<SharedModelService>(nullptr, *Services));
    Services->Register<IViewService>(Make<CountingViews>());
    SetAlliance("B");
    Start<LocalPlayerAllianceProcessor>();
    // An alliance whose model was never built and one whose coalition was never fetched both read
    // as an empty list.
    const auto fetches = [&](const char* id) {
        const auto model = kept.GetOrDefault(id);
        return model ? model->CoalitionFetches : std::vector<bool>{};
    };
    const auto update = [&](const char* id) {
        Push(id, {With<AllianceSubscriptionData>([](auto& d) { d.Summary = Make<AllianceSummaryData>(); })});
    };
    update("B");
    const size_t arrived = fetches("B").size();
    EXPECT_GE(arrived, 1u);
    update("A");
    update("B");
    EXPECT_EQ(fetches("B").size(), arrived + 1);
    EXPECT_THAT(fetches("B"), testing::Each(true)) << "forced, so that the coalition is never stale";
    EXPECT_TRUE(fetches("A").empty()) << "not the player's alliance";
    SetAlliance("");
    update("B");
    EXPECT_EQ(fetches("B").size(), arrived + 1) << "no longer the player's";

    const auto updates = [&](const char* id) {
        const auto model = kept.GetOrDefault(id);
        return model ? model->ApplicationUpdates : 0;
    };
    // {a} refreshes a; {a, b} refreshes b alone, since a was there already; that gives 1 and 1.
    // Dropping a then refreshes a a second time and leaves b at 1.
    SetApplications({RefTo("a")});
    SetApplications({RefTo("a"), RefTo("b")});
    EXPECT_EQ(std::pair(updates("a"), updates("b")), std::pair(1, 1));
    SetApplications({RefTo("b")});
    EXPECT_EQ(std::pair(updates("a"), updates("b")), std::pair(2, 1)) << "the one withdrawn";
    shared->Reset();
}

// The player's alliance is subscribed while it is theirs, the player's rank in it follows its summary once it has come,
// and its leader holds the governance of the first sector that it governs, once, for as long as they lead it.
TEST_F(AllianceProcessorsTest, ThePlayersAllianceIsSubscribedAndItsLeaderFollowsTheSectorItGoverns) {
    // Records alliance subscriptions as "+" or "-" and the id, in order, and for governance both
    // how many are held per sector and how many were made in total.
    const auto views = Services->Register<IViewService>(Make<CountingViews>());
    SetAlliance("");
    const auto processor = Start<LocalPlayerAllianceProcessor>();
    const auto me = Store()->GetEntity(EntityId("me"));
    // Has three answers: no permissions data yet, not the leader, leader. Folding the first two
    // together would hide the wait for the alliance's summary.
    const auto leads = [&]() -> std::optional<bool> {
        const auto permissions = me->Current<PlayerAlliancePermissionsData>();
        return permissions ? std::optional(permissions->IsLeader) : std::nullopt;
    };
    EXPECT_TRUE(views->Alliances.empty());
    EXPECT_EQ(leads(), std::nullopt);
    SetAlliance("A");
    SetAlliance("B");
    EXPECT_EQ(views->Alliances, (std::vector<String>{"+A", "-A", "+B"}));
    EXPECT_EQ(leads(), std::nullopt) << "until the alliance comes";

    using Type = GovernorshipTypeEnum;
    // Governorships keep the order given here, and that order decides which sector the leader
    // follows.
    const auto alliance = [&](const char* id, const char* leader, std::vector<std::pair<Type, const char*>> held) {
        Push(id, {With<AllianceSubscriptionData>([&](auto& d) {
                 d.Summary = With<AllianceSummaryData>([&](auto& summary) {
                     summary.LeaderId = RefTo(leader);
                     for (const auto& [type, governed] : held) {
                         summary.Governorships.push_back(With<GovernorshipData>([&](auto& g) {
                             g.GovernorshipType = type;
                             g.GovernedEntityId = RefTo(governed);
                         }));
                     }
                 });
             })});
    };
    // Lists a sector once for each subscription held on it, so a double subscription would show as
    // {S1, S1} and a released one with count 0 as nothing.
    const auto governed = [&] {
        std::vector<String> sectors;
        for (const auto& [sector, count] : views->Governance) {
            for (int i = 0; i < count; ++i) sectors.push_back(sector);
        }
        return sectors;
    };
    // Led by the player and governing a sector, but not the alliance set on the player, so it must
    // give neither rank nor governance.
    alliance("A", "me", {{Type::Sector, "elsewhere"}});
    EXPECT_EQ(leads(), std::nullopt) << "not the player's alliance";
    EXPECT_TRUE(governed().empty());
    alliance("B", "other", {{Type::Sector, "S1"}});
    EXPECT_EQ(leads(), false);
    EXPECT_TRUE(governed().empty());
    // The space node comes first and is passed over; of the two sectors, S1 wins by coming before
    // S2.
    const std::vector<std::pair<Type, const char*>> held{
        {Type::SpaceNode, "n"}, {Type::Sector, "S1"}, {Type::Sector, "S2"}};
    alliance("B", "me", held);
    EXPECT_EQ(leads(), true);
    EXPECT_EQ(governed(), std::vector<String>{"S1"});
    alliance("B", "me", held);
    EXPECT_EQ(governed(), std::vector<String>{"S1"});
    EXPECT_EQ(views->GovernanceSubscriptions, 1) << "kept, not made again";
    alliance("B", "me", {{Type::SpaceNode, "n"}, {Type::Faction, "f"}});
    EXPECT_TRUE(governed().empty());
    alliance("B", "me", {{Type::Sector, "S2"}});
    EXPECT_EQ(governed(), std::vector<String>{"S2"});
    alliance("B", "other", {{Type::Sector, "S2"}});
    EXPECT_TRUE(governed().empty()) << "no longer its leader";

    // Takes the governance up again so that there is something to release when the processor goes.
    // The alliance's own subscription outlives the processor: no "-B" follows.
    alliance("B", "me", {{Type::Sector, "S2"}});
    Store()->RemoveProcessor(processor);
    EXPECT_TRUE(governed().empty());
    EXPECT_EQ(views->Alliances.back(), "+B") << "the alliance stays subscribed";
}

}  // namespace
}  // namespace Brask
