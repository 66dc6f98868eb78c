/*
 * Tests the development boot screen by working its controls and reading the effect from the shared
 * server and content settings. The fixture copies the server settings, replaces them with a small
 * known set and writes the copies back afterwards. A test prepares the settings first and then
 * opens the screen, because the controller fills its drop-downs from them as it wakes. From then
 * on, choices flow from a control through the controller into the settings, and some come back as
 * a changed list or toggle.
 */
#include <gmock/gmock.h>

#include "devtools/bootstrap/dev_bootstrap_controller.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/toggle.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/settings/brask_build_settings.h"
#include "network/settings/brask_server_settings.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

/// The development boot screen with its server, galaxy and transport controls, over server settings that the test
/// sets and puts back.
class DevBootstrapScreen : public EngineFixture {
protected:
    // The copies are taken in the initialiser list, before the body overwrites the settings;
    // taking them any later would save the test's own values.
    DevBootstrapScreen() : m_saved(Server()) {
        Server().AddressList = {"alpha.example", "beta.example"};
        // The current server is left out of the address list on purpose, so that opening the
        // screen has to add it. Galaxies are known for beta alone, under its address followed by
        // ".galaxyList".
        Server().SetCurrentServerAddress("gamma.example");
        Server().GalaxyDictionary = {{"beta.example.galaxyList", {"g1", "g2"}}};
        Server().SetUseSecureRequests(true);
    }
    // Runs after a failed assertion too, since ASSERT only returns from the test's body. The
    // galaxy id is put back although the constructor does not change it, because choosing a galaxy
    // in a test does.
    ~DevBootstrapScreen() override {
        Server().AddressList = m_saved.AddressList;
        Server().GalaxyDictionary = m_saved.GalaxyDictionary;
        Server().SetCurrentServerAddress(m_saved.ServerAddress);
        Server().SetCurrentGalaxyId(m_saved.GalaxyId);
        Server().SetUseSecureRequests(m_saved.UseSecure);
    }

    static BraskServerSettings& Server() { return BraskServerSettings::Instance(); }

    /// Made as the scene makes it: the controls first, then the controller wakes.
    Ref<DevBootstrapController> Open() {
        // The root is inactive while it is put together, so adding the controller does not wake it
        // before its control fields are set. Activating the root at the end wakes it with the
        // fields filled; without this order it would start with empty ones.
        const auto root = Engine::SceneObject::Create("DevBootstrap");
        root->SetActive(false);
        // The controls are children of the root and so stay inactive with it until it is switched
        // on.
        const auto control = [&](const char* name) { return Engine::SceneObject::Create(name, root); };
        auto screen = root->AddComponent<DevBootstrapController>();
        screen->ServerAddressDropdown = control("Server")->AddComponent<Engine::Dropdown>();
        screen->GalaxyDropdown = control("Galaxy")->AddComponent<Engine::Dropdown>();
        screen->QualitySpecifierDropdown = control("Quality")->AddComponent<Engine::Dropdown>();
        screen->LanguageSpecifierDropdown = control("Language")->AddComponent<Engine::Dropdown>();
        screen->AddServerInputField = control("Add")->AddComponent<Engine::InputField>();
        screen->AddServerButton = control("AddButton")->AddComponent<Engine::Button>();
        screen->UseSecureRequestsToggle = control("Secure")->AddComponent<Engine::Toggle>();
        screen->VersionText = control("Version")->AddComponent<Engine::CanvasText>();
        root->SetActive(true);
        return screen;
    }

    static std::vector<String> Texts(const Engine::Dropdown& dropdown) {
        std::vector<String> texts;
        for (const auto& option : dropdown.Options()) texts.push_back(option.Text);
        return texts;
    }

private:
    // Holds copies and not references, since the settings are a single shared object that the
    // tests write to directly.
    struct Saved {
        explicit Saved(BraskServerSettings& server)
            : AddressList(server.AddressList),
              GalaxyDictionary(server.GalaxyDictionary),
              ServerAddress(server.ServerAddress),
              GalaxyId(server.GalaxyId),
              UseSecure(server.UseSecureRequests()) {}
        std::vector<String> AddressList;
        Map<String, std::vector<String>> GalaxyDictionary;
        String ServerAddress;
        String GalaxyId;
        bool UseSecure;
    } m_saved;
};

