#pragma once

// The test side of the game's automation adapter: what a test body or helper calls, on the test thread, to drive the
// game's screens and to wait for them. Each command sends its name to the game and blocks until the game answers under
// that name; a wait sends nothing and takes the next answer that matches, so answers that it does not match are
// consumed and lost (a wait for one panel discards the "PanelLoaded" of the others ahead of it).
//
//     using Automation::TAFBrask;
//
//     TAFBrask::WaitForGameEvent(GameEvent::LoginReady);
//     bool existed = TAFBrask::LoginAsOrCreateNewDialog("TAF1234567890123", TAFBrask::UsernamePrefix);
//     TAFBrask::WaitForNavStateEnter("Base>BaseActive>DefaultBase");   // matches the end of the state's path
//     TAFBrask::ClickButton("MoreMenu/Buttons/Settings");
//     TAFBrask::WaitForPanelLoaded("SettingsMenu");
//     TAFBrask::WaitUntilLoadingCompleted();
//
// The game's side, with its points, records and respond operations, is `Brask::TAFBrask`
// (foundation/automation/taf_brask.h); this class extends it, so both are reached by one name.

#include "core/string.h"
#include "foundation/automation/taf_brask.h"

namespace Brask {
class IServiceContext;
}

namespace Brask::Automation {

class TAFBrask : public Brask::TAFBrask {
public:
    TAFBrask() = delete;

    /// Clicks the control at the scene path once it is active and ready for input.
    static void ClickButton(const String& btnName);
    /// Waits for a state whose ">"-joined path ends with `stateName`.
    static void WaitForNavStateEnter(const String& stateName);
    /// Waits for any state to be entered; gives its path.
    static String WaitForNextNavStateEnter();
    /// The path of the base graph's active state.
    static String QueryCurrentNavState();
    static void WaitForPanelLoaded(const String& panelId);
    static void WaitForPanelUnloaded(const String& panelId);
    static bool QueryIsPanelRequestActive(const String& panelId);
    static void WaitForGameEvent(GameEvent gameEvent);
    /// Plays the stored account `userName`, else the last whose name starts with the prefix, else creates one; true
    /// when the user existed.
    static bool LoginAsOrCreateNewDialog(const String& userName, const String& prefixToUse);
    /// Taps the world object at the path (its nearest selectable entity).
    static void TapSelectableEntry(const String& gameObjectName);
    static void TapDeselect();
    /// Selects the sector on the galaxy map, by its name with or without "sec_".
    static void SelectSector(const String& sectorName);
    static void DeselectSector();
    static void SkipVideo();
    static void ClickAndroidBackButton();
    static Ref<IServiceContext> GetServiceContext();
    static bool AllianceExistsInList(const String& allianceName);
    static String GetAllianceLeaderIdInList(const String& allianceName);
    static int32_t GetAllianceListPageCount();
    static void WaitUntilAllianceListReady();
    /// Once no loading has been reported for half a second.
    static void WaitUntilLoadingCompleted();
    static void WaitUntilFakeFleetArrives(int32_t oldTravellingFleetCount);
    static void WaitUntilSectorIsReady();
    static bool ConflictMailExists();
    /// Scrolls the list at `scrollName` until the object at `scrollTo` shows: up to the top, then down page by page.
    static void Scroll(const String& scrollName, const String& scrollTo);

    static void StartCustomPerfMon(const String& blockName);
    static void StopCustomPerfMon(const String& blockName);
    /// The framework's performance monitor and the game's custom block together.
    static void StartBothPerfMons(const String& blockName);
    static void StopBothPerfMons(const String& blockName);

    /// A sector's name as the galaxy map's objects carry it: lower case, "sec_" in front unless it is there.
    static String CompleteSectorName(const String& sectorName);
};

}  // namespace Brask::Automation
