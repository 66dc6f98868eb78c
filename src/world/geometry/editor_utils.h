#pragma once

#include "core/delegate.h"
#include "engine/math/color.h"
#include "engine/scene/transform.h"

namespace Brask {

/// Keys and drawing helpers of the authoring tools.
class EditorUtils {
public:
    static constexpr const char* KEY_ENTITY_TEMPLATE = "entityTemplate";
    static constexpr const char* KEY_NAME = "name";
    static constexpr const char* KEY_ID = "id";
    static constexpr const char* KEY_TYPE = "type";
    static constexpr const char* KEY_ITEM = "item";
    static constexpr const char* KEY_PREFAB = "prefabName";
    static constexpr const char* KEY_UI_DISPLAY_FIELDS = "uIDisplayFields";
    static constexpr Engine::Color DEFAULT_ELLIPSE_COLOR{0, 1, 0, 1};

    /// Where debug lines go: an authoring view installs one, and without it they are not shown.
    using DebugLineSink = Delegate<void(const Vector3& from, const Vector3& to, const Engine::Color& color)>;
    static void SetDebugLineSink(DebugLineSink sink);

    static void DrawEllipse(const Vector3& position, float semiMajorAxis, float semiMinorAxis, float theta) {
        DrawEllipse(position, semiMajorAxis, semiMinorAxis, theta, 36, DEFAULT_ELLIPSE_COLOR);
    }
    /// An ellipse in the ground plane, turned by `theta` degrees about up, as `nDivisions` debug lines.
    static void DrawEllipse(const Vector3& position, float semiMajorAxis, float semiMinorAxis, float theta,
                            int nDivisions, const Engine::Color& color);
    /// The remainder of a division by 360, with the sign of `degrees`.
    static float ClampDegrees(float degrees);
    /// Destroys every child of the placement at once, not at the end of the frame.
    static void DestroyChildrenImmediate(const Engine::Transform& placement);
};

}  // namespace Brask
