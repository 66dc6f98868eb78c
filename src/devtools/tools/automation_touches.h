#pragma once

#include "foundation/input/input_manager.h"

// Synthetic touches that an outside automation agent plays into the game through `InputManager::AddAutomationTouch`,
// and the questions it may ask. The input manager plays them once a frame, in the late frame, in place of the fingers;
// the UI sees them as it sees a finger. Main thread only.
namespace Brask {

/// What every scripted touch holds: its phase, where it is and the finger it stands for.
class AutomationTouchBase : public IAutomationTouch {
public:
    Engine::TouchPhase TouchPhase() const override { return m_touchPhase; }
    Vector2 Position() const override { return m_position; }
    void SetPosition(const Vector2& position) { m_position = position; }
    int FingerId() const override { return m_fingerId; }

protected:
    AutomationTouchBase(const Vector2& position, int fingerId) : m_position(position), m_fingerId(fingerId) {}

    Engine::TouchPhase m_touchPhase = Engine::TouchPhase::Began;
    Vector2 m_position;
    int m_fingerId;
};

/// Presses one point for a while: `Began`, then `Stationary` until the time is up, then `Ended`.
class AutomationTap final : public AutomationTouchBase {
public:
    AutomationTap(const Vector2& position, int fingerId, float durationInSeconds);

    void Update() override;

private:
    float m_timeLeftInSeconds;
};

/// Moves from one point to another at constant speed: `Began` and a first `Moved` at the start, then `Moved` a frame's
/// way further each frame, then `Ended`. The last step is a whole frame's, so it may end up to a frame's movement past
/// the end point. The duration must be positive.
class AutomationDrag final : public AutomationTouchBase {
public:
    AutomationDrag(const Vector2& startPoint, const Vector2& endPoint, int fingerId, float durationInSeconds);

    void Update() override;

private:
    Vector2 m_velocity;
    float m_timeLeftInSeconds;
};

/// The agent's questions about the device.
class AutomationInfoRequestRPCHandler {
public:
    AutomationInfoRequestRPCHandler() = delete;

    /// `{"screenWidth":1920,"screenHeight":1080}`: the display's size in pixels, which on the desktop is the window's.
    static String GetDeviceProperties();
    /// The text of the built-in text resource of that name; throws `KeyNotFoundError` when there is none.
    static String GetSerializedTemplates(std::string_view templateType);
};

}  // namespace Brask
