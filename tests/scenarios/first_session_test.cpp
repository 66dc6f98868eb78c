#include <gmock/gmock.h>

#include "first_session/content/ftue_player_content.h"
#include "first_session/ftue_service.h"
#include "first_session/i_ftue_service.h"
#include "foundation/service_context.h"
#include "services/game/player/i_local_player_service.h"
#include "support/game/game_scenario.h"

namespace Brask {
namespace {

constexpr const char* DialogueNext = "DialogueMenu/Box/Buttons/NextButton";
constexpr const char* IntroNext = "FTUE_IntroDialogue/Dialogue/Buttons/NextButton";
constexpr const char* NameField = "PlayerNameSelectMenu/Card/Name/InputField";
constexpr const char* Confirm = "PlayerNameSelectMenu/Card/Steps/NextButtonContainer";

/// A newcomer plays the offline first session from a cold start to the live game.
class FirstSession : public GameScenario {
protected:
    FirstSession() { PlayFirstSession(); }

    void FirstRun() {
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
    }
    bool InFirstSession() const { return IsRunning() && Services().TryGetServiceProvider<IFTUEService>() != nullptr; }
    Ref<FTUEPlayerContent> LocalPlayer() const {
        const auto service = InFirstSession() ? Services().GetProvider<IFTUEService>().As<FTUEService>() : nullptr;
        return service ? service->FtuePlayer() : nullptr;
    }
    String CurrentTask() const {
        const auto player = LocalPlayer();
        return player && !player->InProgressTasks.empty() ? player->InProgressTasks.front()->Template : String("");
    }
    /// Waits on real time as well as frames, for as long as the script's travels and battles take.
    [[nodiscard]] bool AwaitLong(const std::function<bool()>& condition, int rounds = 8) {
        for (int round = 0; round < rounds; ++round) {
            if (Await(condition)) return true;
        }
        return false;
    }
    /// The intro: the advisers' lines, then the side.
    void PlayIntro(const char* factionButton) {
        ASSERT_TRUE(AwaitLong([] { return CanSee(IntroNext); })) << Log();
        while (CanSee(IntroNext)) {
            Tap(IntroNext);
            Step(30);
        }
        Tap(factionButton);
    }
    /// Reads each dialogue to its end until the first session hands over, and records the tasks it went through.
    void PlayScript(std::vector<String>& tasks) {
        while (!IsIn("base", "Avatar Select")) {
            const bool moved = AwaitLong([&] {
                const String task = CurrentTask();
                if (!task.IsNullOrEmpty() && (tasks.empty() || tasks.back() != task)) tasks.push_back(task);
                return CanSee(DialogueNext) || IsIn("base", "Avatar Select");
            });
            ASSERT_TRUE(moved) << "stuck at " << CurrentTask().Str() << "; " << Log();
            if (CanSee(DialogueNext)) Tap(DialogueNext);
        }
    }
};

TEST_F(FirstSession, EachFactionPlaysFromAColdStartToTheLiveBase) {
    const struct {
        const char* Device;
        const char* Button;
        const char* Faction;
        const char* Name;
    } cases[] = {{"client", "FTUE_IntroDialogue/FactionChoice/Dominion/SelectDominion", "Dominion", "Halvard"},
                 {"second", "FTUE_IntroDialogue/FactionChoice/Insurgency/SelectCommonwealth", "Insurgency", "Brisk"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Faction);
        UseDevice(each.Device);
        Start();
        FirstRun();
        PlayIntro(each.Button);
        ASSERT_TRUE(AwaitLong([&] { return InFirstSession() && IsIn("base", "DefaultBase"); })) << Log();
        std::vector<String> tasks;
        PlayScript(tasks);
        EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_13_02b_rushShips")));
        EXPECT_THAT(tasks, testing::Contains(String("tsk_ftue_offline_16_01b_rushFleet")));
        EXPECT_EQ(tasks.back(), "tsk_ftue_offline_21_00_end") << Join(", ", tasks).Str();
        EXPECT_FALSE(InFirstSession()) << "the hand-over ends the first session";

        Tap("PlayerAvatarSelectMenu/Card/Steps/NextButton");
        Type(NameField, each.Name);
        Tap(Confirm);
        ASSERT_TRUE(AwaitLong([] { return IsIn("base", "DefaultBase"); })) << Log();
        const auto player = Services().GetProvider<ILocalPlayerService>();
        EXPECT_TRUE(Await([&] { return player->PlayerName() == each.Name; })) << player->PlayerName();
        EXPECT_EQ(player->PlayerFaction(), each.Faction);
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
