#pragma once

#include <array>

#include "engine/platform/input.h"
#include "engine/scene/component.h"
#include "foundation/input/pointer_data.h"

namespace Brask {

/// A scripted finger.
class IAutomationTouch : public virtual Object {
public:
    virtual Engine::TouchPhase TouchPhase() const = 0;
    virtual Vector2 Position() const = 0;
    virtual int FingerId() const = 0;
    /// Advances it by a frame.
    virtual void Update() = 0;
};

/// Turns touches, or else the mouse, into a table of pointers that the world's code polls in its own frame updates. The
/// table is refreshed in the late frame, so a lifted finger reads `Released` for exactly one frame.
class InputManager final : public Engine::Component {
public:
    static constexpr int MaxTouches = 10;
    /// One notch of the mouse wheel zooms the world as a pinch that spreads the fingers by this part of the screen's
    /// width.
    static constexpr float WheelPinchPerNotch = 0.05f;

    /// The start-up hook that makes the instance.
    static void InitializeInputManager();
    /// The last one made, or null.
    static Ref<InputManager> Instance();

    static bool IsAltDown();
    static bool IsShiftDown();
    /// With these, the mouse stands for two fingers.
    static bool SimulatePinch() { return IsAltDown() && !IsShiftDown(); }
    static bool SimulateVerticalDrag() { return IsAltDown() && IsShiftDown(); }
    static bool SimulateTouchesWithMouse() { return !Engine::Input::TouchSupported(); }

    InputManager();

    /// The pointer of that finger, or else the first free one, which it claims. Null while all are taken.
    Ref<PointerData> GetPointerData(int id);
    /// Also stored in `IsOverUI`.
    bool IsPointerOverUi(int id);
    /// Frees those that were released.
    void FreeAllPointers();
    /// While scripted touches run, the mouse is ignored.
    void AddAutomationTouch(Ref<IAutomationTouch> touch);

    /// These nest. While input is off, the table keeps its last contents.
    void DisableInput();
    void EnableInput();

    /// The first is also the mouse's.
    std::array<Ref<PointerData>, MaxTouches> Pointers;
    int NumTouches = 0;
    int PreviousNumTouches = 0;
    /// The result of the last hit test.
    bool IsOverUI = false;
    /// The notches the mouse wheel turned in the last frame while the mouse was not over the UI; away from the player
    /// (zoom in) is positive.
    float WheelNotches = 0;

private:
    void OnWake() override;
    void OnDestroy() override;
    void OnLateFrame() override;

    void UpdatePointer(int deviceId, const Vector2& position, Engine::TouchPhase phase, int fingerId);
    void ReleaseLostFingers();
    void ClaimIfOverUi(PointerData& pointer, int id);
    bool ReadsMouse() const;
    void UpdateMouse();
    void UpdateSecondMouseFinger(bool isDown);
    void UpdateAutomation();
    void UpdateWheel();

    std::vector<Ref<IAutomationTouch>> m_automationTouches;
    int m_disableCount = 0;
};

}  // namespace Brask
