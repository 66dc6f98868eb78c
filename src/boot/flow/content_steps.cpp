/*
 * Brings in the downloadable content in two steps. The first fetches the manifest, initialises the
 * bundle manager with it, and then runs three branches side by side: sound, videos and tagged
 * bundles. The sound branch is itself a chain of operations, and a shared counter lets the flow go
 * on when the last branch ends. The second step switches the localization service to the
 * downloaded texts and waits for its state to become ready. A failed operation raises an error box
 * through `Supervise`, and the step does not advance.
 */
#include "boot/flow/content_steps.h"

#include "boot/content/asset_manifest_instance.h"
#include "boot/content/background_dlc_service.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/operations/audio_load_operations.h"
#include "boot/content/operations/fetch_asset_manifest_operation.h"
#include "boot/content/operations/request_content_operations.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_downloader.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_service.h"
#include "engine/assets/resources.h"
#include "engine/audio/sound_engine.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/native_calls.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/logging/log.h"
#include "foundation/operation.h"
#include "foundation/service_context.h"
#include "foundation/settings/brask_build_settings.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "services/game/audio/i_audio_service.h"

namespace Brask {
namespace {

// Needs the fetched manifest as well as the client configuration, so it is called once the
// manifest has arrived.
void LogVersions(const AssetManifestInstance& manifest) {
    const auto& config = BraskClientConfig::Instance();
    const auto device = NativeCalls::Instance().Utils;
    device->Log(fmt::format("Client commit:{}", BraskBuildSettings::Instance().CommitHash));
    device->Log(fmt::format("Server commit:{}", config.ServerCommit()));
    device->Log(fmt::format("DLC commit:{}", manifest.Commit));
    device->Log(fmt::format("Data hash:{}", config.DataHash()));
}

}  // namespace

// Lets `next` be a member function with or without a parameter. `OnBranchDone` can be called on
// the step alone, so the first branch is compiled; `OnAudioConfigLoaded` needs the finished
// operation, so it gets `done` through the second. The weak reference makes a late success
// harmless when the step is gone. The operation is returned so that the caller can still start it
// after the handlers are attached.
template <class T, class Next>
Ref<T> DlcSetupState::Then(Ref<T> operation, Next next) {
    Supervise(operation, DlcUtility::DLC_DOWNLOAD_ERROR)->OnSuccess([self = WeakRef(this), next](const auto& done) {
        const auto step = self.Lock();
        if (!step) return;
        if constexpr (std::is_invocable_v<Next, DlcSetupState&>) {
            std::invoke(next, *step);
        } else {
            std::invoke(next, *step, done);
        }
    });
    return operation;
}

void DlcSetupState::OnEnter() {
    SetActivity("Loading core DLC");
    ShowLoadingScreen(TransitionId::DLC_LOADING);
    const auto fetch = FetchAssetManifestOperation::Create(Services(), *Get<IDownloader>(),
                                                           BraskClientConfig::Instance().DlcPlatformUrl(),
                                                           BraskDlcSettings::Instance().VariantSpecifiers());
    Supervise(fetch, DlcUtility::DLC_MANIFEST_ERROR)->OnSuccess(Bind(this, &DlcSetupState::OnFetchManifestCompleted));
}

void DlcSetupState::OnFetchManifestCompleted(const Ref<FetchAssetManifestOperation>& fetch) {
    LogVersions(*fetch->ManifestInstance);
    const auto bundles = Get<IAssetBundleManager>();
    // The manager must know the manifest and the download location before the placeholders and the
    // tagged bundles are asked of it.
    bundles->Initialize(Get<IApplicationManager>(), Get<IDownloader>(), BraskClientConfig::Instance().DlcPlatformUrl(),
                        fetch->ManifestInstance, Get<IErrorHandlerService>());
    bundles->LoadAllPlaceholderAssets();
    SetActivity("Loading Initial DLC");
    RequestInitialContent(*fetch->ManifestInstance);
}

void DlcSetupState::RequestInitialContent(const AssetManifestInstance& manifest) {
    using namespace AssetBundleConstants::Tags;
    const auto downloader = Get<IDownloader>();
    const String location = BraskClientConfig::Instance().DlcPlatformUrl();
    // Set before the first request is made. If a request finished at once with the counter still
    // at 0, `OnBranchDone` would count to -1 and move on without the others. The number must match
    // the branches started below.
    m_unfinishedBranches = 3;
    Then(RequestAudioAssetsOperation::Create(*downloader, location, manifest), &DlcSetupState::LoadAudioConfig);
    Then(RequestVideoAssetsOperation::Create(*downloader, location, manifest), &DlcSetupState::OnBranchDone);
    Then(RequestTaggedDlcBundlesOperation::Create(*Get<IAssetBundleManager>(), {INITIAL_DLC, STAY_IN_MEMORY},
                                                  DownloadPriority::Normal),
         &DlcSetupState::OnBranchDone);
}

// First link of the sound branch after its files have been requested. The branch goes on through
// configuration, events and banks, and counts as done once, in `OnBanksLoaded`.
void DlcSetupState::LoadAudioConfig() {
    Engine::AkSoundEngine::AddBasePath(DlcUtility::LocalFilePath(DlcConstants::AudioFolder));
    Then(LoadAudioConfigOperation::Create(*Get<IAssetBundleManager>(), "audio_config"),
         &DlcSetupState::OnAudioConfigLoaded);
}

void DlcSetupState::OnAudioConfigLoaded(const Ref<LoadAudioConfigOperation>& load) {
    Get<IAudioService>()->SetConfig(load->Config);
    Then(LoadAudioEventsOperation::Create(*Get<IAssetBundleManager>(), load->Config),
         &DlcSetupState::OnAudioEventsLoaded);
}

void DlcSetupState::OnAudioEventsLoaded(const Ref<LoadAudioEventsOperation>& load) {
    const auto audio = Get<IAudioService>();
    // The configuration is read back from the service, not from the operation. If there is none,
    // the branch stops here without counting down, so the flow waits behind the error box.
    if (!audio->GetConfig()) {
        Log::Error(LogGroups::Audio, "Empty config");
        return RaiseError(DlcUtility::DLC_DOWNLOAD_ERROR);
    }
    // The set-up object and the sounds survive a restart.
    if (!audio->GetAudioSetupObject()) {
        audio->SetAudioSetupObject(Engine::Instantiate(Engine::Resources::Load<Engine::SceneObject>("AudioSetup")));
        audio->AddSounds(load->LoadedAssets);
    }
    // `LoadBanks` is called on the operation that `Then` returns, when its success and failure
    // handlers are already in place.
    Then(LoadAudioBankOperation::Create(*audio->GetConfig()), &DlcSetupState::OnBanksLoaded)->LoadBanks(true);
}

// The preferences are initialised before the first music is loaded, and only then does the sound
// branch count as done.
void DlcSetupState::OnBanksLoaded() {
    const auto audio = Get<IAudioService>();
    audio->InitializeUserPrefs();
    audio->LoadInitialMusic();
    OnBranchDone();
}

void DlcSetupState::OnBranchDone() {
    // With three branches the counter goes 3, 2, 1, 0: the first two calls return here and the
    // third goes on. The order in which the branches end does not matter.
    if (--m_unfinishedBranches > 0) return;
    Get<IBackgroundDLCService>()->Start();
    Advance("enter_dlc_validate");
}

Ref<LoadDLCLocalizationOperation> LoadDLCLocalizationOperation::Create(IServiceContext& services) {
    return Make<LoadDLCLocalizationOperation>(services);
}

LoadDLCLocalizationOperation::LoadDLCLocalizationOperation(IServiceContext& services)
    : m_localization(services.GetProvider<ILocalizationService>()) {}

// Subscribes before switching the texts over, because the service may change its state during that
// call.
void LoadDLCLocalizationOperation::StartLoadDLCLocalization() {
    m_subscriptions.Add(m_localization->OnStateChanged, Bind(this, &LoadDLCLocalizationOperation::OnStateChanged));
    m_localization->SetIsDlcAvailable(true);
}

void LoadDLCLocalizationOperation::OnStateChanged(LocalizationManagerState state) {
    if (state == LocalizationManagerState::Ready) return Success();
    // States other than `Ready` and `Error` are passing ones, and the operation keeps waiting.
    if (state != LocalizationManagerState::Error) return;
    m_subscriptions.Clear();  // Going back to the built-in texts may report `Ready`.
    m_localization->SetIsDlcAvailable(false);
    Failure(OperationErrorCode::Fatal, "Could not load localization files from DLC");
}

void DlcValidateState::OnEnter() {
    SetActivity("Validating DLC");
    ShowLoadingScreen(TransitionId::DLC_LOADING);
    SetActivity("Validating DLC - Localization Files");
    // The handlers are attached before the load starts, so even an immediate `Ready` moves the
    // flow on.
    Supervise(LoadDLCLocalizationOperation::Create(Services()), "txt_dlc_validate_error")
        ->OnSuccess(Bind(this, &DlcValidateState::LoadDlcLocalizationDone))
        ->StartLoadDLCLocalization();
}

}  // namespace Brask
