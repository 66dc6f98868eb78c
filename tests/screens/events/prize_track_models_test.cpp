#include "screens/events/prize_track_models.h"

#include "components/definitions/events.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/shared.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/world/world_fixture.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using PrizeTracks = WorldModels;

Ref<ContributionPrizetrackDefinitionData> Tier(int32_t threshold, const String& label) {
    auto tier = Make<ContributionPrizetrackDefinitionData>();
    tier->MinContributionPoint = threshold;
    tier->Label = label;
    tier->Reward = "no_such_reward";
    return tier;
}

TEST_F(PrizeTracks, TiersAreAwardedAndMeasuredAgainstTheContributionWhicheverArrivesFirst) {
    auto track = Make<PrizetrackModel>(*m_services, "PrizeTrack", 4);
    track->UpdatePlayerContribution(25, std::nullopt);
    EXPECT_EQ(track->Contribution(), 25);  // Shown at once; the tiers wait for their definitions.
    EXPECT_FALSE(track->Tiers()[0]->IsAwarded());

    track->UpdatePrizetrack({Tier(10, "t1"), Tier(20, "t2"), Tier(20, "t3"), Tier(40, "t4")});
    struct Case {
        int32_t contribution;
        std::vector<bool> awarded;
        int inProgress;  ///< The tier being worked on, -1 for none.
        float progress;  ///< Of that tier.
        const char* label;
        int next;
    };
    const Case cases[] = {
        {0, {false, false, false, false}, 0, 0.0f, "txt_event_no_prize_label", 10},
        {5, {false, false, false, false}, 0, 0.5f, "txt_event_no_prize_label", 10},
        {10, {true, false, false, false}, 1, 0.0f, "t1", 20},
        // Two equal thresholds: the second is awarded with the first, without a division by zero.
        {20, {true, true, true, false}, 3, 0.0f, "t3", 40},
        {25, {true, true, true, false}, 3, 0.25f, "t3", 40},
        {50, {true, true, true, true}, -1, 0.0f, "t4", 40},
    };
    for (const auto& c : cases) {
        track->UpdatePlayerContribution(c.contribution, std::nullopt);
        std::vector<bool> awarded;
        int inProgress = -1;
        for (int i = 0; i < 4; ++i) {
            awarded.push_back(track->Tiers()[i]->IsAwarded());
            if (track->Tiers()[i]->IsInProgress()) inProgress = i;
        }
        EXPECT_EQ(awarded, c.awarded) << c.contribution;
        EXPECT_EQ(inProgress, c.inProgress) << c.contribution;
        if (inProgress >= 0) EXPECT_FLOAT_EQ(track->Tiers()[inProgress]->Progress(), c.progress) << c.contribution;
        EXPECT_EQ(Text(*track, "CurrentRewardLevelName"), c.label) << c.contribution;
        EXPECT_EQ(track->TryGetModel<IntModel>("NextPrizeTierThreshold")->Get(), c.next) << c.contribution;
    }
    EXPECT_EQ(track->TryGetModel<IntModel>("FinalPrizeTierThreshold")->Get(), 40);
    // A reward that names nothing gives no prize entry.
    EXPECT_EQ(track->Tiers()[0]->AdditionalPrizes(), -1);

    // The prize tree lists the tiers from the last down, collapsed until a row is expanded.
    const auto prizes = track->TryGetModel<TreeModelCollection>("Prizes");
    EXPECT_EQ(prizes->GetRoot()->ChildCount(), 4);
    EXPECT_TRUE(Flag(*track->Tiers()[3], "IsCollapsed"));
    EXPECT_TRUE(RaiseAction(track->Tiers()[3], PrizetrackTierModel::EXPAND_ACTION));
    EXPECT_FALSE(Flag(*track->Tiers()[3], "IsCollapsed"));
    EXPECT_TRUE(prizes->GetRoot()->GetChild(0)->IsExpanded());
    track->Dispose();
}

