/*
 * Checks what governance orders answer and what they leave in the world, in the view sent to
 * clients and in the store. Most tests call GovernanceOrders directly on a live game; Shown parses
 * the bytes of its summary back, so that results are seen as a reader of the message gets them.
 * The orders build on each other: a sector's governor offers a planet, the receiver answers, and
 * the governor may later remove them. Deadlines are reached with AdvanceClock rather than by
 * waiting. The last tests cover candidate pages, the scheduled conflict and the candidates route.
 */
#include <gmock/gmock.h>

#include "devserver/game/governance_orders.h"

#include <gtest/gtest.h>

#include "components/definitions/galaxy.h"
#include "components/messages.h"
#include "components/messages/governance.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "network/messages/message_parser.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

using Appoint = AppointPlanetaryGovernorResultData::AppointOutcomeEnum;
using Reply = GovernorshipReplyResultData::GovernorshipReplyStatusEnum;

/// A galaxy with a Dominion sector governor, the Dominion leader of alliance "a1" and an Insurgency player.
class GovernanceOrdersTest : public testing::Test {
protected:
    void SetUp() override {
        // Packed once for the process and then reused; each test writes it out to a folder of its
        // own, and does so before the game opens that folder.
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(m_folder / "content", package);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        auto& world = m_game->Live();
        world.AddPlayer("governor", "Dominion", "Warden", "");
        // The alliance is only an id set on the player; none is founded. It still counts as an
        // alliance of one member in the candidate ranking.
        world.AddPlayer("leader", "Dominion", "Reeve", "")->Alliance = "a1";
        world.AddPlayer("foe", "Insurgency", "Corsair", "");
        m_sector = world.Galaxy()->GetSectorByTemplate("sec_aurelon");
        // The capital's id goes to m_capital and any other planet's to m_planet, so with several
        // ordinary planets the last one is kept.
        for (const auto& node : m_sector->SpaceNodes) {
            if (!node->IsPlanet) continue;
            (node->Template == m_sector->SectorDef->CapitalSpaceNode ? m_capital : m_planet) = node->Id.Str();
        }
        ASSERT_FALSE(m_planet.empty());
        ASSERT_FALSE(m_capital.empty());
        m_orders.emplace(world);
        // Done for every test, as only a sector's governor may offer its planets. It also opens
        // the time in which planetary governors can be removed, and leaves a row that the storage
        // test finds in its first save.
        m_orders->AppointSectorGovernor(Sector(), "governor");
    }

    std::string Sector() const { return m_sector->Id.Str(); }

    /// The planet's line of the sector's governance view.
    Ref<SpaceNodeGovernanceSummaryData> Shown(const std::string& planet) {
        // Null comes back when the message has no update for the sector or no line for the planet,
        // so callers that go on to read the line first assert that it is there, or rely on the
        // planet always being listed.
        const Bytes stream = m_orders->Summary(Sector());
        MessageTypes type{};
        const auto message = MessageParser::ParseMessage(ByteSpan(stream), type);
        const auto found = message->EntityUpdates.Find(std::string_view(Sector()));
        if (!found) return nullptr;
        for (const auto& data : (*found)->UpdatedData) {
            // An update may carry data of other types; As gives null for those and they are passed
            // over.
            if (const auto summary = data.As<SectorGovernanceSummaryData>()) {
                for (const auto& line : summary->SpaceNodeGovernanceSummaries) {
                    if (line->SpaceNodeEntityId.EntityId().Id() == planet) return line;
                }
            }
        }
        return nullptr;
    }

    // Members are destroyed in reverse order: the orders go before the game they work on, the game
    // before the platform it was given, and the folder with their files last. Keep this order when
    // adding members.
    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::optional<GovernanceOrders> m_orders;
    // Taken from the first game. The restart test goes on using its id, which stays the same in
    // the reloaded game, but should not read the sector's other fields from here.
    Ref<FTUESectorContent> m_sector;
    std::string m_planet, m_capital;
};

