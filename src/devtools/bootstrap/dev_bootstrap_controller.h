#pragma once

// The development boot screen, "DevBootstrap": before the game proper starts, a developer or a test chooses the game
// server (or types one in), the galaxy, plain or secure transport, the content's quality tier and language, and
// whether the first session runs; it can wipe the local state and shows the build's version and commit. "Play" loads
// "MainScene", whose boot flow starts with what the screen left in the shared settings. The screen keeps no state of
// its own.
//
//     brask --dev-boot                  # opens it in place of the game's first scene
//
// Further entries (demo screens, debug states) come from content, each a button that loads its scene:
//
//     DevBootstrapController:
//       ExtraEntries:
//         - {Label: Button demo, Scene: DemoButtons}
//         - {Label: Combat debug, Scene: MainScene, Parameters: {cinematics_debug: combat}}

#include "core/containers.h"
#include "engine/scene/component.h"

namespace Brask::Engine {
class Button;
class CanvasText;
class Dropdown;
class InputField;
class Toggle;
}  // namespace Brask::Engine

namespace Brask {

/// One more button of the development boot screen.
struct DevBootstrapEntry {
    static void Describe(Fields<DevBootstrapEntry>& fields);

    String Label;
    /// Loaded in place of the boot screen.
    String Scene;
    /// Set as launch parameters before the scene loads.
    Map<String, String> Parameters;
};

class DevBootstrapController final : public Engine::Component {
public:
    static constexpr const char* SceneName = "DevBootstrap";
    static constexpr const char* MainScene = "MainScene";
    /// The launch parameter that opens this screen first: "true".
    static constexpr const char* LaunchParameter = "dev_boot";
    /// The launch parameter by which the boot flow skips the first session.
    static constexpr const char* SkipFirstSessionParameter = "skip_first_session";

    static void Describe(Fields<DevBootstrapController>& fields);
    /// The scene that a launch starts with: this screen when the launch asks for it and the content has it.
    static String FirstScene();
    /// Whether the screen shows the entry: one that opens a dev screen only in a build that opens that screen.
    static bool Offers(const DevBootstrapEntry& entry, bool opensDevScreens);

    void OnPlay();
    /// Deletes the downloaded content, forgets the last version and deletes every stored preference.
    void OnReset();

    Ref<Engine::Button> PlayButton;
    Ref<Engine::Button> ResetButton;
    Ref<Engine::Dropdown> ServerAddressDropdown;
    Ref<Engine::Dropdown> GalaxyDropdown;
    Ref<Engine::Dropdown> QualitySpecifierDropdown;
    Ref<Engine::Dropdown> LanguageSpecifierDropdown;
    Ref<Engine::InputField> AddServerInputField;
    Ref<Engine::Button> AddServerButton;
    Ref<Engine::Toggle> UseSecureRequestsToggle;
    Ref<Engine::Toggle> SkipFTUE;
    Ref<Engine::CanvasText> VersionText;
    /// The debug switches that this build was made with.
    Ref<Engine::CanvasText> LoggingDefines;
    /// Where the extra entries' buttons go, each a copy of the inactive `EntryTemplate` with its label in "Label".
    Ref<Engine::SceneObject> EntryList;
    Ref<Engine::SceneObject> EntryTemplate;
    std::vector<DevBootstrapEntry> ExtraEntries;

private:
    void OnWake() override;
    void OnDestroy() override;

    void SetUpServerAddressSettings();
    void SetUpGalaxySettings();
    void SetupServerSecureRequestSettings();
    void SetUpDlcSpecifiersSettings();
    void SetUpFirstSessionToggle();
    void SetUpExtraEntries();
    void PrintLoggingDefines();

    void OnServerAddressValueChange(int index);
    void OnGalaxyValueChange(int index);
    void OnQualityTierValueChange(int index);
    void OnLanguageValueChange(int index);
    void OnAddServerButtonClick();
    void OnUseSecureRequestsToggle(bool value);
    void OnSkipFTUEToggle(bool value);
    void OverrideUseSecureRequestsToggleForLocalHost();
    void Open(const DevBootstrapEntry& entry);

    Subscriptions m_subscriptions;
    /// The galaxy list's handler, replaced whenever the list is filled again.
    Action m_galaxyHandler;
};

}  // namespace Brask
