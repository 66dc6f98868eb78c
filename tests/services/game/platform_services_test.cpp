#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "components/messages/client_config.h"
#include "contracts/world/i_camera_wipe_manager.h"
#include "engine/assets/quality_settings.h"
#include "engine/canvas/event_system.h"
#include "engine/platform/device.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "navigation/brask_navigation_manager.h"
#include "network/settings/brask_client_config.h"
#include "services/game/game_services_fixture.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/platform/input_service.h"
#include "services/game/platform/url_manager_service.h"
#include "services/game/settings/quality_settings_service.h"
#include "services/game/transitions/camera_wipe_service.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "ui/presentation/layers/ui_layer_manager.h"
#include "ui/presentation/panels/panel_service.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Wires an input service to recording popups, so a test can press keys and read which quit
// questions were asked.
class InputServiceTest : public EngineFixture {
protected:
    InputServiceTest() {
        // Has to run before Instance is called, because the application it returns is passed to
        // both the panel service and the input service.
        ApplicationManager::InitializeOnLoadBeforeScene();
        const auto application = ApplicationManager::Instance();
        const auto layers = Make<UILayerService>();
        // The panel service and the input service get the same layer service, so both work on one
        // set of layers.
        m_input = Make<InputService>(*application, layers, Make<PanelService>(layers, *application), m_popups);
        m_input->SetNavigationService(m_navigation);
        StepFrames();
    }

    // Both members have initializers and so exist before the constructor's body runs, which hands
    // them to the input service.
    const Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    const Ref<BraskNavigationManager> m_navigation = Make<BraskNavigationManager>();
    Ref<InputService> m_input;
};

TEST_F(InputServiceTest, ABackPressThatNobodyTakesAsksWhetherToQuitUnlessAPopupIsMoving) {
    PressKey(Engine::Key::Escape);
    EXPECT_THAT(m_popups->QuitReasons, ElementsAre("Back Button Press went unhandled"));

    // Emptied so that the check below speaks only for the second press.
    m_popups->QuitReasons.clear();
    m_popups->InTransition = true;
    PressKey(Engine::Key::Escape);
    // Ending the transition and stepping on shows that the press was dropped, not kept and
    // answered once the popup came to rest.
    m_popups->InTransition = false;
    StepFrames(2);
    EXPECT_THAT(m_popups->QuitReasons, IsEmpty());

    // After disposal the same key press that asked at the start of the test asks nothing, so the
    // service no longer reacts to input.
    m_input->Dispose();
    PressKey(Engine::Key::Escape);
    EXPECT_THAT(m_popups->QuitReasons, IsEmpty());
}

/// Keeps the pages that the game asks to open.
class OpenedPages final : public Engine::IUrlOpener {
public:
    // The view is copied into a string, as the text behind it need not outlive the call. Returning
    // true reports the page as opened.
    bool Open(std::string_view url) override {
        Opened.emplace_back(url);
        return true;
    }

    std::vector<std::string> Opened;
};

class UrlManagerTest : public GameServicesFixture {};