TEST_F(PrizeTracks, EachTierListsItsPrizesAndShowsTheFirstWithTheTierOfTheShipItIsOrHolds) {
    const auto define = [&](const char* name, std::vector<std::pair<const char*, int64_t>> items) {
        auto definition = Make<EntityTemplate>(name);
        auto reward = definition->AddData<RewardDefinitionData>();
        for (const auto& [item, amount] : items) {
            auto entry = reward->Rewards.emplace_back(Make<ItemWithAmountData>());
            entry->Item = item;
            entry->Amount = amount;
        }
        m_database->AddDefinition(name, definition);
    };
    define("reward_crate_inside", {{"credits", 1}, {"ship_dominion_starfighter", 3}});
    define("reward_tier_crate", {{"no_such_item", 9}, {"con_ship_crate", 2}, {"credits", 500}});
    define("reward_tier_ship", {{"ship_dominion_bomber", 1}});
    define("reward_tier_credits", {{"credits", 700}});
    auto crate = Make<EntityTemplate>("con_ship_crate");
    crate->AddData<ItemDefinitionData>()->Consumable = Make<ConsumableData>();
    crate->Current<ItemDefinitionData>()->Consumable->Reward = "reward_crate_inside";
    crate->AddData<UIDisplayData>();
    m_database->AddDefinition("con_ship_crate", crate);
    auto track = Make<PrizetrackModel>(*m_services, "PrizeTrack", 3);
    auto tier = [](int32_t threshold, const char* reward) {
        auto definition = Tier(threshold, reward);
        definition->Reward = reward;
        return definition;
    };
    track->UpdatePrizetrack(
        {tier(10, "reward_tier_crate"), tier(20, "reward_tier_ship"), tier(30, "reward_tier_credits")});
    track->UpdatePlayerContribution(0, std::nullopt);
    struct Case {
        int additional;  ///< Entries beyond the first.
        int64_t count;   ///< Of the first.
        bool ship;
    };
    // An item of no template gives no entry, so the crate, which holds a ship, is the one shown of the first tier.
    const Case cases[] = {{1, 2, true}, {0, 1, true}, {0, 700, false}};
    const auto prizes = track->TryGetModel<TreeModelCollection>("Prizes")->GetRoot();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto& shown = *track->Tiers()[i];
        EXPECT_EQ(shown.AdditionalPrizes(), cases[i].additional);
        EXPECT_EQ(shown.TryGetModel<LongModel>("ShownPrizeCount")->Get(), cases[i].count);
        EXPECT_EQ(Flag(shown, "HasTiers"), cases[i].ship);
        EXPECT_EQ(shown.TryGetModel<ShipTierModel>("Tier")->Level(), cases[i].ship ? 1 : 0);
        // The tree holds the tiers from the last down, each with its prizes.
        EXPECT_EQ(prizes->GetChild(2 - i)->ChildCount(), cases[i].additional + 1);
    }
    track->Dispose();
}

TEST_F(PrizeTracks, MoreDefinitionsThanTierRowsFillTheRowsThereAre) {
    auto track = Make<PrizetrackModel>(*m_services, "PrizeTrack", 2);
    track->UpdatePrizetrack({Tier(10, "t1"), Tier(20, "t2"), Tier(30, "t3")});
    track->UpdatePlayerContribution(30, std::nullopt);
    EXPECT_TRUE(track->Tiers()[1]->IsAwarded());
    EXPECT_EQ(track->TryGetModel<IntModel>("FinalPrizeTierThreshold")->Get(), 30);
    track->Dispose();
}

