/*
 * Turns each call of a test into messages to the game and waits for the answers. Commands go
 * through three small helpers that send under a name and then receive under the same name: one
 * matches the answer by a key, one takes any answer, and one converts it to a type. Pure waits
 * skip the sending and go straight to `Receive` with a filter. The class holds no state, so the
 * order of the calls alone decides which answer each one gets.
 */
#include "automation/taf_brask.h"

#include "core/format.h"
#include "foundation/service_context.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

using Taf::MessageFilter;
using Taf::TAFCore;

/// Any answer whose first argument is text ending with `suffix`; another kind throws, as a key filter does.
MessageFilter EndsWith(const String& command, const String& suffix) {
    // Compares text, not whole path segments: "Base" accepts "Base>BaseActive>DefaultBase" as well
    // as a path whose last state is "Base". The lambda holds its own copy of the suffix, so the
    // filter stays valid after this function returns.
    return {.Accepts =
                [suffix](const Values& args) {
                    // Checked first because `front()` on an empty list is undefined.
                    if (args.empty()) throw OutOfRangeError("The answer has no arguments");
                    return args.front().As<String>().EndsWith(suffix);
                },
            .Description = Format("{0}( stateName=\"{1}\" )", command, suffix)};
}

// Unlike `EndsWith`, this asks for equality, on a first argument read as a `GameEvent`.
MessageFilter IsEvent(GameEvent gameEvent) {
    return {.Accepts =
                [gameEvent](const Values& args) {
                    if (args.empty()) throw OutOfRangeError("The answer has no arguments");
                    return args.front().As<GameEvent>() == gameEvent;
                },
            .Description = Format("WaitForGameEvent( gameEvent=\"{0}\" )", gameEvent)};
}

/// Sends the command and waits for the answer whose first argument is the key.
void SendKeyed(const char* name, const String& keyName, const String& key, Values args) {
    // The key serves only the filter and is not added to `args`, so the caller must put it there
    // too. The game has to answer with exactly the same text, or the wait does not end on that
    // answer.
    TAFCore::Send(name, std::move(args));
    TAFCore::Receive(name, MessageFilter::FirstArgumentIs(name, keyName, key));
}

// Takes the next answer under the name without looking at its arguments. The callers that drop the
// result use it only to block until the game has answered.
Values SendAny(const char* name, Values args = {}) {
    TAFCore::Send(name, std::move(args));
    return TAFCore::Receive(name);
}

// `T` must be the type that the game answers with, since nothing in the call itself tells the game
// what is expected.
template <class T>
T SendFor(const char* name, Values args = {}) {
    TAFCore::Send(name, std::move(args));
    return TAFCore::Receive<T>(name);
}

}  // namespace

void TAFBrask::ClickButton(const String& btnName) {
    SendKeyed(MsgClickButton, "btnName", btnName, {btnName});
}

void TAFBrask::WaitForNavStateEnter(const String& stateName) {
    TAFCore::Receive(MsgNavStateEnter, EndsWith("WaitForNavStateEnter", stateName));
}

String TAFBrask::WaitForNextNavStateEnter() {
    // The answer is consumed, so a later `WaitForNavStateEnter` for the same entry does not see
    // it. `QueryCurrentNavState` asks for the active state instead of waiting for a change.
    return TAFCore::Receive<String>(MsgNavStateEnter);
}

String TAFBrask::QueryCurrentNavState() {
    return SendFor<String>(MsgCurrentNavState);
}

void TAFBrask::WaitForPanelLoaded(const String& panelId) {
    TAFCore::Receive(MsgPanelLoaded, MessageFilter::FirstArgumentIs("WaitForPanelLoaded", "panelId", panelId));
}

void TAFBrask::WaitForPanelUnloaded(const String& panelId) {
    TAFCore::Receive(MsgPanelUnloaded, MessageFilter::FirstArgumentIs("WaitForPanelUnloaded", "panelId", panelId));
}

bool TAFBrask::QueryIsPanelRequestActive(const String& panelId) {
    return SendFor<bool>(MsgPanelRequestIsActive, {panelId});
}

void TAFBrask::WaitForGameEvent(GameEvent gameEvent) {
    TAFCore::Receive(MsgGameEvent, IsEvent(gameEvent));
}

