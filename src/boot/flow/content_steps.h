#pragma once

#include "boot/content/dlc_operation.h"
#include "boot/flow/boot_step.h"

namespace Brask {

class AssetManifestInstance;
class FetchAssetManifestOperation;
class ILocalizationService;
class LoadAudioConfigOperation;
class LoadAudioEventsOperation;
enum class LocalizationManagerState : int32_t;

/// Sets the bundle manager up from the manifest, then fetches the first bundles, the videos and the sound side by side.
class DlcSetupState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void OnFetchManifestCompleted(const Ref<FetchAssetManifestOperation>& fetch);
    void RequestInitialContent(const AssetManifestInstance& manifest);
    /// Supervises the operation, and goes on with `next` when it has succeeded.
    template <class T, class Next>
    Ref<T> Then(Ref<T> operation, Next next);
    void LoadAudioConfig();
    void OnAudioConfigLoaded(const Ref<LoadAudioConfigOperation>& load);
    void OnAudioEventsLoaded(const Ref<LoadAudioEventsOperation>& load);
    void OnBanksLoaded();
    void OnBranchDone();

    /// Of the three: bundles, videos, sound.
    int m_unfinishedBranches = 0;
};

/// Has the localization service load the language files from the bundles.
class LoadDLCLocalizationOperation final : public Operation<LoadDLCLocalizationOperation> {
public:
    static Ref<LoadDLCLocalizationOperation> Create(IServiceContext& services);
    explicit LoadDLCLocalizationOperation(IServiceContext& services);

    void StartLoadDLCLocalization();

private:
    void OnStateChanged(LocalizationManagerState state);
    void OnCleanUp() override { m_subscriptions.Clear(); }

    Ref<ILocalizationService> m_localization;
    Subscriptions m_subscriptions;
};

/// Goes on once the downloaded language files have loaded.
class DlcValidateState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void LoadDlcLocalizationDone(const Ref<LoadDLCLocalizationOperation>&) { Advance("enter_ui_setup"); }
};

}  // namespace Brask
