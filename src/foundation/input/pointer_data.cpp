/*
 * Turns successive pointer positions into a start, deltas and a tap test, where `FramesActive` at
 * 0 makes `SetPosition` begin a new press and the tap limit follows from the screen's density.
 */
#include "foundation/input/pointer_data.h"

#include "core/global.h"
#include "engine/platform/screen.h"

namespace Brask {
namespace {

constexpr float FallbackDpi = 240;
constexpr float DragThresholdInches = 0.15f;

struct Density {
    const float Dpi = Engine::Screen::Dpi() == 0 ? FallbackDpi : Engine::Screen::Dpi();
};

}  // namespace

float InputConstants::SCREEN_DPI() {
    return Global<Density>::Get().Dpi;
}

float InputConstants::DRAG_DISTANCE_THRESHOLD() {
    // At the fallback density this is 240 * 0.15 = 36 pixels.
    return SCREEN_DPI() * DragThresholdInches;
}

void PointerData::SetPosition(const Vector2& position) {
    if (FramesActive == 0) {
        StartPosition = Vector3(position, 0);
        PreviousPosition = position;
    } else {
        DeltaPosition = position - PreviousPosition;
        TotalDeltaPosition += DeltaPosition;
        // The next call thus measures from two calls back: x values of 100, 110, 130 and 135 give
        // deltas of 10, 30 and 25.
        PreviousPosition = m_position;
    }
    m_position = position;
}

void PointerData::SetFree(bool isFree) {
    if (isFree) {
        const PointerState state = State;
        *this = PointerData();
        State = state;
    }
    m_isFree = isFree;
}

bool PointerData::IsReleasedTap() const {
    return !Used && State == PointerState::Released &&
           glm::length(TotalDeltaPosition) < InputConstants::DRAG_DISTANCE_THRESHOLD();
}

}  // namespace Brask
