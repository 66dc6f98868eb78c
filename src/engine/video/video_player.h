#pragma once

#include <memory>

#include "core/containers.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class CanvasImage;
class Sprite;
class Texture;
class VideoDecoder;

/// Plays a video file onto a canvas image, in step with the frame clock. `Prepare` opens the file and reads the first
/// picture; `PrepareCompleted` follows on the next frame. Playback raises `EndReached` once, at the end of the file or
/// of its last readable picture. A file that cannot be opened raises `ErrorReceived` (with the reason, which is also
/// logged) in place of `PrepareCompleted`; nothing plays then.
class VideoPlayer final : public Component {
public:
    static void Describe(Fields<VideoPlayer>& fields);

    VideoPlayer();
    ~VideoPlayer() override;

    /// The local file to play.
    String Url;
    /// Where the pictures show; may be left empty, for a video that is only counted.
    Ref<CanvasImage> TargetImage;

    void Prepare();
    void Play();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    /// The picture shown now, counted from 0; -1 before the first.
    int64_t Frame() const { return m_frame; }
    /// The picture the video shows now, as a texture; null before it is prepared.
    const Ref<Texture>& CurrentTexture() const { return m_texture; }

    Event<const Ref<VideoPlayer>&> PrepareCompleted;
    Event<const Ref<VideoPlayer>&> EndReached;
    Event<const Ref<VideoPlayer>&, const String&> ErrorReceived;

private:
    void OnFrame() override;
    void OnDestroy() override;
    void ShowPicture();
    void Finish();

    std::unique_ptr<VideoDecoder> m_decoder;
    Bytes m_picture;
    Ref<Texture> m_texture;
    Ref<Sprite> m_sprite;
    String m_error;
    double m_frameRate = 25;
    double m_elapsed = 0;
    int64_t m_frame = -1;
    bool m_preparing = false;
    bool m_prepared = false;
    bool m_failed = false;
    bool m_playing = false;
    bool m_ended = false;
};

}  // namespace Brask::Engine
