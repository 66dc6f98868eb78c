/*
 * Checks where the client's connection settings come from and how long they last: the server
 * address and its schemes, the galaxy chosen for a server, the build settings and the HTTP proxy.
 * The server tests write an override file or a galaxy file into a folder of their own, then ask
 * for the settings object, which reads them. These objects are shared by the whole process, so a
 * test that needs a fresh read resets the global holder first. Galaxy choices take a longer way:
 * they are held in memory, written by the main thread dispatcher and read back by a new settings
 * object.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "core/files.h"
#include "core/global.h"
#include "engine/assets/resources.h"
#include "engine/net/http.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/settings/brask_build_settings.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "network/http/http_client_settings_service.h"
#include "network/settings/brask_server_settings.h"
#include "network/settings/client_settings_override.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace Brask {
namespace {

using testing::ElementsAre;

/// The server settings as the client first reads them, from a data folder that the test fills beforehand. The client
/// folder is the test's own, holding what the packer wrote, so that the settings file it writes reaches no other
/// program that runs beside it.
class ServerSettingsTest : public EngineFixture {
protected:
    ServerSettingsTest() {
        // Copied before SetFolder changes the folder, since the links must point at what the
        // packer wrote.
        const Path packed = Engine::Resources::Folder();
        for (const auto& entry : std::filesystem::directory_iterator(packed)) {
            // The packaged folder is not linked as a whole: a file written through such a link
            // would land in the packer's folder. It is made as a real directory below, and its
            // entries are linked singly.
            if (entry.path().filename() != "packaged")
                std::filesystem::create_symlink(entry.path(), m_client / entry.path().filename());
        }
        std::filesystem::create_directories(m_client / "packaged");
        for (const auto& entry : std::filesystem::directory_iterator(packed / "packaged")) {
            // Left out so that a test starts without an override file, and so that writing one
            // creates a new file instead of following a link to the packer's.
            if (entry.path().filename() != "client_settings.json")
                std::filesystem::create_symlink(entry.path(), m_client / "packaged" / entry.path().filename());
        }
        // The folder is switched before the application manager's start-up, so that start-up
        // already sees the test's folder.
        Engine::Resources::SetFolder(m_client.Root());
        ApplicationManager::InitializeOnLoadBeforeScene();
    }
    // A destructor's body runs before its members are destroyed, so the folder setting is dropped
    // while m_client still exists.
    ~ServerSettingsTest() override { Engine::Resources::SetFolder({}); }

    /// The settings as the next run of the client reads them.
    static BraskServerSettings& Restarted() {
        // With the holder empty, Instance has to make a new object. References taken from the
        // earlier one must not be used after this, since it may have gone with its last Ref.
        Global<Ref<BraskServerSettings>>::Get() = nullptr;
        return BraskServerSettings::Instance();
    }
    /// Runs what the main thread was asked to do after the frame: the galaxy file's writes.
    static void AfterTheFrame() { MainThreadDispatcher::Update(0); }

private:
    TempFolder m_client;
};

TEST_F(ServerSettingsTest, TheOverrideFileSwitchesTheServerAndItsSchemes) {
    const Path file = Engine::Resources::PackagedAssetsFolder() / "client_settings.json";
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, R"({"serverUrl": "game.test:9000", "useSecureRequests": false})");
    // The first call to Instance comes after the file is written, because the settings take the
    // override when they are loaded.
    const auto& settings = BraskServerSettings::Instance();
    EXPECT_EQ(settings.CurrentServerAddress(), "game.test:9000");
    EXPECT_EQ(settings.RestServerAddress(), "http://game.test:9000/");
    EXPECT_EQ(settings.WebsocketAddress(), "ws://game.test:9000/");
    // The expected path is the websocket address with its closing slash, followed by "/websocket".
    EXPECT_EQ(settings.WebsocketPath(), "ws://game.test:9000//websocket") << "two slashes before websocket";
}

TEST_F(ServerSettingsTest, AnOverrideFileSetsOnlyWhatItHoldsAndOneThatIsNoJsonSetsNothing) {
    const Path file = Engine::Resources::PackagedAssetsFolder() / "client_settings.json";
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, R"({"serverUrl": "game.test:9000"})");
    const auto& only = ClientSettingsOverride::Instance();
    EXPECT_EQ(only.ServerUrl, "game.test:9000");
    // An optional tells a missing key from an explicit false; a plain bool would turn secure
    // requests off for a file that never mentions them.
    EXPECT_FALSE(only.UseSecureRequests.has_value()) << "the settings asset's transport stands";
    EXPECT_TRUE(only.TesselEnvironment.IsNull());

    // This object is held by value, so it is reset by assigning a default one, after which
    // Instance reads the file again.
    Global<ClientSettingsOverride>::Get() = {};
    WriteFile(file, "{serverUrl");
    // The capture has to exist before Instance is called, as the message is logged during that
    // call.
    LogCapture log;
    const auto& broken = ClientSettingsOverride::Instance();
    // The flag says that loading was tried, not that it succeeded: a file that cannot be parsed
    // sets it too.
    EXPECT_TRUE(broken.IsClientSettingsOverrideLoaded);
    EXPECT_TRUE(broken.ServerUrl.IsNull());
    EXPECT_TRUE(log.Contains("Could not load client settings: "));
}

TEST_F(ServerSettingsTest, TheSecureSwitchSetsBothSchemesAndAnEmptyAddressFallsBackToTheLocalServer) {
    auto& settings = BraskServerSettings::Instance();
    EXPECT_FALSE(settings.UseSecureRequests()) << "the shipped asset's value, for the plain dev server";
    settings.SetCurrentServerAddress("");
    EXPECT_EQ(settings.CurrentServerAddress(), BraskServerSettings::LocalHost);
    settings.SetUseSecureRequests(true);
    EXPECT_EQ(settings.RestServerAddress(), String("https://") + BraskServerSettings::LocalHost + "/");
    EXPECT_EQ(settings.WebsocketPath(), String("wss://") + BraskServerSettings::LocalHost + "//websocket");
    settings.SetUseSecureRequests(false);
    EXPECT_EQ(settings.RestServerAddress(), String("http://") + BraskServerSettings::LocalHost + "/");
    EXPECT_EQ(settings.WebsocketAddress(), String("ws://") + BraskServerSettings::LocalHost + "/");
}

TEST_F(ServerSettingsTest, TheGalaxyChosenIsKeptForEachServerAcrossRuns) {
    auto& settings = BraskServerSettings::Instance();
    const String a = BraskServerSettings::ALPHA_SERVER, b = "beta.test:8080";
    settings.SetCurrentServerAddress(a);
    // The galaxies are looked up for the current server, so the address is set before this call,
    // here and after a restart.
    settings.LoadGalaxyConfig();
    EXPECT_THAT(settings.CurrentGalaxyIdList(),
                ElementsAre(BraskServerSettings::NO_PREF_GALAXY_ID, "alpha-1", "alpha-2"))
        << "the built-in table while there is no file";
    settings.SetCurrentGalaxyId("alpha-2");
    EXPECT_FALSE(PersistentData::Exists(BraskServerSettings::GALAXY_CONFIG_FILE)) << "written after the frame";
    AfterTheFrame();
    ASSERT_TRUE(PersistentData::Exists(BraskServerSettings::GALAXY_CONFIG_FILE));

    settings.SetCurrentServerAddress(b);
    settings.LoadGalaxyConfig();
    EXPECT_EQ(settings.CurrentGalaxyId(), BraskServerSettings::NO_PREF_GALAXY_ID) << "B has no choice yet";
    EXPECT_THAT(settings.CurrentGalaxyIdList(), ElementsAre(BraskServerSettings::NO_PREF_GALAXY_ID))
        << "a server without a list";
    // The id is not in this server's list, which holds just the no-preference entry, yet it is
    // accepted and kept: the setter does not check against the list.
    settings.SetCurrentGalaxyId("beta-7");
    AfterTheFrame();

    auto& next = Restarted();
    next.SetCurrentServerAddress(a);
    next.LoadGalaxyConfig();
    EXPECT_EQ(next.CurrentGalaxyId(), "alpha-2") << "A's choice, from the file";
    EXPECT_EQ(next.PreferredGalaxyId(), "alpha-2");
    EXPECT_THAT(next.CurrentGalaxyIdList(), ElementsAre(BraskServerSettings::NO_PREF_GALAXY_ID, "alpha-1", "alpha-2"))
        << "the file holds the whole table";
    // Both choices come from one file, so saving "beta-7" for the second server must have left
    // "alpha-2" in place for the first.
    next.SetCurrentServerAddress(b);
    next.LoadGalaxyConfig();
    EXPECT_EQ(next.CurrentGalaxyId(), "beta-7");
}

TEST_F(ServerSettingsTest, NoPreferenceIsSentAsNoGalaxyAndABrokenFileFallsBackToTheBuiltInTable) {
    // The file is broken before Restarted makes the object that will read it.
    PersistentData::Write(BraskServerSettings::GALAXY_CONFIG_FILE, String("{not json"));
    auto& settings = Restarted();
    settings.SetCurrentServerAddress(BraskServerSettings::ALPHA_SERVER);
    settings.LoadGalaxyConfig();
    EXPECT_EQ(settings.CurrentGalaxyId(), BraskServerSettings::NO_PREF_GALAXY_ID);
    // The no-preference id is a real entry for the list, but the preferred id turns it into an
    // empty string; "alpha-1" passes through unchanged.
    EXPECT_EQ(settings.PreferredGalaxyId(), "");
    // Three entries: no preference, "alpha-1" and "alpha-2".
    EXPECT_EQ(settings.CurrentGalaxyIdList().size(), 3u);
    settings.SetCurrentGalaxyId("alpha-1");
    EXPECT_EQ(settings.PreferredGalaxyId(), "alpha-1");
    settings.SetCurrentGalaxyId(BraskServerSettings::NO_PREF_GALAXY_ID);
    EXPECT_EQ(settings.PreferredGalaxyId(), "");
}

TEST(BuildSettingsTest, TheLanguageIsKeptInLowerCaseAndAGroupWithoutLogSettingsHasNone) {
    DlcVariantSpecifiers variant;
    EXPECT_EQ(variant.Language(), "en-us");
    for (const char* language : {"FR-fr", "de-DE", "es-es"}) {
        variant.SetLanguage(language);
        EXPECT_EQ(variant.Language(), ToLower(String(language))) << language;
    }
    DlcVariantSpecifiers copy;
    copy.OverrideConfig(variant);
    // The loop's last language was "es-es", and that is what the override copies.
    EXPECT_EQ(copy.Language(), "es-es");

    BraskLogSettings logs;
    logs.LogSettings.Set("Network", LogSettingsContainer{.DebugEnabled = false});
    EXPECT_EQ(logs.GetSettings("Store"), nullptr);
    ASSERT_NE(logs.GetSettings("Network"), nullptr);
    EXPECT_FALSE(logs.GetSettings("Network")->DebugEnabled);
    // Only DebugEnabled was named when the container was made, so this reads the field's default.
    EXPECT_TRUE(logs.GetSettings("Network")->VerboseEnabled);
}

// The proxy set for later requests and sockets is read back as set; an empty host clears it, as Clear does.
TEST(HttpClientSettingsTest, AProxyIsSetReadBackAndClearedByAnEmptyHost) {
    HttpClientSettingsService settings;
    // Starting from "x" and 1 shows that GetProxy overwrites both arguments even when no proxy is
    // set.
    String host = "x";
    int port = 1;
    settings.GetProxy(host, port);
    EXPECT_EQ(std::pair(host, port), std::pair(String(""), 0)) << "none at first";
    settings.SetProxy("proxy.example", 3128);
    settings.GetProxy(host, port);
    EXPECT_EQ(std::pair(host, port), std::pair(String("proxy.example"), 3128));
    // The port 8080 has no effect here, because an empty host clears the proxy whatever the port.
    settings.SetProxy("", 8080);
    EXPECT_FALSE(Engine::HttpSettings::Instance().Proxy.has_value());
    settings.SetProxy("proxy.example", 3128);
    settings.ClearProxy();
    EXPECT_FALSE(Engine::HttpSettings::Instance().Proxy.has_value());
}

}  // namespace
}  // namespace Brask