TEST_F(PrizeTracks, AConflictsTrackIsThatOfItsCurrentOrNextPhaseAndItsProgressShowsOnlyWhileAPhaseCounts) {
    constexpr const char* Track = "prizetrack_aurelon_conflict";
    const auto phase = [](const char* track) {
        auto schedule = Make<ConflictPhaseScheduleData>();
        schedule->PrizetrackName = track;
        auto summary = Make<ConflictPhaseSummaryData>();
        summary->PhaseSchedule = schedule;
        return summary;
    };
    struct Case {
        const char* name;
        bool current;   ///< A phase runs, with the track named.
        int index;      ///< Of the next phase, out of three.
        bool found;     ///< The track of the phase chosen.
        bool progress;  ///< The player's points count.
    };
    // Where no phase runs, the schedules name the track only at the index that the case expects to be read, and the
    // last completed phase names it only where the index is past the last phase.
    for (const auto& c :
         {Case{"a phase runs", true, 1, true, true}, Case{"the next of three is the second", false, 1, true, false},
          Case{"the next is the last", false, 2, true, true}, Case{"all three are over", false, 3, true, false},
          Case{"before the first", false, 0, true, false}}) {
        SCOPED_TRACE(c.name);
        auto conflict = Make<ConflictSummaryData>();
        if (c.current) conflict->CurrentConflictPhaseSummary = phase(Track);
        conflict->CurrentPhaseIndex = c.index;
        conflict->ConflictSchedule = Make<ConflictDetailScheduleData>();
        conflict->ConflictSchedule->MaximumPhases = 3;
        for (int i = 0; i < 3; ++i) {
            conflict->ConflictSchedule->PhaseSchedules.push_back(phase(i == c.index ? Track : "")->PhaseSchedule);
        }
        conflict->CompletedPhaseSummaries = {phase(""), phase(c.index >= 3 ? Track : "")};
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = conflict;
        AddEntity(c.name, "", {summary});

        auto track = Make<SectorConflictPrizeTrackModel>(*m_services, "PrizeTrack", 4, c.name);
        EXPECT_EQ(track->GetPrizeTrackDataForCurrentOrNextActivePhase() != nullptr, c.found);
        EXPECT_EQ(track->IsInValidPhaseForShowingPrizeTrackProgress(), c.progress);
        track->Initialize();
        track->UpdatePlayerContribution(150, std::nullopt);
        EXPECT_EQ(track->TryGetModel<IntModel>("FinalPrizeTierThreshold")->Get(), c.found ? 1000 : 0);
        EXPECT_EQ(track->TryGetModel<ListModelCollection>("HowToScoreList")->Count(), 2);
        track->Dispose();
    }

    // The track of the player's side: the Dominion's for the Dominion, the other one for anyone else.
    auto sides = Make<EntityTemplate>("prizetrack_sides");
    auto set = sides->AddData<PrizetrackSetDefinitionData>();
    set->DominionContributionRewards = {Tier(10, "dom")};
    set->NewCommonwealthContributionRewards = {Tier(20, "cmw")};
    m_database->AddDefinition("prizetrack_sides", sides);
    auto running = Make<ConflictSummaryData>();
    running->CurrentConflictPhaseSummary = phase("prizetrack_sides");
    auto sector = Make<SectorSummaryData>();
    sector->ConflictSummary = running;
    AddEntity("sides", "", {sector});
    for (const auto& [faction, threshold] : {std::pair{"Dominion", 10}, {"Insurgency", 20}, {"None", 20}}) {
        m_player->SetPlayerFaction(faction);
        auto track = Make<SectorConflictPrizeTrackModel>(*m_services, "PrizeTrack", 4, "sides");
        track->Initialize();
        track->UpdatePlayerContribution(0, std::nullopt);
        EXPECT_EQ(track->TryGetModel<IntModel>("FinalPrizeTierThreshold")->Get(), threshold) << faction;
        track->Dispose();
    }

    // No conflict in the sector, or no sector at all: no track, and nothing counts.
    auto track = Make<SectorConflictPrizeTrackModel>(*m_services, "PrizeTrack", 4, "sec_nowhere");
    EXPECT_FALSE(track->GetPrizeTrackDataForCurrentOrNextActivePhase());
    EXPECT_FALSE(track->IsInValidPhaseForShowingPrizeTrackProgress());
    track->Initialize();
    EXPECT_EQ(track->TryGetModel<ListModelCollection>("HowToScoreList")->Count(), 2);
    track->Dispose();
}

}  // namespace
}  // namespace Brask
