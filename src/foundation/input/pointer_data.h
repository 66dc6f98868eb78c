#pragma once

#include "core/enum.h"
#include "core/object.h"
#include "core/vectors.h"

namespace Brask {

BRASK_ENUM(PointerState, Up, Released, Began, Down, Moving, Dragging);

/// Fixed at their first use.
namespace InputConstants {
/// 240 when the screen does not say.
float SCREEN_DPI();
/// In pixels: a press that moves this far is no tap.
float DRAG_DISTANCE_THRESHOLD();
}  // namespace InputConstants

/// One finger, or the mouse, as of the last late frame. Positions are screen pixels.
class PointerData final : public Object {
public:
    static constexpr int BadDeviceID = -100;

    const Vector2& Position() const { return m_position; }
    /// Also keeps the start, the previous position and the deltas.
    void SetPosition(const Vector2& position);
    /// Whether it belongs to no finger.
    bool Free() const { return m_isFree; }
    /// Freeing forgets everything but `State`.
    void SetFree(bool isFree);
    /// Released, unclaimed, and hardly moved.
    bool IsReleasedTap() const;

    PointerState State = PointerState::Up;
    /// The press began over the UI, or someone claimed it: the world ignores it.
    bool Used = false;
    /// Who claimed it.
    Ref<Object> UserData;
    Vector3 StartPosition{0};
    Vector2 TotalDeltaPosition{0};
    /// From the third update of a press on, this spans the last two updates. The cameras are tuned to that.
    Vector2 DeltaPosition{0};
    Vector2 PreviousPosition{0};
    int DeviceID = BadDeviceID;
    int FramesActive = 0;

private:
    Vector2 m_position{0};
    bool m_isFree = true;
};

}  // namespace Brask
