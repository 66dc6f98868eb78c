#include "first_session/script/ftue_video.h"

#include "boot/content/dlc_utility.h"
#include "components/common.h"
#include "components/definitions/presentation.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/first_session/i_ftue_account_service.h"
#include "contracts/ui/i_localization_manager.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "core/format.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/engine_object.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "engine/video/video_player.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/input/input_manager.h"
#include "foundation/service_context.h"

namespace Brask {
namespace {

/// A file name from the definitions names a file of the video folder, nothing else.
bool IsPlainFileName(const String& name) {
    if (name.IsNullOrEmpty() || name == "." || name == "..") return false;
    const std::string_view text = name.View();
    return text.find_first_of("/\\:") == std::string_view::npos && text.find("..") == std::string_view::npos &&
           text.find('\0') == std::string_view::npos;
}

}  // namespace

// FTUEVideoLocalization

FTUEVideoLocalization::FTUEVideoLocalization(IServiceContext& services,
                                             const std::vector<Ref<VideoLocalizationData>>& data)
    : m_videoLocalization(data), m_localizationService(services.TryGetServiceProvider<ILocalizationManager>()) {
    FindVideoData();
}

String FTUEVideoLocalization::Translate(const String& textKey) const {
    return m_localizationService ? m_localizationService->Translate(textKey.View()) : textKey;
}

void FTUEVideoLocalization::FindVideoData() {
    if (m_videoLocalization.empty()) return;
    const auto& first = m_videoLocalization.front();
    m_nextStartFrame = first->KeyFrameStart;
    m_nextEndFrame = first->KeyFrameEnd;
    m_lastTextKey = first->KeyFrameStart < 1 ? Translate(first->TextKey) : String("");
}

String FTUEVideoLocalization::GetTextAtFrame(int64_t frame) {
    if (frame > m_nextEndFrame) m_lastTextKey = "";
    if (m_videoLocalization.empty() || frame < m_nextStartFrame) return m_lastTextKey;
    const auto entry = m_videoLocalization.front();
    m_videoLocalization.erase(m_videoLocalization.begin());
    m_nextEndFrame = entry->KeyFrameEnd;
    m_lastTextKey = Translate(entry->TextKey);
    if (!m_videoLocalization.empty()) m_nextStartFrame = m_videoLocalization.front()->KeyFrameStart;
    return m_lastTextKey;
}

// FTUEVideoControl

void FTUEVideoControl::Describe(Fields<FTUEVideoControl>& fields) {
    fields.Add("VideoPlayer", &FTUEVideoControl::VideoPlayer)
        .Add("SubtitleContainer", &FTUEVideoControl::SubtitleContainer)
        .Add("TextComponent", &FTUEVideoControl::TextComponent)
        .Add("IsSkippable", &FTUEVideoControl::IsSkippable);
}

void FTUEVideoControl::Init(IServiceContext& services, const std::vector<Ref<VideoLocalizationData>>& data) {
    SetSubtitleActiveState(false);
    if (data.empty() || !VideoPlayer) return;
    m_ftueVideoLocalization = Make<FTUEVideoLocalization>(services, data);
    m_lastEndFrame = data.back() ? data.back()->KeyFrameEnd : 0;
    m_endOfSubtitles = false;
}

void FTUEVideoControl::SetSubtitleActiveState(bool isActive) {
    if (SubtitleContainer) SubtitleContainer->SetActive(isActive);
}

bool FTUEVideoControl::CheckForDoubleClick() {
    if (!IsSkippable) return false;
    const auto input = InputManager::Instance();
    const auto& pointer = input ? input->Pointers[0] : nullptr;
    if (!pointer || pointer->State != PointerState::Began) return false;
    const float now = Engine::Time::Now();
    if (now - m_lastInputTime < DOUBLE_CLICK_TIME) return true;
    m_lastInputTime = now;
    return false;
}

void FTUEVideoControl::OnFrame() {
    const Ref<FTUEVideoControl> self(this);
    // Skipping before the player has listened is ignored: nobody would end the video.
    if (CheckForDoubleClick() && Skip.HasListeners()) Skip.Raise(VideoPlayer);
    if (m_endOfSubtitles || !VideoPlayer || IsDestroyed()) return;
    const int64_t frame = VideoPlayer->Frame();
    if (frame > m_lastEndFrame) {
        m_endOfSubtitles = true;
        SetSubtitleActiveState(false);
        return;
    }
    if (m_ftueVideoLocalization && TextComponent) {
        const String text = m_ftueVideoLocalization->GetTextAtFrame(frame);
        TextComponent->SetText(text.View());
        SetSubtitleActiveState(!text.IsNullOrEmpty());
    }
}

// FTUEVideoPlayer

FTUEVideoPlayer::FTUEVideoPlayer(IServiceContext& services)
    : m_services(&services), m_assetBundleManager(services.TryGetServiceProvider<IAssetBundleManager>()) {}

void FTUEVideoPlayer::LoadVideo(const String& definitionName, Action callback) {
    if (callback) m_callback = std::move(callback);
    const Ref<IServiceContext> services = m_services.Lock();
    const auto& templates = services->EntityManager()->EntityTemplateProvider();
    const auto video = templates ? templates->FindData<VideoDefinitionData>(definitionName) : nullptr;
    if (!video) return Fail(Format("there is no video definition \"{0}\"", definitionName).Str());
    SetVideoData(video);
    RequestAssetFromBundle();
}

String FTUEVideoPlayer::DeterminePlayerFaction() const {
    const auto services = m_services.Lock();
    const auto accounts = services ? services->TryGetServiceProvider<IFTUEAccountService>() : nullptr;
    const auto account = accounts ? accounts->GetCurrentFTUEAccount() : nullptr;
    return account ? account->Faction : String("");
}

void FTUEVideoPlayer::SetVideoData(const Ref<VideoDefinitionData>& video) {
    const String faction = DeterminePlayerFaction();
    for (const auto& entry : video->Videos) {
        if (!entry) continue;
        bool tagged = false;
        bool matches = false;
        if (entry->UICustomTags) {
            for (const auto& tag : entry->UICustomTags->TagElements) {
                if (!tag || tag->Type != UITagType::Faction) continue;
                tagged = true;
                if (tag->Key == faction) matches = true;
            }
        }
        if (tagged && !matches) continue;
        m_fileName = entry->FileName;
        m_videoPrefabName = entry->VideoCanvasPrefabName;
        m_videoLocalizationData = entry->Localization;
        m_isSkippable = entry->IsSkippable;
    }
}

void FTUEVideoPlayer::RequestAssetFromBundle() {
    if (m_fileName.IsNullOrEmpty()) return Fail("no video of the definition fits the player");
    if (!IsPlainFileName(m_fileName)) return Fail(Format("\"{0}\" is not a file name", m_fileName).Str());
    if (!m_assetBundleManager || !m_assetBundleManager->IsAssetAccessible(m_videoPrefabName.View()))
        return Fail(Format("its canvas \"{0}\" is not in the content", m_videoPrefabName).Str());
    m_handle = m_assetBundleManager->RequestAsset<Engine::SceneObject>(m_videoPrefabName, 0);
    if (!m_handle) return Fail("its canvas was not given");
    m_handle->AddOnStatusChange(Bind(this, &FTUEVideoPlayer::VideoCanvasLoaded));
}

void FTUEVideoPlayer::VideoCanvasLoaded(const Ref<IAssetHandle>& handle) {
    const Ref<FTUEVideoPlayer> self(this);
    if (m_ended || handle != m_handle) return;
    if (handle->Status() == AssetStatus::Error) {
        m_handle = nullptr;
        handle->RemoveOnStatusChange(Bind(this, &FTUEVideoPlayer::VideoCanvasLoaded));
        m_assetBundleManager->ReleaseAssetHandle(handle);
        return Fail(Format("its canvas \"{0}\" did not load", m_videoPrefabName).Str());
    }
    if (handle->Status() != AssetStatus::Loaded) return;
    const auto original = handle->Asset().As<Engine::SceneObject>();
    m_handle = nullptr;
    handle->RemoveOnStatusChange(Bind(this, &FTUEVideoPlayer::VideoCanvasLoaded));
    m_videoCanvas = original ? Engine::Instantiate(original) : nullptr;
    m_assetBundleManager->ReleaseAssetHandle(handle);
    if (!m_videoCanvas) return Fail("its canvas is no scene object");
    InitVideoPlayerSettings();
}

void FTUEVideoPlayer::InitVideoPlayerSettings() {
    m_videoPlayer = m_videoCanvas->GetComponentInChildren<Engine::VideoPlayer>(Engine::Include::Inactive);
    if (!m_videoPlayer) return Fail("its canvas has no video player");
    m_videoPlayer->EndReached.Add(Bind(this, &FTUEVideoPlayer::EndReached));
    m_videoPlayer->ErrorReceived.Add(Bind(this, &FTUEVideoPlayer::VideoFailed));
    m_videoPlayer->Url =
        String(DlcUtility::LocalFilePath(DlcConstants::VideoFolder, m_fileName.View()).string()) + ".mp4";
    m_videoPlayer->PrepareCompleted.Add(Bind(this, &FTUEVideoPlayer::PlayVideo));
    m_videoPlayer->Prepare();
}

void FTUEVideoPlayer::PlayVideo(const Ref<Engine::VideoPlayer>& videoPlayer) {
    const Ref<FTUEVideoPlayer> self(this);
    videoPlayer->Play();
    videoPlayer->PrepareCompleted.Remove(Bind(this, &FTUEVideoPlayer::PlayVideo));
    InitVideoControl();
}

void FTUEVideoPlayer::VideoFailed(const Ref<Engine::VideoPlayer>& videoPlayer, const String& reason) {
    const Ref<FTUEVideoPlayer> self(this);
    videoPlayer->PrepareCompleted.Remove(Bind(this, &FTUEVideoPlayer::PlayVideo));
    Fail(Format("its file does not play ({0})", reason).Str());
}

void FTUEVideoPlayer::InitVideoControl() {
    m_videoControl = m_videoCanvas->GetComponentInChildren<FTUEVideoControl>(Engine::Include::Inactive);
    if (!m_videoControl) return Fail("its canvas has no video control");
    m_videoControl->Skip.Add(Bind(this, &FTUEVideoPlayer::EndReached));
    TAFBrask::OnSkipVideo.Add(Bind(this, &FTUEVideoPlayer::TAFSkipVideo));
    m_videoControl->IsSkippable = m_isSkippable;
    const auto services = m_services.Lock();
    if (services) m_videoControl->Init(*services, m_videoLocalizationData);
}

void FTUEVideoPlayer::Fail(std::string_view reason) {
    EngineLog::Warning(Format("The first session's video ends at once: {0}", String(reason)).Str());
    EndReached(m_videoPlayer);
}

void FTUEVideoPlayer::EndReached(const Ref<Engine::VideoPlayer>& videoPlayer) {
    const Ref<FTUEVideoPlayer> self(this);
    if (std::exchange(m_ended, true)) return;
    if (m_handle) {
        m_handle->RemoveOnStatusChange(Bind(this, &FTUEVideoPlayer::VideoCanvasLoaded));
        if (m_assetBundleManager) m_assetBundleManager->ReleaseAssetHandle(m_handle);
        m_handle = nullptr;
    }
    if (m_videoControl) m_videoControl->Skip.Remove(Bind(this, &FTUEVideoPlayer::EndReached));
    TAFBrask::OnSkipVideo.Remove(Bind(this, &FTUEVideoPlayer::TAFSkipVideo));
    if (m_videoPlayer) {
        m_videoPlayer->Stop();
        m_videoPlayer->EndReached.Remove(Bind(this, &FTUEVideoPlayer::EndReached));
        m_videoPlayer->ErrorReceived.Remove(Bind(this, &FTUEVideoPlayer::VideoFailed));
        m_videoPlayer->PrepareCompleted.Remove(Bind(this, &FTUEVideoPlayer::PlayVideo));
    }
    if (m_videoCanvas) Engine::Destroy(std::exchange(m_videoCanvas, nullptr));
    m_videoControl = nullptr;
    m_videoPlayer = nullptr;
    if (m_callback) m_callback();
}

bool FTUEVideoPlayer::TAFSkipVideo() {
    if (!m_videoControl) return false;
    EndReached(nullptr);
    TAFBrask::RespondSkipVideo();
    return true;
}

// VideoNavState

void VideoNavState::Describe(Fields<VideoNavState>& fields) {
    fields.Base<HierarchicalNavigationState>().Add("VideoName", &VideoNavState::VideoName);
}

void VideoNavState::OnEnter() {
    m_player = Make<FTUEVideoPlayer>(Services());
    const WeakRef<VideoNavState> self(this);
    m_player->LoadVideo(VideoName, [self] {
        if (const auto state = self.Lock()) state->DoTransition("advance");
    });
}

}  // namespace Brask
