#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "components/messages/client_config.h"
#include "components/messages/players.h"
#include "core/date_time.h"
#include "core/global.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/settings/brask_build_settings.h"
#include "foundation/util/zazor.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"
#include "screens/profile/help_ticket_url_builder.h"
#include "screens/profile/more_menu_providers.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/platform/scheduling_service.h"
#include "services/game/platform/url_manager_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/preferences/user_preference_service.h"
#include "services/telemetry_recorder.h"
#include "support/engine_fixture.h"
#include "support/game/quiet_audio.h"
#include "support/log_capture.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

/// Notes the mute switches, and plays nothing.
class SwitchAudio final : public QuietAudio {
public:
    // Sound and music share one list, so their order relative to each other is kept too.
    void TogglePlaySfx(bool value) override { Switches.push_back(value ? "sfx on" : "sfx off"); }
    void TogglePlayMusic(bool value) override { Switches.push_back(value ? "music on" : "music off"); }

    std::vector<String> Switches;
};

/// Answers persona ids when the test says so.
class PersonaIds final : public IRemotePlayerInfoService {
public:
    void RequestSummary(const String&, SummaryCallback) override {}
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    // Holds the callback instead of answering, so that a test can press again or close the menu
    // between question and answer.
    void RequestPersonaIdFromPlayerId(const String& playerId, Delegate<void(const String&)> callback) override {
        Asked.push_back(playerId);
        m_waiting.push_back(std::move(callback));
    }
    void Answer(const String& personaId) {
        // One answer serves all the questions waiting. The list is swapped out first, so each
        // callback runs once, and a question asked from within a callback waits for the next
        // Answer.
        for (const auto& callback : std::exchange(m_waiting, {})) callback(personaId);
    }

    std::vector<String> Asked;

private:
    std::vector<Delegate<void(const String&)>> m_waiting;
};

// Keeps the addresses instead of opening them. Confirmed holds the flag of the latest full address
// only, so it has to be checked before another is opened.
class OpenedAddresses final : public IURLManagerService {
public:
    void OpenURIAlias(std::string_view alias) override { Aliases.emplace_back(alias); }
    void OpenURI(const Uri& uri, bool confirm) override {
        Opened.push_back(uri.ToString());
        Confirmed = confirm;
    }

    std::vector<String> Aliases;
    std::vector<String> Opened;
    bool Confirmed = false;
};

// Provides the menu's services and keeps track of each provider opened through Open, so that a
// test can have several open at once.
class MoreMenu : public EngineFixture {
protected:
    MoreMenu() {
        // No template provider is given, so the entities of these tests take their data from the
        // tests alone.
        m_services->Register<IEntityManagerService>(Make<EntityManagerService>(nullptr));
        auto localization = m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        // The title is a pattern: {0} takes the translated label and {1} the translated state,
        // which gives "Usage sharing: ON".
        localization->LocalizedTextTable().AddTable({{"txt_ui_usage_sharing_title", "{0}: {1}"},
                                                     {"txt_usage_sharing", "Usage sharing"},
                                                     {"txt_ui_ON", "ON"},
                                                     {"txt_ui_OFF", "OFF"}});
        m_preferences = m_services->Register<IUserPreferenceService>(Make<UserPreferenceService>(*m_services));
        m_services->Register<IAudioService>(m_audio);
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<IRemotePlayerInfoService>(m_personas);
        m_services->Register<IURLManagerService>(m_urls);
        m_services->Register<IUserAgentService>(Make<UserAgentService>());
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
    }

