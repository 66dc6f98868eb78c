#include "screens/events/prize_track_models.h"

#include "components/definitions/events.h"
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

TEST_F(PrizeTracks, MoreDefinitionsThanTierRowsFillTheRowsThereAre) {
    auto track = Make<PrizetrackModel>(*m_services, "PrizeTrack", 2);
    track->UpdatePrizetrack({Tier(10, "t1"), Tier(20, "t2"), Tier(30, "t3")});
    track->UpdatePlayerContribution(30, std::nullopt);
    EXPECT_TRUE(track->Tiers()[1]->IsAwarded());
    EXPECT_EQ(track->TryGetModel<IntModel>("FinalPrizeTierThreshold")->Get(), 30);
    track->Dispose();
}

}  // namespace
}  // namespace Brask
