/*
 * Checks for five rules that what ends first is finished at its own millisecond, although the
 * world already holds a later time for the same rule. A starter method for each rule sets up the
 * earlier and the later end, and returns the earlier end's time with a question that asks whether
 * it has come. The test then moves the held clock to one millisecond before that time, asks, moves
 * it by one more and asks again. The cases share one world and one player, so a later case runs on
 * the clock, the alliance and the pending ends that earlier ones left.
 */
#include "devserver/game/alliance_orders.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/commander_orders.h"
#include "devserver/game/flagship_orders.h"
#include "devserver/game/research_orders.h"
#include "devserver/game/store_orders.h"
#include "devserver/game/task_orders.h"
#include "devserver/game/world_mails.h"
#include "devserver/player_fixture.h"
#include "network/messages/message_parser.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"

namespace Brask::DevServer {
namespace {

/// The rules that finish something at a time of their own: each tells the world when to look at the player again,
/// and what ends first must end at its own time while something of the same rule ends later.
class WakeUpsTest : public DevServerPlayerTest {
protected:
    // The clock is held before the first step, so from then on time passes by Advance alone. The
    // margins of one millisecond would otherwise depend on how fast the test runs.
    void SetUp() override {
        DevServerPlayerTest::SetUp();
        m_playerId = m_session->PlayerId.Str();
        m_game->Live().HoldClock();
        m_game->Step();
    }
    Ref<FTUEPlayerContent> Player() { return m_game->Live().FindPlayer(m_playerId); }
    // Gives the first building of that template, or null if the player has none. The callers use
    // the result without a check, so the building must already stand.
    Ref<FTUEBuilding> Building(const char* buildingTemplate) {
        for (const auto& building : Player()->Buildings) {
            if (building->Template == buildingTemplate) return building;
        }
        return nullptr;
    }
    // Steps the world once, however long the jump, so whatever fell due on the way has to be
    // finished within that one step.
    void Advance(std::chrono::milliseconds by) {
        m_game->Live().AdvanceClock(by);
        m_game->Step();
    }
    // Operation and Gifts both need the alliance and run in the same world, so a second call
    // leaves the first alliance as it is.
    void FoundAlliance() {
        if (m_game->Alliances().OfPlayer(m_playerId)) return;
        CreateAllianceRequestData founding;
        founding.DisplayName = "KEST";
        ASSERT_EQ(m_game->AlliancesOf(m_playerId).Create(founding)->AllianceCreationOutcome,
                  AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
    }
    /// The player's operations as a new subscriber reads them, by id.
    std::map<std::string, Ref<OperationSummaryData>> Operations() {
        // The state goes through its serialized form and back, so the tests judge what a client
        // would be sent. The result is a picture of this moment and does not follow the world
        // afterwards.
        const Bytes stream = TaskOrders::Snapshot(m_game->Live(), m_playerId, "/brask/player/" + m_playerId);
        MessageTypes type{};
        const auto message = MessageParser::ParseMessage(stream, type);
        std::map<std::string, Ref<OperationSummaryData>> operations;
        for (const auto& [id, update] : message->EntityUpdates) {
            for (const auto& data : update->UpdatedData) {
                if (const auto operation = data.As<OperationUpdateData>())
                    operations[std::string(id)] = operation->UpdateData;
            }
        }
        return operations;
    }

public:
    /// Something started beside a later one of the same rule: when it ends, and whether it has.
    struct Started {
        // Milliseconds on the world's clock, comparable with CurrentTime.
        int64_t End;
        // Asks the world afresh at each call. It refers to the fixture, so it must not outlive the
        // test.
        std::function<bool()> HasEnded;
    };

    /// A standard operation beside an alliance one, which runs longer.
    Started Operation() {
        FoundAlliance();
        m_game->Step();
        std::string standard;
        // Tries to start whatever is offered, since the ids and their types are not known
        // beforehand. A refused operation is skipped before its id can be kept, so the id kept
        // belongs to a standard operation that did start.
        for (const auto& [id, operation] : Operations()) {
            StartOperationRequestData start;
            start.OperationId = id;
            try {
                TaskOrders(m_game->Live(), m_playerId).StartOperation(start);
            } catch (const RefusedOrder&) {
                continue;  // one standard operation runs at a time
            }
            if (operation->OperationType == OperationType::Standard) standard = id;
        }
        m_game->Step();
        // Read again because the summaries above were taken before the start and cannot show the
        // running timelines.
        const auto operations = Operations();
        const auto endOf = [](const OperationSummaryData& operation) {
            // The last point of the timeline is the operation's end.
            return operation.ProgressState->ProgressTimeline.back()->UniverseTime;
        };
        const auto alliance = std::ranges::find_if(operations, [](const auto& each) {
            return each.second->OperationType == OperationType::Alliance && each.second->InProgress;
        });
        EXPECT_NE(alliance, operations.end());
        EXPECT_FALSE(standard.empty());
        const int64_t end = endOf(*operations.at(standard));
        // A failed EXPECT does not stop the method, so the iterator is checked again before it is
        // used.
        if (alliance != operations.end()) EXPECT_GT(endOf(*alliance->second), end) << "it runs longer";
        // Keeps the id and not the summary, which would go on showing the operation as unfinished.
        return {end, [this, standard] { return Operations().at(standard)->IsComplete; }};
    }

    /// A minute of research, with a later look at the player noted for the same rule: one lab researches at a time.
    Started Research() {
        BaseOrders base(m_game->Live(), m_playerId);
        auto create = Make<CreateBuildingRequestData>();
        create->BuildingName = "bld_dominion_researchlab";
        create->SlotId = 11;
        base.Create(*create);
        // The lab is finished by a rush, so the research can start without moving the clock.
        auto rush = Make<RushUpgradeBuildingRequestData>();
        rush->BuildingId = RuntimeEntityRef(EntityId(Building("bld_dominion_researchlab")->Id));
        base.Rush(*rush);
        m_game->Step();
        auto start = Make<ResearchRequestData>();
        start->ResearchBuildingId = rush->BuildingId;
        start->ResearchItemTableName = "rtb_fleet_doctrine";
        start->ResearchItemName = "rit_hull_plating";
        ResearchOrders(m_game->Live(), m_playerId).Start(*start);
        m_game->Step();
        // The clock has not moved since the research was started, so its minute counts from now:
        // 60,000 ms.
        const int64_t end = m_game->Live().CurrentTime() + 60'000;
        // Notes a look one hour after the end. If this later time replaced the one noted for the
        // research itself, the research would still be open at its end and the test would fail.
        m_game->Live().WakeAt(ResearchOrders::StepName, m_playerId, end + 3'600'000);
        return {end, [this] {
                    // The level is asked for without the "rit_" that the request's item name
                    // carries.
                    return ResearchOrders(m_game->Live(), m_playerId).LevelOf("rtb_fleet_doctrine", "hull_plating") ==
                           1;
                }};
    }

    /// The flagships of two commanders, repaired in 15 and 30 seconds.
    Started Flagships() {
        Building("bld_dominion_cantina")->Level = 2;
        const auto recruit = Make<RecruitCommanderRequestData>();
        recruit->Template = "commander_dominion";
        recruit->Name = "Corvin Hale";
        recruit->Race = "human";
        recruit->Avatar = "commander_avatar_dominion_2";
        CommanderOrders(m_game->Live(), m_playerId).Recruit(*recruit);
        const auto commanders = Player()->Commanders;
        EXPECT_EQ(commanders.size(), 2u);
        FlagshipOrders orders(m_game->Live(), m_playerId);
        // The longer repair is ordered first, so the earlier end is noted when a later one is
        // already pending. By the times given above, 3000 takes 30 seconds and 1500 takes 15.
        EXPECT_TRUE(orders.StartRepair(commanders.back()->Id, 3000));
        EXPECT_TRUE(orders.StartRepair(commanders.front()->Id, 1500));
        m_game->Step();
        const auto first = commanders.front();
        // Without a running repair the end would equal the current time, which the test's check
        // that the end lies ahead reports.
        return {m_game->Live().CurrentTime() + orders.TimeLeft(*first).value_or(0),
                [this, first] { return !FlagshipOrders(m_game->Live(), m_playerId).TimeLeft(*first); }};
    }

    /// Two miners repaired in 100 seconds beside ten starfighters repaired in 400, with a later look noted.
    Started Repairs() {
        BaseOrders orders(m_game->Live(), m_playerId);
        // As with the flagships, the longer repair comes first and the shorter one has to be noted
        // in front of it.
        EXPECT_TRUE(orders.AdmitForRepair("ship_dominion_starfighter", 10, 400));
        EXPECT_TRUE(orders.AdmitForRepair("ship_dominion_miner", 2, 100));
        m_game->Step();
        const int64_t end = m_game->Live().CurrentTime() + 100'000;
        m_game->Live().WakeAt(BaseOrders::RepairsStepName, m_playerId, end + 3'600'000);
        return {end, [this] {
                    // Ended means that no stack of miners is left; the starfighters may still be
                    // there. A missing list of stacks counts as not ended, so it cannot pass for a
                    // finished repair.
                    const auto& stacks = Building("bld_dominion_repair")->UnitRepairStacks;
                    return stacks && std::ranges::none_of(*stacks, [](const auto& stack) {
                               return stack->Stack && stack->Stack->Template == "ship_dominion_miner";
                           });
                }};
    }

    /// Two gifts to another member of the alliance, sent half a minute apart.
    Started Gifts() {
        FoundAlliance();
        m_game->Live().AddPlayer("wren", "Dominion", "Wren", "");
        m_game->AlliancesOf("wren").Join(m_game->Alliances().OfPlayer(m_playerId)->Id);
        Building("bld_dominion_headquarters")->Level = 3;  // what a sender of gifts must have
        // Goes through the server's route with the session's id as authorization, so the gift
        // comes from the fixture's player.
        const auto send = [&] {
            const Json body{{"ResourcesToSend", Json::array({{{"Item", "ferralloy"}, {"Amount", 100}}})}};
            const Response answer = m_server->Routes().Answer(
                {"PUT", "/alliance/gift/send/wren", {{"Authorization", m_session->Id.Str()}}, body.dump(), {}});
            EXPECT_EQ(ParseJson(answer.Body).at("ResourceGiftOutcome"), "Success") << answer.Body;
        };
        send();
        // Counts the gift mails that the receiver has. One is enough for the end, because the
        // second gift is due half a minute later.
        const auto arrived = [this] {
            return std::ranges::count(m_game->Mail().Of("wren"), std::string(WorldMails::GiftMailType), &Mail::Type);
        };
        // Read before the second gift is sent, while the receiver's last mail is still the one
        // that announces the first.
        const int64_t end = m_game->Mail().Of("wren").back().Content["ResourceTransferMail"]["eta"].get<int64_t>();
        Advance(std::chrono::seconds(30));
        send();
        return {end, [arrived] { return arrived() > 0; }};
    }

protected:
    std::string m_playerId;
};

TEST_F(WakeUpsTest, WhatEndsFirstEndsAtItsOwnTimeWhileALaterEndOfTheSameRuleIsPending) {
    // The order matters: each case starts at the time where the one before it stopped, and the
    // gifts use the alliance that the operations founded.
    const std::pair<const char*, Started (WakeUpsTest::*)()> cases[] = {
        {"a standard operation beside an alliance operation", &WakeUpsTest::Operation},
        {"research", &WakeUpsTest::Research},
        {"flagship repairs", &WakeUpsTest::Flagships},
        {"ship repairs", &WakeUpsTest::Repairs},
        {"gifts", &WakeUpsTest::Gifts},
    };
    for (const auto& [name, start] : cases) {
        SCOPED_TRACE(name);
        const Started started = (this->*start)();
        // An end that is not ahead would make the next advance negative. A failure here also ends
        // the test for the remaining cases.
        ASSERT_GT(started.End, m_game->Live().CurrentTime());
        // With an end 100,000 ms ahead, this advances by 99,999 and the next call by the last one.
        Advance(std::chrono::milliseconds(started.End - m_game->Live().CurrentTime() - 1));
        EXPECT_FALSE(started.HasEnded()) << "a moment before its time";
        Advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(started.HasEnded()) << "at its time";
    }
}

}  // namespace
}  // namespace Brask::DevServer