    template <class Provider>
    Ref<Provider> Open() {
        auto provider = Make<Provider>();
        provider->Initialize(*m_services);
        m_open.push_back(provider);
        return provider;
    }
    ~MoreMenu() override {
        // Some tests dispose their menu themselves, so a provider has to bear a second Dispose.
        for (const auto& provider : m_open) provider->Dispose();
    }
    static int Current(const Ref<IUIDataProvider>& provider, std::string_view key) {
        // Reads the switch as the menu shows it, 1 for on and 0 for off, from the model and not
        // from the preferences.
        return provider->TryGetModel<BoundedNumberModel>(*UIDataKey::CreateDataKey(key))->AsInt();
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<IUserPreferenceService> m_preferences;
    Ref<SwitchAudio> m_audio = Make<SwitchAudio>();
    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<PersonaIds> m_personas = Make<PersonaIds>();
    Ref<OpenedAddresses> m_urls = Make<OpenedAddresses>();
    std::vector<Ref<BraskUIDataProviderBase>> m_open;
    LogCapture m_log;
};

// Nothing is stored yet, so these are the defaults. They include switches whose preference is a
// Disable flag: that flag has to start as false for the switch to read 1.
TEST_F(MoreMenu, AFirstStartHasEverythingOn) {
    const auto menu = Open<MoreMenuDataProvider>();
    for (const char* key : {"MoreMenu.SettingsPlaySound", "MoreMenu.SettingsPlayMusic",
                            "MoreMenu.ConfirmPremiumCurrencySpending", "MoreMenu.SettingsPushNotifications"}) {
        EXPECT_EQ(Current(menu, key), 1) << key;
    }
    EXPECT_EQ(Current(Open<UsageSharingMenuDataProvider>(), "SettingsUsageSharing"), 1);
}

TEST_F(MoreMenu, ASwitchTakesEffectAtOnceAndIsStored) {
    struct Case {
        Value Wish;
        bool On;
    };
    // The results fit a wish read as a whole number, where 0 is off: "abc" gives no number and is
    // off, 0.7 is cut to 0 and is off, and 2 is on.
    const Case cases[] = {
        {Value(0), false}, {Value("1"), true}, {Value("abc"), false}, {Value(0.7f), false}, {Value(2), true}};
    const auto menu = Open<MoreMenuDataProvider>();
    for (const auto& [wish, on] : cases) {
        menu->HandleDataAction(*UIDataKey::CreateDataKey("MoreMenu.SettingsPlayMusic"), "Set", {wish});
        menu->HandleDataAction(*UIDataKey::CreateDataKey("MoreMenu.ConfirmPremiumCurrencySpending"), "Set", {wish});
        menu->HandleDataAction(*UIDataKey::CreateDataKey("MoreMenu.SettingsPushNotifications"), "Set", {wish});
        EXPECT_EQ(m_preferences->PlayMusic(), on) << wish.ToString();
        // This preference and the next are stored in the negative, so a switch that is on leaves
        // the flag false.
        EXPECT_EQ(m_preferences->DisablePromptOnPremiumCurrencySpend(), !on) << wish.ToString();
        EXPECT_EQ(m_preferences->DisablePlayerPushNotifications(), !on) << wish.ToString();
    }
    // One entry for each of the five wishes. The fourth repeats the "off" of the third and is
    // still passed on, so the audio service is told of every Set and not only of changes.
    EXPECT_THAT(m_audio->Switches, ElementsAre("music off", "music on", "music off", "music off", "music on"));

    menu->HandleDataAction(*UIDataKey::CreateDataKey("MoreMenu.SettingsPlaySound"), "Set", {Value(0)});
    EXPECT_FALSE(m_preferences->PlaySound());
    EXPECT_EQ(m_audio->Switches.back(), "sfx off");

    // Sound was switched off just above, so a missing or empty value that was taken for the
    // default, on, would show here.
    menu->HandleDataAction(*UIDataKey::CreateDataKey("MoreMenu.SettingsPlaySound"), "Set", {});
    menu->HandleDataAction(*UIDataKey::CreateDataKey("MoreMenu.SettingsPlaySound"), "Set", {Value()});
    EXPECT_FALSE(m_preferences->PlaySound()) << "a switch without a value changes nothing";

    // Closing the menu makes the next one take its starting values from the stored preferences:
    // sound 0 from the step above, and music 1 from the last wish, 2.
    menu->Dispose();
    const auto reopened = Open<MoreMenuDataProvider>();
    EXPECT_EQ(Current(reopened, "MoreMenu.SettingsPlaySound"), 0);
    EXPECT_EQ(Current(reopened, "MoreMenu.SettingsPlayMusic"), 1);
}

// Stricter than the other switches: only the single-precision value 1 allows sharing, and 2, which
// turns those on, opts out here.
TEST_F(MoreMenu, UsageSharingIsAllowedOnlyByExactlyOne) {
    const auto sharing = Open<UsageSharingMenuDataProvider>();
    const auto title = [&] { return sharing->TryGetModel<StringModel>("SettingsUsageSharingTitle")->AsString(); };
    EXPECT_EQ(title(), "Usage sharing: ON");
    struct Case {
        float Value;
        bool OptedOut;
    };
    // Sharing starts out allowed and each value flips it, so no check can pass on a state left
    // over from the step before.
    for (const auto& [value, optedOut] : {Case{0.5f, true}, Case{1.0f, false}, Case{2.0f, true}, Case{1.0f, false}}) {
        sharing->HandleDataAction(UIDataKey("SettingsUsageSharing"), "Set", {Value(value)});
        EXPECT_EQ(m_preferences->DisableUsageSharing(), optedOut) << value;
        EXPECT_EQ(title(), optedOut ? "Usage sharing: OFF" : "Usage sharing: ON");
    }
    // A whole number is not the type that the switch sends and is ignored. Sharing therefore stays
    // allowed from the last 1.0 instead of being turned off by the 0.
    sharing->HandleDataAction(UIDataKey("SettingsUsageSharing"), "Set", {Value(0)});
    EXPECT_FALSE(m_preferences->DisableUsageSharing()) << "the switch sends a single-precision number";
}

// Each change of the switch is told to telemetry; a move to the state it is in already is not.
TEST_F(MoreMenu, EachChangeOfUsageSharingIsToldToTelemetryAndNoOtherMove) {
    ApplicationManager::InitializeOnLoadBeforeScene();  // which the telemetry's senders step with
    // Recording starts before the menu is opened, so an event sent by the opening itself would be
    // caught as well.
    const auto heard = TelemetryRecorder::Start("settings");
    const auto sharing = Open<UsageSharingMenuDataProvider>();
    // Sharing is allowed at first, so 1 changes nothing, 0 opts out, 0.5 is still opted out and 1
    // opts in again: four moves, two events.
    for (float value : {1.0f, 0.0f, 0.5f, 1.0f}) {
        sharing->HandleDataAction(UIDataKey("SettingsUsageSharing"), "Set", {Value(value)});
    }
    EXPECT_THAT(heard->Types, ElementsAre("opt_out_tel", "opt_in_tel"));
    EXPECT_THAT(heard->Statuses, ElementsAre("accepted", "accepted"));
}

TEST_F(MoreMenu, TheBuildLineNamesWhatIsKnownAndLeavesTheRestEmpty) {
    const auto about = Open<AboutDataProvider>();
    const String line = about->DataModel->TryGetModel<StringModel>("BuildCommit")->AsString();
    // Only the two ends of the line are compared, which leaves the commit between them free to
    // differ from build to build.
    EXPECT_THAT(line.Str(), StartsWith("c:"));
    EXPECT_THAT(line.Str(), EndsWith(",a:,g:unassigned"));
    // Keeps the first ten characters: sixteen become ten, while a shorter or empty text stays as
    // it is.
    EXPECT_EQ(AboutModel::TruncateCommitString("0123456789abcdef"), "0123456789");
    EXPECT_EQ(AboutModel::TruncateCommitString("abc"), "abc");
    EXPECT_EQ(AboutModel::TruncateCommitString(String()), "");
    EXPECT_FALSE(about->DataModel->TryGetModel<StringModel>("VersionNumber")->AsString().IsNullOrEmpty());
}

TEST_F(MoreMenu, ATicketThatCannotBeBuiltDoesNotBlockTheNext) {
    // Replaces the global settings, so that a secret and salt set by another test cannot let this
    // ticket succeed.
    Global<Ref<BraskBuildSettings>>::Get() = Make<BraskBuildSettings>();
    Open<MoreMenuDataProvider>();
    m_registry->TriggerAction("SupportTicket");
    m_personas->Answer("persona 7");
    EXPECT_THAT(m_urls->Opened, IsEmpty()) << "the build has no cipher key";
    // A ticket in progress blocks further presses, so a second question shows that the failed one
    // was cleared away.
    m_registry->TriggerAction("SupportTicket");
    EXPECT_EQ(m_personas->Asked.size(), 2u);
}

TEST_F(MoreMenu, OneTicketAtATimeOpensTheEscapedAddressAfterConfirmation) {
    auto& settings = *(Global<Ref<BraskBuildSettings>>::Get() = Make<BraskBuildSettings>());
    settings.SupportTicketSecret = "passphrase";
    settings.SupportTicketSalt = "0102030405060708";
    const auto menu = Open<MoreMenuDataProvider>();
    m_registry->TriggerAction("SupportTicket");
    // Falls while the first question is still unanswered, so it must not ask again: Asked keeps a
    // single entry.
    m_registry->TriggerAction("SupportTicket");
    EXPECT_THAT(m_personas->Asked, ElementsAre("me"));
    m_personas->Answer("persona 7");
    ASSERT_EQ(m_urls->Opened.size(), 1u);
    EXPECT_TRUE(m_urls->Confirmed);
    const std::string address = m_urls->Opened[0].Str();
    EXPECT_THAT(address, StartsWith("https://"));
    EXPECT_THAT(address, EndsWith("&tpgid=vantor-zenk"));
    EXPECT_THAT(address, HasSubstr("/vantor/vantor-zenk/5?platform="));
    EXPECT_THAT(address, HasSubstr("&tptk=")) << address;
    // The token is escaped when it is built, and again with the whole address, where a percent
    // sign becomes %25: %2b ends up as %252b. The first "%2" in the address therefore has to be
    // the start of a "%252".
    EXPECT_EQ(address.find("%2"), address.find("%252")) << "each percent sign of the token is escaped once more";

    m_registry->TriggerAction("SupportTicket");
    EXPECT_EQ(m_personas->Asked.size(), 2u) << "the next ticket builds a new address";
    menu->Dispose();
    m_personas->Answer("persona 7");
    EXPECT_EQ(m_urls->Opened.size(), 1u) << "a late address opens nothing once the menu is closed";
}

// The token carries the player's particulars: the days since the first start, the headquarters' level, an age of 0
// for a player without a birth date, the device's and the persona's ids; the client configuration may move the site.
TEST_F(MoreMenu, TheTicketsTokenCarriesThePlayersParticularsAndTheConfigurationMayMoveTheSite) {
    // The assignment yields the global itself, so the reference writes into the very settings that
    // the ticket is built from.
    auto& settings = *(Global<Ref<BraskBuildSettings>>::Get() = Make<BraskBuildSettings>());
    settings.SupportTicketSecret = "passphrase";
    settings.SupportTicketSalt = "0102030405060708";
    const auto& agent = m_services->GetProvider<IUserAgentService>()->UserAgent();
    // The language of the culture shown, as two letters.
    const std::string culture(m_services->GetProvider<ILocalizationService>()->CurrentCultureInfo().Name.View());
    // Takes what stands before the first "-" or "_", so "en-US" gives "en". A name with neither
    // makes find_first_of return npos, which min cuts to the full length.
    const String language(culture.substr(0, std::min(culture.find_first_of("-_"), culture.size())));
    // 36 hours hold one whole day and 71 hold two, as a third needs 72. An empty entry writes
    // nothing. The case without a start time and level has to come first, since both stay stored
    // through the later rounds, and it expects 0 for each.
    const struct {
        std::optional<int64_t> installedHoursAgo;
        std::optional<int> hqLevel;
        const char* base;
        const char* days;
        const char* hq;
        const char* address;
    } cases[] = {
        {std::nullopt, std::nullopt, nullptr, "0", "0", HelpTicketUrlBuilder::BASE_HELP_URL},
        {36, 7, "https://help.elsewhere.example/m", "1", "7", "https://help.elsewhere.example/m"},
        {71, 12, nullptr, "2", "12", HelpTicketUrlBuilder::BASE_HELP_URL},
    };
    for (const auto& each : cases) {
        // Times are kept in milliseconds, and 3'600'000 make an hour.
        if (each.installedHoursAgo)
            SchedulingService::SaveTimeByKey(SchedulingService::FIRST_STARTUP_KEY,
                                             SchedulingService::Now() - *each.installedHoursAgo * 3'600'000);
        if (each.hqLevel) {
            auto summary = Make<PlayerSummaryData>();
            summary->Contents = Make<PlayerSummaryContentsData>();
            summary->Contents->HqLevel = *each.hqLevel;
            m_services->EntityManager()->UpdateEntityData(EntityId("me"), {}, {summary});
            m_services->EntityManager()->Update();
        }
        // A new configuration is set in every round, even without an address, so the site of the
        // second case does not carry over and the third is back at the built-in one.
        auto config = Make<ClientConfigData>();
        if (each.base) config->FeatureConfigString = {{"BaseHelpTicketUrl", each.base}};
        BraskClientConfig::Instance().SetConfigFromServer(config);

        String address;
        const auto builder = Make<HelpTicketUrlBuilder>(*m_services);
        builder->OnURLReady += [&](const String& url) { address = url; };
        builder->RequestURL();
        m_personas->Answer("persona 7");
        Map<String, String> expected;
        // Encrypting the expected particulars and comparing the whole token checks all of them at
        // once without decrypting anything. It relies on equal input giving equal text. The
        // persona's id goes in under two names.
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, String>>{
                 {"playerID", "me"},
                 {"daysSinceInstall", each.days},
                 {"deviceId", TesselBridge_ApplicationEnvironment::GetDeviceString()},
                 {"deviceName", agent.DeviceModel},
                 {"deviceOSVersion", agent.OsVersion},
                 {"language", language},
                 {"hqLevel", each.hq},
                 {"clientVersion", agent.ClientVersion},
                 {"customerAge", "0"},
                 {"personaID", "persona 7"},
                 {"customerID", "persona 7"}})
            expected.Set(key, value);
        // Escaped once only: OnURLReady delivers the address before the menu escapes it as a
        // whole.
        const String token = HelpTicketUrlBuilder::EscapeToken(ZazorUtil::EncryptJSON(expected).View());
        EXPECT_THAT(address.Str(),
                    StartsWith(fmt::format("{}/{}/vantor/vantor-zenk/5?platform=", each.address, language.View())));
        // The closing "&" pins the end of the token, so a longer one that merely begins the same
        // way does not match.
        EXPECT_THAT(address.Str(), HasSubstr("&tptk=" + token.Str() + "&")) << each.days << " days";
    }
}