TEST_F(DevBootstrapScreen, AnUnlistedServerIsListedFirstAndTheGalaxiesFollowTheServerChosen) {
    const auto screen = Open();
    auto& servers = *screen->ServerAddressDropdown;
    EXPECT_EQ(Texts(servers), (std::vector<String>{"gamma.example", "alpha.example", "beta.example"}));
    // The unlisted current server was put in front, so index 0 is the chosen one and the listed
    // servers move down by one place.
    EXPECT_EQ(servers.GetValue(), 0);
    EXPECT_EQ(Server().AddressList.front(), "gamma.example") << "the settings' own list takes it";
    EXPECT_EQ(Texts(*screen->GalaxyDropdown), (std::vector<String>{BraskServerSettings::NO_PREF_GALAXY_ID}))
        << "a server without known galaxies";

    // Index 2 is beta now that gamma has taken the front: gamma 0, alpha 1, beta 2. Its galaxies
    // must replace those shown for gamma.
    servers.SetValue(2);
    EXPECT_EQ(Server().CurrentServerAddress(), "beta.example");
    // The galaxy chosen so far stays first; picking one picks the one shown.
    EXPECT_EQ(Texts(*screen->GalaxyDropdown),
              (std::vector<String>{BraskServerSettings::NO_PREF_GALAXY_ID, "g1", "g2"}));
    // The entry for no preference holds index 0, so g1 is at 1 and g2 at 2. The second choice also
    // shows that choosing g1 did not reorder the options.
    screen->GalaxyDropdown->SetValue(1);
    EXPECT_EQ(Server().CurrentGalaxyId(), "g1");
    screen->GalaxyDropdown->SetValue(2);
    EXPECT_EQ(Server().CurrentGalaxyId(), "g2");
    // Only the fixed parts of the version text are compared, since the version and the commit
    // differ from build to build.
    EXPECT_THAT(screen->VersionText->Text().Str(), testing::StartsWith("ZENK Version:"));
    EXPECT_THAT(screen->VersionText->Text().Str(), testing::HasSubstr(", Commit:"));
}

TEST_F(DevBootstrapScreen, TheLocalServerTakesPlainTransportAndAnAddressTypedInIsTrimmedAndChosen) {
    // Added before the screen opens, because the drop-down is filled as the controller wakes.
    Server().AddressList.push_back(BraskServerSettings::LocalHost);
    const auto screen = Open();
    EXPECT_TRUE(Server().UseSecureRequests());
    // Counted after the screen has opened, so gamma is included: gamma, alpha, beta, local server
    // gives index 4 - 1 = 3. A count taken earlier would give 2 and choose beta.
    screen->ServerAddressDropdown->SetValue(CountOf(Server().AddressList) - 1);
    EXPECT_EQ(Server().CurrentServerAddress(), BraskServerSettings::LocalHost);
    EXPECT_FALSE(Server().UseSecureRequests()) << "the local server speaks plain transport";

    auto& typed = *screen->AddServerInputField;
    // Setting the text does not add a server by itself; the button's click makes the controller
    // read the field.
    const auto add = [&](std::string_view text) {
        typed.SetText(text);
        screen->AddServerButton->Clicked.Raise();
    };
    // The spaces at both ends go and the port stays. The new address is put in front of the list,
    // so the selection moves to index 0.
    add("  delta.example:9000 ");
    EXPECT_EQ(Server().CurrentServerAddress(), "delta.example:9000");
    EXPECT_EQ(Texts(*screen->ServerAddressDropdown).front(), "delta.example:9000");
    EXPECT_EQ(screen->ServerAddressDropdown->GetValue(), 0);
    // An input of no characters is turned away, while one of three spaces gets past that check and
    // becomes empty through trimming. The two cases therefore end differently, and trimming before
    // the check would make them the same.
    add("");
    EXPECT_EQ(Server().CurrentServerAddress(), "delta.example:9000") << "an empty input does nothing";
    add("   ");
    EXPECT_EQ(Server().CurrentServerAddress(), BraskServerSettings::LocalHost)
        << "only spaces leave the empty address, which is the local server";
}