TEST_F(GovernanceOrdersTest, AnOfferIsRefusedUnlessTheSectorsGovernorOffersAFreePlanetToAnAllyOfItsFaction) {
    struct Case {
        const char* Name;
        std::string Offerer, Planet, Receiver;
        Appoint Outcome;
    };
    // The cases run in order on one game. The refusals must leave the planet free, or the offer
    // that succeeds would fail, and the last case needs that success to have an open offer in its
    // way.
    const std::vector<Case> cases{
        {"not the sector's governor", "leader", m_planet, "leader", Appoint::NotSectorGovernor},
        {"a player of the other faction", "governor", m_planet, "foe", Appoint::InvalidOfferTarget},
        {"the sector's capital", "governor", m_capital, "leader", Appoint::InvalidOfferTarget},
        {"nobody", "governor", m_planet, "nobody", Appoint::InvalidOfferTarget},
        {"the governor itself", "governor", m_planet, "governor", Appoint::InvalidOfferTarget},
        {"a free planet", "governor", m_planet, "leader", Appoint::Success},
        {"the same planet again", "governor", m_planet, "leader", Appoint::CannotOfferWithExistingOffer},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(
            m_orders->AppointPlanetaryGovernor(each.Offerer, Sector(), each.Planet, each.Receiver)->AppointOutcome,
            each.Outcome);
    }
    // An open offer shows beside an empty governor: being offered a planet does not yet make
    // anybody its governor.
    const auto line = Shown(m_planet);
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->PendingOffer);
    EXPECT_EQ(line->PendingOffer->ReceivingPlayerId.EntityId().Id(), "leader");
    EXPECT_TRUE(line->GovernorEntityId.EntityId().IsEmpty());
    EXPECT_EQ(m_orders->OffersTo({"leader"}).size(), 1u);
    // The other faction's player was named in a refused case above, and that left no offer behind.
    EXPECT_TRUE(m_orders->OffersTo({"foe"}).empty());
}

// Accepting swaps the offer for a governorship. The planet is then closed to new offers for
// another reason than before, until its governor is removed.
TEST_F(GovernanceOrdersTest, AnAcceptedOfferMakesThePlanetsGovernorAndClosesTheOffer) {
    ASSERT_EQ(m_orders->AppointPlanetaryGovernor("governor", Sector(), m_planet, "leader")->AppointOutcome,
              Appoint::Success);
    // Reply writes the id of the planet's sector here, as its caller names only the planet.
    std::string sector;
    // A reply from somebody who was not offered the planet is thrown, not answered with a status,
    // and must leave the offer open for the receiver's own reply on the next line.
    EXPECT_THROW(m_orders->Reply("foe", m_planet, true, sector), ForeignEntityOrder);
    EXPECT_EQ(m_orders->Reply("leader", m_planet, true, sector)->GovernorshipReplyStatus, Reply::Success);
    EXPECT_EQ(sector, Sector());

    const auto line = Shown(m_planet);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->PendingOffer);
    EXPECT_EQ(line->GovernorEntityId.EntityId().Id(), "leader");
    EXPECT_TRUE(m_orders->OffersTo({"leader"}).empty());
    const auto held = m_orders->GovernorshipsOf({"leader"});
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->GovernorshipType, GovernorshipTypeEnum::SpaceNode);
    EXPECT_EQ(held[0]->ContainingSectorId.EntityId().Id(), Sector());
    EXPECT_EQ(m_orders->GovernorshipsOf({"governor"}).at(0)->GovernorshipType, GovernorshipTypeEnum::Sector);
    // No offer is open any more, so the refusal now names the incumbent, even though the planet is
    // offered to that same player.
    EXPECT_EQ(m_orders->AppointPlanetaryGovernor("governor", Sector(), m_planet, "leader")->AppointOutcome,
              Appoint::CannotOfferWithIncumbent);

    using Kick = KickPlanetaryGovernorResultData::KickOutcomeEnum;
    // Governing the planet gives no right to this order, not even over oneself; it belongs to the
    // governor of the sector.
    EXPECT_EQ(m_orders->KickPlanetaryGovernor("leader", m_planet, sector)->KickOutcome, Kick::NotSectorGovernor);
    EXPECT_EQ(m_orders->KickPlanetaryGovernor("governor", m_planet, sector)->KickOutcome, Kick::Success);
    EXPECT_TRUE(Shown(m_planet)->GovernorEntityId.EntityId().IsEmpty());
}

