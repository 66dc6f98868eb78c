#pragma once

#include "support/game/game_scenario.h"

namespace Brask {

/// The mail and chat scenarios: a new player, "Kestrel" of the Dominion, on the base of a fresh dev server.
class SocialScenario : public GameScenario {
protected:
    void EnterTheGame() {
        Start(Engine::DisplayMode::Offscreen);
        Tap(MessageBoxButton);
        AnswerFirstRunQuestions();
        CreatePlayerInCode("Kestrel", "Dominion");
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultBase"); })) << StateOf("base").Str() << "; " << Log();
    }
};

}  // namespace Brask
