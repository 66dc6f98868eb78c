/*
 * Replaces services that the game reaches through interfaces with doubles in memory that a test
 * can read and drive. What the code under test asks for lands in public containers, counters and
 * flags, where the test looks it up. To make the next thing happen, the test sets a public field
 * or calls a method such as Press, Answer or SetMode. Methods that record nothing do nothing or
 * return a fixed neutral value, and drop the callbacks they are given. The doubles share no state
 * with one another, and they take no locks, so a test must not use one from two threads at once.
 */
#pragma once

#include "components/definitions/loot.h"
#include "components/messages/session.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/property_block.h"
#include "network/http/i_http_request_service.h"
#include "network/stomp/i_websocket_service.h"
#include "network/view/i_view_service.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "server_api/requests/i_mail_requests.h"
#include "services/account/auth/brask_account.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/game/requirements/dynamic_amount_service.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

/// Holds a session and, when given one, the SDK facade; it knows nothing else about the player. Tests may derive to
/// know a little more.
class SessionOnlyAuthService : public IAuthService {
public:
    // Null unless the test sets it; TesselWrapper() hands out whatever stands here.
    Ref<TesselWrapperBase> Wrapper;

    Ref<SessionData> CurrentSession() const override { return m_session; }
    // Replaces the session held before, also with null, and tells nobody: code that reacts to a
    // new session must be prompted by the test.
    void SetCurrentSession(Ref<SessionData> session) override { m_session = std::move(session); }

    // The empty braces give each return type its neutral value: false for a bool, null for a Ref,
    // an empty String or an empty list. So this service is not ready, has no conflict and knows no
    // account.
    bool IsReady() const override { return {}; }
    Ref<IPlatformLogin> PlatformLogin() const override { return {}; }
    Ref<TesselWrapperBase> TesselWrapper() const override { return Wrapper; }
    String EmailAddress() const override { return {}; }
    void SetEmailAddress(String) override {}
    bool AutoResolveConflict() const override { return {}; }
    void SetAutoResolveConflict(bool) override {}
    bool HasAuthConflict() const override { return {}; }
    std::vector<Ref<BraskAccount>> Accounts() const override { return {}; }
    // No account is made, and the caller gets null. A test whose code goes on to use the new
    // account has to override this.
    Ref<BraskAccount> CreateBraskAccountLocally(const String&, const String&) override { return {}; }
    Ref<BraskAccount> CreateFTUEAccountLocally(const String&) override { return {}; }
    void SaveAccountCacheToDisk() override {}
    void ClearAccountCache() override {}
    void Logout() override {}
    String GetActivePersonaId() const override { return {}; }
    void UpdateAccountCacheWithSession(const Ref<BraskAccount>&, const Ref<SessionData>&) override {}
    void UpdateAccountAvatar(const Ref<BraskAccount>&, const String&) override {}
    Ref<BraskAccount> GetAccountWithUsername(const String&) const override { return {}; }
    Ref<BraskAccount> GetCurrentFTUEAccount() const override { return {}; }
    bool IsLoggedIntoHubline() const override { return {}; }
    // The callback is not kept and the listener returned is null, so no status update arrives
    // through this service.
    Ref<StatusUpdateListener> AddKeymarkStatusUpdateListener(
        const TesselBridge_KeymarkService::StatusUpdateCallback&) override {
        return {};
    }
    void RemoveKeymarkStatusUpdateListener(const Ref<StatusUpdateListener>&) override {}
    void AddRefAuthConflictAuthenticateCallback(const ConflictCallback&) override {}
    void RemoveRefAuthConflictAuthenticateCallback(const ConflictCallback&) override {}
    void AddRefAuthConflictIgnoreCallback(const ConflictCallback&) override {}
    void RemoveRefAuthConflictIgnoreCallback(const ConflictCallback&) override {}
    // None of the login callbacks is run, neither for success nor for an error, so a login started
    // here stays without an outcome. The same goes for the two actions of Reauthenticate.
    void LoginWithKivoAccount(LoginCallback, Action, LoginCallback, LoginErrorCallback) override {}
    String Identifier() const override { return {}; }
    void SetIdentifier(String) override {}
    void ClearIdentifier() override {}
    bool HasAccountData() const override { return {}; }
    void Reauthenticate(Action, Action) override {}
    bool IsCurrentUserInFTUE() override { return {}; }
    bool IsFTUEEnabled() const override { return {}; }
    void RemoveFTUEAccount() override {}
    void CheckPlayerLoginReward() override {}
    void ClearAuthConflict() override {}
    void ResolveTesselConflict(const Ref<TesselBridge_KeymarkRefAuthResolver>&) override {}
    bool HasAttemptedAutoPlatformLogin() const override { return {}; }
    void AttemptAutoPlatformLogin() override {}

private:
    Ref<SessionData> m_session;
};