// A sector's governor holds the better governorship: an offer of a planet to them is refused when they accept it, and
// declined as any other. The capital's governor is the sector's own and is never removed. An order naming a sector, a
// planet or a player that does not exist is refused in words. None of the refusals changes who governs or is offered
// what.
TEST_F(GovernanceOrdersTest, AReplyOrRemovalTheRulesForbidAnswersWhyAndChangesNothing) {
    Ref<FTUESectorContent> other;
    // Any sector but the fixture's will do; the last one found is kept.
    for (const auto& sector : m_game->Live().Galaxy()->Sectors) {
        if (sector != m_sector) other = sector;
    }
    ASSERT_TRUE(other);
    ASSERT_EQ(m_orders->AppointPlanetaryGovernor("governor", Sector(), m_planet, "leader")->AppointOutcome,
              Appoint::Success);
    // The appointment comes after the offer, so the receiver's better post is met when they reply,
    // not when the planet is offered.
    m_orders->AppointSectorGovernor(other->Id.Str(), "leader");
    // Sums up in one text what a refusal could disturb. At the start it reads "offers 1 governs 1
    // " with nothing after it: one open offer, the other sector's governorship, and no governor of
    // the planet.
    const auto state = [&] {
        return fmt::format("offers {} governs {} {}", m_orders->OffersTo({"leader"}).size(),
                           m_orders->GovernorshipsOf({"leader"}).size(), m_orders->PlanetGovernorOf(m_planet));
    };
    using Kick = KickPlanetaryGovernorResultData::KickOutcomeEnum;
    std::string sector;
    // Each order is held as a function and runs only inside the loop, so the state can be taken
    // right before and right after it.
    const struct {
        const char* Name;
        std::function<std::string()> Order;
        std::string Answer;
    } cases[] = {
        {"a sector's governor accepts a planet",
         [&] { return EnumName(m_orders->Reply("leader", m_planet, true, sector)->GovernorshipReplyStatus).Str(); },
         "AlreadyHasBetterGovernorship"},
        {"the capital's governor removed",
         [&] { return EnumName(m_orders->KickPlanetaryGovernor("governor", m_capital, sector)->KickOutcome).Str(); },
         EnumName(Kick::CannotKickCapitalPlanetGovernor).Str()},
        {"a removal from no planet",
         [&] { return EnumName(m_orders->KickPlanetaryGovernor("governor", "nowhere", sector)->KickOutcome).Str(); },
         "There is no planet \"nowhere\""},
        {"an offer in no sector",
         [&] {
             return EnumName(
                        m_orders->AppointPlanetaryGovernor("governor", "nowhere", m_planet, "leader")->AppointOutcome)
                 .Str();
         },
         "There is no sector \"nowhere\""},
        {"no player made the sector's governor",
         [&] {
             m_orders->AppointSectorGovernor(Sector(), "nobody");
             // Reached only if the appointment is not refused; the empty text then fails against
             // the expected words.
             return std::string();
         },
         "There is no player \"nobody\""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        const std::string before = state();
        std::string answer;
        // Refusals come in two forms: a status in the result when a rule forbids the order, and a
        // thrown RefusedOrder when an id names nothing. Both become one text to compare.
        try {
            answer = each.Order();
        } catch (const RefusedOrder& refused) {
            answer = refused.what();
        }
        EXPECT_EQ(answer, each.Answer);
        EXPECT_EQ(state(), before);
    }
    // The summary above does not cover the fixture's sector, so an order tests it. "leader"
    // governs another sector, which gives no power here, and the failed appointment of "nobody"
    // did not change that.
    EXPECT_EQ(m_orders->KickPlanetaryGovernor("leader", m_planet, sector)->KickOutcome, Kick::NotSectorGovernor)
        << "the governor of the sector is still who it was";
    // Declining is no governorship: the sector's governor declines as anyone does.
    EXPECT_EQ(m_orders->Reply("leader", m_planet, false, sector)->GovernorshipReplyStatus, Reply::Success);
    EXPECT_TRUE(m_orders->OffersTo({"leader"}).empty());
    EXPECT_EQ(m_orders->PlanetGovernorOf(m_planet), "");
}

TEST_F(GovernanceOrdersTest, GovernorsAndOpenOffersOutliveARestartOfTheServer) {
    // Saves first, as the new game knows only what is in the folder. The orders are dropped before
    // the game whose world they use, and the old game is closed before the new one opens the same
    // files.
    const auto restart = [&] {
        m_game->Save();
        m_orders.reset();
        m_game.reset();
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_orders.emplace(m_game->Live());
    };
    ASSERT_EQ(m_orders->AppointPlanetaryGovernor("governor", Sector(), m_planet, "leader")->AppointOutcome,
              Appoint::Success);
    // A fixed moment, not a time left, so finding it unchanged after the restart shows that the
    // offer was not given a fresh lifetime.
    const int64_t expires = Shown(m_planet)->PendingOffer->ExpiresAt;
    restart();
    EXPECT_EQ(m_orders->SectorGovernorOf(Sector()), "governor");
    const auto offer = Shown(m_planet)->PendingOffer;
    ASSERT_TRUE(offer) << "the open offer is still open";
    EXPECT_EQ(offer->ReceivingPlayerId.EntityId().Id(), "leader");
    EXPECT_EQ(offer->ExpiresAt, expires);

    std::string sector;
    // The offer is not only shown after the restart but can still be accepted; the second restart
    // then checks the governorship that came of it.
    ASSERT_EQ(m_orders->Reply("leader", m_planet, true, sector)->GovernorshipReplyStatus, Reply::Success);
    restart();
    EXPECT_EQ(Shown(m_planet)->GovernorEntityId.EntityId().Id(), "leader");
    EXPECT_FALSE(Shown(m_planet)->PendingOffer);
}

// Each governorship and each open offer is a row of its own: an order writes the row of what it changed, not a record
// of every governorship of the galaxy.
TEST_F(GovernanceOrdersTest, AChangeToOneGovernorshipWritesItsRowAlone) {
    Store& store = m_game->Storage();
    // Gives the names of the governorship rows that the act and the save after it wrote. The store
    // reports each name with whether it was really written, so rows offered but left unchanged are
    // not counted, nor are other records.
    const auto written = [&](const std::function<void()>& act) {
        std::set<std::string> names;
        store.Offered = [&](std::string_view name, bool wrote) {
            if (wrote && name.find("governorships") != std::string_view::npos) names.emplace(name);
        };
        act();
        m_game->Save();
        // The callback refers to the local set, so it has to be taken off before the function
        // returns.
        store.Offered = nullptr;
        return names;
    };
    const std::string rows = "world/entry/governorships/";
    // Nothing is done here, but the appointment from SetUp is still unsaved. This save writes its
    // row, so that the later calls see only their own changes.
    EXPECT_EQ(written([] {}), (std::set<std::string>{rows + "sector/" + Sector()}));
    EXPECT_FALSE(store.Get("world/rule/governorships")) << "no record of them all";

    EXPECT_EQ(written([&] { m_orders->AppointPlanetaryGovernor("governor", Sector(), m_planet, "leader"); }),
              (std::set<std::string>{rows + "offer/" + m_planet}));
    std::string sector;
    // The reply touches two rows: the planet's is written and the offer's removed. A removal does
    // not appear among the written names, so it is checked separately below.
    EXPECT_EQ(written([&] { m_orders->Reply("leader", m_planet, true, sector); }),
              (std::set<std::string>{rows + "planet/" + m_planet}));
    EXPECT_FALSE(store.Get(rows + "offer/" + m_planet)) << "the closed offer's row is gone";
    EXPECT_EQ(store.Get(rows + "planet/" + m_planet), Json("leader"));
}

TEST_F(GovernanceOrdersTest, AnOfferLapsesWhenItsTimeIsUp) {
    m_orders->AppointPlanetaryGovernor("governor", Sector(), m_planet, "leader");
    // One second past the offer's lifetime.
    m_game->Live().AdvanceClock(std::chrono::milliseconds(GovernanceOrders::OfferLifetimeMillis + 1000));
    EXPECT_FALSE(Shown(m_planet)->PendingOffer);
    std::string sector;
    // A late reply is told that the offer expired, as a status and not an exception, and makes
    // nobody governor.
    EXPECT_EQ(m_orders->Reply("leader", m_planet, true, sector)->GovernorshipReplyStatus, Reply::Expired);
    EXPECT_TRUE(Shown(m_planet)->GovernorEntityId.EntityId().IsEmpty());
    // The planet is free to be offered again.
    EXPECT_EQ(m_orders->AppointPlanetaryGovernor("governor", Sector(), m_planet, "leader")->AppointOutcome,
              Appoint::Success);
    // The governor's window to remove planetary governors, an hour from the appointment, has closed.
    EXPECT_EQ(m_orders->KickPlanetaryGovernor("governor", m_planet, sector)->KickOutcome,
              KickPlanetaryGovernorResultData::KickOutcomeEnum::EvictTimerExpired);
    // The clock may move on during the appointment, so its exact moment is unknown. The window's
    // end is held between an hour, 3'600'000 ms, after the time before the call and an hour after
    // the time following it.
    const int64_t before = m_game->Live().CurrentTime();
    m_orders->AppointSectorGovernor(Sector(), "governor");
    EXPECT_GE(m_sector->GovernorEvictEndsAt, before + 3'600'000) << "a new appointment opens a new window";
    EXPECT_LE(m_sector->GovernorEvictEndsAt, m_game->Live().CurrentTime() + 3'600'000);
}

// Twelve players each get an alliance of their own, b0 to b11, and a thirteenth joins b7. With the
// fixture's a1 that makes 13 alliances; the sector's governor has none and adds nothing.
TEST_F(GovernanceOrdersTest, CandidatePagesCountFromZeroAndEndInclusively) {
    for (int i = 0; i < 12; ++i) {
        m_game->Live().AddPlayer("member" + std::to_string(i), "Dominion", "M", "")->Alliance =
            String("b" + std::to_string(i));
    }
    m_game->Live().AddPlayer("member12", "Dominion", "M", "")->Alliance = String("b7");
    const auto first = m_orders->Candidates(Sector(), 0);
    EXPECT_EQ(first->LeaderboardSize, 13);
    EXPECT_EQ(first->StartIndex, 0);
    EXPECT_EQ(first->EndIndex, GovernanceOrders::CandidatePageSize - 1);
    // Entries and summaries run side by side, one summary for each entry.
    ASSERT_EQ(first->Entries.size(), first->AllianceSummaries.size());
    const auto last = m_orders->Candidates(Sector(), 10);
    EXPECT_EQ(last->StartIndex, 10);
    // The end is the index of the last entry, not one past it: 10 to 12 is three entries. A page
    // cut short ends at the last alliance, not at a full page's end.
    EXPECT_EQ(last->EndIndex, 12);
    EXPECT_EQ(last->Entries.size(), 3u);
    // By members, the most first; alliances of as many by id.
    std::vector<std::string> ranked;
    for (const auto& page : {first, last}) {
        for (const auto& entry : page->Entries) ranked.push_back(fmt::format("{} {}", entry->Id, entry->Score));
    }
    // Ids are ordered as text, so b10 and b11 come before b2. All 13 appear once, which also shows
    // that the two pages neither overlap nor leave a gap.
    EXPECT_THAT(ranked, testing::ElementsAre("b7 2", "a1 1", "b0 1", "b1 1", "b10 1", "b11 1", "b2 1", "b3 1", "b4 1",
                                             "b5 1", "b6 1", "b8 1", "b9 1"));
    EXPECT_EQ(first->AllianceSummaries.at(0)->Faction, "Dominion");
    EXPECT_FALSE(first->AllianceSummaries.at(0)->LeaderId.EntityId().IsEmpty());
}

// Follows a scheduled conflict from peace to opening, through a fallen beachhead and past the end
// of its phase. Nothing changes by time alone: after each move of the clock, StepSchedule has to
// run for the conflict to open or close.
TEST_F(GovernanceOrdersTest, TheScheduledConflictOpensAfterItsPeaceAndClosesWhenItsPhaseIsOver) {
    ConflictOrders conflicts(m_game->Live());
    ASSERT_FALSE(conflicts.Schedule().empty());
    const std::string sector = conflicts.Schedule().at(0).SectorTemplate;
    const auto content = m_game->Live().Galaxy()->GetSectorByTemplate(String(sector));
    conflicts.StepSchedule();
    // During the peace the sector may have no conflict at all, so the pointer is tested before its
    // flag.
    EXPECT_FALSE(content->Conflict && content->Conflict->Active);
    const int64_t opens = conflicts.NextScheduledStart(sector);
    EXPECT_GT(opens, m_game->Live().CurrentTime());

    // Moves the clock by just the time left, so the conflict must open at its start and not only
    // after it.
    m_game->Live().AdvanceClock(std::chrono::milliseconds(opens - m_game->Live().CurrentTime()));
    conflicts.StepSchedule();
    ASSERT_TRUE(content->Conflict);
    EXPECT_TRUE(content->Conflict->Active);
    // Zero means that no start lies ahead, as the conflict is already running.
    EXPECT_EQ(conflicts.NextScheduledStart(sector), 0);

    // A beachhead that falls does not end it: only the end of its phase does.
    const auto phase = content->Conflict->ConflictSchedule->PhaseSchedules.at(content->Conflict->CurrentPhaseIndex);
    ASSERT_FALSE(phase->BeachheadPlanetUnlockOrder.empty());
    // Kept before anything happens in the phase, so the later jump aims at the end that was
    // planned at the opening.
    const int64_t phaseEnd = phase->ScheduledInterval->GalaxyTimeEndDate;
    conflicts.Occupy("foe", sector, phase->BeachheadPlanetUnlockOrder.front().Str(), 6000);
    // The minute has to stay inside the phase; otherwise the conflict would close for its time and
    // the check would say nothing about the beachhead.
    m_game->Live().AdvanceClock(std::chrono::minutes(1));
    conflicts.StepSchedule();
    EXPECT_TRUE(content->Conflict->Active);

    // One millisecond past the end of the phase, counted from the present clock, which already
    // includes the minute above.
    m_game->Live().AdvanceClock(std::chrono::milliseconds(phaseEnd - m_game->Live().CurrentTime() + 1));
    conflicts.StepSchedule();
    EXPECT_FALSE(content->Conflict->Active);
    // Once closed, the conflict has a next start again, in the future, in place of the zero it
    // gave while running.
    EXPECT_GT(conflicts.NextScheduledStart(sector), m_game->Live().CurrentTime());
}

}  // namespace
}  // namespace Brask::DevServer

#include "devserver/game/governance_orders.h"
#include "player_fixture.h"

namespace Brask::DevServer {
namespace {

using GovernanceRoutes = DevServerPlayerTest;

TEST_F(GovernanceRoutes, ACandidatePageStartsAtAWholeNumberFromZero) {
    const auto sector = m_game->Live().Galaxy()->GetSectorByTemplate("sec_aurelon")->Id.Str();
    // Asks as the signed-in player. The 200 for "0" shows that the session and the sector are
    // accepted, so a 400 for the others can only come from the number.
    const auto ask = [&](const std::string& start) {
        return m_server->Routes()
            .Answer({"GET",
                     "/sector/" + sector + "/governor/candidates/" + start,
                     {{"Authorization", m_session->Id.Str()}},
                     "",
                     {}})
            .Status;
    };
    EXPECT_EQ(ask("0"), 200);
    // A negative number, no number, a number with a letter after it, and one of digits alone that
    // is too large for 32 bits. The third would pass if reading stopped at the first character
    // that is no digit.
    for (const char* bad : {"-1", "abc", "1x", "99999999999"}) EXPECT_EQ(ask(bad), 400) << bad;
}

}  // namespace
}  // namespace Brask::DevServer
