/*
 * Steps scripted touches through their phases by frame time, and answers questions about the
 * screen and text resources. Each `Update` makes at most one phase change, so a touch passes
 * through every phase in turn; once `Ended`, it no longer changes.
 */
#include "devtools/tools/automation_touches.h"

#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/platform/screen.h"
#include "engine/scene/time.h"

namespace Brask {

using Engine::TouchPhase;

AutomationTap::AutomationTap(const Vector2& position, int fingerId, float durationInSeconds)
    : AutomationTouchBase(position, fingerId), m_timeLeftInSeconds(durationInSeconds) {}

void AutomationTap::Update() {
    if (m_touchPhase == TouchPhase::Began) {
        // The first update uses up no time. A 0.1 s tap at 0.04 s a frame ends on the fourth
        // update.
        m_touchPhase = TouchPhase::Stationary;
    } else if (m_touchPhase == TouchPhase::Stationary) {
        m_timeLeftInSeconds -= Engine::Time::DeltaTime();
        if (m_timeLeftInSeconds <= 0) m_touchPhase = TouchPhase::Ended;
    }
}

AutomationDrag::AutomationDrag(const Vector2& startPoint, const Vector2& endPoint, int fingerId,
                               float durationInSeconds)
    : AutomationTouchBase(startPoint, fingerId),
      m_velocity((endPoint - startPoint) / durationInSeconds),
      m_timeLeftInSeconds(durationInSeconds) {}

void AutomationDrag::Update() {
    if (m_touchPhase == TouchPhase::Began) {
        m_touchPhase = TouchPhase::Moved;
    } else if (m_touchPhase == TouchPhase::Moved) {
        const float frame = Engine::Time::DeltaTime();
        m_timeLeftInSeconds -= frame;
        if (m_timeLeftInSeconds <= 0) m_touchPhase = TouchPhase::Ended;
        // Runs in the ending frame too. For 100 pixels in 0.5 s at 0.2 s a frame, the offsets are
        // 40, 80 and finally 120.
        m_position += m_velocity * frame;
    }
}

String AutomationInfoRequestRPCHandler::GetDeviceProperties() {
    return fmt::format("{{\"screenWidth\":{},\"screenHeight\":{}}}", Engine::Screen::Width(), Engine::Screen::Height());
}

String AutomationInfoRequestRPCHandler::GetSerializedTemplates(std::string_view templateType) {
    const auto text = Engine::Resources::Load<Engine::TextAsset>(templateType);
    if (!text) throw KeyNotFoundError(fmt::format("There is no text resource \"{}\"", templateType));
    return text->Text();
}

}  // namespace Brask