/// Keeps the open loading-screen requests, and shows nothing.
class RecordingTransitions final : public ITransitionCoordinatorService {
public:
    // The action that comes with the request is dropped. Open is a set while Registered is a list:
    // an id registered twice stands once in Open, so one withdrawal closes it, but twice in
    // Registered.
    void RegisterLoadingScreenRequest(TransitionId id, Action) override {
        Open.Add(id);
        Registered.push_back(id);
    }
    void UnregisterLoadingScreenRequest(TransitionId id) override { Open.Remove(id); }
    // Forgets the open requests but keeps Registered, so a test can still see after a reset what
    // had been asked for.
    void Reset(bool immediate) override {
        Open.Clear();
        Resets.push_back(immediate);
    }
    // This and the next two questions have one answer: the loading screen is up, and hides the
    // scene, for as long as at least one request is open.
    bool IsLoadingScreenActive() const override { return !Open.IsEmpty(); }
    bool IsAnyLoadingScreenActive() const override { return !Open.IsEmpty(); }
    bool IsGameSceneInvisible() const override { return !Open.IsEmpty(); }
    std::vector<TransitionId> OpenRequests() const override { return Open.ToVector(); }

    Set<TransitionId> Open;
    /// Every request made, in order, also those withdrawn since.
    std::vector<TransitionId> Registered;
    /// Whether each reset was immediate, in order.
    std::vector<bool> Resets;
};

