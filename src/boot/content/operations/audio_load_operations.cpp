/*
 * Loads audio in three separate steps: the config asset, the sounds from the bundles it names, and
 * its initial banks. The first two request assets on construction and poll their handles until
 * they can report success or failure, and give the handles back on clean-up. The bank step starts
 * only with `LoadBanks` and ends either inside that call or through bank callbacks.
 */
#include "boot/content/operations/audio_load_operations.h"

#include "services/game/audio/audio_bank_manager.h"

namespace Brask {
namespace {

using Engine::AKRESULT;

String BankFailureText(std::string_view bank, AKRESULT result) {
    return fmt::format("Failed to load audio bank {}: {}", bank, EnumName(result));
}

}  // namespace

Ref<LoadAudioConfigOperation> LoadAudioConfigOperation::Create(IAssetBundleManager& bundleManager,
                                                               const String& configName) {
    return Make<LoadAudioConfigOperation>(bundleManager, configName);
}

LoadAudioConfigOperation::LoadAudioConfigOperation(IAssetBundleManager& bundleManager, const String& configName)
    : m_bundleManager(&bundleManager), m_handle(bundleManager.RequestAsset<AudioConfig>(configName)) {
    StartPolling();
}

void LoadAudioConfigOperation::Poll() {
    // An error ends the waiting as well. The cast decides the result, so an asset of another type
    // is also a failure.
    if (m_handle->Status() != AssetStatus::Loaded && m_handle->Status() != AssetStatus::Error) return;
    Config = m_handle->Asset().As<AudioConfig>();
    Config ? Success() : Failure(OperationErrorCode::FollowUp, "Unable to load audio config.");
}

void LoadAudioConfigOperation::OnCleanUp() {
    PolledDlcOperation::OnCleanUp();
    // The handle is null from here on, and `Poll` reads it unchecked, so no poll may follow. If
    // the manager is already gone there is nobody to return it to.
    if (m_bundleManager) m_bundleManager->ReleaseAssetHandle(std::exchange(m_handle, nullptr));
}

Ref<LoadAudioEventsOperation> LoadAudioEventsOperation::Create(IAssetBundleManager& bundleManager,
                                                               const Ref<AudioConfig>& config) {
    return Make<LoadAudioEventsOperation>(bundleManager, config);
}

LoadAudioEventsOperation::LoadAudioEventsOperation(IAssetBundleManager& bundleManager, const Ref<AudioConfig>& config)
    : m_bundleManager(&bundleManager) {
    // The operation can fail inside its constructor; polling then never starts and no handles are
    // held.
    if (!config || config->Bundles.empty()) {
        Failure(OperationErrorCode::FollowUp, "AudioConfig not loaded");
        return;
    }
    m_handles = bundleManager.LoadAllAssetsFromBundlesWithBundleName(config->Bundles);
    StartPolling();
}

// Each poll walks the handles from the start, skips events already stored and stops at the first
// that is still loading. With A loaded, B loading and C failed, A is stored now, and C's error
// shows only once B is done.
void LoadAudioEventsOperation::Poll() {
    for (const auto& handle : m_handles) {
        const auto event = FindSoundEvent(handle->AssetName());
        // Assets that match no sound event are neither waited for nor able to fail the operation.
        // When two match the same event, the first one stored stays.
        if (!event || LoadedAssets.Contains(*event)) continue;
        if (handle->Status() == AssetStatus::Error) {
            return Failure(OperationErrorCode::FollowUp, String("Unable to load sound: ") + handle->AssetName());
        }
        if (handle->Status() != AssetStatus::Loaded) return;
        // A loaded asset that is not a `BraskSound` is left out without failing the operation.
        if (const auto sound = handle->Asset().As<BraskSound>()) LoadedAssets.Add(*event, sound);
    }
    Success();
}

void LoadAudioEventsOperation::OnCleanUp() {
    PolledDlcOperation::OnCleanUp();
    for (const auto& handle : std::exchange(m_handles, {})) {
        if (m_bundleManager) m_bundleManager->ReleaseAssetHandle(handle);
    }
}

Ref<LoadAudioBankOperation> LoadAudioBankOperation::Create(const AudioConfig& config) {
    return Make<LoadAudioBankOperation>(config);
}

LoadAudioBankOperation::LoadAudioBankOperation(const AudioConfig& config) {
    for (const auto& bank : config.InitialBanks) {
        // Banks loaded earlier are left out, so the list may be empty.
        if (!AudioBankManager::Instance().IsBankLoaded(bank->BankName)) m_banksToLoad.push_back(bank->BankName);
    }
}

void LoadAudioBankOperation::LoadBanks(bool useAsync) {
    // Also true for an empty list; without this an asynchronous call would start no load, and no
    // callback would ever report success.
    if (IsDone()) return Success();
    if (!useAsync) return LoadBanksNow();
    for (const String& bank : m_banksToLoad) {
        // The strong binding keeps the operation alive until the callbacks are released, even if
        // the caller lets go of it.
        AudioBankManager::Instance().LoadBank(bank, BindStrong(this, &LoadAudioBankOperation::OnBankLoaded));
    }
}

bool LoadAudioBankOperation::IsDone() const {
    return std::ranges::all_of(m_banksToLoad,
                               [](const String& bank) { return AudioBankManager::Instance().IsBankLoaded(bank); });
}

// Stops at the first bank that fails; those loaded before it stay loaded, and those after it are
// not tried.
void LoadAudioBankOperation::LoadBanksNow() {
    try {
        for (const String& bank : m_banksToLoad) {
            const AKRESULT result = AudioBankManager::Instance().LoadBank(bank, false, nullptr);
            if (result != AKRESULT::AK_Success)
                return Failure(OperationErrorCode::Fatal, BankFailureText(bank, result));
        }
    } catch (const Error& error) {
        return Failure(OperationErrorCode::Fatal, String("Failed to load audio banks: ") + error.Message());
    }
    Success();
}

void LoadAudioBankOperation::OnBankLoaded(uint32_t bankId, AKRESULT result) {
    if (result != AKRESULT::AK_Success) {
        // The callback gets only the bank's id, so the message shows that in place of the name.
        Failure(OperationErrorCode::Fatal, BankFailureText(std::to_string(bankId), result));
    } else if (IsDone()) {
        Success();
    }
}

}  // namespace Brask
