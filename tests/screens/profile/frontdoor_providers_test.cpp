/*
 * Checks the data providers behind the splash, sign-in, account picker, intro and profile creation
 * screens, with the network and the stored accounts under the test's control. The services
 * registered by the fixture record what a provider asks for and keep its callbacks; a test answers
 * by calling a kept callback or m_http->Answer. Open makes and initializes a provider, Raise and
 * TriggerAction play the player's part, and Text and Flag read what the screen would show.
 * Outcomes are judged by the recorded navigation requests, open transitions, popups and accounts.
 * Whatever a provider reads as it opens has to be set up before Open.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/application_state.h"
#include "boot/content/background_dlc_service.h"
#include "boot/flow/authentication_steps.h"
#include "boot/flow/bootflow_state.h"
#include "boot/frontend/faction_select_states.h"
#include "components/definitions/constants.h"
#include "components/definitions/factions.h"
#include "components/definitions/shared.h"
#include "components/messages/client_config.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_login_service.h"
#include "definitions/definition_database.h"
#include "engine/animation/animation_graph.h"
#include "engine/animation/animator.h"
#include "engine/net/http.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_template.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "network/http/http_request_service.h"
#include "network/settings/brask_client_config.h"
#include "screens/profile/frontend/account_menu_providers.h"
#include "screens/profile/frontend/ftue_intro_provider.h"
#include "screens/profile/frontend/login_providers.h"
#include "screens/profile/frontend/profile_creation_providers.h"
#include "screens/profile/frontend/sign_in_providers.h"
#include "screens/shared/profile/models/player_avatar_model.h"
#include "services/account/auth/brask_account.h"
#include "services/account/auth/i_platform_login.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/platform/system_status_service.h"
#include "services/game/settings/client_config_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/telemetry_recorder.h"
#include "states/i_application_state_service.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/popups/notice_popups.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using StepType = FTUEIntroStepData::StepTypeEnum;

/// An account cache in memory, with the first session switched on, and a login that the test answers.
/// The device's own sign-in, signed in until it is logged out.
class SignedInPlatform final : public IPlatformLogin {
public:
    void Login() override { SignedIn = true; }
    void Logout() override { SignedIn = false; }
    bool IsLoggedIn() const override { return SignedIn; }
    // Both questions are answered from the one flag, so a logout shows at once whichever of them
    // the menu asks.
    bool IsLoggedInAndAuthenticated() const override { return SignedIn; }
    String Description() const override { return "Play"; }
    String ErrorDomain() const override { return "play"; }
    String AuthFailedMsg() const override { return {}; }
    String SignInFailedMsg() const override { return {}; }

    bool SignedIn = true;
};

// Accounts live in a vector and the state of the sign-in in plain public fields, so a test can put
// the device into a situation by writing to them. Login requests are kept unanswered until the
// test calls one of the stored callbacks.
class DeviceAccounts final : public SessionOnlyAuthService {
public:
    Ref<IPlatformLogin> PlatformLogin() const override { return Platform; }
    // Null unless a test sets it before it opens the device account menu, and a menu opened
    // without it has no platform sign-in to show.
    Ref<IPlatformLogin> Platform;
    bool IsReady() const override { return Ready; }
    std::vector<Ref<BraskAccount>> Accounts() const override { return Cached; }
    Ref<BraskAccount> CreateBraskAccountLocally(const String& name, const String& faction) override {
        return Add(name, faction, false);
    }
    Ref<BraskAccount> CreateFTUEAccountLocally(const String& faction) override { return Add("FTUE", faction, true); }
    // The first cached account with InFTUE set counts as the first-session account, and null means
    // that there is none. Adding an account with the flag is therefore enough to put the device
    // into a first session.
    Ref<BraskAccount> GetCurrentFTUEAccount() const override {
        const auto found = std::ranges::find_if(Cached, [](const auto& account) { return account->InFTUE; });
        return found != Cached.end() ? *found : nullptr;
    }
    // Removes the accounts with the flag and leaves the others, so a profile that has just been
    // accepted stays in the cache: two accounts become one in the refused-profile test.
    void RemoveFTUEAccount() override {
        std::erase_if(Cached, [](const auto& account) { return account->InFTUE; });
    }
    bool IsLoggedIntoHubline() const override { return SignedIn; }
    String GetActivePersonaId() const override { return "persona-2"; }
    void SetEmailAddress(String address) override { Email = std::move(address); }
    String EmailAddress() const override { return Email; }
    void Logout() override { SignedIn = false; }
    void ClearAccountCache() override { Cached.clear(); }
    void ClearAuthConflict() override { ++ConflictsCleared; }
    // Only the newest callback is kept. When a second provider registers, StatusChanged reaches
    // that one alone, which the test of persona levels relies on as it opens one provider after
    // another.
    Ref<StatusUpdateListener> AddKeymarkStatusUpdateListener(
        const TesselBridge_KeymarkService::StatusUpdateCallback& callback) override {
        StatusChanged = callback;
        return Make<StatusUpdateListener>();
    }
    void RemoveKeymarkStatusUpdateListener(const Ref<StatusUpdateListener>& listener) override {
        // A null listener is not counted, so a provider that closes without having registered
        // leaves the count as it was.
        if (listener) ++ListenersRemoved;
    }
    int ListenersRemoved = 0;
    // Nothing is answered here. The four callbacks overwrite those of an earlier login and stay
    // callable after use, so a test can call two of them for one login, as it does for a warned
    // player.
    void LoginWithKivoAccount(LoginCallback onSuccess, Action onMissing, LoginCallback onNotActive,
                              LoginErrorCallback onError) override {
        OnSuccess = onSuccess;
        OnMissing = onMissing;
        OnNotActive = onNotActive;
        OnError = onError;
    }
    bool IsFTUEEnabled() const override { return FirstSession; }
    // Records the name and the avatar as one string, such as "FTUE dom_a", and does not write to
    // the account. A test that finds Avatar changed therefore sees the provider's own write.
    void UpdateAccountAvatar(const Ref<BraskAccount>& account, const String& avatar) override {
        SavedAvatars.push_back(fmt::format("{} {}", account->Username, avatar));
    }

    // The returned Ref shares the account with the cache, so a test can go on to fill in fields
    // such as BraskId or PersonaId and the provider will read them.
    Ref<BraskAccount> Add(const String& name, const String& faction, bool inFTUE) {
        auto account = Cached.emplace_back(Make<BraskAccount>());
        account->Username = name;
        account->Faction = faction;
        account->InFTUE = inFTUE;
        return account;
    }

    std::vector<Ref<BraskAccount>> Cached;
    bool SignedIn = false;
    String Email;
    TesselBridge_KeymarkService::StatusUpdateCallback StatusChanged;
    bool FirstSession = true;
    // False stands for a device whose accounts are still being read; the picker must not take an
    // empty list for "no accounts" until this is true.
    bool Ready = true;
    int ConflictsCleared = 0;
    std::vector<std::string> SavedAvatars;
    LoginCallback OnSuccess;
    Action OnMissing;
    LoginCallback OnNotActive;
    LoginErrorCallback OnError;
};

/// The SDK's sign-in by code, answered by the test.
class HeldCodes final : public EditorTesselWrapper {
public:
    // Every address is listed but only the newest callback is kept, so a test has to answer one
    // request before it triggers the next.
    void RegisterEmail(const String& email, const String&, const String&, const String&,
                       const Accounts::RequestCallback& callback) override {
        Sent.push_back(email);
        Registered = callback;
    }
    void LoginWithCode(const String&, const String& code, const Accounts::RequestCallback& callback) override {
        Codes.push_back(code);
        SignedIn = callback;
    }
    // Goes in as the second argument of a kept callback. A null error in that place means success.
    static Ref<TesselBridge_Error> Failure() {
        return Make<TesselBridge_Error>(TesselBridge_Error::Code::UNKNOWN, "refused");
    }

    std::vector<String> Sent;
    std::vector<String> Codes;
    Accounts::RequestCallback Registered;
    Accounts::RequestCallback SignedIn;
};

/// Fetches of the client configuration that the test ends.
class PendingConfigFetches final : public IClientConfigService {
public:
    // The provider goes on only when the test runs the callback, which makes the time between
    // login and configuration visible to a check.
    void RefreshClientConfig(Action callback) override { Waiting.push_back(std::move(callback)); }
    bool HasValidData() const override { return true; }
    void EnableTimer() override {}
    void DisableTimer() override {}
    std::vector<Action> Waiting;
};

/// Session requests that the test answers.
class PendingLogins final : public ILoginService {
public:
    void CreateAccountLocally(const String&, const String&) override {}
    // Answer(nullptr, nullptr) accepts the session, while a title and a message refuse it. Sent
    // lists every request, so its size shows whether a second press got through.
    void CreateGameSession(const Ref<BraskAccount>& account, ResultCallback callback) override {
        Sent.push_back(account);
        Answer = std::move(callback);
    }
    bool IsLoggedIntoGame() const override { return false; }
    void GenerateGameLoginTelemetry(const String& status, const String& code) override {
        Telemetry.push_back(fmt::format("login {} [{}]", status.View(), code.View()));
        // Called after the event has been listed, so the hook can look at both the telemetry and
        // what the provider has done so far.
        if (Told) Told();
    }
    void GenerateGameLogoutTelemetry(const String& reason, const String& code) override {
        Telemetry.push_back(fmt::format("logout {} [{}]", reason.View(), code.View()));
        if (Told) Told();
    }

    std::vector<std::string> Telemetry;
    /// Runs as each event is told, to see what happened before it.
    std::function<void()> Told;
    std::vector<Ref<BraskAccount>> Sent;
    ResultCallback Answer;
};

class NoDownloads final : public IBackgroundDLCService {
public:
    void Start() override {}
    void StartTags(const std::vector<String>&) override {}
    // Downloads nothing and remembers the last faction named, which is how a test sees that the
    // faction choice reached the download service.
    void PickFTUEFaction(std::string_view faction) override { Picked = faction; }

    String Picked;
};

/// The front-door providers over the real action registry, definitions and constants, with the rest recorded.
class FrontDoorProviders : public EngineFixture {
protected:
    FrontDoorProviders() {
        // The application manager is a process-wide instance, so it is started only when no
        // instance exists yet; a later fixture takes the one already there.
        if (!ApplicationManager::Instance()) ApplicationManager::InitializeOnLoadBeforeScene();
        m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        m_services->Register<IUIActionRegistry>(m_actions);
        m_services->Register<ITransitionCoordinatorService>(m_transitions);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<IAuthService>(m_auth);
        m_services->Register<ILoginService>(m_login);
        m_services->Register<IClientConfigService>(m_configs);
        m_services->Register<IBackgroundDLCService>(m_downloads);
        m_services->Register<IFTUEAccountService>(m_firstSession);
        m_services->Register<ISystemStatusService>(Make<SystemStatusService>());
        m_services->Register<IApplicationStateService>(
            Make<ApplicationStateService>(nullptr));  // Not in the boot flow.
        // Gives the account warning the pattern "Level {0}", so that a level of 7 reads back as
        // "Level 7" and the persona tests can compare the whole message.
        m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services))
            ->LocalizedTextTable()
            .AddTable({{AuthDataProvider::ACCOUNT_WARNING_MESSAGE_TEXT, "Level {0}"}});
        m_services->Register<IDefinitionDatabase>(m_definitions);
        m_services->Register<IHTTPRequestService>(m_http);
        m_services->Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
        // The inner Register is an argument of the outer one and so runs first: the shared
        // constants are in the context and are handed to the name rules as these are made.
        m_services->Register<INameValidationService>(Make<NameValidationService>(
            m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services))));
        // Two Dominion avatars and one Insurgency avatar give lists of different length. Dominion
        // offers dom_a and then dom_b, and the Commonwealth choice offers ins_a alone.
        for (const auto& [name, faction] :
             {std::pair{"dom_a", "Dominion"}, {"ins_a", "Insurgency"}, {"dom_b", "Dominion"}}) {
            auto avatar = Make<EntityTemplate>(name);
            avatar->AddData<PlayerAvatarDefinitionData>()->Faction = faction;
            m_definitions->AddDefinition(name, avatar);
        }
    }
    ~FrontDoorProviders() override {
        // Completions hold their providers, which hold these services.
        m_login->Answer = nullptr;
        m_auth->OnSuccess = m_auth->OnNotActive = nullptr;
        m_auth->OnMissing = nullptr;
        m_auth->OnError = nullptr;
        m_configs->Waiting.clear();
        m_auth->StatusChanged = nullptr;
        // Only the code screen's test installs HeldCodes as the wrapper; elsewhere the cast gives
        // null and there is nothing to let go of.
        if (const auto codes = m_auth->Wrapper.As<HeldCodes>()) codes->Registered = codes->SignedIn = nullptr;
        m_popups->Activated.clear();
        m_popups->BannedOrSuspended = m_popups->Warned = nullptr;
        m_http->Sent.clear();
        // Disposal comes last, once no kept callback can reach a provider. Some tests dispose of a
        // provider themselves, so Dispose has to bear a second call on the same object.
        for (const auto& provider : m_providers) provider->Dispose();
    }

    template <class T>
    Ref<T> Open() {
        // The provider is also kept in m_providers, so it stays alive until teardown even when a
        // test ignores the result. Anything that a screen does on opening, such as a navigation
        // request or an HTTP call, has already been recorded when this returns.
        auto provider = Make<T>();
        provider->Initialize(*m_services);
        m_providers.push_back(provider);
        return provider;
    }
    // Stores the intro's steps under "shared_constants", the entry that the provider reads, so
    // call it before opening the intro. The settings returned are shared with the stored template:
    // a test can still change a step until the provider plays it.
    Ref<FTUESettingsData> SetIntro(std::vector<std::tuple<StepType, float, const char*>> steps) {
        auto constants = Make<EntityTemplate>("shared_constants");
        auto settings = constants->AddData<ConstantsData>()->FtueSettings = Make<FTUESettingsData>();
        settings->DominionFactionSelectAvatar = "dom_pick";
        settings->CommonwealthFactionSelectAvatar = "ins_pick";
        for (const auto& [type, time, body] : steps) {
            auto step = settings->IntroFlow.emplace_back(Make<FTUEIntroStepData>());
            // The third value of each tuple serves as both the line and its speaker's avatar. One
            // word such as "left" then shows which step is playing and whose portrait stands on
            // which side.
            std::tie(step->StepType, step->Time, step->Body, step->Avatar) = std::tuple(type, time, body, body);
        }
        m_definitions->AddDefinition("shared_constants", constants);
        return settings;
    }
    // The model is used without a check, so the key has to be one that the provider serves.
    static String Text(const Ref<BraskUIDataProviderBase>& provider, std::string_view key) {
        return provider->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key))->AsString();
    }
    static bool Flag(const Ref<BraskUIDataProviderBase>& provider, std::string_view key) {
        return provider->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key))->AsBool();
    }
    static void Raise(const Ref<BraskUIDataProviderBase>& provider, std::string_view key, std::string_view action,
                      const Values& parameters = {}) {
        // An ASSERT inside a helper returns from the helper only: after a failure here the test
        // itself goes on. It demands that the provider takes the action, not that the action
        // changes anything.
        ASSERT_TRUE(provider->HandleDataAction(*UIDataKey::CreateDataKey(key), action, parameters))
            << key << " " << action;
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<UIActionRegistry> m_actions = Make<UIActionRegistry>();
    Ref<RecordingTransitions> m_transitions = Make<RecordingTransitions>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>();
    Ref<DeviceAccounts> m_auth = Make<DeviceAccounts>();
    Ref<PendingLogins> m_login = Make<PendingLogins>();
    Ref<PendingConfigFetches> m_configs = Make<PendingConfigFetches>();
    Ref<NoDownloads> m_downloads = Make<NoDownloads>();
    Ref<FirstSessionAccounts> m_firstSession = Make<FirstSessionAccounts>();
    Ref<DefinitionDatabase> m_definitions = Make<DefinitionDatabase>();
    Ref<PendingRequests> m_http = Make<PendingRequests>();
    // Holds every provider that Open made, in order of opening, until the destructor disposes of
    // them.
    std::vector<Ref<BraskUIDataProviderBase>> m_providers;
};

TEST_F(FrontDoorProviders, TheIntroPlaysByTimeAndByTapWithoutSkippingALine) {
    SetIntro({{StepType::Header, 1, "header"},
              {StepType::DialogueLeft, 0, "left"},
              {StepType::Delay, 2, ""},
              {StepType::DialogueRight, 0, "right"}});
    const auto intro = Open<FTUEIntroDataProvider>();
    EXPECT_TRUE(Flag(intro, "Tutorial.ShowHeader"));
    EXPECT_EQ(Text(intro, "Tutorial.Header"), "header");
    StepSeconds(0.5);
    Raise(intro, "Tutorial", "AdvanceTutorial");  // Before the header's second is up.
    EXPECT_EQ(Text(intro, "Tutorial.Dialogue"), "left");
    EXPECT_EQ(Text(intro, "Tutorial.RightAvatar"), "left") << "a left line shows its speaker on the right";
    // Two seconds have now passed in all, well beyond the header's one. A header timer that
    // outlived the tap would have moved the intro on and skipped the left line.
    StepSeconds(1.5);
    EXPECT_EQ(Text(intro, "Tutorial.Dialogue"), "left") << "the header's time ran out after the tap";

    // The tap leads from the left line into the two-second delay, which hides the dialogue.
    Raise(intro, "Tutorial", "AdvanceTutorial");
    EXPECT_FALSE(Flag(intro, "Tutorial.ShowLeftDialogue"));
    // Just over the delay's 2 seconds, so the right line appears without a tap. Its speaker stands
    // on the left, the mirror of the left line.
    StepSeconds(2.1);
    EXPECT_TRUE(Flag(intro, "Tutorial.ShowRightDialogue"));
    EXPECT_EQ(Text(intro, "Tutorial.LeftAvatar"), "right");

    // A tap on the last step leads to the faction choice. The avatars now come from the settings
    // and not from a step: dom_pick on the left, ins_pick on the right.
    Raise(intro, "Tutorial", "AdvanceTutorial");
    EXPECT_TRUE(Flag(intro, "Tutorial.ShowFactionSelect"));
    EXPECT_EQ(Text(intro, "Tutorial.LeftAvatar") + Text(intro, "Tutorial.RightAvatar"), "dom_pickins_pick");

    // The action says Commonwealth while the faction's id is "Insurgency". One press has to reach
    // the downloads, the new first-session account and the first-session service, and ask for a
    // single "advance".
    Raise(intro, "Tutorial", "PlayCommonwealth");
    EXPECT_EQ(Text(intro, "Tutorial.Faction"), "Insurgency");
    EXPECT_EQ(m_downloads->Picked, "Insurgency");
    ASSERT_TRUE(m_auth->GetCurrentFTUEAccount());
    EXPECT_EQ(m_auth->GetCurrentFTUEAccount()->Faction, "Insurgency");
    ASSERT_TRUE(m_firstSession->Current) << "the first session is set up for it";
    EXPECT_THAT(m_navigation->Requests, ElementsAre("advance"));
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
}

// Animation triggers set their parameters on the faction choice's animators and play on at once; a step of no known
// kind waits for a tap however long it stands; the first faction may be picked before the choice is shown.
TEST_F(FrontDoorProviders, TriggersPlayOnAtOnceAStepOfNoKnownKindWaitsAndTheFirstFactionMayBePicked) {
    const auto settings = SetIntro({{StepType::AnimationTrigger, 0, ""},
                                    {StepType::AnimationTrigger, 0, ""},
                                    {StepType::DialogueLeft, 0, "left"},
                                    {static_cast<StepType>(9), 2, "strange"},
                                    {StepType::DialogueRight, 0, "right"}});
    // The tuples given to SetIntro carry no trigger, so the names and values are written into
    // steps 0 and 1 here, before the provider opens and plays them: Zoom to 2 and Glow to 5.
    for (const auto& [index, trigger, value] : {std::tuple{0, "Zoom", 2}, {1, "Glow", 5}}) {
        settings->IntroFlow.at(index)->TriggerName = trigger;
        settings->IntroFlow.at(index)->TriggerValue = value;
    }
    auto graph = Make<Engine::AnimationGraph>();
    graph->States.push_back({"idle"});
    for (const char* name : {"Zoom", "Glow"})
        graph->Parameters.push_back({.Name = name, .Type = Engine::AnimatorParameterType::Int});
    const auto scene = Engine::SceneObject::Create("FactionSelectScene");
    const auto animator = scene->AddComponent<Engine::Animator>();
    animator->SetGraph(graph);
    scene->AddComponent<FactionSelectSceneBehaviour>()->Animators = {animator};
    // Lets a frame pass so that the behaviour is in place and found through Instance. The provider
    // plays both triggers while it opens, so the scene has to be ready by then.
    StepSeconds(0.1);
    ASSERT_TRUE(FactionSelectSceneBehaviour::Instance());

    const auto intro = Open<FTUEIntroDataProvider>();
    EXPECT_EQ(animator->GetInteger(Engine::Animator::StringToHash("Zoom")), 2);
    EXPECT_EQ(animator->GetInteger(Engine::Animator::StringToHash("Glow")), 5);
    EXPECT_EQ(Text(intro, "Tutorial.Dialogue"), "left") << "both triggers played on to the line";
    Raise(intro, "Tutorial", "AdvanceTutorial");
    // Longer than the 2 seconds given to the unknown step. If its time counted, the dialogue would
    // already read "right".
    StepSeconds(3);
    EXPECT_EQ(Text(intro, "Tutorial.Dialogue"), "left") << "the step of no known kind changes nothing and waits";
    Raise(intro, "Tutorial", "AdvanceTutorial");
    EXPECT_EQ(Text(intro, "Tutorial.Dialogue"), "right");
    // The last line is still on show and the choice is not, yet the press below is taken.
    EXPECT_FALSE(Flag(intro, "Tutorial.ShowFactionSelect"));

    Raise(intro, "Tutorial", "PlayDominion");
    EXPECT_EQ(Text(intro, "Tutorial.Faction"), "Dominion");
    EXPECT_EQ(m_downloads->Picked, "Dominion");
    ASSERT_TRUE(m_auth->GetCurrentFTUEAccount());
    EXPECT_EQ(m_auth->GetCurrentFTUEAccount()->Faction, "Dominion");
    EXPECT_THAT(m_navigation->Requests, ElementsAre("advance"));
    // The scene object belongs to this test alone and is not among the things that the fixture's
    // destructor clears.
    Engine::DestroyNow(scene);
}

TEST_F(FrontDoorProviders, AnEmptyIntroOffersTheFactionsAtOnce) {
    SetIntro({});
    // With no step to play there is nothing to tap past, so the choice has to be there as soon as
    // the provider has opened.
    EXPECT_TRUE(Flag(Open<FTUEIntroDataProvider>(), "Tutorial.ShowFactionSelect"));
}

/// The avatar that a picker shows large.
Ref<IEntityTemplate> Shown(const Ref<UIDataProviderBase>& picker) {
    return picker->TryGetModel<PlayerAvatarModel>(*UIDataKey::CreateDataKey("ProfileCreation.SelectedAvatar"))
        ->Template();
}

TEST_F(FrontDoorProviders, AFactionListsItsAvatarsAndChoosesTheFirst) {
    const auto profile = Open<ProfileCreationDataProvider>();
    EXPECT_EQ(Text(profile, "ProfileCreation.Faction"), "");
    // Without a first-session account the player's faction falls back to "Insurgency", while the
    // form's own faction stays empty until one is chosen.
    EXPECT_EQ(Text(profile, "LocalPlayer.Faction.Id"), "Insurgency") << "there is no first-session account";
    Raise(profile, "ProfileCreation.Faction", "PlayDominion");
    const auto list =
        profile->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("ProfileCreation.PlayerAvatarList"));
    ASSERT_EQ(list->Count(), 2);
    const auto second = list->Item(1).CastTo<PlayerAvatarModel>();
    EXPECT_EQ(second->Name(), "dom_b");
    EXPECT_TRUE(list->Item(0).CastTo<PlayerAvatarModel>()->Selected());
    // A pick goes through the action registry with two values, the item's path in the list and the
    // item itself, in the way that a button in the list would send it.
    m_actions->TriggerAction("PickAvatar", {Value(String("ProfileCreation.PlayerAvatarList.1")), Value(second)});
    EXPECT_TRUE(second->Selected());
    EXPECT_FALSE(list->Item(0).CastTo<PlayerAvatarModel>()->Selected());
    EXPECT_EQ(Shown(profile), second->Template()) << "the large portrait shows the one picked";

    Raise(profile, "ProfileCreation.Faction", "PlayCommonwealth");
    // The same collection is refilled and not replaced: the Ref taken before the change of faction
    // now counts one item.
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Item(0)->Name(), "ins_a");
    // Each of the two faction choices asks to advance; picking an avatar in between asks for
    // nothing.
    EXPECT_THAT(m_navigation->Requests, ElementsAre("advance", "advance"));
}

// The avatar choice of a first-session account offers its faction's avatars and saves each one picked to the account;
// opening it starts again from the faction's first.
TEST_F(FrontDoorProviders, AFirstSessionAccountSavesEachAvatarPicked) {
    const auto account = m_auth->CreateFTUEAccountLocally("Dominion");
    // Starting from the second avatar makes the reset visible: with dom_a here, an opening that
    // changed nothing would pass as well.
    account->Avatar = "dom_b";
    m_firstSession->SetupFTUEForAccount(account);
    const auto selection = Open<AvatarSelectionDataProvider>();
    const auto list =
        selection->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("ProfileCreation.PlayerAvatarList"));
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(account->Avatar, "dom_a");
    const auto second = list->Item(1).CastTo<PlayerAvatarModel>();
    m_actions->TriggerAction("PickAvatar", {Value(String("ProfileCreation.PlayerAvatarList.1")), Value(second)});
    EXPECT_TRUE(second->Selected());
    EXPECT_EQ(Shown(selection), second->Template());
    EXPECT_EQ(account->Avatar, "dom_b");
    // Opening saves as well as picking: the reset to dom_a is the first entry and the pick of
    // dom_b the second.
    EXPECT_THAT(m_auth->SavedAvatars, ElementsAre("FTUE dom_a", "FTUE dom_b"));
}

TEST_F(FrontDoorProviders, SuggestedNamesComeAheadOfNeedAndAFailedBatchIsAskedForAgain) {
    const auto profile = Open<ProfileCreationDataProvider>();
    // The first batch is asked for as the form opens, before anyone presses Refresh.
    ASSERT_EQ(m_http->Sent.size(), 1u);
    EXPECT_EQ(m_http->Sent[0].EndPoint, "/player/suggestedNames/None");
    m_http->Answer(500, "{}");
    m_actions->TriggerAction("Refresh");
    // An answered request leaves the Sent list, so one entry here is a new request and not the
    // failed one.
    ASSERT_EQ(m_http->Sent.size(), 1u) << "the queue asks again after a failure";

    m_http->Answer(200, R"({"PlayerNames": ["Longer_than_12", "Bo", "Cyra"]})");
    // The first name of a batch is shown straight away, even one that breaks the rules: it has 14
    // characters, so it is marked invalid but not passed over.
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "Longer_than_12");
    EXPECT_FALSE(Flag(profile, "ProfileCreation.IsDisplayNameValid"));
    ASSERT_EQ(m_http->Sent.size(), 1u) << "two names left: the next batch is asked for at once";
    m_actions->TriggerAction("Refresh");
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "Bo");
    // Only Cyra is left in the queue, and Dara joins behind her. The next two presses give Cyra
    // and then Dara, which empties the queue again.
    m_http->Answer(200, R"({"PlayerNames": ["Dara"]})");
    m_actions->TriggerAction("Refresh");
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "Cyra");
    EXPECT_TRUE(Flag(profile, "ProfileCreation.IsDisplayNameValid"));
    m_actions->TriggerAction("Refresh");
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "Dara") << "a new batch queues behind the old one";

    // The four names meet an empty queue. Showing Eun leaves three, which asks for nothing; the
    // next press leaves two, and that brings a new request.
    m_http->Answer(200, R"({"PlayerNames": ["Eun", "Fay", "Gil", "Hal"]})");
    m_actions->TriggerAction("Refresh");
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "Eun");
    EXPECT_TRUE(m_http->Sent.empty()) << "three names left are enough";
    m_actions->TriggerAction("Refresh");
    EXPECT_EQ(m_http->Sent.size(), 1u) << "two are not";
}

TEST_F(FrontDoorProviders, ANameTypedBeforeTheSuggestionsArriveIsKept) {
    const auto profile = Open<ProfileCreationDataProvider>();
    Raise(profile, "ProfileCreation.Name", "Set", {Value(String("Kestrel"))});
    m_http->Answer(200, R"({"PlayerNames": ["Cyra", "Dara"]})");
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "Kestrel");
    EXPECT_TRUE(Flag(profile, "ProfileCreation.IsDisplayNameValid"));
    // The batch that arrived was kept whole, so the first press gives Cyra, its first name. A name
    // silently used up on arrival would show here as Dara.
    m_actions->TriggerAction("Refresh");
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "Cyra") << "a suggestion still comes when asked for";
}

// A slow answer comes while the player is still typing, before the field's edit ends.
TEST_F(FrontDoorProviders, SuggestionsThatArriveWhileTheNameIsTypedLeaveItAlone) {
    const auto profile = Open<ProfileCreationDataProvider>();
    // "Modify" reports text while the edit is still going on and leaves the stored name as it is;
    // "Set" ends the edit and stores it. The provider has to treat the unfinished edit as a typed
    // name too, or the batch below would overwrite it.
    Raise(profile, "ProfileCreation.Name", "Modify", {Value(String("Kes"))});
    m_http->Answer(200, R"({"PlayerNames": ["Cyra", "Dara"]})");
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "") << "the field keeps what is being typed";
    Raise(profile, "ProfileCreation.Name", "Set", {Value(String("Kestrel"))});
    EXPECT_EQ(Text(profile, "ProfileCreation.Name"), "Kestrel");
}

TEST_F(FrontDoorProviders, TheNameRulesOnlyAdviseAndAConfirmedNameIsSentAsItIs) {
    const auto profile = Open<ProfileCreationDataProvider>();
    // "ab" is too short and "Thirteen_char", at 13 characters, too long. "a b c" has a length that
    // would do, between the accepted Cyra and Kestrel, and fails over its spaces. In each case the
    // text is stored as typed.
    for (const auto& [name, valid] :
         {std::pair{"Kestrel", true}, {"ab", false}, {"Thirteen_char", false}, {"a b c", false}}) {
        Raise(profile, "ProfileCreation.Name", "Set", {Value(String(name))});
        EXPECT_EQ(Flag(profile, "ProfileCreation.IsDisplayNameValid"), valid) << name;
        EXPECT_EQ(Text(profile, "ProfileCreation.Name"), name);
    }
    // Confirms the last name of the loop, "a b c", which the form has just marked as invalid. The
    // mark does not hold the request back.
    Raise(profile, "ProfileCreation", "Confirm");
    ASSERT_EQ(m_login->Sent.size(), 1u) << "the server decides, and says why it refuses";
    EXPECT_EQ(m_login->Sent[0]->Username, "a b c");
    EXPECT_FALSE(Flag(profile, "ProfileCreation.IsDisplayNameValid"));
}

TEST_F(FrontDoorProviders, ARefusedProfileKeepsTheFirstSessionAndReusesItsAccount) {
    // The first session has to be set up before the form opens, since the form takes its faction
    // from it.
    m_firstSession->SetupFTUEForAccount(m_auth->Add("FTUE", "Dominion", true));
    const auto profile = Open<ProfileCreationDataProvider>();
    EXPECT_EQ(Text(profile, "ProfileCreation.Faction"), "Dominion") << "the first session's faction";
    EXPECT_EQ(Text(profile, "LocalPlayer.Faction.Id"), "Dominion");
    Raise(profile, "ProfileCreation.Name", "Set", {Value(String("Taken"))});
    Raise(profile, "ProfileCreation", "Confirm");
    Raise(profile, "ProfileCreation", "Confirm");  // Pressed twice: one request.
    // The second press finds a session request still unanswered and adds none.
    ASSERT_EQ(m_login->Sent.size(), 1u);
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::LOGIN_CREATE_SESSION));

    EXPECT_FALSE(Flag(profile, "ProfileCreation.IsDisplayNameTaken")) << "not before the server says so";
    // The message says that the name is already in use. That answer, and not the local name rules,
    // is what sets the taken mark.
    m_login->Answer("txt_general_error_title", "txt_err_create_duplicate_name");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_create_duplicate_name");
    EXPECT_TRUE(m_auth->GetCurrentFTUEAccount()) << "the first session is kept until the server accepts";
    // The box stands over the loading screen until it is read; the form under it already marks the name.
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::LOGIN_CREATE_SESSION));
    EXPECT_TRUE(Flag(profile, "ProfileCreation.IsDisplayNameTaken"));
    m_popups->Front().CloseAction();
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
    EXPECT_TRUE(Flag(profile, "ProfileCreation.IsDisplayNameTaken")) << "the note stays once the box is gone";

    // The mark goes with the name, and comes back with it.
    Raise(profile, "ProfileCreation.Name", "Set", {Value(String("Other"))});
    EXPECT_FALSE(Flag(profile, "ProfileCreation.IsDisplayNameTaken"));
    // The form remembers which name was refused and compares, so typing "Taken" again brings the
    // mark back without another request. A flag that was merely cleared on edit would stay off
    // here.
    Raise(profile, "ProfileCreation.Name", "Set", {Value(String("Taken"))});
    EXPECT_TRUE(Flag(profile, "ProfileCreation.IsDisplayNameTaken"));
    Raise(profile, "ProfileCreation.Name", "Set", {Value(String("Free"))});
    EXPECT_FALSE(Flag(profile, "ProfileCreation.IsDisplayNameTaken"));
    Raise(profile, "ProfileCreation", "Confirm");
    ASSERT_EQ(m_login->Sent.size(), 2u);
    EXPECT_EQ(m_login->Sent[1], m_login->Sent[0]) << "the refused account is renamed, not left behind";
    EXPECT_EQ(m_login->Sent[1]->Username, "Free");
    // No avatar was picked in this test, so the account carries the first one of the Dominion
    // list.
    EXPECT_EQ(m_login->Sent[1]->Avatar, "dom_a");
    // Only an accepted session ends the first session: its account is removed and the new profile
    // stays, so one account is left. The refusal before it caused no navigation, hence the single
    // "advance" below.
    m_login->Answer(nullptr, nullptr);
    EXPECT_FALSE(m_auth->GetCurrentFTUEAccount());
    EXPECT_EQ(m_auth->Cached.size(), 1u);
    EXPECT_THAT(m_navigation->Requests, ElementsAre("advance"));
}

TEST_F(FrontDoorProviders, AWarnedPlayerEntersTheGameOnce) {
    const auto splash = Open<SplashScreenUIDataProvider>();
    // Pressing Play makes the provider ask for a login; the callbacks kept by DeviceAccounts are
    // then ready to be called.
    m_actions->TriggerAction("Play");
    ASSERT_TRUE(m_auth->OnNotActive);
    // For a warned player both callbacks come, first the notice and then the success. A banned or
    // suspended player gets OnNotActive alone, which is how the two cases differ.
    m_auth->OnNotActive(Make<LoginResponseData>());
    m_auth->OnSuccess(Make<LoginResponseData>());
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_gamestate_loading"));
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
    ASSERT_TRUE(m_popups->Warned);
    // Closes the warning. The game was already entered on success, so a handler that also entered
    // it here would add a second request.
    m_popups->Warned();
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_gamestate_loading")) << "the warning read goes nowhere new";
}

// A banned or suspended player stays at the door; the loading screen goes once the notice is closed.
TEST_F(FrontDoorProviders, ABannedPlayerStaysAtTheDoorOnceTheNoticeIsClosed) {
    const auto splash = Open<SplashScreenUIDataProvider>();
    m_actions->TriggerAction("Play");
    m_auth->OnNotActive(Make<LoginResponseData>());
    // The loading screen stays under the notice, because no success followed to take it away.
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::LOGIN_CHECK_KIVO_ACCOUNT_STATUS));
    ASSERT_TRUE(m_popups->BannedOrSuspended);
    m_popups->BannedOrSuspended();
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
}

// A player whom the server does not know goes on to the first session, or to a new profile without one, unless the
// configuration fetched again then says the galaxy is closed; the loading screen stays up until the way is known.
TEST_F(FrontDoorProviders, ThePlayerTheServerDoesNotKnowGoesOnByTheConfigurationFetchedAgain) {
    const struct {
        bool FirstSession;
        bool Closed;
        const char* Goes;
    } cases[] = {{true, false, "enter_ftue_flow"},
                 {false, false, "enter_profile_creation_flow"},
                 {true, true, "maintenance_mode"}};
    // One splash serves all three cases, so it has to look at the first-session switch and the
    // configuration at each login and not once as it opens.
    const auto splash = Open<SplashScreenUIDataProvider>();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Goes);
        m_navigation->Requests.clear();
        m_auth->FirstSession = each.FirstSession;
        auto config = Make<ClientConfigData>();
        config->GlobalServerMaintenanceModeEnabled = each.Closed;
        BraskClientConfig::Instance().SetConfigFromServer(config);
        m_actions->TriggerAction("Play");
        ASSERT_TRUE(m_auth->OnMissing);
        m_auth->OnMissing();
        EXPECT_THAT(m_navigation->Requests, IsEmpty()) << "not before the configuration";
        EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::LOGIN_CHECK_KIVO_ACCOUNT_STATUS));
        ASSERT_EQ(m_configs->Waiting.size(), 1u);
        // The list is emptied before the callback runs. A fetch asked for from within the callback
        // would go into a fresh list and not disturb the one being read.
        std::exchange(m_configs->Waiting, {}).at(0)();
        EXPECT_THAT(m_navigation->Requests, ElementsAre(each.Goes));
        EXPECT_TRUE(m_transitions->Open.IsEmpty());
    }
}

// A login that fails says why, and the loading screen goes once the player has read it.
TEST_F(FrontDoorProviders, AFailedLoginSaysWhyAndTheLoadingScreenGoesWhenItIsRead) {
    const auto splash = Open<SplashScreenUIDataProvider>();
    m_actions->TriggerAction("Play");
    ASSERT_TRUE(m_auth->OnError);
    // The title and the message reach the popup as they were given; the provider adds no wording
    // of its own.
    m_auth->OnError("txt_general_error_title", "txt_err_session_creation");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_general_error_title");
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_session_creation");
    // Taking the loading screen away already here would show the splash, with its Play button,
    // behind an unread message.
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::LOGIN_CHECK_KIVO_ACCOUNT_STATUS));
    m_popups->Front().CloseAction();
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
}

// A device without accounts starts a new one as the picker opens, or, while its accounts are still being read, on the
// first frame that they are known.
TEST_F(FrontDoorProviders, ThePickerOfADeviceWithoutAccountsStartsANewOneOnceItKnows) {
    // The accounts are known and there are none, so the request comes during the opening itself,
    // without a frame passing.
    Open<LoginMenuDataProvider>();
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_ftue_flow"));

    m_navigation->Requests.clear();
    m_auth->Ready = false;
    const auto picker = Open<LoginMenuDataProvider>();
    // Raises the providers' per-frame event by hand, so exactly one look at the accounts happens
    // at a point that the test chooses.
    UIDataProviderDispatcher::UpdateEvent().Raise();
    EXPECT_THAT(m_navigation->Requests, IsEmpty()) << "not before the accounts are read";
    m_auth->Ready = true;
    // The account is there before the next frame event, so the first look after the reading finds
    // it, lists it and starts no new one.
    m_auth->Add("ada", "Dominion", false);
    UIDataProviderDispatcher::UpdateEvent().Raise();
    EXPECT_EQ(Text(picker, "UserAccounts[0].Name"), "ada");
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
}

// An account still in the first session plays it on the device at once; a session the server refuses says why, and
// lets the player pick again.
TEST_F(FrontDoorProviders, TheFirstSessionsAccountPlaysWithoutTheServerAndARefusedSessionSaysWhy) {
    // The order of adding sets the index: UserAccounts[0] is the first-session account and
    // UserAccounts[1] is ada.
    m_auth->Add("FTUE", "Dominion", true);
    m_auth->Add("ada", "Dominion", false);
    const auto picker = Open<LoginMenuDataProvider>();
    Raise(picker, "UserAccounts[0]", "Play");
    EXPECT_THAT(m_login->Sent, IsEmpty());
    EXPECT_EQ(m_firstSession->Current->Username, "FTUE");
    EXPECT_THAT(m_navigation->Requests, ElementsAre("advance"));
    // The transition to the galaxy is left open for the game to finish, unlike the session screen
    // of a refused login below.
    EXPECT_EQ(m_transitions->Open.ToVector(), std::vector{TransitionId::LOGIN_TO_GALAXY});

    const auto again = Open<LoginMenuDataProvider>();
    // Drops the transition left by the first account, so that the later check for none open speaks
    // of the refused session alone.
    m_transitions->Open.Clear();
    Raise(again, "UserAccounts[1]", "Play");
    ASSERT_EQ(m_login->Sent.size(), 1u);
    m_login->Answer("txt_general_error_title", "txt_err_create_duplicate_name");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_create_duplicate_name");
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::LOGIN_CREATE_SESSION));
    m_popups->Front().CloseAction();
    EXPECT_TRUE(m_transitions->Open.IsEmpty());
    // Closing the message ends the pending state. Without that, this press would be turned away as
    // a second session.
    Raise(again, "UserAccounts[1]", "Play");
    EXPECT_EQ(m_login->Sent.size(), 2u) << "no longer busy";
}

// The code screen sends a code as it opens, saying so only when that fails, and again on request, saying that it
// went; its sign-in may be sent once the privacy policy is ticked, and holds the screen until the answer.
TEST_F(FrontDoorProviders, TheCodeScreenSendsACodeAtOnceAndOnRequestAndHoldsWhileItSignsIn) {
    const auto codes = Make<HeldCodes>();
    // Has to be in place before Open, since the screen sends its first code while it opens.
    m_auth->Wrapper = codes;
    m_auth->Email = "ada@example.com";
    const auto screen = Open<KivoLoginOTPInputUIDataProvider>();
    ASSERT_THAT(codes->Sent, ElementsAre("ada@example.com"));
    codes->Registered(Json(), nullptr);
    EXPECT_EQ(m_popups->Open.Count(), 0) << "the first code goes quietly";
    // A requested code is announced by a popup, in contrast to the first. The next request fails
    // and adds another popup, so two are open afterwards.
    m_actions->TriggerAction("RequestNewOTP");
    codes->Registered(Json(), nullptr);
    m_actions->TriggerAction("RequestNewOTP");
    codes->Registered(Json(), HeldCodes::Failure());
    ASSERT_EQ(m_popups->Open.Count(), 2);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_authentication_otpcodesent_title");
    // Front shows the older popup, the one for the code that was sent. Removing the first key
    // brings the failure to the front.
    m_popups->Open.Remove(At(m_popups->Open.Keys(), 0));
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_authentication_otpsenderror_title");
    m_popups->Open.Clear();

    // Looks the action up at each call, so every check below sees its current context.
    const auto submit = [&] { return m_actions->GetActionContext("SubmitOTP")->Context(); };
    EXPECT_EQ(submit(), ActionContextValue::Invalid);
    Raise(screen, "AcceptedKivoPrivacyPolicy", "Toggle");
    // The tick alone decides here: the action turns valid although no code has been typed.
    EXPECT_EQ(submit(), ActionContextValue::Valid);
    Raise(screen, "AcceptedKivoPrivacyPolicy", "Toggle");
    EXPECT_EQ(submit(), ActionContextValue::Invalid);
    Raise(screen, "KivoAccountOTP", "Set", {Value(String("123456"))});
    EXPECT_TRUE(Flag(screen, "IsOTPValid"));
    m_actions->TriggerAction("SubmitOTP");
    m_actions->TriggerAction("SubmitOTP");
    m_actions->TriggerAction("Back");
    // Two submits were pressed, and only one code went out. Back was pressed as well and led
    // nowhere.
    EXPECT_THAT(codes->Codes, ElementsAre("123456"));
    EXPECT_THAT(m_navigation->Requests, IsEmpty()) << "held while it signs in";
    // A failed sign-in releases the screen: the Back that was held a moment ago now leads out to
    // the address screen.
    codes->SignedIn(Json(), HeldCodes::Failure());
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_authentication_otpcodeinvalid_title");
    m_actions->TriggerAction("Back");
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_login_authentication"));
}

// An account that the server does not know yet is told to telemetry as a tentative game account when it is played;
// one that it knows is not.
TEST_F(FrontDoorProviders, PlayingAnAccountTheServerDoesNotKnowIsToldToTelemetryAsTentative) {
    const auto heard = TelemetryRecorder::Start("account");
    // The BraskId is what marks this account as known to the server; the newcomer below has none.
    m_auth->Add("known", "Dominion", false)->BraskId = "p-17";
    m_auth->Add("newcomer", "", false);
    const auto picker = Open<LoginMenuDataProvider>();
    Raise(picker, "UserAccounts[0]", "Play");
    // The first session has to be answered before the second account is played, since the picker
    // takes one session at a time.
    m_login->Answer(nullptr, nullptr);
    EXPECT_THAT(heard->Types, IsEmpty());
    Raise(picker, "UserAccounts[1]", "PlayDominion");
    // Heard while the second session is still unanswered, so the event belongs to the pressing of
    // Play and not to the server's reply.
    EXPECT_THAT(heard->Types, ElementsAre("tentative"));
    EXPECT_THAT(heard->Statuses, ElementsAre(" success"));
}

// The splash screen's sign-in flag follows the SDK's identity and its "Logout" signs out; the picker's "DebugLogout"
// signs out too, and its "DebugClearCache" clears the first session's accounts as well. The splash lets go of the
// identity's news as it closes.
TEST_F(FrontDoorProviders, TheSplashFollowsTheIdentityAndTheSplashAndThePickerSignOut) {
    const auto splash = Open<SplashScreenUIDataProvider>();
    EXPECT_FALSE(Flag(splash, "LoggedIntoHubline"));
    ASSERT_TRUE(m_auth->StatusChanged);
    // Sends the news of a ready identity without saying whether anyone is signed in; the splash
    // has to ask the account service for that.
    const auto identityChanged = [&] {
        m_auth->StatusChanged({.status = TesselBridge_KeymarkService::StatusInfo::Status::READY});
    };
    m_auth->SignedIn = true;
    identityChanged();
    EXPECT_TRUE(Flag(splash, "LoggedIntoHubline"));
    m_actions->TriggerAction("Logout");
    // The logout changes the service at once. The flag on the screen is checked only after the
    // next identity news, the event that it follows.
    EXPECT_FALSE(m_auth->SignedIn);
    identityChanged();
    EXPECT_FALSE(Flag(splash, "LoggedIntoHubline"));

    Open<LoginMenuDataProvider>();
    // Signed in again by hand, so that the picker's own logout has something to undo.
    m_auth->SignedIn = true;
    m_actions->TriggerAction("DebugLogout");
    EXPECT_FALSE(m_auth->SignedIn);
    m_actions->TriggerAction("DebugClearCache");
    EXPECT_EQ(m_firstSession->CacheClears, 1);

    // Taken just before the splash closes, so the difference of one belongs to the splash alone,
    // whatever was removed earlier.
    const int removed = m_auth->ListenersRemoved;
    splash->Dispose();
    EXPECT_EQ(m_auth->ListenersRemoved, removed + 1);
}

// An account's details show what identifies it, and never its key or its tokens.
TEST_F(FrontDoorProviders, AnAccountsDetailsLeaveOutItsKeyAndTokens) {
    const auto account = m_auth->Add("ada", "Dominion", false);
    account->PersonaId = "persona-7";
    // The key and both tokens get texts of their own that occur in none of the facts expected on
    // show, so finding one in the message can only mean that it leaked.
    account->BraskSecret.Key = "secret-key";
    account->TesselToken = "sdk-token";
    account->BraskToken = "game-token";
    const auto picker = Open<LoginMenuDataProvider>();
    Raise(picker, "UserAccounts[0]", "ShowDetails");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "Details");
    const std::string shown = m_popups->Front().Message.Text.Str();
    for (const char* fact : {"ada", "persona-7", "Dominion"}) EXPECT_NE(shown.find(fact), std::string::npos) << fact;
    for (const char* secret : {"secret-key", "sdk-token", "game-token"})
        EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
}

// Clearing the device's caches leaves no account, and so starts a new one.
TEST_F(FrontDoorProviders, ClearingTheCachesStartsANewAccount) {
    m_auth->Add("ada", "Dominion", false);
    Open<LoginMenuDataProvider>();
    // While an account is there, the picker just lists it. This makes sure that the request below
    // comes from the clearing and not from the opening.
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
    m_actions->TriggerAction("DebugClearCache");
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_ftue_flow"));
}

// An exact name wins over the prefix: "alice" is played although "tester_" would match two
// accounts. "bob" matches no name, so the prefix decides and the later of its two matches,
// tester_2, is played. With neither match a new account is started.
TEST_F(FrontDoorProviders, TheAccountPickerPlaysByNameThenByPrefixElseStartsAnew) {
    for (const char* name : {"tester_1", "tester_2", "alice"}) m_auth->Add(name, "Dominion", false);
    const struct {
        const char* UserName;
        const char* Prefix;
        const char* Played;
    } cases[] = {{"bob", "tester_", "tester_2"}, {"alice", "tester_", "alice"}, {"bob", "nobody_", nullptr}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.UserName + std::string(" ") + each.Prefix);
        m_login->Sent.clear();
        m_navigation->Requests.clear();
        // The sessions of this loop are not answered, and a picker waiting for one refuses the
        // next, so each case gets a picker of its own.
        const auto picker = Open<LoginMenuDataProvider>();
        EXPECT_TRUE(picker->TAFLoginAsOrCreateNewDialog(each.UserName, each.Prefix));
        if (each.Played) {
            ASSERT_EQ(m_login->Sent.size(), 1u);
            EXPECT_EQ(m_login->Sent[0]->Username, each.Played);
        } else {
            EXPECT_THAT(m_login->Sent, IsEmpty());
            // Accounts exist in this case, so the opening asked for nothing and the request comes
            // from the call above.
            EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_ftue_flow"));
        }
    }
}

// With no stored account the menu has started a new one as it opened: the question starts no second one.
TEST_F(FrontDoorProviders, TheAccountPickerWithoutAccountsStartsNoSecondNewOne) {
    const auto picker = Open<LoginMenuDataProvider>();
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_ftue_flow"));
    // The call still reports true, since a new account is already on its way; only the one request
    // from the opening remains.
    EXPECT_TRUE(picker->TAFLoginAsOrCreateNewDialog("bob", "tester_"));
    EXPECT_THAT(m_login->Sent, IsEmpty());
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_ftue_flow"));
}

TEST_F(FrontDoorProviders, TheAccountPickerRefusesASecondSessionWhileOneIsMade) {
    m_auth->Add("ada", "Dominion", false);
    const auto picker = Open<LoginMenuDataProvider>();
    Raise(picker, "UserAccounts[0]", "Play");
    Raise(picker, "UserAccounts[0]", "Play");
    // The second press is answered with a "Busy" notice and not with a second request.
    ASSERT_EQ(m_login->Sent.size(), 1u);
    EXPECT_EQ(m_popups->Front().Title.Text, "Busy");
    m_popups->Open.Clear();
    // The refused press has not harmed the first session: its answer still leads on to the galaxy.
    m_login->Answer(nullptr, nullptr);
    EXPECT_THAT(m_navigation->Requests, ElementsAre("advance"));
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::LOGIN_TO_GALAXY));
}

// An account that the server does not know yet and that has no faction is played only with one chosen for it.
TEST_F(FrontDoorProviders, TheAccountPickerPlaysAnAccountWithoutFactionOnlyAsTheFactionChosenForIt) {
    // A null faction marks the cases in which nothing may be sent and the account has to stay
    // without a faction. In the other cases the action's faction is written to the account before
    // it is sent.
    const struct {
        const char* Action;
        const char* Faction;
    } cases[] = {{"Play", nullptr},
                 {"PlayDominion", "Dominion"},
                 {"PlayCommonwealth", "Insurgency"},
                 // Taken, and nothing more.
                 {"CopyId", nullptr}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Action);
        // Without this, UserAccounts[0] would be the account of the case before, which may already
        // have been given a faction.
        m_auth->Cached.clear();
        m_login->Sent.clear();
        const auto account = m_auth->Add("newcomer", "", false);
        const auto picker = Open<LoginMenuDataProvider>();
        Raise(picker, "UserAccounts[0]", each.Action);
        if (!each.Faction) {
            EXPECT_THAT(m_login->Sent, IsEmpty());
            EXPECT_TRUE(account->Faction.IsNullOrEmpty());
            continue;
        }
        ASSERT_EQ(m_login->Sent.size(), 1u);
        EXPECT_EQ(m_login->Sent[0], account);
        EXPECT_EQ(account->Faction, each.Faction);
    }
}

// Neither play without an account nor the account picker's tools are offered by these flags, whatever happens.
TEST_F(FrontDoorProviders, NeitherAnonymousPlayNorThePickersToolsAreEverAllowed) {
    m_auth->Add("ada", "Dominion", false);
    const auto splash = Open<SplashScreenUIDataProvider>();
    const auto picker = Open<LoginMenuDataProvider>();
    EXPECT_FALSE(Flag(splash, "AnonPlayAllowed"));
    EXPECT_FALSE(Flag(picker, "IsDebugEnabled"));

    // Both flags were false at rest. The steps from here on complete a login, complete a session
    // and clear the caches, so that the flags are checked again after each of these has had its
    // chance to switch them on.
    m_actions->TriggerAction("Play");
    ASSERT_TRUE(m_auth->OnSuccess);
    m_auth->OnSuccess(Make<LoginResponseData>());
    Raise(picker, "UserAccounts[0]", "Play");
    m_login->Answer(nullptr, nullptr);
    m_actions->TriggerAction("DebugClearCache");
    EXPECT_FALSE(Flag(splash, "AnonPlayAllowed"));
    EXPECT_FALSE(Flag(picker, "IsDebugEnabled"));
}

TEST_F(FrontDoorProviders, AnAddressCheckThatFailsLeadsToTheRefusalAndUnlocksTheScreen) {
    const auto signIn = Open<LoginAuthenticationDataProvider>();
    // One way of being malformed each: no host, nothing but the sign, a host without a dot, a host
    // that ends in a dot, and nothing at all.
    for (const char* text : {"sam@", "@", "a@b", "sam@x.", ""}) {
        Raise(signIn, "KivoAccountEmail", "Set", {Value(String(text))});
        EXPECT_FALSE(Flag(signIn, "IsValidEmailAddress")) << text;
    }
    Raise(signIn, "KivoAccountEmail", "Set", {Value(String("not an address"))});
    EXPECT_FALSE(Flag(signIn, "IsValidEmailAddress"));
    EXPECT_EQ(m_auth->Email, "not an address");
    m_actions->TriggerAction("CheckEmailWhitelist");
    m_actions->TriggerAction("CheckEmailWhitelist");
    ASSERT_EQ(m_http->Sent.size(), 1u) << "one check at a time; the address is sent as it is";
    // The address becomes part of the path in encoded form, with each space written as a plus
    // sign. An address that the form marks as invalid is still sent.
    EXPECT_EQ(m_http->Sent[0].EndPoint, "/player/not+an+address/validate");
    // The provider takes the action, as Raise demands, but leaves the text alone, so the answer to
    // come belongs to the address still on show.
    Raise(signIn, "KivoAccountEmail", "Set", {Value(String("ada@example.com"))});
    EXPECT_EQ(Text(signIn, "KivoAccountEmail"), "not an address") << "locked while checking";

    // A failed request is treated like a refused address. The answered request has left the list,
    // so the single one counted below is a new check.
    m_http->Answer(503, "{}");
    EXPECT_THAT(m_navigation->Requests, ElementsAre("email_whitelist_failure"));
    m_actions->TriggerAction("CheckEmailWhitelist");
    EXPECT_EQ(m_http->Sent.size(), 1u) << "a screen that could not be left can check again";
}

// An empty field, or one of spaces, names no address: Continue is off and asks the server nothing; typed, it is on.
TEST_F(FrontDoorProviders, AnEmptyAddressIsNotSentForTheCheck) {
    const auto signIn = Open<LoginAuthenticationDataProvider>();
    const auto continueContext = [&] { return m_actions->GetActionContext("CheckEmailWhitelist")->Context(); };
    EXPECT_EQ(continueContext(), ActionContextValue::Invalid) << "nothing typed yet";
    m_actions->TriggerAction("CheckEmailWhitelist");
    Raise(signIn, "KivoAccountEmail", "Set", {Value(String("  "))});
    EXPECT_EQ(continueContext(), ActionContextValue::Invalid);
    m_actions->TriggerAction("CheckEmailWhitelist");
    // The text after the check is evaluated only when the check fails. Sent then holds a request,
    // so front() is not reached on an empty list.
    EXPECT_TRUE(m_http->Sent.empty()) << m_http->Sent.front().EndPoint.Str();
    Raise(signIn, "KivoAccountEmail", "Set", {Value(String("ada@example.com"))});
    EXPECT_EQ(continueContext(), ActionContextValue::Valid);
    m_actions->TriggerAction("CheckEmailWhitelist");
    ASSERT_EQ(m_http->Sent.size(), 1u);
    // In the path the at sign is written as %40.
    EXPECT_EQ(m_http->Sent[0].EndPoint, "/player/ada%40example.com/validate");
}

/// The boot flow's root, with no step of its own.
class BootRoot final : public State {
public:
    using State::State;
};

/// A step of the boot flow that counts how often it is entered.
class CountedStep final : public HierarchicalState<BootflowState> {
public:
    explicit CountedStep(BootflowState& bootflow) : HierarchicalState(bootflow) {}
    void OnEnter() override { ++Entries; }
    int Entries = 0;
};

/// An application whose active state is the one the test names.
class StagedApplication final : public IApplicationStateService {
public:
    explicit StagedApplication(const Ref<State>& active) : m_active(active) {}
    Ref<State> ApplicationState() const override { return m_active.Lock(); }

private:
    WeakRef<State> m_active;  // The state holds the services, which hold this.
};

// Inside the boot flow's sign-in, leaving the sign-in menu completes the boot flow's sign-in step and offers the
// sign-in again; no menu is closed.
TEST_F(FrontDoorProviders, LeavingTheSignInInsideTheBootFlowCompletesItsStep) {
    m_services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
    const auto root = Make<BootRoot>(m_services);
    const auto bootflow = Make<BootflowState>(*root);
    const auto completed = Make<CountedStep>(*bootflow);
    // The event's own target is taken out first, so that completing the sign-in leads to the
    // counted step and nowhere else.
    bootflow->RemoveTransition("bootflow_login_completed");
    bootflow->AddTransition("bootflow_login_completed", completed);
    const auto signInStep = Make<BootflowLoginUIState>(*bootflow, "LoginSelectTypeMenu", "");
    // Takes the place of the service registered by the fixture, which has no boot flow. It has to
    // happen before the provider opens, so that it finds the sign-in step as the active state.
    m_services->Register<IApplicationStateService>(Make<StagedApplication>(signInStep));
    // Set to invalid on purpose: the change to valid after leaving is then the provider's doing,
    // and the check after Open shows that opening alone does not cause it.
    m_actions->SetActionContext("BootflowLogin", ActionContextValue::Invalid);
    Open<LoginAuthenticationDataProvider>();
    EXPECT_EQ(m_actions->GetActionContext("BootflowLogin")->Context(), ActionContextValue::Invalid);
    m_actions->TriggerAction("ExitAuthMenu");
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
    EXPECT_EQ(m_actions->GetActionContext("BootflowLogin")->Context(), ActionContextValue::Valid);
    // The change of state is carried out as the flow updates, so the count is read after one
    // update.
    bootflow->Update(0);
    EXPECT_EQ(completed->Entries, 1);
}

// Outside the boot flow the sign-in's ways go out as navigation requests: an allowed address on to the code, the
// refusal's back to the address, and going on without an account or leaving to the game.
TEST_F(FrontDoorProviders, TheSignInsWaysGoOutAsRequestsOutsideTheBootFlow) {
    const auto signIn = Open<LoginAuthenticationDataProvider>();
    EXPECT_EQ(m_actions->GetActionContext("ContinueAsAnonymous")->Context(), ActionContextValue::Valid);
    Raise(signIn, "KivoAccountEmail", "Set", {Value(String("ada@example.com"))});
    m_actions->TriggerAction("CheckEmailWhitelist");
    m_http->Answer(200, R"({"Allowed": true})");
    EXPECT_EQ(m_auth->ConflictsCleared, 1);
    // Each screen is closed before the next one opens, because they share one action registry and
    // several of them serve the same actions.
    signIn->Dispose();
    const auto rejected = Open<LoginAuthenticationRejectedDataProvider>();
    m_actions->TriggerAction("Back");
    rejected->Dispose();
    Open<LoginAuthenticationDataProvider>();
    m_actions->TriggerAction("ContinueAsAnonymous");
    m_actions->TriggerAction("ExitAuthMenu");
    EXPECT_EQ(m_auth->ConflictsCleared, 2);
    // Four ways out give four requests in the order taken: the allowed address, Back from the
    // refusal, playing without an account, and leaving the menu.
    EXPECT_THAT(m_navigation->Requests, ElementsAre("email_whitelist_success", "enter_login_authentication",
                                                    "login_completed", "global_menu_close"));
}

TEST_F(FrontDoorProviders, AnOldAnswerDoesNotConfirmANewerAddress) {
    const auto form = Open<KivoLoginEmailInputUIDataProvider>();
    Raise(form, "KivoAccountEmail", "Set", {Value(String("ada@example.com"))});
    // The first address has already sent its check. This one is malformed and sends none, so the
    // single request below is for the older text.
    Raise(form, "KivoAccountEmail", "Set", {Value(String("ada@"))});
    EXPECT_FALSE(Flag(form, "IsValidEmailAddress"));
    ASSERT_EQ(m_http->Sent.size(), 1u);
    // The server allows the older address. The form has to compare the answer with the text it now
    // holds, or "ada@" would be shown as confirmed.
    m_http->Answer(200, R"({"Allowed": true})");
    EXPECT_FALSE(Flag(form, "IsServerValidatedEmailAddress"));
    EXPECT_FALSE(Flag(form, "IsValidEmailAddress"));

    // Typing the full address again sends a new check, since the earlier answer was not kept for
    // it.
    Raise(form, "KivoAccountEmail", "Set", {Value(String("ada@example.com"))});
    m_http->Answer(200, R"({"Allowed": true})");
    EXPECT_TRUE(Flag(form, "IsServerValidatedEmailAddress"));
    // An edit in progress takes the server's confirmation away at once, as it was given for other
    // text. The local check already judges the new text, which is well formed, while the stored
    // address stays as it was.
    Raise(form, "KivoAccountEmail", "Modify", {Value(String("ada@example.co"))});
    EXPECT_FALSE(Flag(form, "IsServerValidatedEmailAddress"));
    EXPECT_TRUE(Flag(form, "IsValidEmailAddress"));
    EXPECT_EQ(Text(form, "KivoAccountEmail"), "ada@example.com");
}

TEST_F(FrontDoorProviders, BothLogoutConfirmationsAskTheirQuestionUnderTheirTitle) {
    Open<AuthDataProvider>();
    Open<DeviceAccountMenuDataProvider>();
    // Only a signed-in player gets the e-mail account's question; signed out, the same action asks
    // about leaving the game instead.
    m_auth->SignedIn = true;
    const auto texts = m_services->GetProvider<ILocalizationService>();
    for (const auto& [action, account] : {std::pair{"Logout", "KivoID"}, {"PlatformLogout", "googleplay"}}) {
        SCOPED_TRACE(action);
        m_actions->TriggerAction(action);
        ASSERT_EQ(m_popups->Open.Count(), 1);
        // The title is compared as a text key and the message as translated text, because the
        // popup holds them in these two forms. For "Logout" the key is txt_ui_KivoID_logout_title.
        EXPECT_EQ(m_popups->Front().Title.Text, fmt::format("txt_ui_{}_logout_title", account));
        EXPECT_EQ(m_popups->Front().Message.Text, texts->Translate(fmt::format("txt_ui_{}_logout_text", account)));
        // Answering also closes the popup, so the next action again finds exactly one open.
        m_popups->Press(1);  // No.
    }
    EXPECT_TRUE(m_auth->SignedIn);
    EXPECT_THAT(m_navigation->Requests, IsEmpty());
}

// The account menu's sign-in tells telemetry of a normal login before it opens the sign-in flow; a confirmed logout
// tells of a normal logout, and a declined one of nothing.
TEST_F(FrontDoorProviders, SigningInAndOutIsToldToTelemetryAsNormal) {
    Open<AccountMenuDataProvider>();
    Open<AuthDataProvider>();
    // A starting value that the check below cannot accept: if the event were not told at all, 99
    // would remain and the test would fail.
    size_t requestsWhenTold = 99;
    m_login->Told = [&] { requestsWhenTold = m_navigation->Requests.size(); };
    m_actions->TriggerAction("Login");
    EXPECT_THAT(m_login->Telemetry, ElementsAre("login normal []"));
    EXPECT_EQ(requestsWhenTold, 0u) << "told before the flow is asked for";
    EXPECT_THAT(m_navigation->Requests, ElementsAre("enter_global_kivologin_flow"));

    m_auth->SignedIn = true;
    m_actions->TriggerAction("Logout");
    m_popups->Press(1);  // No.
    // Declining adds nothing: the login from the start is still the only entry.
    EXPECT_EQ(m_login->Telemetry.size(), 1u);
    m_actions->TriggerAction("Logout");
    // Yes is the first button and No the second.
    m_popups->Press(0);
    EXPECT_THAT(m_login->Telemetry, ElementsAre("login normal []", "logout normal []"));
    EXPECT_FALSE(m_auth->SignedIn);
}

// The device's own sign-in, confirmed, is logged out of, and the menu says so.
TEST_F(FrontDoorProviders, APlatformLogoutOnYesSignsTheDeviceOut) {
    const auto platform = Make<SignedInPlatform>();
    // Set before the menu opens, so that the first reading of the flag already sees a signed-in
    // device.
    m_auth->Platform = platform;
    const auto menu = Open<DeviceAccountMenuDataProvider>();
    EXPECT_TRUE(Flag(menu, "DeviceAccount.LoggedIntoPlatform"));
    m_actions->TriggerAction("PlatformLogout");
    m_popups->Press(0);
    EXPECT_FALSE(platform->SignedIn);
    EXPECT_FALSE(Flag(menu, "DeviceAccount.LoggedIntoPlatform"));
}

// Signed out of the e-mail account, the game's logout has no identity change to wait for.
TEST_F(FrontDoorProviders, AnAnonymousPlayersLogoutGoesBackToTheLoginPage) {
    // The account service starts signed out, so the popup carries the game's own title and not
    // that of the e-mail account.
    Open<AuthDataProvider>();
    m_actions->TriggerAction("Logout");
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_ui_game_logout_title");
    m_popups->Press(1);  // No.
    EXPECT_THAT(m_navigation->Requests, IsEmpty());

    m_actions->TriggerAction("Logout");
    // With nobody signed in no news of a changed identity would follow, so the request to quit has
    // to come directly from the answer.
    m_popups->Press(0);
    EXPECT_THAT(m_navigation->Requests, ElementsAre("quit_game"));
}

TEST_F(FrontDoorProviders, AnotherPersonasGameIsOfferedEvenWithoutItsLevel) {
    const auto auth = Open<AuthDataProvider>();
    ASSERT_TRUE(m_auth->StatusChanged);
    m_auth->SignedIn = true;
    // News of a changed persona makes the provider ask for the level of the active one;
    // "persona-2" in the path is what the account service names.
    m_auth->StatusChanged(
        {.status = TesselBridge_KeymarkService::StatusInfo::Status::READY, .hasPersonaIdChanged = true});
    ASSERT_EQ(m_http->Sent.size(), 1u);
    EXPECT_EQ(m_http->Sent[0].EndPoint, "/player/hqlevel/persona-2");
    m_http->Answer(500, "{}");
    ASSERT_EQ(m_popups->Activated.size(), 1u) << "the player decides, so that the boot flow is not held up";
    const auto warning = m_popups->Activated[0].As<AccountConflictPopupInitializationData>();
    // The request failed, so no level is known and the message falls back to 1 instead of dropping
    // the warning.
    EXPECT_EQ(warning->Message, "Level 1");

    warning->KeepCurrentAccountAction();
    EXPECT_FALSE(m_auth->SignedIn);
    // Signing the other persona out changes the identity once more. This news is the echo of the
    // player's own choice and is passed over; the next one, two lines down, is a real change and
    // restarts the game.
    m_auth->StatusChanged({.hasPersonaIdChanged = true});
    EXPECT_THAT(m_navigation->Requests, IsEmpty()) << "keeping the game's own logout does not restart it";
    m_auth->StatusChanged({.hasPersonaIdChanged = true});
    EXPECT_THAT(m_navigation->Requests, ElementsAre("quit_game"));
}

// Restoring the other persona's game keeps it signed in and starts the game again on it.
TEST_F(FrontDoorProviders, RestoringAnotherPersonasGameStartsTheGameAgainSignedIn) {
    const auto auth = Open<AuthDataProvider>();
    m_auth->SignedIn = true;
    m_auth->StatusChanged(
        {.status = TesselBridge_KeymarkService::StatusInfo::Status::READY, .hasPersonaIdChanged = true});
    m_http->Answer(200, R"({"HqLevel": 4})");
    ASSERT_EQ(m_popups->Activated.size(), 1u);
    // The opposite choice to keeping the current game: nobody is signed out, and the restart is
    // asked for at once without waiting for further news.
    m_popups->Activated[0].As<AccountConflictPopupInitializationData>()->LoadPreviousAccountAction();
    EXPECT_TRUE(m_auth->SignedIn);
    EXPECT_THAT(m_navigation->Requests, ElementsAre("quit_game"));
}

// The other game's headquarters are at level 1 at least, whatever level the server names.
TEST_F(FrontDoorProviders, AnotherPersonasLevelIsShownFromOne) {
    for (const auto& [answer, shown] : {std::pair{R"({"HqLevel": 7})", "Level 7"},
                                        {R"({"HqLevel": 0})", "Level 1"},
                                        {R"({"HqLevel": -3})", "Level 1"}}) {
        // Providers of the earlier cases stay open, but the account service keeps only the newest
        // callback, so the news below reaches this provider alone.
        const auto auth = Open<AuthDataProvider>();
        m_auth->SignedIn = true;
        // Both lists are emptied for each case, so that the counts of one below speak of this case
        // only.
        m_popups->Activated.clear();
        m_http->Sent.clear();
        m_auth->StatusChanged(
            {.status = TesselBridge_KeymarkService::StatusInfo::Status::READY, .hasPersonaIdChanged = true});
        ASSERT_EQ(m_http->Sent.size(), 1u);
        m_http->Answer(200, answer);
        ASSERT_EQ(m_popups->Activated.size(), 1u) << answer;
        EXPECT_EQ(m_popups->Activated[0].As<AccountConflictPopupInitializationData>()->Message, shown) << answer;
    }
}

}  // namespace
}  // namespace Brask
