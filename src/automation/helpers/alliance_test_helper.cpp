/*
 * Plays the alliance screens as a player would, with button clicks and waits for panels, and
 * checks the outcome against the player's own data. The alliance id in the player's summary tells
 * whether the player is in an alliance, and it is polled after a join or a leave. The list is
 * searched page by page, and most steps expect it to be open and ready. TestAlliance strings the
 * steps together over two accounts.
 */
#include "automation/helpers/alliance_test_helper.h"

#include <random>

#include "automation/helpers/brask_test_helper.h"
#include "automation/taf_brask.h"
#include "components/messages/players.h"
#include "contracts/services/i_local_player_service.h"
#include "core/format.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "taf/assert.h"
#include "taf/taf.h"

namespace Brask::Automation {
namespace {

using Taf::TAF;

Ref<ILocalPlayerService> LocalPlayer() {
    const auto services = BraskTestHelper::Services();
    // Before a login there are no services to ask, so the step stops here with a clear message
    // instead of using a null handle.
    if (!services) throw InvalidOperationError("No login has given the test the game's services yet");
    return services->GetProvider<ILocalPlayerService>();
}

String ReadAllianceId() {
    return TAF::Call<String>("the player's alliance id", [] { return AllianceTestHelper::GetPlayerAllianceId(); });
}

void WaitUntilNoAlliance() {
    TAF::PollUntil("the player has left the alliance", [] { return !AllianceTestHelper::PlayerAllianceExists(); });
}

void WaitUntilInAlliance() {
    // Not only present: an empty id can show between the join and the server's answer.
    TAF::PollUntil("the player has joined the alliance", [] { return AllianceTestHelper::PlayerAllianceExists(); });
}

/// Runs `onPage` on every page from the one shown until it holds; false after the last page.
template <class F>
bool AnyPage(F onPage) {
    // With 3 pages the check runs at most three times and NextPage is clicked twice, never on the
    // last page. Each click is followed by a wait, so that the next check does not read a list
    // that is still loading.
    const int32_t pages = TAFBrask::GetAllianceListPageCount();
    for (int32_t page = 0; page < pages; ++page) {
        if (onPage()) return true;
        if (page < pages - 1) {
            TAFBrask::ClickButton("NextPage");
            TAFBrask::WaitUntilAllianceListReady();
        }
    }
    return false;
}

}  // namespace

String AllianceTestHelper::GetPlayerAllianceId() {
    const auto player = LocalPlayer()->LocalPlayerEntity();
    if (!player) throw InvalidOperationError("The local player has no entity");
    const auto summary = player->Current<PlayerSummaryData>();
    // A missing summary counts as no alliance, so a poll keeps running through it, whereas a
    // missing player entity throws.
    if (!summary || !summary->Contents) return {};
    return summary->Contents->AllianceId;
}

bool AllianceTestHelper::PlayerAllianceExists() {
    return !GetPlayerAllianceId().IsNullOrEmpty();
}

bool AllianceTestHelper::IsPlayerAllianceLeader(const String& text) {
    // The player's id is read once on the game thread, then compared with the leader id that the
    // list shows on each page.
    const String playerId =
        TAF::Call<String>("the player's id", [] { return LocalPlayer()->LocalPlayerEntity()->UniqueId().Id(); });
    return AnyPage([&] { return TAFBrask::GetAllianceLeaderIdInList(text) == playerId; });
}

bool AllianceTestHelper::AllianceExists(const String& allianceName) {
    return AnyPage([&] { return TAFBrask::AllianceExistsInList(allianceName); });
}

void AllianceTestHelper::OpenAllianceMenu() {
    TAFBrask::ClickButton("HudButton_Alliances");
    TAFBrask::WaitForNavStateEnter("Alliances");
    // The button opens a different screen depending on membership, and the way from there to the
    // list has its own button variant, so the id must be read before waiting for a panel.
    if (ReadAllianceId().IsNullOrEmpty()) {
        TAFBrask::WaitForPanelLoaded("AllianceLandingPageMenu");
        TAFBrask::ClickButton("GoToAllianceList/btn_primary(Clone)");
    } else {
        TAFBrask::WaitForPanelLoaded("AllianceHomeMenu");
        TAFBrask::ClickButton("GoToAllianceList/btn_tertiary(Clone)");
    }
    TAFBrask::WaitForPanelLoaded("AllianceSearchMenu");
}

void AllianceTestHelper::CloseAllianceMenu() {
    TAFBrask::ClickButton("HudButton_Alliances");
    TAFBrask::WaitForPanelUnloaded("AllianceSearchMenu");
}

void AllianceTestHelper::CreateAlliance(const String& name, const String& description) {
    TAFBrask::WaitUntilAllianceListReady();
    // The cheap id check comes first, so a player with an alliance is spared the search through
    // the pages.
    if (!ReadAllianceId().IsNullOrEmpty() || AllianceExists(name)) return;
    TAFBrask::ClickButton("CreateAllianceButton_VISBOUND/btn_tertiary(Clone)");
    TAFBrask::WaitForPanelLoaded("AllianceCreateEditMenu");
    TAF::SetInputField("AllianceNameInputFieldCreate_VISBOUND", name);
    TAF::SetInputField("AllianceDescriptionInputFieldCreate_VISBOUND", description);
    TAFBrask::ClickButton("CreateGuildButton_VISBOUND/CreateGuild_Button/btn_primary(Clone)");
    // Founding leads away from the list, so it is opened again before the leader check, which
    // reads the list's pages.
    TAFBrask::ClickButton("GoToAllianceList/btn_tertiary(Clone)");
    TAFBrask::WaitForPanelLoaded("AllianceSearchMenu");
    TAFBrask::WaitUntilAllianceListReady();
    Taf::Assert::That(IsPlayerAllianceLeader(ReadAllianceId()),
                      Taf::AssertMessage("Player is not the alliance leader of " + name));
}

void AllianceTestHelper::LeaveAlliance() {
    TAFBrask::WaitUntilAllianceListReady();
    const String allianceId = ReadAllianceId();
    if (allianceId.IsNullOrEmpty()) return;
    // Leadership has to be read while the list still shows, because the next click leaves it. It
    // decides which of the two buttons is clicked: disbanding for a leader, leaving for a member.
    const bool leader = IsPlayerAllianceLeader(allianceId);
    TAFBrask::ClickButton("ViewAllianceButton/btn_tertiary(Clone)");
    TAFBrask::WaitForPanelUnloaded("AllianceSearchMenu");
    TAFBrask::ClickButton(leader ? "DisbandButton_VISBOUND/btn_regressive(Clone)"
                                 : "LeaveButton_VISBOUND/btn_regressive(Clone)");
    BraskTestHelper::ClickGenericMessageBoxOkay();
    TAFBrask::WaitUntilAllianceListReady();
    WaitUntilNoAlliance();
}

void AllianceTestHelper::DisbandAlliance() {
    TAFBrask::WaitUntilAllianceListReady();
    if (ReadAllianceId().IsNullOrEmpty()) return;
    // The alliance's own screen holds the leader's disband button; the list holds none.
    TAFBrask::ClickButton("ViewAllianceButton/btn_tertiary(Clone)");
    TAFBrask::WaitForPanelUnloaded("AllianceSearchMenu");
    TAFBrask::ClickButton("DisbandButton_VISBOUND/btn_regressive(Clone)");
    BraskTestHelper::ClickGenericMessageBoxOkay();
    WaitUntilNoAlliance();
}

void AllianceTestHelper::OpenAllianceEntry(const String& name) {
    // Scrolling only covers the page that is shown, so the caller must first have found the name
    // with AllianceExists, which stops on its page.
    TAFBrask::Scroll("AllianceScrollView", "TAFAlliance_" + name);
    TAFBrask::ClickButton("TAFAlliance_" + name + "/Alliance/Buttons/ViewButton/btn_Primary_pfb");
    TAFBrask::WaitForPanelLoaded("AllianceHomeMenu");
    TAFBrask::WaitForPanelUnloaded("AllianceSearchMenu");
}

bool AllianceTestHelper::JoinAndLeaveAlliance(const String& name) {
    TAFBrask::WaitUntilAllianceListReady();
    if (!ReadAllianceId().IsNullOrEmpty() || !AllianceExists(name)) return false;
    OpenAllianceEntry(name);
    TAFBrask::ClickButton("AllianceHomeMenu/JoinButton_VISBOUND");
    WaitUntilInAlliance();
    TAFBrask::ClickButton("GoToAllianceList/btn_tertiary(Clone)");
    TAFBrask::WaitForPanelLoaded("AllianceSearchMenu");
    LeaveAlliance();
    return true;
}

void AllianceTestHelper::OpenCreateOrJoinCloseAllianceMenu(const String& name) {
    OpenAllianceMenu();
    // Leaving first guarantees that the player has no alliance; otherwise the join or the founding
    // below could not go ahead.
    LeaveAlliance();
    if (AllianceExists(name)) {
        OpenAllianceEntry(name);
        TAFBrask::ClickButton("AllianceHomeMenu/AllianceActionButtons/JoinButton_VISBOUND");
        WaitUntilInAlliance();
    } else {
        CreateAlliance(name, Description);
    }
    TAFBrask::ClickButton("HudButton_Alliances");
}

// The value is written in hexadecimal and cut to its first four digits: 5 gives "0005", 0x3FA0
// gives "3FA0" and 0x12345678 gives "1234".
String AllianceTestHelper::AllianceNameFromValue(uint32_t value) {
    // At least four digits, so that a small value still gives a whole name.
    return Format("{0:X4}", static_cast<int64_t>(value)).Substring(0, 4);
}

void AllianceTestHelper::TestAlliance() {
    // The first player's name is kept before the logout, so that the same account can come back at
    // the end and disband the alliance.
    const String firstPlayer = BraskTestHelper::GetUserDisplayName();
    // An alliance left over from an earlier run would make CreateAlliance return without founding
    // the new one.
    LeaveAlliance();
    std::mt19937 random(std::random_device{}());
    const String name = AllianceNameFromValue(random() & 0x7fffffffu);
    CreateAlliance(name, Description);
    CloseAllianceMenu();

    BraskTestHelper::LogoutAndLogin(BraskTestHelper::GenerateUserName(TAFBrask::OtherUsernamePrefix), false, true,
                                    "Dominion", TAFBrask::OtherUsernamePrefix);
    OpenAllianceMenu();
    LeaveAlliance();
    // The second player must find the alliance that the first has just founded: a list without it is the fault.
    Taf::Assert::That(JoinAndLeaveAlliance(name),
                      Taf::AssertMessage("The second player did not find the alliance " + name + " to join"));
    CloseAllianceMenu();

    BraskTestHelper::LogoutAndLogin(firstPlayer, false, true, "Dominion", TAFBrask::OtherUsernamePrefix);
    OpenAllianceMenu();
    LeaveAlliance();
    CloseAllianceMenu();
}

}  // namespace Brask::Automation
