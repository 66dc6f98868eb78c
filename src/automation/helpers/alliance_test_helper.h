#pragma once

// The alliance screens' steps for tests: open and close them, create an alliance, join one, leave or disband the
// player's, and ask the list whether an alliance is there and whether the player leads it. Test thread only, except
// `GetPlayerAllianceId` and `PlayerAllianceExists`, which are the bodies of game-thread calls and polls. Each change
// is awaited by polling the player's alliance id, never by a sleep.
//
//     AllianceTestHelper::OpenAllianceMenu();                 // the alliance list shows
//     AllianceTestHelper::CreateAlliance("3FA0", AllianceTestHelper::Description);
//     AllianceTestHelper::LeaveAlliance();                    // a leader disbands it
//     AllianceTestHelper::CloseAllianceMenu();

#include "core/string.h"

namespace Brask::Automation {

class AllianceTestHelper {
public:
    AllianceTestHelper() = delete;

    /// What every alliance that the tests create says of itself.
    static constexpr const char* Description = "Ignore it! It's for TAF tests only";

    /// Game thread: the local player's alliance id, null or empty without one.
    static String GetPlayerAllianceId();
    /// Game thread: the player belongs to an alliance.
    static bool PlayerAllianceExists();

    /// Whether the list names the player as the leader of the alliance that `text` names, page by page.
    static bool IsPlayerAllianceLeader(const String& text);
    /// Page by page from the one shown; the list stays on the page where the search stopped.
    static bool AllianceExists(const String& allianceName);

    static void OpenAllianceMenu();
    static void CloseAllianceMenu();
    /// With the list open: founds the alliance, unless the player has one or the name is taken, and checks that the
    /// player leads it.
    static void CreateAlliance(const String& name, const String& description);
    /// With the list open: a leader disbands the alliance, a member leaves it; nothing without one.
    static void LeaveAlliance();
    /// With the list open: the leader disbands the alliance from its own screen; nothing without one.
    static void DisbandAlliance();
    /// With the list open: joins the listed alliance and leaves it again, when the player has none. Whether it joined:
    /// a player with an alliance, or a name that the list lacks, joins nothing.
    static bool JoinAndLeaveAlliance(const String& name);
    /// Leaves the player's alliance, then joins `name` or founds it, and closes the screens.
    static void OpenCreateOrJoinCloseAllianceMenu(const String& name);

    /// A name of four upper-case hexadecimal digits from the value; short texts are padded with zeros in front.
    static String AllianceNameFromValue(uint32_t value);
    /// One player founds an alliance, a second, new player joins and leaves it, and the first disbands it. Starts and
    /// ends with the first player's alliance list open.
    static void TestAlliance();

private:
    static void OpenAllianceEntry(const String& name);
};

}  // namespace Brask::Automation
