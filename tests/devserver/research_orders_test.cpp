/*
 * Tests the orders that scrap ships and the orders that start, rush and finish research, against a
 * running dev server. Scrapping goes through the HTTP route, so status codes and result bodies are
 * checked. Research is mostly ordered on the live world directly through ResearchOrders, where a
 * refusal is an exception whose text is compared. The research fixture first builds a finished
 * lab; its tests then give an order, move the clock by hand and look at levels, item counts,
 * mails, and what a subscriber reads or is pushed.
 */
#include "devserver/game/research_orders.h"

#include "core/crypto.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/player_fixture.h"
#include "devserver/push_client.h"
#include "network/messages/message_parser.h"
#include "world_rules/content/ftue_building.h"

namespace Brask::DevServer {
namespace {

/// A player of the dev server, who starts with the faction's new player ships: 12 starfighters and 4 miners.
using ResearchOrdersTest = DevServerPlayerTest;

TEST_F(ResearchOrdersTest, ScrappingShipsRemovesThemAndARefusalChangesNothing) {
    ASSERT_EQ(Count("ship_dominion_starfighter"), 12);
    // Sends the order as the client does, as a serialized body to the route, so that a test sees
    // both kinds of refusal: a rule that is not met answers 200 with a Failure in the result, a
    // request that makes no sense answers 400.
    const auto destroy = [&](const char* unit, int64_t count) {
        auto request = Make<DestroyUnitsRequestData>();
        request->UnitsToDestroy = Make<UnitWithCountData>();
        request->UnitsToDestroy->Unit = unit;
        request->UnitsToDestroy->Count = count;
        return Order("/player/unit/destroy", Serializer::Serialize(request).Str());
    };
    const auto result = [](const Response& response) {
        return Serializer::Deserialize<Ref<DestroyUnitsResultData>>(response.Body);
    };
    const Response scrapped = destroy("ship_dominion_starfighter", 5);
    ASSERT_EQ(scrapped.Status, 200) << scrapped.Body;
    EXPECT_EQ(result(scrapped)->DestroyResult, DestroyUnitsResultData::DestroyResultEnum::Success);
    EXPECT_EQ(Count("ship_dominion_starfighter"), 7);

    // One more than the 12 - 5 = 7 that are left. The order is refused whole: the count further
    // down is still 7, not 0.
    const Response tooMany = destroy("ship_dominion_starfighter", 8);
    ASSERT_EQ(tooMany.Status, 200) << tooMany.Body;
    EXPECT_EQ(result(tooMany)->DestroyResult, DestroyUnitsResultData::DestroyResultEnum::Failure);
    EXPECT_EQ(result(tooMany)->FailureReason, DestroyUnitsResultData::FailureReasonEnum::NotEnoughUnits);
    const Response none = destroy("ship_dominion_starfighter", 0);
    EXPECT_EQ(result(none)->FailureReason, DestroyUnitsResultData::FailureReasonEnum::RequestValueTooLow);
    EXPECT_EQ(destroy("credits", 1).Status, 400) << "only ships are scrapped";
    // The JSON text null is a readable body without a request in it, and must be told as a bad
    // request in words.
    const Response unread = Order("/player/unit/destroy", "null");
    EXPECT_EQ(unread.Status, 400);
    EXPECT_THAT(unread.Body, testing::HasSubstr("A destruction needs its units"));
    // One check after all four refusals, so none of them may have taken a ship or paid out
    // credits.
    EXPECT_EQ(Count("ship_dominion_starfighter"), 7);
    EXPECT_EQ(Count("credits"), 5000);
}

/// The player with a finished research lab in slot 11; the starter table "rtb_fleet_doctrine" takes 30 seconds for
/// the first level of "rit_hull_plating" at the starting 100 research points a second.
class ResearchLabTest : public DevServerPlayerTest {
protected:
    // The only table that these tests find in the lab; its items are ordered by names like
    // "rit_hull_plating", while the reached levels are kept under node names like "hull_plating".
    static constexpr const char* Table = "rtb_fleet_doctrine";

