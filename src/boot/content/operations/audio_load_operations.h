#pragma once

#include "boot/content/dlc_operation.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "engine/audio/sound_engine.h"
#include "services/game/audio/audio_config.h"
#include "services/game/audio/brask_sound.h"
#include "services/game/audio/sound_events.h"

// The three steps that bring sound up, in their order.

namespace Brask {

/// Loads the audio configuration from the bundles.
class LoadAudioConfigOperation final : public PolledDlcOperation<LoadAudioConfigOperation> {
public:
    static Ref<LoadAudioConfigOperation> Create(IAssetBundleManager& bundleManager, const String& configName);
    LoadAudioConfigOperation(IAssetBundleManager& bundleManager, const String& configName);

    /// The result.
    Ref<AudioConfig> Config;

private:
    void Poll() override;
    void OnCleanUp() override;

    WeakRef<IAssetBundleManager> m_bundleManager;
    Ref<IAssetHandle> m_handle;
};

/// Loads the sounds in the configuration's bundles that are named after a member of `BraskSoundEvents`.
class LoadAudioEventsOperation final : public PolledDlcOperation<LoadAudioEventsOperation> {
public:
    static Ref<LoadAudioEventsOperation> Create(IAssetBundleManager& bundleManager, const Ref<AudioConfig>& config);
    LoadAudioEventsOperation(IAssetBundleManager& bundleManager, const Ref<AudioConfig>& config);

    /// The result.
    Map<BraskSoundEvents, Ref<IBraskSound>> LoadedAssets;

private:
    void Poll() override;
    void OnCleanUp() override;

    WeakRef<IAssetBundleManager> m_bundleManager;
    AssetHandles m_handles;
};

/// Loads those of the configuration's initial banks that are not loaded yet.
class LoadAudioBankOperation final : public Operation<LoadAudioBankOperation> {
public:
    static Ref<LoadAudioBankOperation> Create(const AudioConfig& config);
    explicit LoadAudioBankOperation(const AudioConfig& config);

    /// May end the operation inside the call, so attach the handlers first.
    void LoadBanks(bool useAsync);
    bool IsDone() const;

private:
    void LoadBanksNow();
    void OnBankLoaded(uint32_t bankId, Engine::AKRESULT result);

    std::vector<String> m_banksToLoad;
};

}  // namespace Brask
