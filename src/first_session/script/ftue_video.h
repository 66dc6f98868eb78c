#pragma once

#include "components/forward.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "core/delegate.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class CanvasText;
class SceneObject;
class VideoPlayer;
}  // namespace Engine

class IAssetBundleManager;
class IAssetHandle;
class ILocalizationManager;
class IServiceContext;

/// The subtitles of a video: each entry shows from the first picture at or after its start until the first picture
/// after its end, unless the next one has started. Entries are translated when they are reached.
class FTUEVideoLocalization final : public Object {
public:
    FTUEVideoLocalization(IServiceContext& services, const std::vector<Ref<VideoLocalizationData>>& data);

    /// The text to show at the picture; empty for none.
    String GetTextAtFrame(int64_t frame);

private:
    void FindVideoData();
    String Translate(const String& textKey) const;

    std::vector<Ref<VideoLocalizationData>> m_videoLocalization;
    Ref<ILocalizationManager> m_localizationService;
    int32_t m_nextStartFrame = 0;
    int32_t m_nextEndFrame = 0;
    String m_lastTextKey;
};

/// The scene component of a video's canvas: shows the subtitles by picture and skips on a double tap.
class FTUEVideoControl final : public Engine::Component {
public:
    static constexpr float DOUBLE_CLICK_TIME = 0.25f;
    static void Describe(Fields<FTUEVideoControl>& fields);

    void Init(IServiceContext& services, const std::vector<Ref<VideoLocalizationData>>& data);
    void SetSubtitleActiveState(bool isActive);
    /// True on the second of two taps less than `DOUBLE_CLICK_TIME` apart, on a skippable video.
    bool CheckForDoubleClick();

    Ref<Engine::VideoPlayer> VideoPlayer;
    Ref<Engine::SceneObject> SubtitleContainer;
    Ref<Engine::CanvasText> TextComponent;
    bool IsSkippable = true;
    /// Raised with the video player on a double tap.
    Event<const Ref<Engine::VideoPlayer>&> Skip;

private:
    void OnFrame() override;

    float m_lastInputTime = 0;
    int64_t m_lastEndFrame = 0;
    bool m_endOfSubtitles = false;
    Ref<FTUEVideoLocalization> m_ftueVideoLocalization;
};

/// Plays one of the first session's videos: picks the entry of the video definition for the player's faction, shows
/// its canvas from the content bundles and plays its file from the downloaded "video" folder. The callback runs exactly
/// once, when the video ends, is skipped, or cannot be shown at all (no definition, no canvas, no player, a file name
/// that is not a plain name, a file that does not play); each failure is logged.
class FTUEVideoPlayer final : public Object {
public:
    explicit FTUEVideoPlayer(IServiceContext& services);

    void LoadVideo(const String& definitionName, Action callback);
    /// The test automation's skip: true when a video was showing.
    bool TAFSkipVideo();
    bool HasEnded() const { return m_ended; }

private:
    void SetVideoData(const Ref<VideoDefinitionData>& video);
    String DeterminePlayerFaction() const;
    void RequestAssetFromBundle();
    void VideoCanvasLoaded(const Ref<IAssetHandle>& handle);
    void InitVideoPlayerSettings();
    void PlayVideo(const Ref<Engine::VideoPlayer>& videoPlayer);
    void VideoFailed(const Ref<Engine::VideoPlayer>& videoPlayer, const String& reason);
    void InitVideoControl();
    void EndReached(const Ref<Engine::VideoPlayer>& videoPlayer);
    void Fail(std::string_view reason);

    WeakRef<IServiceContext> m_services;
    Ref<IAssetBundleManager> m_assetBundleManager;
    Ref<FTUEVideoControl> m_videoControl;
    Ref<Engine::VideoPlayer> m_videoPlayer;
    Action m_callback;
    Ref<Engine::SceneObject> m_videoCanvas;
    Ref<IAssetHandle> m_handle;
    std::vector<Ref<VideoLocalizationData>> m_videoLocalizationData;
    String m_videoPrefabName;
    String m_fileName;
    bool m_isSkippable = true;
    bool m_ended = false;
};

/// Plays the video definition `VideoName` when entered and takes "advance" when it is over.
class VideoNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<VideoNavState>& fields);

    String VideoName;

private:
    void OnEnter() override;

    Ref<FTUEVideoPlayer> m_player;
};

}  // namespace Brask
