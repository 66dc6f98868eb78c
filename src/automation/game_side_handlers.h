#pragma once

// The adapter's own game-side handlers, which carry out the commands that no screen of the game takes: clicking a
// control by its path, scrolling a list until an entry shows, and waiting for a fleet to arrive on the sector map. The
// before-test callback offers them at their points. Game thread only; each returns false to be offered the command
// again on the next frame.
//
//     GameSideHandlers::HandleClickButton("MoreMenu/Buttons/Settings");

#include "foundation/automation/taf_brask.h"

namespace Brask::Engine {
class SceneObject;
}

namespace Brask::Automation {

class GameSideHandlers {
public:
    GameSideHandlers() = delete;

    /// Offers the handlers below at their points, once however often it is called; then the game's own part.
    static void BeforeTestStarted();

    /// Clicks the object at the path once it and its control are ready for input; a framelet button is clicked on its
    /// live instance.
    static bool HandleClickButton(const String& buttonName);
    static bool IsSelectableReady(const Ref<Engine::SceneObject>& selectable);
    /// One page a round: up to the top of the list, then down until the target is active; fails at the bottom.
    static bool HandleScrollUntil(const String& scrollName, const String& scrollTo, Brask::TAFBrask::ScrollData& data);
    static bool IsScrollableReady(const Ref<Engine::SceneObject>& scrollable, Brask::TAFBrask::ScrollData& data);
};

}  // namespace Brask::Automation