    void SetUp() override {
        // What a refusal names, it names in the player's words.
        WriteEnglishTextsForServer(m_folder / "content", {{"txt_research_hull_plating", "Hull plating"}});
        // Has to come after the texts are written and before m_session and m_game are used below.
        DevServerPlayerTest::SetUp();
        m_playerId = m_session->PlayerId.Str();
        BaseOrders base(m_game->Live(), m_playerId);
        auto create = Make<CreateBuildingRequestData>();
        create->BuildingName = "bld_dominion_researchlab";
        create->SlotId = 11;
        base.Create(*create);
        auto rush = Make<RushUpgradeBuildingRequestData>();
        // The id exists only once Create has run, so the lab is looked up by its template. The
        // rush then finishes the building; a lab at level 0 would refuse research as not built
        // yet.
        rush->BuildingId = RuntimeEntityRef(EntityId(Lab()));
        base.Rush(*rush);
        m_game->Live().Flush();
    }
    // Gives the id of the first research lab among the player's buildings, or an empty string when
    // there is none. Tests that would otherwise fail in a confusing place assert first that it is
    // not empty.
    String Lab() {
        for (const auto& building : m_game->Live().FindPlayer(m_playerId)->Buildings) {
            if (building->Template == "bld_dominion_researchlab") return building->Id;
        }
        return {};
    }
    // Made anew for each use from the current live world, so that no test holds on to one across
    // Restart().
    ResearchOrders Orders() { return ResearchOrders(m_game->Live(), m_playerId); }
    /// Empty when the order was carried out.
    std::string Refusal(const std::function<void(ResearchOrders&)>& order) {
        // Runs the order and turns a RefusedOrder into its text, which lets a test compare success
        // and refusal in one line. Another kind of exception is not caught and fails the test. The
        // flush is reached only by an order that was carried out.
        auto orders = Orders();
        try {
            order(orders);
        } catch (const RefusedOrder& error) {
            return error.what();
        }
        m_game->Live().Flush();
        return "";
    }
    static Ref<ResearchRequestData> Research(const String& lab, const char* item, bool instant = false,
                                             const char* table = Table) {
        // The names are passed on unchecked, so a test can also ask for a building, table or item
        // that does not exist.
        auto request = Make<ResearchRequestData>();
        request->ResearchBuildingId = RuntimeEntityRef(EntityId(lab));
        request->ResearchItemTableName = table;
        request->ResearchItemName = item;
        request->Instant = instant;
        return request;
    }
    static Ref<RushResearchRequestData> Rush(const String& lab) {
        // Names the lab alone: what is rushed is the research that runs there.
        auto request = Make<RushResearchRequestData>();
        request->ResearchBuildingId = RuntimeEntityRef(EntityId(lab));
        return request;
    }
    // Takes the node's name, not the item's: "hull_plating", not "rit_hull_plating". A node that
    // was never researched reads as 0.
    int32_t Level(const char* node) { return Orders().LevelOf(Table, node); }
    /// What a new subscriber of the player's view reads of the research of an entity.
    template <class T>
    Ref<T> Snapshot(const std::string& entity) {
        // Parses the snapshot's bytes as a client would and returns the first data of type T under
        // the entity, or null when there is none. A lab's id leads to its
        // BuildingResearchUpdateData, the player's id to the research state and the buffs. Callers
        // check for null before they read.
        const Bytes stream = ResearchOrders::Snapshot(m_game->Live(), m_playerId, "/brask/player/" + m_playerId);
        MessageTypes type{};
        const auto message = MessageParser::ParseMessage(stream, type);
        for (const auto& [id, update] : message->EntityUpdates) {
            if (std::string(id) != entity) continue;
            for (const auto& data : update->UpdatedData) {
                if (const auto match = data.template As<T>()) return match;
            }
        }
        return nullptr;
    }
    void Advance(std::chrono::milliseconds by) {
        // The clock is moved first, so that the step sees the new time. However long the span, it
        // is one step: a test that cares about the steps in between has to advance in small spans.
        m_game->Live().AdvanceClock(by);
        m_game->Step();
    }