bool TAFBrask::LoginAsOrCreateNewDialog(const String& userName, const String& prefixToUse) {
    return SendFor<bool>(MsgLoginAs, {userName, prefixToUse});
}

void TAFBrask::TapSelectableEntry(const String& gameObjectName) {
    SendKeyed(MsgTapSelectableEntry, "gameObjectName", gameObjectName, {gameObjectName});
}

void TAFBrask::TapDeselect() {
    SendAny(MsgTapDeselect);
}

void TAFBrask::SelectSector(const String& sectorName) {
    // The completed name is both sent and used as the key: "Karsek" goes out as "sec_karsek", and
    // the answer is matched against that, not against the caller's spelling.
    const String complete = CompleteSectorName(sectorName);
    SendKeyed(MsgSelectSector, "sectorName", complete, {complete});
}

void TAFBrask::DeselectSector() {
    SendAny(MsgDeselectSector);
}

void TAFBrask::SkipVideo() {
    SendAny(MsgSkipVideo);
}

void TAFBrask::ClickAndroidBackButton() {
    SendAny(MsgClickAndroidBackButton);
}

Ref<IServiceContext> TAFBrask::GetServiceContext() {
    return SendFor<Ref<IServiceContext>>(MsgGetServiceContext);
}

bool TAFBrask::AllianceExistsInList(const String& allianceName) {
    return SendFor<bool>(MsgAllianceExistsInList, {allianceName});
}

String TAFBrask::GetAllianceLeaderIdInList(const String& allianceName) {
    return SendFor<String>(MsgGetAllianceLeaderIdInList, {allianceName});
}

int32_t TAFBrask::GetAllianceListPageCount() {
    return SendFor<int32_t>(MsgGetAllianceListPageCount);
}

void TAFBrask::WaitUntilAllianceListReady() {
    SendAny(MsgWaitUntilAllianceListReady);
}

void TAFBrask::WaitUntilLoadingCompleted() {
    // The half second travels to the game as an argument; it is not a limit on the `Receive` here.
    SendAny(MsgWaitUntilLoadingCompleted, {Make<Timeout>(TimeSpan::FromSeconds(0.5))});
}

void TAFBrask::WaitUntilFakeFleetArrives(int32_t oldTravellingFleetCount) {
    SendAny(MsgWaitUntilFakeFleetArrives, {oldTravellingFleetCount, Make<Timeout>(TimeSpan::FromSeconds(2))});
}

void TAFBrask::WaitUntilSectorIsReady() {
    SendAny(MsgWaitUntilSectorIsReady);
}

bool TAFBrask::ConflictMailExists() {
    return SendFor<bool>(MsgConflictMailExists);
}

void TAFBrask::Scroll(const String& scrollName, const String& scrollTo) {
    // The answer is matched by the list's name alone, so it does not tell which target was
    // scrolled to.
    SendKeyed(MsgScroll, "scrollName", scrollName, {scrollName, scrollTo, Make<ScrollData>()});
}

void TAFBrask::StartCustomPerfMon(const String& blockName) {
    SendAny(MsgStartPerfMon, {blockName});
}

void TAFBrask::StopCustomPerfMon(const String& blockName) {
    SendAny(MsgStopPerfMon, {blockName});
}

void TAFBrask::StartBothPerfMons(const String& blockName) {
    // The framework's block opens first, so it includes the wait for the game to confirm the
    // custom block. On stopping it also closes first, which keeps the stop command's round trip
    // out of it.
    Taf::TAF::StartPerformanceMonitor(blockName);
    StartCustomPerfMon(blockName);
}

void TAFBrask::StopBothPerfMons(const String& blockName) {
    Taf::TAF::StopPerformanceMonitor(blockName);
    StopCustomPerfMon(blockName);
}

String TAFBrask::CompleteSectorName(const String& sectorName) {
    // Lower-casing comes first so that "SEC_Karsek" is recognised and gives "sec_karsek", the same
    // as "Karsek". A completed name passes through unchanged, so completing twice does no harm.
    String name = ToLower(sectorName);
    return name.Contains("sec_") ? name : "sec_" + name;
}

}  // namespace Brask::Automation