// The registry's "OpenURL" opens the page of the alias that it names, or the address itself, once the player confirms:
// the privacy policy asks with texts of its own, and a raise without a text asks nothing.
TEST_F(UrlManagerTest, OpenURLOpensTheAliasesPageOrTheAddressItNamesOnlyOnceThePlayerConfirms) {
    // The popup service is registered and the opener installed before the URL service is made and
    // the first action raised, so both are in place whenever it needs them.
    const auto popups = Services->Register<IUIPopupService>(Make<RecordingPopups>());
    const auto pages = Make<OpenedPages>();
    // Takes the place of the device's opener, so pages are noted down and no browser starts.
    Engine::Device::Install<Engine::IUrlOpener>(pages);
    const auto urls = Make<URLManagerService>(*Services);

    Actions->TriggerAction("OpenURL", {String("URLPrivacy")});
    // An assertion that ends the test, since Front is read next and needs a popup to be there.
    ASSERT_EQ(popups->Open.Count(), 1u);
    EXPECT_EQ(popups->Front().Title.Text, "txt_privacy_title");
    EXPECT_TRUE(pages->Opened.empty()) << "not before the player confirms";
    // Choice 1 is the confirming one: the page is opened only after it. The popup is gone as well,
    // as the next action again finds a count of exactly 1.
    popups->Press(1);
    EXPECT_THAT(pages->Opened, ElementsAre("https://brask.example/privacy"));

    // This text is not an alias, so it is used as the address itself and the question carries the
    // general title.
    Actions->TriggerAction("OpenURL", {String("https://example.org/page")});
    ASSERT_EQ(popups->Open.Count(), 1u);
    EXPECT_EQ(popups->Front().Title.Text, "txt_message_openurl_title");
    popups->Press(1);
    // The opener's list is not cleared between steps, so the first page is still expected ahead of
    // the second.
    EXPECT_THAT(pages->Opened, ElementsAre("https://brask.example/privacy", "https://example.org/page"));

    Actions->TriggerAction("OpenURL");
    EXPECT_TRUE(popups->Open.IsEmpty());
    urls->Dispose();
    // The same action and alias that brought up a popup at the start of the test.
    Actions->TriggerAction("OpenURL", {String("URLPrivacy")});
    EXPECT_TRUE(popups->Open.IsEmpty()) << "a disposed service listens no more";
}

/// Notes what the wipe service hands on.
class NotingWipe final : public ICameraWipeManager {
public:
    bool IsPlaying() const override { return Playing; }
    void SetStyleTemplate(const String& name) override { Calls.push_back("style " + name); }
    // Notes the call and runs the callback at once, so a test can count completions right after
    // the call without stepping frames.
    void PlayIn(Action done) override { Calls.push_back("in"), done(); }
    void PlayOut(Action done) override { Calls.push_back("out"), done(); }
    void Hide() override { Calls.push_back("hide"); }

    bool Playing = false;
    std::vector<String> Calls;
};

TEST(CameraWipeService, ForwardsToTheScenesWipeWhileThereIsOneAndFailsQuietlyWithout) {
    const auto service = Make<CameraWipeService>();
    int completed = 0;
    const Action done = [&] { ++completed; };
    // Each operand is false, so the chain runs through all three calls. The first true would stop
    // it and fail the check.
    EXPECT_FALSE(service->SetStyle("ToSector") || service->PlayIn(done) || service->PlayOut(done));
    EXPECT_FALSE(service->IsWipePlaying());
    service->Hide();
    // Without a wipe the callback is not run. A caller has to go by the false result and must not
    // wait for completion.
    EXPECT_EQ(completed, 0);

    auto wipe = Make<NotingWipe>();
    // Set after the service was made, yet the service uses it, so the instance is looked up at the
    // time of a call.
    ICameraWipeManager::SetInstance(wipe);
    wipe->Playing = true;
    // The reverse of the chain above: it goes on only while each call reports success, and the
    // recorded calls below confirm their order.
    EXPECT_TRUE(service->SetStyle("ToSector") && service->PlayIn(done) && service->PlayOut(done));
    EXPECT_TRUE(service->IsWipePlaying());
    service->Hide();
    EXPECT_THAT(wipe->Calls, ElementsAre("style ToSector", "in", "out", "hide"));
    // One completion each for the wipe in and the wipe out. Setting a style and hiding take no
    // callback.
    EXPECT_EQ(completed, 2);

    // Drops the test's reference. That PlayIn then fails shows that neither the registered
    // instance nor the service keeps the wipe alive.
    wipe = nullptr;  // its scene went away
    EXPECT_FALSE(service->PlayIn(done));
}

