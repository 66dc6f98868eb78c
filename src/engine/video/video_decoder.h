#pragma once

#include <memory>

#include "core/containers.h"
#include "core/string.h"

namespace Brask::Engine {

/// Reads the pictures of a video file in order, as RGBA rows from the top down. No decoder library shows outside
/// the engine. Opening a file that is missing or is no video throws `IoError` or `FormatError`; a damaged picture
/// further in ends the video there.
class VideoDecoder final {
public:
    explicit VideoDecoder(const String& path);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int Width() const;
    int Height() const;
    /// Pictures per second; 25 when the file does not say.
    double FrameRate() const;

    /// The next picture into `rgba` (Width() * Height() * 4 bytes); false at the end.
    bool NextFrame(Bytes& rgba);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace Brask::Engine
