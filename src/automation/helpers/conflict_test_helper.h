#pragma once

// Sets up and drives a conflict in the sector that the player looks at: hands a frontier sector and its capital to
// the faction that opposes the player, asks the server to start a short conflict there and waits for it to start and
// to end. Test thread only; game state is read and changed inside `TAF::Call` and `TAF::PollUntil`.
//
//     ConflictTestHelper::EnterNonConflictFrontierSector();
//     ConflictTestHelper::TriggerConflict();          // one round of 595 seconds, beachhead: the capital
//     ConflictTestHelper::WaitUntilConflictEnds();    // up to 10 minutes

#include "core/string.h"
#include "foundation/util/url_util.h"

namespace Brask::Automation {

class ConflictTestHelper {
public:
    ConflictTestHelper() = delete;

    /// What the conflict is asked to be: one round of nearly ten minutes, won with a hundredth of the planets.
    static UrlParameters ConflictParameters();

    /// Starts the conflict in the active sector with the capital as the one beachhead, and waits until it runs.
    static void TriggerConflict();
    /// A random frontier sector without a conflict and with a habitable capital, handed to the opposing faction; its
    /// name.
    static String EnterNonConflictFrontierSector();
    /// Asks for the active sector and its capital to belong to the faction opposing the player, where they do not
    /// yet; the change arrives with the server's updates later.
    static void SetCapitalPlanetAndSectorFaction();
    /// Under a 10-minute command time-out: the active sector's conflict is over.
    static void WaitUntilConflictEnds();

    /// Game thread: whether a conflict runs in the active sector.
    static bool IsConflictActive();
};

}  // namespace Brask::Automation
