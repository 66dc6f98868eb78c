/*
 * Draws an ellipse as short lines handed to a globally kept sink, which SetDebugLineSink must have
 * installed for them to show, and destroys the children of a transform.
 */
#include "world/geometry/editor_utils.h"

#include <cmath>

#include "core/global.h"
#include "engine/math/rotation.h"
#include "engine/scene/scene_object.h"

namespace Brask {
namespace {

struct DebugLines {
    EditorUtils::DebugLineSink Sink;
};

}  // namespace

void EditorUtils::SetDebugLineSink(DebugLineSink sink) {
    Global<DebugLines>::Get().Sink = std::move(sink);
}

void EditorUtils::DrawEllipse(const Vector3& position, float semiMajorAxis, float semiMinorAxis, float theta,
                              int nDivisions, const Engine::Color& color) {
    if (nDivisions < 1) return;
    const Quaternion turn = Engine::AngleAxis(theta, Engine::Axis::Up);
    const auto point = [&](int i) {
        // At i equal to nDivisions the angle is a full turn, so the last line ends where the first
        // began.
        const float angle = static_cast<float>(i) * 2 * Engine::Pi / static_cast<float>(nDivisions);
        return position + turn * Vector3(std::cos(angle) * semiMajorAxis, 0, std::sin(angle) * semiMinorAxis);
    };
    const DebugLineSink sink = Global<DebugLines>::Get().Sink;
    for (int i = 0; i < nDivisions; ++i) sink(point(i), point(i + 1), color);
}

float EditorUtils::ClampDegrees(float degrees) {
    return std::fmod(degrees, 360.0f);
}

void EditorUtils::DestroyChildrenImmediate(const Engine::Transform& placement) {
    const int count = placement.ChildCount();
    for (int i = 0; i < count; ++i) {
        // Index 0 each time: a destroyed child leaves the list and the rest move down, which is
        // also why the count is read beforehand.
        const auto child = placement.GetChild(0);
        if (!child) break;
        Engine::DestroyNow(child->GetSceneObject());
    }
}

}  // namespace Brask