// The percent sign is escaped even where it already begins an escape, so %2b becomes %252b. The
// space becomes %20, the brackets %5B and %5D, and é the two bytes of its UTF-8 form, C3 and A9.
TEST_F(MoreMenu, TheWholeAddressKeepsItsReservedCharactersAndEscapesTheRest) {
    EXPECT_EQ(MoreMenuDataProvider::EscapeAddress("https://a.b/c?d=e&f=g%2b h[i]~é"),
              "https://a.b/c?d=e&f=g%252b%20h%5Bi%5D~%C3%A9");
}

// Differs from EscapeAddress, which writes upper-case digits and %20 for a space. As "+" stands
// for a space here, a real plus has to become %2b to stay distinct.
TEST_F(MoreMenu, TheTokenEscapingUsesLowerCaseDigitsAndPlusForSpace) {
    EXPECT_EQ(HelpTicketUrlBuilder::EscapeToken("a+b/c= d"), "a%2bb%2fc%3d+d");
}

TEST_F(MoreMenu, AgeCountsWholeYearsFromTheFirstDayOfTheCalendar) {
    struct Case {
        DateTime Born;
        DateTime Now;
        int Age;
    };
    // The elapsed days are counted off from the start of year 1. Twenty years there take 7305
    // days, so 7304 give 19 and 7305 give 20. From 29 February 2004 to 28 February 2022 there are
    // 6574 days, 18 times 365 plus 4, exactly the length of the years 1 to 18, which makes 18.
    const Case cases[] = {{DateTime(2000, 6, 15), DateTime(2020, 6, 14), 19},
                          {DateTime(2000, 6, 15), DateTime(2020, 6, 15), 20},
                          {DateTime(2004, 2, 29), DateTime(2022, 2, 28), 18},
                          {DateTime(2020, 1, 1), DateTime(2020, 1, 1), 0}};
    for (const auto& [born, now, age] : cases) {
        EXPECT_EQ(HelpTicketUrlBuilder::GetTotalYearsElapsed(born, now), age) << born.Year();
    }
}

