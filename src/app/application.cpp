/*
 * Brings one run of the client up and takes it down again. Starting settles the data folder and
 * launch parameters, creates the runtime, registers the content types and picks the server, then
 * hands the runtime three functions: one sets up the managers, one loads the first scene and one
 * starts telemetry. Stopping is shared by the destructor and a failed start.
 */
#include "app/application.h"

#include "app/application_manager.h"
#include "app/register_types.h"
#include "core/engine_log.h"
#include "devtools/bootstrap/dev_bootstrap_controller.h"
#include "devtools/dev_tools_controller.h"
#include "engine/assets/resources.h"
#include "engine/platform/device.h"
#include "engine/scene/scene.h"
#include "foundation/input/input_manager.h"
#include "network/settings/brask_server_settings.h"
#include "network/settings/client_settings_override.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "tessel/settings.h"

namespace Brask {
namespace {

void CheckDataFolder() {
    try {
        WriteFile(DataFolder() / "write_test", "");
        DeleteFile(DataFolder() / "write_test");
    } catch (const IoError& error) {
        throw IoError(fmt::format("The data folder cannot be written to. {}", error.what()));
    }
}

void ChooseServer(const String& server) {
    if (!server.IsNullOrEmpty()) {
        auto& local = ClientSettingsOverride::Instance();
        const size_t scheme = server.Find("://");
        local.ServerUrl = TrimEnd(scheme == String::npos ? server : server.Substring(scheme + 3), "/");
        if (scheme != String::npos) local.UseSecureRequests = server.StartsWith("https");
    }
    // Starts from the current settings, so the fields not set here keep their values.
    auto tessel = Tessel::Settings::Current();
    tessel.DevServerUrl = TrimEnd(BraskServerSettings::Instance().RestServerAddress(), "/");
    // The game has a screen: a purchase asks the player there first, as on a phone.
    tessel.PurchaseSheet = true;
    Tessel::Settings::Set(tessel);
}

void BeforeFirstScene() {
    TesselUtil::ReportAgeCompliance();
    ApplicationManager::InitializeOnLoadBeforeScene();
    InputManager::InitializeInputManager();
    DevToolsController::InitializeDevTools();
}

void LoadFirstScene() {
    Engine::Scenes::Load(Engine::Resources::FindScene(DevBootstrapController::FirstScene().View()),
                         Engine::LoadSceneMode::Single);
}

void AfterFirstScene() {
    EngineLog::Info("Initializing Tessel / Telemetry");
    BraskTelemetryController::Instance().Initialize();
}

}  // namespace

Application::Application(const ApplicationOptions& options) {
    // A constructor that throws gets no destructor call, so the globals would stay behind for the
    // next run without this.
    try {
        Start(options);
    } catch (...) {
        Stop();
        throw;
    }
}

Application::~Application() {
    Stop();
}

void Application::Start(const ApplicationOptions& options) {
    if (!options.DataDir.empty()) SetDataFolder(options.DataDir);
    // Must follow the line above, so that the probe tests the folder chosen in the options.
    CheckDataFolder();
    for (const auto& [name, value] : options.LaunchParameters) Engine::Device::LaunchParameters().Set(name, value);
    m_runtime.emplace(options.Runtime);
    RegisterTypes(Engine::ContentTypes());
    ChooseServer(options.Server);
    m_runtime->Start({&BeforeFirstScene, &LoadFirstScene, &AfterFirstScene});
}

// Also works after a start that failed before the runtime existed, as resetting an empty optional
// does nothing. The runtime goes first, while the globals are still there for its objects.
void Application::Stop() {
    m_runtime.reset();
    TearDownGlobals();
}

}  // namespace Brask