    // A copy of the session's player id, which goes on naming the same player after Restart().
    std::string m_playerId;
};

// The research's step looks at the researcher as the research starts and again as it ends, and at no one between:
// the end still comes at its time with nothing else happening to the player.
TEST_F(ResearchLabTest, TheStepLooksAtTheResearcherAsTheResearchStartsAndAsItEndsAlone) {
    const String lab = Lab();
    ASSERT_FALSE(lab.IsNullOrEmpty());
    // Tells of the latest step only, so it has to be read after each Advance, before the next one
    // replaces it.
    const auto looked = [&] { return m_game->Live().PlayersLastStepped(ResearchOrders::StepName); };
    // Three idle steps, of which only the last is judged: looks that the building of the lab may
    // still cause in the earlier ones do not count.
    for (int i = 0; i < 3; ++i) Advance(std::chrono::seconds(1));
    ASSERT_EQ(looked(), 0u) << "a player who does nothing";
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating")); }), "");
    Advance(std::chrono::seconds(1));
    EXPECT_EQ(looked(), 1u) << "the start";
    // The level takes 60 seconds. One second went by above and this loop adds 58, from 2 to 59, so
    // the level is still 0 after it and the next second ends the research.
    for (int second = 2; second < 60; ++second) {
        Advance(std::chrono::seconds(1));
        EXPECT_EQ(looked(), 0u) << "second " << second;
    }
    EXPECT_EQ(Level("hull_plating"), 0);
    Advance(std::chrono::seconds(1));
    EXPECT_EQ(looked(), 1u) << "the end";
    EXPECT_EQ(Level("hull_plating"), 1) << "at its time";
}

TEST_F(ResearchLabTest, AResearchFinishesAtItsTimeAlsoAcrossARestart) {
    const String lab = Lab();
    ASSERT_FALSE(lab.IsNullOrEmpty());
    const int64_t credits = Count("credits"), ferralloy = Count("ferralloy");
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating")); }), "");
    // The price is taken when the research starts, not when it ends.
    EXPECT_EQ(Count("credits"), credits - 200);
    EXPECT_EQ(Count("ferralloy"), ferralloy - 100);
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating")); }),
              "The lab is researching already");
    {
        // The refused second start must not show either: the lab lists exactly one running item.
        const auto status = Snapshot<BuildingResearchUpdateData>(lab.Str());
        ASSERT_TRUE(status && status->ResearchItemsStatus.size() == 1);
        EXPECT_EQ(status->ResearchItemsStatus[0]->ItemName, "rit_hull_plating");
        EXPECT_EQ(status->ResearchItemsStatus[0]->TableName, Table);
    }

    Advance(std::chrono::seconds(20));
    EXPECT_EQ(Level("hull_plating"), 0);
    Restart();
    // 20 seconds before the restart and 41 after it make 61, just past the 60 that the level
    // takes. Had the restart begun the research again, 41 seconds would not be enough.
    Advance(std::chrono::seconds(41));
    EXPECT_EQ(Level("hull_plating"), 1) << "finished after the restart, at its time";
    const auto state = Snapshot<PlayerResearchStateData>(m_playerId);
    ASSERT_TRUE(state && state->ResearchState.GetOrDefault(Table));
    EXPECT_EQ(state->ResearchState.GetOrDefault(Table)->Nodes.GetOrDefault("hull_plating"), 1);
    const auto status = Snapshot<BuildingResearchUpdateData>(lab.Str());
    // The lab must still send its data, with an empty list. Sending nothing would leave a client
    // showing the finished research.
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->ResearchItemsStatus.empty()) << "the lab is free again";
}

