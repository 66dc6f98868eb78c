#pragma once

#include "core/delegate.h"

namespace Brask::Engine {

/// The steps of a frame, in order. At each the engine does its own work first and then calls what is attached.
enum class FramePhase {
    /// After the window's events were read. Network, asset, sound and device callbacks are delivered here.
    Poll,
    /// After pending scene loads. The UI's event system turns input into UI events here.
    Input,
    /// After starts, frame hooks, delayed calls and routines.
    Update,
    /// Tweens and animators advance here.
    Animation,
    /// After the starts of components made during the frame, and the late hooks.
    LateUpdate,
    /// After the visibility queries. The canvas lays out and builds its meshes here.
    Layout,
    /// After every camera's drawing, with the renderer's view set to screen pixels.
    Draw,
    /// After the frame was shown and the deferred destroys ran.
    End,
};

/// Lets a part of the engine or the game take part in every frame without being a component. Attachments are
/// process-wide state: they may be made before the `Runtime` exists, and end when the globals are torn down.
class FrameLoop {
public:
    /// Callbacks of a phase run in order of attaching, first in the next run of the phase. One that throws is logged
    /// and does not hold up the rest.
    static void Attach(FramePhase phase, Action callback);
    static void Detach(FramePhase phase, const Action& callback);

private:
    friend class Runtime;

    static void Run(FramePhase phase);
};

}  // namespace Brask::Engine