// The content's variant follows the two drop-downs: the quality tier as written, the language in lower case.
TEST_F(DevBootstrapScreen, TheQualityAndLanguageChosenAreTheContentVariantAskedFor) {
    auto& specifiers = BraskDlcSettings::Instance().VariantSpecifiersOverride;
    // This has to be a copy, as the line above only refers to the shared settings that the
    // drop-downs are about to change.
    const DlcVariantSpecifiers saved = specifiers;
    const auto screen = Open();
    EXPECT_EQ(Texts(*screen->QualitySpecifierDropdown), specifiers.QualityTierOptions);
    EXPECT_EQ(Texts(*screen->LanguageSpecifierDropdown), specifiers.LanguageOptions);
    // Index 0 must be found for the current language although the options may be written in
    // another case than the setting gives back.
    EXPECT_EQ(screen->LanguageSpecifierDropdown->GetValue(), 0) << "the current language, in its written case";
    screen->QualitySpecifierDropdown->SetValue(1);
    EXPECT_EQ(specifiers.QualityTier, "sd");
    screen->LanguageSpecifierDropdown->SetValue(3);
    EXPECT_EQ(specifiers.Language(), "de-de");
    // Put back by hand, because the fixture saves the server settings and not these. The checks
    // above do not leave the function when they fail, so this line is still reached; an ASSERT
    // among them could skip it.
    specifiers = saved;
}

// The transport toggle sets the setting on a remote server; the local server turns both off, and a remote server
// chosen after the toggle is on again takes it on.
TEST_F(DevBootstrapScreen, TheSecureTransportFollowsItsToggleExceptOnTheLocalServer) {
    Server().AddressList.push_back(BraskServerSettings::LocalHost);
    const auto screen = Open();
    auto& secure = *screen->UseSecureRequestsToggle;
    secure.SetIsOn(true);
    EXPECT_TRUE(Server().UseSecureRequests());
    secure.SetIsOn(false);
    EXPECT_FALSE(Server().UseSecureRequests());
    // Switched on again so that choosing the local server has something to turn off; otherwise the
    // checks below would hold without any work by the controller.
    secure.SetIsOn(true);
    EXPECT_TRUE(Server().UseSecureRequests());

    screen->ServerAddressDropdown->SetValue(CountOf(Server().AddressList) - 1);
    // Stops the test if the wrong server was chosen, since the checks that follow would then say
    // nothing about the local one.
    ASSERT_EQ(Server().CurrentServerAddress(), BraskServerSettings::LocalHost);
    EXPECT_FALSE(secure.IsOn()) << "the toggle says plain transport";
    EXPECT_FALSE(Server().UseSecureRequests());
    secure.SetIsOn(true);
    // The toggle is turned on while the local server is still chosen, and index 1, alpha, is
    // chosen after it. The setting must then be taken from the toggle as the server changes, as no
    // further click follows.
    screen->ServerAddressDropdown->SetValue(1);
    EXPECT_NE(Server().CurrentServerAddress(), BraskServerSettings::LocalHost);
    EXPECT_TRUE(Server().UseSecureRequests()) << "a remote server takes the toggle's word";
}

TEST_F(DevBootstrapScreen, AResetWithoutDownloadedContentStillForgetsTheVersionAndThePreferences) {
    // A preference and a version are written first, so that the reset has something to forget.
    PlayerPrefsUtil::SetValue("Somewhere", String("here"));
    GameVersionManager::WriteVersion();
    // The point of this test is the missing folder, so it stops if an earlier test left one
    // behind: the reset must go on to the version and the preferences.
    ASSERT_FALSE(PersistentData::Exists("DLC/"));
    Open()->OnReset();
    EXPECT_EQ(PlayerPrefsUtil::GetString("Somewhere"), "");
    EXPECT_TRUE(GameVersionManager::IsFreshInstall());
}

TEST_F(DevBootstrapScreen, AResetDeletesTheDownloadedContentWithEverythingInIt) {
    // One file lies in a subfolder and one directly under DLC/, so removing just the top level
    // would not be enough. The third lies outside and must remain.
    PersistentData::Write("DLC/bundles/ships.bundle", String("ships"));
    PersistentData::Write("DLC/catalog.json", String("{}"));
    PersistentData::Write("galaxy.config", String("{}"));
    Open()->OnReset();
    EXPECT_FALSE(PersistentData::Exists("DLC/bundles/ships.bundle"));
    EXPECT_FALSE(PersistentData::Exists("DLC/catalog.json"));
    EXPECT_TRUE(PersistentData::Exists("galaxy.config")) << "only the downloaded content goes";
}

}  // namespace
}  // namespace Brask
