/*
 * Checks how a player's preferences move between the device's stored values, the settings bits
 * from the server and the requests sent back to it. The fixture registers a recording HTTP service
 * and a recording notification service, then builds the preference service over them, so a test
 * can compare what the service answers with what it told the outside. The tests go from the
 * defaults of a fresh installation, through changes made before the server's copy arrives, to the
 * time when that copy rules and changes are sent. Both recordings grow through a test, so an
 * expected list covers everything since the start or the last clear.
 */
#include <gmock/gmock.h>

#include "components/messages/players.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "foundation/persistence/player_prefs_util.h"
#include "services/game/game_services_fixture.h"
#include "services/game/preferences/user_preference_service.h"
#include "support/game/service_stand_ins.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Notes each switch of the device's notifications.
class NotedNotifications final : public ILocalPushNotificationService {
public:
    // Repeated values are kept as well, so a test can tell one switch from two that ask for the
    // same state.
    void SetLocalPNsEnabled(bool value) override { Enabled.push_back(value); }
    void SetCurrentPlayer(const String&) override {}
    void SchedulePush(const String&, const LocalPushNotification&) override {}
    void CancelPush(const String&) override {}

    std::vector<bool> Enabled;
};

/// The preferences of a fresh installation, over requests that nobody answers.
class PreferencesTest : public GameServicesFixture {
protected:
    // Http and Notifications have initializers and exist before this body runs. Preferences starts
    // out null and is made last, once the services that it may ask for are registered.
    PreferencesTest() {
        Services->Register<IHTTPRequestService>(Http);
        Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
        Services->Register<ILocalPushNotificationService>(Notifications);
        Preferences = Make<UserPreferenceService>(*Services);
    }

    // Gives the paths in the order of sending and leaves the contents out: a test sees that
    // settings went out, not which bits they carried.
    std::vector<String> Sent() const {
        std::vector<String> paths;
        for (const auto& request : Http->Sent) paths.push_back(request.EndPoint);
        return paths;
    }

    Ref<PendingRequests> Http = Make<PendingRequests>();
    Ref<NotedNotifications> Notifications = Make<NotedNotifications>();
    Ref<UserPreferenceService> Preferences;
};

TEST_F(PreferencesTest,
       AFreshInstallationPlaysEverythingSharesUsageAsksBeforeSpendingAndTranslatesChatIntoItsLanguage) {
    // Set to another language before enacting, so that the later check for the current language
    // shows that enacting replaced it.
    Preferences->ChatTranslationLanguage = Language::French;
    Preferences->EnactUserPreferences(UserPreferenceType::PreferenceType_Language);
    EXPECT_TRUE(Preferences->PlaySound());
    EXPECT_TRUE(Preferences->PlayMusic());
    EXPECT_FALSE(Preferences->DisableUsageSharing());
    EXPECT_FALSE(Preferences->DisablePromptOnPremiumCurrencySpend());
    EXPECT_FALSE(Preferences->DisablePlayerPushNotifications());
    EXPECT_FALSE(Preferences->AcceptedTOS());
    EXPECT_EQ(Preferences->GetCurrentLanguage(), SystemLanguageQuerier::GetSystemLanguage());
    EXPECT_EQ(Preferences->ChatTranslationLanguage, Preferences->GetCurrentLanguage());
    EXPECT_TRUE(Preferences->AutoTranslateChat);
    EXPECT_EQ(Preferences->GetStoredPlayerPrefs(), StoredPlayerPrefs::None) << "nothing from the server yet";

    Preferences->SetPlaySound(false);
    EXPECT_FALSE(Preferences->PlaySound());
    EXPECT_EQ(PlayerPrefsUtil::GetInt(PlayerPrefsUtil::PlaySoundSetting), 0) << "stored as 1 or 0";
    EXPECT_THAT(Sent(), IsEmpty()) << "sound is the device's own";

    // A language the player chose in an earlier run is made current at the next start, and leaves the chat's
    // translation as the player set it.
    ASSERT_TRUE(Preferences->SetPreferredLanguage(Language::English));
    // A second service over the same stored values stands for the next start of the game. Only the
    // stored choice of English links it to the first one.
    const auto next = Make<UserPreferenceService>(*Services);
    // Both values differ from what the fresh installation ended with, so either one being
    // overwritten would show.
    next->ChatTranslationLanguage = Language::French;
    next->AutoTranslateChat = false;
    next->EnactUserPreferences(UserPreferenceType::PreferenceType_Language);
    EXPECT_EQ(next->GetCurrentLanguage(), Language::English);
    EXPECT_EQ(next->ChatTranslationLanguage, Language::French);
    EXPECT_FALSE(next->AutoTranslateChat);
}