TEST_F(MoreMenu, TheDiagonalDecidesPhoneOrTablet) {
    // The diagonal is about 2203 pixels, which at 480 dots per inch makes 4.6 inches.
    Engine::Screen::SetResolution(1080, 1920);
    Engine::Screen::ReportDpi(480);
    EXPECT_EQ(HelpTicketUrlBuilder::GetPlatformName(), "android-phone");
    Engine::Screen::SetResolution(1600, 2560);
    // About 3019 pixels at 240 dots per inch make 12.6 inches.
    Engine::Screen::ReportDpi(240);
    EXPECT_EQ(HelpTicketUrlBuilder::GetPlatformName(), "android-tablet");
    // A density of 0 gives no size in inches, and the answer is then the tablet.
    Engine::Screen::ReportDpi(0);
    EXPECT_EQ(HelpTicketUrlBuilder::GetPlatformName(), "android-tablet");

    // Elsewhere only a small iPhone is a phone.
    auto& platform = Engine::Device::Description().Platform;
    // A copy, because platform refers to the live description that the loop overwrites. It is put
    // back at the end, so that later tests find the same device.
    const auto android = platform;
    // The same screen measures about 4.6 inches at 480 and 9.2 at 240. The Windows row is as small
    // as the first and still gives "ipad", so the size alone does not decide.
    for (const auto& [runtime, dpi, name] : std::vector<std::tuple<Engine::RuntimePlatform, float, const char*>>{
             {Engine::RuntimePlatform::IPhonePlayer, 480, "iphone"},
             {Engine::RuntimePlatform::IPhonePlayer, 240, "ipad"},
             {Engine::RuntimePlatform::WindowsPlayer, 480, "ipad"}}) {
        platform = runtime;
        Engine::Screen::SetResolution(1080, 1920);
        Engine::Screen::ReportDpi(dpi);
        EXPECT_EQ(HelpTicketUrlBuilder::GetPlatformName(), name) << dpi;
    }
    platform = android;
    Engine::Screen::ReportDpi(0);
}

}  // namespace
}  // namespace Brask
