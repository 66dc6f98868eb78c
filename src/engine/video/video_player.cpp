/*
 * Decodes a video against the frame clock into one texture, which the target image shows through
 * one sprite. Prepare does the opening work at once but only records the outcome; the next OnFrame
 * announces it, and later ones drive playback until Finish. The flags carry this state from call
 * to call.
 */
#include "engine/video/video_player.h"

#include "core/engine_log.h"
#include "core/fields.h"
#include "core/format.h"
#include "engine/canvas/canvas_image.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/time.h"
#include "engine/video/video_decoder.h"

namespace Brask::Engine {

void VideoPlayer::Describe(Fields<VideoPlayer>& fields) {
    fields.Add("Url", &VideoPlayer::Url).Add("TargetImage", &VideoPlayer::TargetImage);
}

// Defined here, where VideoDecoder is a complete type, as deleting it through the unique_ptr
// requires.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Prepare() {
    if (m_preparing || m_prepared || m_failed) return;
    m_preparing = true;
    try {
        m_decoder = std::make_unique<VideoDecoder>(Url);
        m_frameRate = m_decoder->FrameRate();
        m_texture = Make<Texture>(m_decoder->Width(), m_decoder->Height());
        m_sprite = Make<Sprite>(m_texture);
        if (m_decoder->NextFrame(m_picture)) {
            m_frame = 0;
            ShowPicture();
        }
    } catch (const std::exception& error) {
        m_decoder.reset();
        // m_preparing stays set, so the next OnFrame still reports the failure, while m_failed
        // turns later Prepare calls away.
        m_failed = true;
        m_error = String(std::string_view(error.what()));
        EngineLog::Warning(Format("The video cannot be played: {0}", m_error).Str());
    }
}

void VideoPlayer::Play() {
    if (!m_prepared || m_ended) return;
    m_playing = true;
}

// Keeps m_elapsed and the decoder, so a later Play goes on from the same picture.
void VideoPlayer::Stop() {
    m_playing = false;
}

void VideoPlayer::OnFrame() {
    // Held for the whole call, so the player outlives a handler that drops the last other
    // reference.
    const Ref<VideoPlayer> self(this);
    if (m_preparing) {
        m_preparing = false;
        if (m_failed) {
            ErrorReceived.Raise(self, m_error);
            return;
        }
        m_prepared = true;
        PrepareCompleted.Raise(self);
        return;
    }
    if (!m_playing || m_ended) return;
    m_elapsed += Time::DeltaTime();
    // At 25 pictures a second and 0.1 seconds elapsed, 2.5 is cut to 2: after picture 0, pictures
    // 1 and 2 are decoded in turn and only 2 is shown.
    const auto due = static_cast<int64_t>(m_elapsed * m_frameRate);
    bool changed = false;
    while (m_frame < due) {
        if (!m_decoder || !m_decoder->NextFrame(m_picture)) return Finish();
        ++m_frame;
        changed = true;
    }
    if (changed) ShowPicture();
}

void VideoPlayer::ShowPicture() {
    // Decoded rows run from the top down, texture rows from the bottom up.
    const int width = m_texture->Width();
    const int height = m_texture->Height();
    const size_t row = static_cast<size_t>(width) * 4;
    Bytes flipped(m_picture.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(m_picture.data() + row * y, row, flipped.data() + row * (height - 1 - y));
    m_texture->SetRawPixels({0, 0, width, height}, flipped);
    if (TargetImage && TargetImage->GetSprite() != m_sprite) TargetImage->SetSprite(m_sprite);
}

void VideoPlayer::Finish() {
    // Both flags change before the event, so a handler that calls Play finds the video ended.
    m_playing = false;
    m_ended = true;
    m_decoder.reset();
    EndReached.Raise(Ref<VideoPlayer>(this));
}

void VideoPlayer::OnDestroy() {
    m_playing = false;
    m_decoder.reset();
}

}  // namespace Brask::Engine
