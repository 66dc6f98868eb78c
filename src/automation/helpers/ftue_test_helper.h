#pragma once

// Plays the offline first session from the intro to the avatar choice, so that a test can start from a freshly made
// player. It walks the script's task templates in load order, reads each task's tutorial or dialogue to its end
// through the screen's own action, and does the things that the script leaves to the player (sending the squadron
// from a node's view, joining the ally's rallies, building on the slabs it points at, the shipyard's count, a speed-up
// from the inventory and the new fleet sent to a rally), waiting where the script enters a view, plays a cinematic or
// the film. Test thread only; game state is read and changed inside `TAF::Call` and `TAF::PollUntil`.
//
//     BraskTestHelper::Login(true, false, "Dominion", TAFBrask::UsernamePrefix);   // calls CompleteFTUE
//     FTUETestHelper::CompleteFTUE("Insurgency");                                // once the intro has begun

#include <vector>

#include "core/string.h"

namespace Brask {
class IDefinitionDatabase;
}

namespace Brask::Automation {

class FTUETestHelper {
public:
    FTUETestHelper() = delete;

    /// From the intro's video to the avatar choice of the hand-over, for the faction ("Dominion" picks the first,
    /// anything else the second).
    static void CompleteFTUE(const String& userFactionId);

    /// Game thread: the names of the first session's task templates, in the order in which they were loaded.
    static std::vector<String> GetFTUETaskDefinitions();
    /// The same of a database.
    static std::vector<String> FTUETaskNames(const IDefinitionDatabase& definitions);
    /// The tasks at which the helper acts, each named as the script's task is.
    static std::vector<String> StepTaskNames();
    /// Fails the test when a task at which the helper acts is not among the script's tasks: renamed content would
    /// otherwise leave that step undone without a word.
    static void CheckSteps(const std::vector<String>& tasks);
    /// Moves `event1` to stand directly before `event2`; a list where it does already stays as it is. A name that the
    /// list lacks throws.
    static std::vector<String>& ReOrderEventList(std::vector<String>& eventList, const String& event1,
                                                 const String& event2);
    /// Game thread: the history event of the task's tutorial; empty when the task names none. An unknown task or
    /// tutorial throws.
    static String GetTutorialDefinitionsHistoryEvent(const String& taskDefinition);
    /// Game thread: the history event of the task's dialogue; empty when it has none. An unknown task throws.
    static String GetDialogueHistoryEvent(const String& taskDefinition);
    /// Waits for the tutorial to show, then turns its pages one a second until it ends.
    static void TAFAdvanceTutorial(const String& tutorialEvent);
    /// The same for a task's dialogue, line by line.
    static void TAFAdvanceDialogue(const String& dialogueEvent);
    /// Game thread: the shipyard's count of ships to order, while its screen shows; false while it does not.
    static bool SetUnitConstructionCount(int numUnits);

    static void WaitForActivityView();
    static void SendFleetStep();
    /// From the rally list: Join on the rally, then the first fleet that may join it.
    static void JoinRallyStep();
    /// From the rally list: Join on the rally, then a new fleet for it.
    static void JoinRallyCreateFleetStep();
    /// Once the new fleet has ships: sends it to the rally and waits for its screen to go.
    static void DeployFleet();
    /// The card of a slab that the slab's task opened: builds there and rushes the construction, waiting until the
    /// task after the slab's, the construction's, has ended.
    static void BuildOnSlabStep(const String& slabTask);
    /// The shipyard that the script opened: once its order screen shows, asks for this many ships.
    static void TrainUnitsStep(int numUnits);
    /// Orders the ships asked for and finishes their training with the first speed-up of the inventory.
    static void RushTrainingStep();
};

}  // namespace Brask::Automation
