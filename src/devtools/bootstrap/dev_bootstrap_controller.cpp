/*
 * Connects the boot screen's widgets to shared settings and launch parameters. On waking, the
 * controller fills the widgets from the current values and then subscribes to them; the change
 * handlers write a choice straight back. A change of server also refreshes the galaxy list and the
 * transport setting, which depend on it. "Play" and the extra entries both end in `Open`, which
 * sets launch parameters and loads a scene. The server and galaxy drop-downs are refilled while
 * the screen is open, so their handlers are added and removed by hand, while the other
 * subscriptions are held in `m_subscriptions`.
 */
#include "devtools/bootstrap/dev_bootstrap_controller.h"

#include "core/engine_log.h"
#include "core/fields.h"
#include "core/format.h"
#include "devtools/dev_tools_controller.h"
#include "engine/assets/resources.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/toggle.h"
#include "engine/platform/device.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/settings/brask_build_settings.h"
#include "network/settings/brask_server_settings.h"
#include "tessel/settings.h"

namespace Brask {
namespace {

constexpr const char* DownloadedContentFolder = "DLC/";

/// Fills the drop-down with the options and selects the current value, which is put in front of the options (the list
/// itself is changed) when it is not among them.
void SetUpStringListSelection(Engine::Dropdown& dropdown, std::vector<String>& options, const String& currentValue) {
    dropdown.ClearOptions();
    // A negative index means that the value is not listed. With options {a, b} and current value
    // c, the list becomes {c, a, b} and index 0 is selected.
    int index = IndexOf(options, currentValue);
    if (index < 0) {
        // Changing the caller's list keeps its indices equal to those of the drop-down. Handlers
        // that look up the chosen index in that same list depend on this.
        options.insert(options.begin(), currentValue);
        index = 0;
    }
    for (const auto& option : options) dropdown.AddOption(option);
    dropdown.SetValue(index);
}

}  // namespace

void DevBootstrapEntry::Describe(Fields<DevBootstrapEntry>& fields) {
    fields.Add("Label", &DevBootstrapEntry::Label)
        .Add("Scene", &DevBootstrapEntry::Scene)
        .Add("Parameters", &DevBootstrapEntry::Parameters);
}

void DevBootstrapController::Describe(Fields<DevBootstrapController>& fields) {
    fields.Add("PlayButton", &DevBootstrapController::PlayButton)
        .Add("ResetButton", &DevBootstrapController::ResetButton)
        .Add("ServerAddressDropdown", &DevBootstrapController::ServerAddressDropdown)
        .Add("GalaxyDropdown", &DevBootstrapController::GalaxyDropdown)
        .Add("QualitySpecifierDropdown", &DevBootstrapController::QualitySpecifierDropdown)
        .Add("LanguageSpecifierDropdown", &DevBootstrapController::LanguageSpecifierDropdown)
        .Add("AddServerInputField", &DevBootstrapController::AddServerInputField)
        .Add("AddServerButton", &DevBootstrapController::AddServerButton)
        .Add("UseSecureRequestsToggle", &DevBootstrapController::UseSecureRequestsToggle)
        .Add("SkipFTUE", &DevBootstrapController::SkipFTUE)
        .Add("VersionText", &DevBootstrapController::VersionText)
        .Add("LoggingDefines", &DevBootstrapController::LoggingDefines)
        .Add("EntryList", &DevBootstrapController::EntryList)
        .Add("EntryTemplate", &DevBootstrapController::EntryTemplate)
        .Add("ExtraEntries", &DevBootstrapController::ExtraEntries);
    fields.Method("OnPlay", &DevBootstrapController::OnPlay).Method("OnReset", &DevBootstrapController::OnReset);
}

String DevBootstrapController::FirstScene() {
    // Only the exact text "true" asks for this screen; a launch without the parameter gets the
    // main scene.
    if (Engine::Device::LaunchParameters().Get(LaunchParameter) != "true") return MainScene;
    try {
        // Called only for the `KeyNotFoundError` it throws when the content lacks the scene; the
        // result is not used.
        Engine::Resources::FindScene(SceneName);
        return SceneName;
    } catch (const KeyNotFoundError&) {
        EngineLog::Warning("This build has no development boot screen; the game starts as usual");
        return MainScene;
    }
}

// Widgets are optional: the steps test their own and skip the setting when the content left it
// out. The server address is set up before the transport toggle and the galaxies, which follow
// from it.
void DevBootstrapController::OnWake() {
    SetUpServerAddressSettings();
    SetUpGalaxySettings();
    if (AddServerButton)
        m_subscriptions.Add(AddServerButton->Clicked, Bind(this, &DevBootstrapController::OnAddServerButtonClick));
    SetupServerSecureRequestSettings();
    SetUpDlcSpecifiersSettings();
    SetUpFirstSessionToggle();
    if (PlayButton) m_subscriptions.Add(PlayButton->Clicked, Bind(this, &DevBootstrapController::OnPlay));
    if (ResetButton) m_subscriptions.Add(ResetButton->Clicked, Bind(this, &DevBootstrapController::OnReset));
    if (VersionText) {
        VersionText->SetText(Format("ZENK Version:{0}, Commit:{1}", GameVersionManager::CurrentVersion().ToString(),
                                    BraskBuildSettings::Instance().CommitHash)
                                 .View());
    }
    SetUpExtraEntries();
    PrintLoggingDefines();
}

void DevBootstrapController::PrintLoggingDefines() {
    if (!LoggingDefines) return;
    // The client has no debug switches of its own; the line stays for when one comes.
    const std::vector<String> defines;
    // With no defines the join adds nothing, and the heading stands alone.
    LoggingDefines->SetText(("The following debug defines are enabled\n " + Join("\n", defines)).View());
}

void DevBootstrapController::OnDestroy() {
    m_subscriptions.Clear();
    // These two handlers were added with `+=`, so clearing `m_subscriptions` does not reach them.
    // Removal works by binding the same object and method again.
    if (ServerAddressDropdown)
        ServerAddressDropdown->ValueChanged -= Bind(this, &DevBootstrapController::OnServerAddressValueChange);
    if (GalaxyDropdown) GalaxyDropdown->ValueChanged -= Bind(this, &DevBootstrapController::OnGalaxyValueChange);
}

void DevBootstrapController::SetUpServerAddressSettings() {
    if (!ServerAddressDropdown) return;
    auto& server = BraskServerSettings::Instance();
    // Filling the list raises no change: the handler comes after, and only once.
    ServerAddressDropdown->ValueChanged -= Bind(this, &DevBootstrapController::OnServerAddressValueChange);
    // `AddressList` is the settings' own list, so an unlisted current address is added to it for
    // good. `OnServerAddressValueChange` indexes the same list and stays in step with what is
    // shown.
    SetUpStringListSelection(*ServerAddressDropdown, server.AddressList, server.CurrentServerAddress());
    ServerAddressDropdown->ValueChanged += Bind(this, &DevBootstrapController::OnServerAddressValueChange);
}

void DevBootstrapController::SetUpGalaxySettings() {
    if (!GalaxyDropdown) return;
    auto& server = BraskServerSettings::Instance();
    // This runs again whenever the server changes. A handler left from the previous fill would
    // answer the selection made below, and would then be registered twice.
    GalaxyDropdown->ValueChanged -= Bind(this, &DevBootstrapController::OnGalaxyValueChange);
    // A local list, so a current galaxy put in front is shown but does not enter the server's own
    // list. With {g1, g2} and current g9, the screen shows g9, g1, g2.
    std::vector<String> galaxies = server.CurrentGalaxyIdList();
    SetUpStringListSelection(*GalaxyDropdown, galaxies, server.CurrentGalaxyId());
    GalaxyDropdown->ValueChanged += Bind(this, &DevBootstrapController::OnGalaxyValueChange);
}

void DevBootstrapController::SetupServerSecureRequestSettings() {
    if (!UseSecureRequestsToggle) return;
    // Set before subscribing, so that showing the stored value does not call the handler.
    UseSecureRequestsToggle->SetIsOn(BraskServerSettings::Instance().UseSecureRequests());
    m_subscriptions.Add(UseSecureRequestsToggle->ValueChanged,
                        Bind(this, &DevBootstrapController::OnUseSecureRequestsToggle));
    // Comes last, because a local server overrules the value just shown.
    OverrideUseSecureRequestsToggleForLocalHost();
}

void DevBootstrapController::SetUpDlcSpecifiersSettings() {
    // A reference to the shared settings: the option lists may gain an entry here, and the
    // handlers later index those same lists.
    auto& specifiers = BraskDlcSettings::Instance().VariantSpecifiersOverride;
    if (QualitySpecifierDropdown) {
        SetUpStringListSelection(*QualitySpecifierDropdown, specifiers.QualityTierOptions, specifiers.QualityTier);
        m_subscriptions.Add(QualitySpecifierDropdown->ValueChanged,
                            Bind(this, &DevBootstrapController::OnQualityTierValueChange));
    }
    if (LanguageSpecifierDropdown) {
        // The options keep their written case; the setting is lower case.
        int index = -1;
        for (int i = 0; i < CountOf(specifiers.LanguageOptions); ++i) {
            // Only the option is lowered, as the setting already is. With options {De, En} and
            // setting "en", index 1 is found. There is no early exit, so the last of several
            // matches counts.
            if (ToLower(specifiers.LanguageOptions[i]) == specifiers.Language()) index = i;
        }
        // Passing the option as written lets the exact comparison in `SetUpStringListSelection`
        // find it. A language without an option, say "fr", is passed as it is and put in front.
        String current = index >= 0 ? specifiers.LanguageOptions[index] : specifiers.Language();
        SetUpStringListSelection(*LanguageSpecifierDropdown, specifiers.LanguageOptions, current);
        m_subscriptions.Add(LanguageSpecifierDropdown->ValueChanged,
                            Bind(this, &DevBootstrapController::OnLanguageValueChange));
    }
}

void DevBootstrapController::SetUpFirstSessionToggle() {
    if (!SkipFTUE) return;
    // The toggle mirrors the launch parameter, so a launch that already skips the first session
    // shows it switched on. A missing value, or one other than "true", shows it off.
    SkipFTUE->SetIsOn(Engine::Device::LaunchParameters().Get(SkipFirstSessionParameter) == "true");
    m_subscriptions.Add(SkipFTUE->ValueChanged, Bind(this, &DevBootstrapController::OnSkipFTUEToggle));
}

bool DevBootstrapController::Offers(const DevBootstrapEntry& entry, bool opensDevScreens) {
    const String screen = entry.Parameters.GetOrDefault(DevToolsController::DevScreenParameter);
    // An entry that names no dev screen is offered in any build.
    if (screen.IsNullOrEmpty()) return true;
    // A name without a transition hides the entry even in a build that opens dev screens.
    return opensDevScreens && DevToolsController::DevScreenTransition(screen.View()) != nullptr;
}

void DevBootstrapController::SetUpExtraEntries() {
    // Without a parent or a template there is nothing to copy or nowhere to put it, so the extra
    // entries are left out.
    if (!EntryList || !EntryTemplate) return;
    for (const auto& entry : ExtraEntries) {
        // A demo that this build would not open would only load the base.
        if (!Offers(entry, IsDevBuild)) continue;
        auto object = Engine::Instantiate(EntryTemplate, EntryList);
        object->SetName(entry.Label);
        // The template is inactive, and its copy would stay hidden without this.
        object->SetActive(true);
        if (const auto label = object->GetComponentInChildren<Engine::CanvasText>()) label->SetText(entry.Label.View());
        if (const auto button = object->GetComponent<Engine::Button>()) {
            // The subscription is held by the controller itself, so a strong reference here would
            // keep the controller alive through its own member. The entry is captured by value and
            // does not depend on the list after the loop.
            m_subscriptions.Add(button->Clicked, [self = WeakRef<DevBootstrapController>(this), entry] {
                if (const auto controller = self.Lock()) controller->Open(entry);
            });
        }
    }
}

void DevBootstrapController::OnServerAddressValueChange(int index) {
    auto& server = BraskServerSettings::Instance();
    server.SetCurrentServerAddress(At(server.AddressList, index));
    // Has to follow the address change, because it compares the current address with the local
    // host.
    OverrideUseSecureRequestsToggleForLocalHost();
    SetUpGalaxySettings();  // the galaxies follow the server
}

void DevBootstrapController::OnGalaxyValueChange(int index) {
    // By the list shown, which may hold the current galaxy in front of those the server is known to have.
    BraskServerSettings::Instance().SetCurrentGalaxyId(At(GalaxyDropdown->Options(), index).Text);
}

void DevBootstrapController::OnQualityTierValueChange(int index) {
    auto& specifiers = BraskDlcSettings::Instance().VariantSpecifiersOverride;
    specifiers.QualityTier = At(specifiers.QualityTierOptions, index);
}

void DevBootstrapController::OnLanguageValueChange(int index) {
    auto& specifiers = BraskDlcSettings::Instance().VariantSpecifiersOverride;
    // Passes the option in its written case; the lookup when the screen is set up compares in
    // lower case.
    specifiers.SetLanguage(At(specifiers.LanguageOptions, index));
}

void DevBootstrapController::OnAddServerButtonClick() {
    if (!AddServerInputField || AddServerInputField->Text().IsNullOrEmpty()) return;
    // The typed address becomes current first, so that the refill below finds it missing from the
    // list, puts it in front and selects it.
    BraskServerSettings::Instance().SetCurrentServerAddress(Trim(AddServerInputField->Text().View()));
    SetUpServerAddressSettings();
    // The refill raises no change event, so this and the next step do by hand what
    // `OnServerAddressValueChange` does for a picked server.
    OverrideUseSecureRequestsToggleForLocalHost();
    SetUpGalaxySettings();
}

void DevBootstrapController::OnUseSecureRequestsToggle(bool value) {
    BraskServerSettings::Instance().SetUseSecureRequests(value);
}

void DevBootstrapController::OnSkipFTUEToggle(bool value) {
    // Stored as text, in the form that `SetUpFirstSessionToggle` compares with.
    Engine::Device::LaunchParameters().Set(SkipFirstSessionParameter, value ? "true" : "false");
}

void DevBootstrapController::OverrideUseSecureRequestsToggleForLocalHost() {
    auto& server = BraskServerSettings::Instance();
    if (server.CurrentServerAddress() == BraskServerSettings::LocalHost) {
        // The local server speaks plain transport, and the toggle says so.
        if (UseSecureRequestsToggle) UseSecureRequestsToggle->SetIsOn(false);
        // Written directly as well, so that the setting is also right on a screen without the
        // toggle.
        server.SetUseSecureRequests(false);
    } else if (UseSecureRequestsToggle) {
        // For other servers the toggle decides. Without one, the stored setting is left alone.
        server.SetUseSecureRequests(UseSecureRequestsToggle->IsOn());
    }
}

void DevBootstrapController::OnPlay() {
    // The SDK's stand-in talks to the same server as the game.
    auto tessel = Tessel::Settings::Current();
    // `tessel` is a local copy, so the change takes effect only through the `Set` below, which has
    // to come before the scene loads. A trailing slash is cut from the address.
    tessel.DevServerUrl = TrimEnd(BraskServerSettings::Instance().RestServerAddress(), "/");
    Tessel::Settings::Set(tessel);
    Open({.Scene = MainScene});
}

void DevBootstrapController::Open(const DevBootstrapEntry& entry) {
    // Set before loading, so that the new scene finds them when it starts. A parameter of the same
    // name is replaced, and the values stay set afterwards.
    for (const auto& [name, value] : entry.Parameters) Engine::Device::LaunchParameters().Set(name, value);
    // An unknown scene makes `FindScene` throw before anything is loaded, though the parameters
    // are set by then.
    Engine::Scenes::Load(Engine::Resources::FindScene(entry.Scene), Engine::LoadSceneMode::Single);
}

// Clears stored state only: nothing here refills the drop-downs or toggles, which go on showing
// the earlier choices.
void DevBootstrapController::OnReset() {
    // Deleting a folder that is not there does nothing (`Exists` answers for files only).
    PersistentData::DeleteDirectory(DownloadedContentFolder);
    GameVersionManager::Reset();
    PlayerPrefsUtil::DeleteAll();
}

}  // namespace Brask