// Disables are counted, but surplus enables are not saved up. Two disables need two enables: after
// the first, input is still off, after the second it is on. The third enable changes nothing, and
// a single disable afterwards turns input off again, which it could not do if the extra enable had
// been banked.
TEST_F(GameServicesFixture, TouchInputComesBackOnlyWithAsManyEnablesAsThereWereDisablesAndAnExtraEnableTurnsItOn) {
    const auto scene = Engine::Scenes::Create("Screens");
    const auto input = Engine::SceneObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    EventSystemService service;
    // Pairs each call with the state expected after it. Only the first entry spells out std::pair,
    // because the list's element type is deduced from it and the rest convert to that type.
    const auto steps = {std::pair{&EventSystemService::DisableEventSystem, false},
                        {&EventSystemService::DisableEventSystem, false},
                        {&EventSystemService::EnableEventSystem, false},
                        {&EventSystemService::EnableEventSystem, true},
                        {&EventSystemService::EnableEventSystem, true},
                        {&EventSystemService::DisableEventSystem, false}};
    int step = 0;
    for (const auto& [call, active] : steps) {
        (service.*call)();
        // The service's own answer and the engine component are compared separately, so the two
        // can't drift apart unnoticed.
        EXPECT_EQ(service.IsActive(), active) << "step " << step;
        EXPECT_EQ(input->Enabled(), active) << "step " << step++;
    }
}

TEST(QualitySettingsService, TakesTheLevelThatTheServerNamesForTheDevice) {
    // A level is the position of its name in this list: MinSpec is 0, Standard 1 and High 2.
    Engine::QualitySettings::SetNames({"MinSpec", "Standard", "High"});
    const auto service = Make<QualitySettingsService>(*Make<ServiceContext>());
    // Delivers a configuration and reads back the engine's level. The service is not called
    // directly, so a change shows that it reacts to the new configuration. A null quality leaves
    // out the device part altogether.
    const auto configure = [](const char* quality) {
        auto config = Make<ClientConfigData>();
        if (quality) {
            config->DeviceConfig = Make<DeviceConfigData>();
            config->DeviceConfig->QualitySetting = quality;
        }
        BraskClientConfig::Instance().SetConfigFromServer(config);
        return Engine::QualitySettings::GetQualityLevel();
    };
    EXPECT_EQ(configure("High"), 2);
    // Depends on the step before, which left the level at 2.
    EXPECT_EQ(configure("Ultra"), 2) << "an unknown level changes nothing";
    EXPECT_EQ(configure(""), 0);
    EXPECT_EQ(configure("Standard"), 1);
    // The step before set level 1, so 0 shows that a configuration without a device part resets
    // the level instead of leaving it.
    EXPECT_EQ(configure(nullptr), 0);
}

// Intervals have a floor of 10 seconds, but not all in the same way. For 1 second from the server,
// download and retry become 10, the session heartbeat becomes 10 and the ping stays 1. For 0 or
// -5, download and retry still become 10, while session heartbeat and ping become 0. At 300 all
// four pass through unchanged.
TEST(BraskClientConfigTest, RepeatedWorkWaitsAtLeastTenSecondsWhateverTheServerSays) {
    const auto config = Make<ClientConfigData>();
    // A reference to the shared instance, so it shows the values of whichever configuration was
    // set last.
    const auto& settings = BraskClientConfig::Instance();
    const struct {
        int64_t Seconds;
        double Expected;
        double ExpectedPing;
        double ExpectedSession;
    } cases[] = {{0, 10, 0, 0}, {-5, 10, 0, 0}, {1, 10, 1, 10}, {10, 10, 10, 10}, {300, 300, 300, 300}};
    for (const auto& each : cases) {
        // One configuration object is reused, and each case overwrites all four fields, so nothing
        // remains from the case before.
        config->ClientConfigDownloadIntervalSec = config->UserSessionHeartbeatIntervalSec =
            config->WebSocketRetryIntervalSec = config->WebSocketHeartbeatIntervalSec = each.Seconds;
        BraskClientConfig::Instance().SetConfigFromServer(config);
        EXPECT_EQ(settings.ClientConfigDownloadInterval().TotalSeconds(), each.Expected) << each.Seconds;
        EXPECT_EQ(settings.UserSessionHeartbeatInterval().TotalSeconds(), each.ExpectedSession) << each.Seconds;
        EXPECT_EQ(settings.WebSocketRetryInterval().TotalSeconds(), each.Expected) << each.Seconds;
        EXPECT_EQ(settings.WebSocketHeartbeatInterval().TotalSeconds(), each.ExpectedPing)
            << "0 or less leaves pings off";
    }
}

}  // namespace
}  // namespace Brask