TEST_F(PreferencesTest, TheServersBitsWinOnceLoadedAndEachLaterChangeSendsTheWholeSet) {
    Preferences->SetDisablePlayerPushNotifications(true);
    EXPECT_THAT(Sent(), IsEmpty()) << "before the server's copy, only the device keeps it";
    // The preference says "disable" and the notification service is told "enabled", so true
    // arrives as false.
    EXPECT_THAT(Notifications->Enabled, ElementsAre(false));

    const auto stored = Make<StoredPlayerSettingsData>();
    // Only the prompt's bit is set. The clear push bit must therefore turn back the true that was
    // set on the device a moment ago.
    stored->Settings = StoredPlayerPrefs::DisablePromptOnPremiumCurrencySpend;
    Preferences->InitializeStoredPlayerSettings(stored);
    EXPECT_TRUE(Preferences->StoredPlayerSettingsInitialized());
    EXPECT_FALSE(Preferences->StoredPlayerSettingsInitializing());
    EXPECT_TRUE(Preferences->DisablePromptOnPremiumCurrencySpend());
    EXPECT_FALSE(Preferences->DisablePlayerPushNotifications()) << "the server's copy wins over the device's";
    // The false is from the setter above; both later entries come from loading the server's copy.
    EXPECT_THAT(Notifications->Enabled, ElementsAre(false, true, true)) << "changed, then pushed once more";
    // The log was empty before the load, so loading alone accounts for both requests.
    EXPECT_THAT(Sent(), ElementsAre("/player/settings", "/player/settings"));

    Http->Sent.clear();
    Preferences->SetDisableUsageSharing(true);
    Preferences->SetDisableUsageSharing(true);
    EXPECT_EQ(Preferences->GetStoredPlayerPrefs(),
              StoredPlayerPrefs::DisableUsageSharing | StoredPlayerPrefs::DisablePromptOnPremiumCurrencySpend);
    EXPECT_THAT(Sent(), ElementsAre("/player/settings")) << "an unchanged value sends nothing";

    // Bits changed on their own are kept here until they are saved, and then sent as a whole.
    Http->Sent.clear();
    // The set goes from usage and prompt to prompt alone, then to push and prompt. Neither step
    // sends, so a caller that stops before SaveStoredPlayerSettings leaves the server with the old
    // set.
    Preferences->RemoveStoredPlayerPref(StoredPlayerPrefs::DisableUsageSharing);
    Preferences->SetStoredPlayerPref(StoredPlayerPrefs::DisablePushNotifications);
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_EQ(Preferences->GetStoredPlayerPrefs(),
              StoredPlayerPrefs::DisablePushNotifications | StoredPlayerPrefs::DisablePromptOnPremiumCurrencySpend);
    Preferences->SaveStoredPlayerSettings();
    EXPECT_THAT(Sent(), ElementsAre("/player/settings"));
}

TEST_F(PreferencesTest, EachBitOfTheServersSettingsSwitchesItsOwnPreferenceAndOnlyTheLow32BitsCount) {
    struct Case {
        int64_t Settings;
        bool UsageSharingOff, PromptOff, PushOff;
    };
    // The third case sets bit 32 next to the push bit, and only the push bit has an effect. The
    // case of 0 comes last, after bits were on, to show that they are cleared again.
    const Case cases[] = {
        {5, true, false, true},
        {StoredPlayerPrefs::DisablePromptOnPremiumCurrencySpend, false, true, false},
        {(int64_t{1} << 32) | StoredPlayerPrefs::DisablePushNotifications, false, false, true},
        {0, false, false, false},
    };
    for (const Case& given : cases) {
        SCOPED_TRACE(given.Settings);
        const auto stored = Make<StoredPlayerSettingsData>();
        stored->Settings = given.Settings;
        // The same service is loaded anew for each case, so a load has to replace the earlier bits
        // and not add to them.
        Preferences->InitializeStoredPlayerSettings(stored);
        EXPECT_EQ(Preferences->DisableUsageSharing(), given.UsageSharingOff);
        EXPECT_EQ(Preferences->DisablePromptOnPremiumCurrencySpend(), given.PromptOff);
        EXPECT_EQ(Preferences->DisablePlayerPushNotifications(), given.PushOff);
    }
}

TEST_F(PreferencesTest, OnlyASupportedLanguageIsKeptAndSentAndForgettingItSendsTheDevicesOwn) {
    // French is the refused language here. Refusal has to come before both the storing and the
    // sending, hence the two checks that neither took place.
    EXPECT_FALSE(Preferences->SetPreferredLanguage(Language::French));
    EXPECT_FALSE(PlayerPrefsUtil::HasKey("PreferenceType_Language"));
    EXPECT_THAT(Sent(), IsEmpty());

    ASSERT_TRUE(Preferences->SetPreferredLanguage(Language::English));
    EXPECT_EQ(PlayerPrefsUtil::GetInt("PreferenceType_Language"), static_cast<int>(Language::English));
    EXPECT_EQ(Preferences->GetCurrentLanguage(), Language::English);
    // Built before the reset, because the current locale may be another one afterwards while the
    // first entry of the log stays as it was sent.
    const String locale = "/player/locale/" + Preferences->GetCurrentLocale();
    EXPECT_THAT(Sent(), ElementsAre(locale));

    // The stored key is removed, not overwritten with the device's language, so a later start
    // finds no choice. The server still has to be told, which adds the second path.
    Preferences->ResetToDefault(UserPreferenceType::PreferenceType_All);
    EXPECT_FALSE(PlayerPrefsUtil::HasKey("PreferenceType_Language"));
    EXPECT_THAT(Sent(), ElementsAre(locale, "/player/locale/" + LocalizationHelpers::GetLocaleForLanguage(
                                                                    SystemLanguageQuerier::GetSystemLanguage())));
}

}  // namespace
}  // namespace Brask