// Each researched node gives the player the buff of the level that it has reached: a subscriber of the player's view
// reads them, and a finished level pushes them again.
TEST_F(ResearchLabTest, TheResearchedLevelsGiveThePlayerTheirBuffs) {
    m_game->Live().HoldClock();
    const String lab = Lab();
    const auto names = [](const Ref<PlayerBuffsData>& buffs) {
        std::vector<std::string> names;
        // No buffs at all read as an empty list, so the same helper serves a snapshot without
        // buffs and a client that has not been pushed any yet.
        for (const auto& status : buffs ? buffs->Buffs : std::vector<Ref<BuffStatusData>>{}) {
            EXPECT_EQ(status->Source, BuffSource::RESEARCH);
            EXPECT_TRUE(status->IsActive);
            names.push_back(status->Buff.Str());
        }
        return names;
    };
    EXPECT_THAT(names(Snapshot<PlayerBuffsData>(m_playerId)), testing::IsEmpty()) << "nothing researched yet";

    PushClient client(*m_server, m_session->Id);
    // Subscribed before the first research, so that the buffs can reach this client by a push when
    // the level is finished.
    client.Subscribe("own", "/brask/player/" + m_playerId);
    // Goes through all that the client has received and keeps the latest buffs, since a later push
    // replaces what an earlier one said. Messages about other entities alone are skipped.
    const auto pushed = [&] {
        Ref<PlayerBuffsData> last;
        for (const auto& message : client.Received["own"]) {
            if (!message->EntityUpdates.Contains(String(m_playerId))) continue;
            for (const auto& data : message->EntityUpdates.At(String(m_playerId))->UpdatedData) {
                if (const auto buffs = data.As<PlayerBuffsData>()) last = buffs;
            }
        }
        return names(last);
    };
    m_server->Invoke(
        [&] { EXPECT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating", true)); }), ""); });
    // The push arrives some time after the order, so the test pumps until it is there instead of
    // looking once.
    ASSERT_TRUE(PumpUntil([&] { return !pushed().empty(); }));
    EXPECT_THAT(pushed(), testing::ElementsAre("buff_research_hull_1"));

    m_server->Invoke([&] {
        EXPECT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating", true)); }), "");
        // Drive tuning needs hull plating at level 1, which the first order of this test has
        // already reached.
        EXPECT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_drive_tuning", true)); }), "");
    });
    EXPECT_THAT(names(Snapshot<PlayerBuffsData>(m_playerId)),
                testing::UnorderedElementsAre("buff_research_hull_2", "buff_research_speed_1"))
        << "a node's buff is its level's, not every level's";
}

TEST_F(ResearchLabTest, RushAndInstantPayTheLevelsPriceKeyedUnderTheLevelBefore) {
    m_game->Live().HoldClock();
    const String lab = Lab();
    const int64_t crystals = Count("crystals");
    // The refusal names the needed node by the English text that SetUp wrote, not by its internal
    // name.
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_drive_tuning")); }),
              "The research needs Hull plating at level 1");
    // Level 0 is priced 5 under -1: its minute is no shorter than the free minute, so bought at once it costs its
    // price.
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating", true)); }), "");
    EXPECT_EQ(Level("hull_plating"), 1);
    EXPECT_EQ(Count("crystals"), crystals - 5);

    // Level 1 takes 90 seconds and is priced 11 crystals under 0: with a third of the time gone, a rush costs two
    // thirds of it, rounded up. Under a minute left it is free, as the lab's card shows it.
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating")); }), "");
    // 30 of 90 seconds are gone and 60 are left: 11 * 60 / 90 is 7.33, rounded up to 8. Exactly a
    // minute left is still paid for; one second later 59 are left and the price is 0. The clock is
    // held because a drift of a second would change these amounts.
    Advance(std::chrono::seconds(30));
    EXPECT_EQ(Orders().RushCost(RuntimeEntityRef(EntityId(lab)))->Amount, 8);
    EXPECT_EQ(Orders().RushCost(RuntimeEntityRef(EntityId(lab)))->Item, "crystals");
    Advance(std::chrono::seconds(1));
    EXPECT_EQ(Orders().RushCost(RuntimeEntityRef(EntityId(lab)))->Amount, 0);
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Rush(*Rush(lab)); }), "");
    EXPECT_EQ(Level("hull_plating"), 2);
    // Still only the 5 of the first level: the rush with 59 seconds left took nothing.
    EXPECT_EQ(Count("crystals"), crystals - 5);
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Rush(*Rush(lab)); }), "The lab is not researching");

    // Level 2's 270 seconds bought at once cost its whole price, 33 under 1.
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating", true)); }), "");
    EXPECT_EQ(Level("hull_plating"), 3);
    EXPECT_EQ(Count("crystals"), crystals - 5 - 33);
}

TEST_F(ResearchLabTest, EachFinishedLevelIsReportedByAMailAtItsTimeByARushOrAtOnce) {
    m_game->Live().HoldClock();
    const String lab = Lab();
    // Collects node and level index from the mails about finished research, in the order of the
    // mailbox. The index counts from 0, so the mail about reaching level 1 says 0.
    const auto reports = [&] {
        std::vector<std::pair<std::string, int64_t>> levels;
        for (const auto& mail : m_game->Mail().Of(m_playerId)) {
            if (mail.Type != GameBackend::ResearchCompleteMailType) continue;
            const Json& research = mail.Content.at("ResearchItemCompleteMail");
            EXPECT_FALSE(research.at("research_skill_tree_id").get<std::string>().empty());
            levels.emplace_back(research.at("research_skill_node_id"), research.at("research_skill_node_level_index"));
        }
        return levels;
    };
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating", true)); }), "");
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating")); }), "");
    EXPECT_EQ(CountOf(reports()), 1) << "a running research is not reported";
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Rush(*Rush(lab)); }), "");
    ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating")); }), "");
    // Far more than the 270 seconds of the third level, which therefore ends by its time within
    // one step.
    Advance(std::chrono::hours(24));
    using Level = std::pair<std::string, int64_t>;
    // One mail for each way to finish: index 0 bought at once, 1 by the rush, 2 by the clock. The
    // order matters as well as the number.
    EXPECT_EQ(reports(), (std::vector<Level>{{"hull_plating", 0}, {"hull_plating", 1}, {"hull_plating", 2}}));
}