/// Keeps the requested panels, and shows nothing.
class RecordingPanels final : public IUIPanelService {
public:
    // The panel counts as displayed from this call on, with no loading or opening in between.
    // Requests counts repeats too: one panel asked for twice leaves one id in Open and Requests at
    // 2.
    void RequestPanelActivation(int, const PanelPlacement& placement) override {
        Open.Add(placement.PanelId);
        ++Requests;
    }
    // HiddenAtOnce is overwritten by each call, even for a panel that was not open, so a test
    // should read it before the next panel is hidden.
    void UnregisterPanelRequest(int, const String& id, bool immediate) override {
        Open.Remove(id);
        HiddenAtOnce = immediate;
    }
    // These questions all look at Open alone. A panel is either fully there or gone, and setting
    // InTransition does not change their answers.
    bool IsPanelDisplayed(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelDisplayedOrPreparingForDisplay(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelDisplayedAndNotAnimatingOut(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelDisplayedAndNotAnimating(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelRequestedAndNotAnimatingOut(std::string_view id) const override { return Open.Contains(id); }
    bool IsPanelRequestActive(const String& id) const override { return Open.Contains(id); }

    void RequestPanelSuspension(int, const String&, bool) override {}
    // Activating a panel directly leaves Open as it is and does not run the initializer; a panel
    // gets into Open through RequestPanelActivation.
    void ActivatePanel(const PanelPlacement&, bool, PanelInitializer) override {}
    void DeactivatePanel(const String&, bool) override {}
    bool AreAnyPanelsInTransition() const override { return InTransition; }
    void RegisterPanelProvider(const Ref<IPanelProvider>& provider) override {
        // Notes just whether there was a provider, not which, and so keeps no reference to it. A
        // null one adds false to the list.
        ProvidersRegistered.push_back(provider != nullptr);
    }
    // Records the call and leaves Open alone, unlike the reset of RecordingTransitions, so the
    // panels still count as displayed afterwards.
    void Reset(bool skipAnimations) override { Resets.push_back(skipAnimations); }
    void SoftReset() override {}
    Ref<IPanelProvider> GetPanelProvider() const override { return nullptr; }
    Ref<IPanelGroup> CreatePanelGroup(IServiceContext& services, const std::vector<String>& panelIds,
                                      const std::vector<String>& providerClasses) override {
        // Builds a real panel group rather than a double, because code that asks for a group goes
        // on to use it. The data providers are added before the caller sees it.
        auto group = BraskPanelGroup::Create(services, panelIds);
        group->AddDataProviders(providerClasses);
        return group;
    }

    Set<String> Open;
    // Counts activation requests and does not go down when a panel is hidden.
    int Requests = 0;
    /// How the last panel was hidden.
    bool HiddenAtOnce = false;
    // Set by the test to act out a moment in which panels are moving; no method here changes it.
    bool InTransition = false;
    /// Whether each reset skipped the animations, and whether each provider registered was one, in order.
    std::vector<bool> Resets;
    std::vector<bool> ProvidersRegistered;
};

/// Keeps the open message boxes, and shows nothing.
class RecordingPopups final : public IUIPopupService {
public:
    /// The box that has been open for longest.
    const MessageBoxOptions& Front() const { return Open.At(At(Open.Keys(), 0)); }
    /// Presses one of its buttons, which closes it.
    void Press(int button) {
        // The id is taken before the callback runs, as the callback may open a further box. The
        // box that was pressed is then the one removed, and the new one stays.
        const int id = At(Open.Keys(), 0);
        // Needs an open box that has a button at this index. The box is still in Open while its
        // callback runs, so IsPopupActive is true for it until the callback returns.
        At(Front().Options, button).ButtonCallback();
        Open.Remove(id);
    }

    int ActivateGenericMessageBox(MessageBoxOptions options) override {
        // The counter goes up before it is used, so the first id is 1. All popups draw from this
        // one counter, which keeps the ids of boxes and of other popups apart.
        Open.Add(++m_lastId, std::move(options));
        return m_lastId;
    }
    // Looks among the message boxes first and among the other popups only if the id was not there.
    // An id stands in at most one of the two, so one removal is enough. False means that nothing
    // was open under it.
    bool DeactivatePopup(UILayerId, int id) override { return Open.Remove(id) || OpenPopups.Remove(id); }
    void DeactivateAllPopups() override { Reset(); }
    // Closes what is open without pressing any button. The records in Toggles, Activated and
    // QuitReasons stay, and so does the counter, so a later popup does not get an id that was
    // given out before the reset.
    void Reset() override {
        Open.Clear();
        OpenPopups.Clear();
    }
    bool IsPopupActive(int id) const override { return Open.Contains(id) || OpenPopups.Contains(id); }
    bool IsPopupDisplayed(int id) const override { return IsPopupActive(id); }
    bool IsAnyPopupActive() const override { return !Open.IsEmpty(); }

    /// Opens it like a message box, and keeps the toggle.
    int ActivateRememberPrefMessageBox(MessageBoxOptions options, RememberPrefOptions rememberPref) override {
        // The toggle is filed under the id that the next line is about to give out. With m_lastId
        // at 4, the toggle goes under 5 and the box then becomes 5. Nothing may take an id between
        // the two lines, or the toggle would belong to another box.
        Toggles.Add(m_lastId + 1, std::move(rememberPref));
        return ActivateGenericMessageBox(std::move(options));
    }
    // No text dialog opens and no id is used up; the caller gets the value for no popup.
    int ActivateGenericTextInputDialog(TextInputDialogOptions) override { return INVALID_ID; }
    int ActivateQuitConfirmationPopup(String reason) override {
        // Records the reason and gives out an id, but opens nothing: IsPopupActive is false for
        // that id from the start.
        QuitReasons.push_back(std::move(reason));
        return ++m_lastId;
    }
    /// Keeps the notice's two ways out, which the test takes.
    int ActivateBannedPlayerPopup(UILayerId, Ref<PlayerTOSStateData>, Action onBannedOrSuspended,
                                  Action onWarned) override {
        // A later notice replaces the two actions of an earlier one. The id given out is in
        // neither set of open popups, so the notice does not count as active.
        BannedOrSuspended = std::move(onBannedOrSuspended);
        Warned = std::move(onWarned);
        return ++m_lastId;
    }
    int ActivatePopup(const String&, UILayerId, Ref<BraskPopupInitializationDetails> details, PopupPosition) override {
        // The details go on the list as they come, also when they are null, and stay there after
        // the popup closes. The popup's name, layer and position are not kept.
        Activated.push_back(std::move(details));
        OpenPopups.Add(++m_lastId);
        return m_lastId;
    }
    bool AreAnyPopupsInTransition() const override { return InTransition; }
    void RegisterPopupProvider(const Ref<IPopupProvider>&) override {}

    Map<int, MessageBoxOptions> Open;
    Map<int, RememberPrefOptions> Toggles;
    /// The details of every popup that was asked for by its id, and the ids of those still open.
    std::vector<Ref<BraskPopupInitializationDetails>> Activated;
    // Kept apart from Open because these popups have no message box options that Front and Press
    // could work on.
    Set<int> OpenPopups;
    /// Why the question whether to quit was asked, each time.
    std::vector<String> QuitReasons;
    // Both are empty until a notice has been asked for, so a test should call them only after
    // that.
    Action BannedOrSuspended;
    Action Warned;
    bool InTransition = false;

private:
    int m_lastId = 0;
};

/// Keeps the navigation requests, accepts them unless told not to, and moves no graph. Tests that need to stand in a
/// state derive and fill the stack.
class RecordingNavigation : public INavigationService {
public:
    /// The property block that navigation hands to states; none unless given.
    explicit RecordingNavigation(Ref<Brask::PropertyBlock> block = nullptr) : m_block(std::move(block)) {}

    bool HandleNavigationRequest(String transitionName) override {
        // The request is recorded before the answer is given, so refused ones are in the list as
        // well.
        Requests.push_back(std::move(transitionName));
        return Accept;
    }
    // A request that comes as an object is turned down and not recorded, whatever Accept says.
    // Only transitions asked for by name show in Requests.
    bool HandleNavigationRequest(const Ref<NavigationRequest>&) override { return false; }
    bool DispatchStateEvent(int, const Values&) override { return false; }
    // There are no graphs and no states behind this navigation, so every lookup gives null; the
    // stack below is what a derived class can fill.
    Ref<Navspace> GetNavspace(std::string_view) const override { return nullptr; }
    Ref<StatelyState> GetCurrentState(std::string_view) const override { return nullptr; }
    Ref<StatelyState> GetDefaultBaseState() const override { return nullptr; }
    Ref<StatelyState> GetDefaultSectorState() const override { return nullptr; }
    Ref<StatelyState> GetDefaultGalaxyState() const override { return nullptr; }
    void RegisterWithServices(IServiceContext&) override {}
    bool OnError(const Ref<ErrorInfo>&) override { return false; }
    bool TriggerHierarchicalStateEvent(const Ref<Navigation::StateEvent>&) override { return false; }
    const std::vector<Ref<HierarchicalNavigationState>>& HierarchichalStateStack() const override { return m_stack; }
    const Ref<Brask::PropertyBlock>& PropertyBlock() const override { return m_block; }

    std::vector<String> Requests;
    bool Accept = true;

protected:
    // Protected so that a derived class can put states on it; empty until one does.
    std::vector<Ref<HierarchicalNavigationState>> m_stack;

private:
    Ref<Brask::PropertyBlock> m_block;
};

/// A navigation that stands on whatever screens the test puts it.
class StandingNavigation final : public RecordingNavigation {
public:
    // Brings an empty property block by default where the base class has none, so that code which
    // reads or sets navigation properties finds a block.
    explicit StandingNavigation(Ref<Brask::PropertyBlock> block = Make<Brask::PropertyBlock>())
        : RecordingNavigation(std::move(block)) {}

    void StandIn(std::vector<Ref<HierarchicalNavigationState>> stack) {
        // The stack is in place before the event is raised, so a listener that reads it on the
        // event sees the new screens. The event names the "base" graph whatever the stack holds,
        // and its other two arguments are null, so listeners must take the state from the stack.
        m_stack = std::move(stack);
        NavspaceStateChanged.Raise("base", nullptr, nullptr);
    }
};

/// Keeps each request, for the test to answer.
class PendingRequests final : public IHTTPRequestService {
public:
    // One request with its three possible ends, of which the test picks one. The method,
    // parameters, headers and body are not kept.
    struct Request {
        String EndPoint;
        OnRequestFinishedDelegate Finished;
        OnRequestErrorDelegate Error;
        OnRequestFailedDelegate Failed;
    };

    void SendRequest(const String& endPoint, Engine::HttpMethod, const NameValueCollection&, const NameValueCollection&,
                     OnRequestFinishedDelegate finished, OnRequestErrorDelegate error,
                     OnRequestFailedDelegate failed) override {
        // The new request goes to the end of the list, so the front is the oldest and requests are
        // answered in the order they were sent.
        Sent.push_back({endPoint, std::move(finished), std::move(error), std::move(failed)});
    }
    void SendRequestWithBody(const String& endPoint, Engine::HttpMethod method, const NameValueCollection& parameters,
                             const NameValueCollection& headers, OnRequestFinishedDelegate finished,
                             OnRequestErrorDelegate error, OnRequestFailedDelegate failed,
                             const nlohmann::ordered_json&) override {
        // Passes everything on but the body, so a request with a body waits in the same queue as
        // one without, and the test cannot tell them apart.
        SendRequest(endPoint, method, parameters, headers, std::move(finished), std::move(error), std::move(failed));
    }
    void SendRequestWithRawBody(const String& endPoint, Engine::HttpMethod method,
                                const NameValueCollection& parameters, const NameValueCollection& headers,
                                OnRequestFinishedDelegate finished, OnRequestErrorDelegate error,
                                OnRequestFailedDelegate failed, const String&) override {
        SendRequest(endPoint, method, parameters, headers, std::move(finished), std::move(error), std::move(failed));
    }
    void DefaultRequestFailedHandler(const Ref<Engine::HttpRequest>&) override {}

    /// Answers the oldest request.
    void Answer(int status, std::string_view json) {
        // Taken out of the list before its callback runs, because the callback may send another
        // request, which would change the list meanwhile. There must be a request waiting: front()
        // on an empty vector is undefined.
        const Request request = Sent.front();
        Sent.erase(Sent.begin());
        // Only status 200 goes to Finished. Any other status, such as 404 but also 204, goes to
        // Error, with the same response and a request made anew from the endpoint.
        const auto response = Make<Engine::HttpResponse>(status, json);
        (status == 200 ? request.Finished : request.Error)(Make<Engine::HttpRequest>(request.EndPoint), response);
    }
    /// The oldest request gets no answer.
    void Drop() {
        // Like Answer, this needs a waiting request and takes it out first. Failed gets no
        // response, since none came, which sets it apart from a status that reports an error.
        const Request request = Sent.front();
        Sent.erase(Sent.begin());
        request.Failed(Make<Engine::HttpRequest>(request.EndPoint));
    }

    std::vector<Request> Sent;
};

/// Keeps the links that were followed, and follows none.
class RecordingLinks final : public INavigationFlowService {
public:
    // The link is kept as it was written, without being parsed, and no flow begins, so IsInFlow
    // stays false afterwards.
    void Goto(const String& gotoLink) override { Links.push_back(gotoLink); }
    void CancelFlows(bool) override {}
    bool IsInFlow() const override { return false; }
    Ref<IFlow> BuildGotoFlow(std::string_view) override { return nullptr; }
    std::optional<NavigationLinkData> GetLinkData(std::string_view) const override { return std::nullopt; }

    std::vector<String> Links;
};

/// Holds every use until the test answers it.
class HeldConsumables final : public IConsumableRequestsService {
public:
    // UseConsumable fills this by position, so the order of the fields matters. Parameters stands
    // last here although it comes before the callbacks in the call.
    struct Use {
        String Item;
        String Target;
        Action Succeed;
        Delegate<void(const String&)> Fail;
        Map<String, String> Parameters;
    };
    // Any consumable may be used on any target. The String that the caller passes for writing is
    // left as it was.
    bool CanUseConsumable(const Ref<ConsumableData>&, ConsumableTargetEntityType, const EntityId&,
                          const Map<String, String>&, String&) const override {
        return true;
    }
    void UseConsumable(const String& item, ConsumableTargetEntityType, const String& target,
                       const Map<String, String>& parameters, int, Action success,
                       Delegate<void(const String&)> failure) override {
        // Neither callback has run when this returns; the test calls Succeed or Fail on the entry.
        // The entry stays in Uses after that, so a test that goes on has to look at the right
        // index.
        Uses.push_back({item, target, std::move(success), std::move(failure), parameters});
    }
    std::vector<Use> Uses;
};

/// First-session accounts in memory; setting one up for an account only makes it current, named and of the account's
/// faction.
class FirstSessionAccounts final : public IFTUEAccountService {
public:
    // Stays empty, as nothing here adds to it: setting up an account fills Current and not this
    // map.
    const Map<String, Ref<FTUEAccount>>& Accounts() const override { return m_accounts; }
    Ref<FTUEAccount> GetCurrentFTUEAccount() const override { return Current; }
    void ClearCurrentFTUEAccount() override { Current = nullptr; }
    void RemoveFTUEAccount(const String&) override {}
    Ref<FTUEAccount> CreateFTUEAccount(const String&) override { return nullptr; }
    void SaveFTUEAccountCacheToDisk() override {}
    // Only counts the call; Current remains what it was.
    void ClearFTUEAccountCache() override { ++CacheClears; }
    void SetupFTUEForAccount(const Ref<BraskAccount>& account) override {
        // Makes a new object each time, so a second setup for the same account replaces Current
        // instead of returning to it. The account must not be null, as its name and faction are
        // read at once.
        Current = Make<FTUEAccount>();
        Current->Username = account->Username;
        Current->Faction = account->Faction;
    }
    void SaveFTUEStateToDisk(const Ref<FTUEPlayerContent>&, const Ref<FTUEGalaxyContent>&) override {}
    // Leaves both references as the caller passed them, so nothing is loaded.
    void GetFTUEStateData(Ref<FTUEPlayerContent>&, Ref<FTUEGalaxyContent>&) override {}

    Ref<FTUEAccount> Current;
    int CacheClears = 0;

private:
    Map<String, Ref<FTUEAccount>> m_accounts;
};

/// Gives for each dynamic reward a thousand credits times the value cached for its rule, and nothing for a rule
/// without one, so that what shows is worked out with the values that the caller handed over.
class CachedValueRewards final : public IDynamicAmountService {
public:
    // Rules and single amounts come out as 0 here; GetRewards is the one method that works
    // something out.
    float EvaluateRule(const String&) const override { return 0; }
    float ProcessRule(const String&) override { return 0; }
    void RemoveProcessRule(const String&) override {}
    void RemoveProcessRules(const std::vector<String>&) override {}
    int64_t GetAmount(const DynamicAmountData&, const CachedDynamicRules&) const override { return 0; }
    std::vector<Ref<ItemWithAmountData>> GetRewards(const std::vector<Ref<DynamicRuleRewardsData>>& data,
                                                    const CachedDynamicRules& cached) const override {
        std::vector<Ref<ItemWithAmountData>> items;
        for (const auto& each : data) {
            // A null entry is skipped like a rule without a cached value. The check is on the
            // pointer, so a cached value of 0 still gives an item, with an amount of 0.
            const float* value = each ? cached.Find(each->Rule) : nullptr;
            if (!value) continue;
            auto& item = items.emplace_back(Make<ItemWithAmountData>());
            item->Item = "credits";
            // Rounded to the nearest whole credit: a cached 2.5 gives 2500, and 0.0004 gives 0.4,
            // which becomes 0.
            item->Amount = std::lround(*value * 1000);
        }
        return items;
    }
    Ref<DynamicRuleData> GetRuleData(const String&) const override { return nullptr; }
};

/// Keeps the mails marked as received, and sends nothing.
class RecordingMailRequests final : public IMailRequests {
public:
    // The id is noted whatever the flag says, and once for each call, so a mail marked twice
    // stands in the list twice.
    void SetReceivedByClient(IServiceContext&, const String& id, bool) override { Received.push_back(id); }
    void DeleteMessage(IServiceContext&, const String& id) override { Deleted.push_back(id); }
    void SetReadMessage(IServiceContext&, const String&, bool) override {}
    void SetSaveMessage(IServiceContext&, const String&, bool) override {}
    void ClaimGifts(IServiceContext&, const String&) override {}

    std::vector<String> Received;
    std::vector<String> Deleted;
};

/// A push channel whose state the test sets, and whose events it raises.
class SocketStandIn final : public IWebsocketService {
public:
    void SetMode(WebSocketMode mode) {
        // The status changes before the event goes out, so a listener that asks the service gets
        // the same mode as the one it was handed. The event is raised even when the mode is the
        // one already set.
        m_status.Mode = mode;
        OnSocketStatusChanged.Raise(m_status);
    }

    WebSocketStatus SocketStatus() const override { return m_status; }
    // Any mode other than Connected counts as having no connection.
    bool HasWebsocketConnection() const override { return m_status.Mode == WebSocketMode::Connected; }
    bool SupportsLogging() const override { return false; }
    int Latency() const override { return -1; }
    void RequestConnection() override {}
    void Disconnect() override {}
    // Subscribing and unsubscribing leave no trace: Subscriptions() stays as it was created.
    void StompSubscribe(const String&, const String&) override {}
    void StompUnsubscribe(const String&) override {}
    void StompSend(Map<String, String>, const String&) override {}
    const SubscriptionCounts& Subscriptions() const override { return m_subscriptions; }

private:
    WebSocketStatus m_status;
    SubscriptionCounts m_subscriptions;
};

/// Counts the governance summary subscriptions that screens hold, per sector; keeps, in order, the space-node and
/// asteroid-field subscriptions asked for, and logs the alliance and special project ones ("+id", "-id"); the rest of
/// the views do nothing.
class CountingViews final : public IViewService {
public:
    void SubscribeToSectorGovernanceSummary(const String& sectorId) override {
        // Two tallies move here: the sector's own, which a leave takes down again, and the total
        // of subscriptions made, which only grows. Two subscriptions and one leave give 1 and 2.
        ++Governance.GetOrAdd(sectorId);
        ++GovernanceSubscriptions;
    }
    // The tally has no floor at zero, so a sector left more often than it was entered shows a
    // count below what it began with.
    void UnsubscribeToSectorGovernanceSummary(const String& sectorId) override { --Governance.GetOrAdd(sectorId); }
    String SubscribedSectorId() const override { return Sector; }
    // Adds up the tallies of all sectors. A screen that leaves each sector it subscribed to brings
    // this back to the number from before it opened.
    int Held() const {
        int total = 0;
        for (const auto& [id, count] : Governance) total += count;
        return total;
    }
    void SubscribeToSpaceNode(const String& id) override { Asked.push_back("node " + id); }
    void UnsubscribeToSpaceNode(const String& id, bool clearData) override {
        // The wording tells the two kinds of leave apart: for id "7" the entry is "leave and clear
        // node 7" with clearData and "leave node 7" without.
        Asked.push_back((clearData ? "leave and clear node " : "leave node ") + id);
    }
    void SubscribeAsteroidField(const String& id) override { Asked.push_back("field " + id); }
    void UnsubscribeAsteroidField(const String& id) override { Asked.push_back("leave field " + id); }
    /// What was asked since the last time.
    std::vector<String> TakeAsked() { return std::exchange(Asked, {}); }
    // Alliances and special projects have a list each, so the order is kept within a list but not
    // between the two.
    void SubscribeToAlliance(const String& allianceId) override { Alliances.push_back("+" + allianceId); }
    void UnsubscribeToAlliance(const String& allianceId) override { Alliances.push_back("-" + allianceId); }
    void SubscribeToSpecialProject(const String& projectId) override { SpecialProjects.push_back("+" + projectId); }
    void UnsubscribeToSpecialProject(const String& projectId) override { SpecialProjects.push_back("-" + projectId); }

    Map<String, int> Governance;
    int GovernanceSubscriptions = 0;  ///< Ever made.
    // Set by the test, and not by subscribing: it is what SubscribedSectorId answers.
    String Sector;
    // Shared by nodes and asteroid fields, so their order among each other can be checked.
    // TakeAsked empties it, which lets a test look at one step at a time.
    std::vector<String> Asked;
    std::vector<String> Alliances, SpecialProjects;

    // The action is dropped, so code that goes on only once the views are set up does not get
    // there through this double.
    void Init(Action) override {}
    bool IsClosingSubscriptions() const override { return false; }
    void UnsubscribeAll() override {}
    void ExitAllViews() override {}
    // Views count as ready without having been entered, so code that waits for one goes on at
    // once. For the player's view a test can hold that back with PlayerReady.
    bool IsGalaxyViewReady() const override { return true; }
    void EnterSectorView(const String&) override {}
    bool IsSectorViewReady(const String&) const override { return true; }
    void UnsubscribeSector() override {}
    void SubscribeToMailbox() override {}
    void UnsubscribeToMailbox() override {}
    void SubscribeToPlayer(const String&) override {}
    bool IsPlayerReady(const String&) const override { return PlayerReady; }
    /// Whether the local player's own subscription has come.
    bool PlayerReady = true;
    void SubscribeToSectorOverview(const String&) override {}
    void UnsubscribeSectorOverview() override {}
    void SubscribeToGalaxy() override {}
    void UnsubscribeToGalaxy() override {}
    bool IsGalaxySubscribed() const override { return true; }
    void SubscribeToFaction(const String&) override {}
    void SubscribeToFleetPreview(const String&, const String&) override {}
    void UnsubscribeToFleetPreview(const String&) override {}
    void SubscribeToOperations() override {}
    void UnsubscribeToOperations() override {}
    // The channel's action is not kept, so neither an error nor a confirmation can come in through
    // this double.
    void SubscribeToErrorChannel(const String&, Action) override {}
    void SubscribeToConfirmationChannel(const String&, Action) override {}
    bool IsEntitySubscriptionReady(const EntityId&) const override { return true; }
};

}  // namespace Brask
