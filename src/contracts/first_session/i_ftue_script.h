#pragma once

#include <vector>

#include "components/forward.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask {

class FTUEPlayerContent;
class IServiceContext;

/// What the world's rules ask of the first session's script while it runs them: where the player is among the game's
/// screens, for the objectives that wait for one; the end of the first session, which an objective asks for; and the
/// triggers that a tutorial task plays when it starts. The first-session service is the script; a host of the world
/// that has none (the dev server) reads as outside every screen, and its tasks play no triggers. Main thread only.
class IFTUEScript : public virtual Object {
public:
    /// Where the player is: the Stately state entered last, the sector shown, and the unit chosen for training.
    struct Navigation {
        String State;
        String Sector;
        String SelectedUnit;
    };
    virtual Navigation CurrentNavigation() const = 0;

    /// Ends the first session, once no loading screen shows.
    virtual void EndFTUE() = 0;

    /// Plays a task's triggers in order, within the call; `player` is the local player when the world does not hold
    /// it yet, as while the first task starts. A script error ends the list and reaches the caller.
    virtual void ResolveTriggers(IServiceContext& services, const std::vector<Ref<TaskFtueTriggerData>>& triggers,
                                 const Ref<FTUEPlayerContent>& player) = 0;
};

}  // namespace Brask