TEST_F(ResearchLabTest, AResearchThatTheRulesForbidIsRefusedAndChangesNothing) {
    const String lab = Lab();
    String headquarters;
    for (const auto& building : m_game->Live().FindPlayer(m_playerId)->Buildings) {
        if (building->Template == "bld_dominion_headquarters") headquarters = building->Id;
    }
    const int64_t credits = Count("credits");
    auto& player = *m_game->Live().FindPlayer(m_playerId);
    const auto labBuilding = player.GetBuilding(lab);
    // A reference into the live player: the cases below set the rate to 0 through it, and the copy
    // on the next line is what they put back.
    auto& rate = player.GetProgressPointRate(ProgressType::Research)->Rate;
    const auto researchRate = rate;
    const struct {
        Ref<ResearchRequestData> Request;
        const char* Refusal;
        // What the player is made to be before the order; undone after it.
        std::function<void()> Prepare = nullptr, Undo = nullptr;
    } cases[] = {
        {Research(headquarters, "rit_hull_plating"), "The building does no research"},
        {Research("nothing", "rit_hull_plating"), "There is no building \"nothing\""},
        {Research(lab, "rit_hull_plating", false, "rtb_other"), "The lab has no research table \"rtb_other\""},
        {Research(lab, "rit_nothing"), "There is no research item \"rit_nothing\""},
        {Research(lab, "rit_hull_plating"), "The lab is not built yet", [&] { labBuilding->Level = 0; },
         [&] { labBuilding->Level = 1; }},
        {Research(lab, "rit_hull_plating"), "The player cannot research", [&] { rate = 0; },
         [&] { rate = researchRate; }},
    };
    // The outcome is checked with EXPECT, not ASSERT, so that Undo runs after a wrong refusal too
    // and the next case starts from an unchanged player.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Refusal);
        if (each.Prepare) each.Prepare();
        EXPECT_EQ(Refusal([&](auto& orders) { orders.Start(*each.Request); }), each.Refusal);
        if (each.Undo) each.Undo();
    }
    EXPECT_EQ(Count("credits"), credits);
    EXPECT_EQ(Level("hull_plating"), 0);
    EXPECT_EQ(Refusal([&](auto& orders) { orders.Rush(*Rush(lab)); }), "The lab is not researching");

    // Another player's lab is not the player's to use.
    auto other = Make<CreateAccountRequestData>();
    other->DisplayName = "Corsair";
    other->BraskSecret = "two";
    other->Faction = "Dominion";
    const Response created =
        m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(other).Str(), {}});
    const auto otherId = Serializer::Deserialize<Ref<CreateSessionResultData>>(created.Body)->Session->PlayerId.Str();
    ResearchOrders theirs(m_game->Live(), otherId);
    // Ordered as the other player, so the fixture's Refusal(), which acts for m_playerId, does not
    // serve here. The level checked next is that of the lab's owner.
    EXPECT_THROW(theirs.Start(*Research(lab, "rit_hull_plating")), ForeignEntityOrder);
    EXPECT_EQ(Level("hull_plating"), 0);

    // The last of its three levels researched, a research is refused, bought at once or not.
    player.Inventory->AddItem("crystals", 1000);
    for (int level = 0; level < 3; ++level) {
        ASSERT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating", true)); }), "");
    }
    // Counted after the three purchases, so that the last check shows that the refused instant
    // order took no crystals.
    const int64_t crystals = Count("crystals");
    for (const bool instant : {false, true}) {
        EXPECT_EQ(Refusal([&](auto& orders) { orders.Start(*Research(lab, "rit_hull_plating", instant)); }),
                  "The research is at its highest level");
    }
    EXPECT_EQ(Level("hull_plating"), 3);
    EXPECT_EQ(Count("crystals"), crystals);
}

}  // namespace
}  // namespace Brask::DevServer
