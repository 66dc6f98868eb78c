#pragma once

#include "engine/canvas/rect_transform.h"

namespace Brask::Engine {

BRASK_ENUM(CanvasScaleMode, ConstantPixelSize, ScaleWithScreenSize);
BRASK_ENUM(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink);

/// Keeps the scale factor of the root canvas on its object in step with the screen.
class CanvasScaler : public UIComponent {
public:
    static void Describe(Fields<CanvasScaler>& fields);

    /// Scales the canvas now. It happens by itself when this is enabled and in every frame.
    void Apply();

    CanvasScaleMode ScaleMode = CanvasScaleMode::ConstantPixelSize;
    /// For `ConstantPixelSize`.
    float ScaleFactor = 1;
    Vector2 ReferenceResolution{1280, 720};
    ScreenMatchMode MatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height.
    float MatchWidthOrHeight = 0;
    float ReferencePixelsPerUnit = 100;

protected:
    /// The scale factor for `ScaleWithScreenSize`.
    virtual float ScaleForScreen(const Vector2& screenSize) const;

    void OnEnable() override;
    void OnFrame() override;
};

}  // namespace Brask::Engine
