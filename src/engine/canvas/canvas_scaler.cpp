/*
 * Works out a scale factor from the screen size or a fixed setting and pushes it to the canvas on
 * the same object. `Apply` runs on enabling and again in every frame, which is how edits to the
 * public fields and a resized screen take effect without any setter or event.
 */
#include "engine/canvas/canvas_scaler.h"

#include "core/fields.h"
#include "engine/canvas/canvas.h"
#include "engine/platform/screen.h"

namespace Brask::Engine {

void CanvasScaler::Describe(Fields<CanvasScaler>& fields) {
    fields.Base<Component>()
        .Add("ScaleMode", &CanvasScaler::ScaleMode)
        .Add("ScaleFactor", &CanvasScaler::ScaleFactor)
        .Add("ReferenceResolution", &CanvasScaler::ReferenceResolution)
        .Add("MatchMode", &CanvasScaler::MatchMode)
        .Add("MatchWidthOrHeight", &CanvasScaler::MatchWidthOrHeight)
        .Add("ReferencePixelsPerUnit", &CanvasScaler::ReferencePixelsPerUnit);
}

void CanvasScaler::Apply() {
    const auto canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->IsRoot()) return;
    // A world canvas takes the fixed factor in either mode.
    const bool followsScreen = ScaleMode == CanvasScaleMode::ScaleWithScreenSize && canvas->Mode() != CanvasMode::World;
    canvas->SetScaleFactor(followsScreen ? ScaleForScreen(Screen::Size()) : ScaleFactor);
    canvas->SetReferencePixelsPerUnit(ReferencePixelsPerUnit);
}

// For a 2560 by 720 screen and a 1280 by 720 reference the ratios are 2 and 1: `Expand` gives 1,
// `Shrink` gives 2, and a match of 0.5 gives about 1.41.
float CanvasScaler::ScaleForScreen(const Vector2& screenSize) const {
    const Vector2 ratio = screenSize / ReferenceResolution;
    if (MatchMode == ScreenMatchMode::Expand) return std::min(ratio.x, ratio.y);
    if (MatchMode == ScreenMatchMode::Shrink) return std::max(ratio.x, ratio.y);
    // A geometric mean, so that twice the width and half the height cancel out.
    const float weight = Clamp01(MatchWidthOrHeight);
    return std::pow(ratio.x, 1 - weight) * std::pow(ratio.y, weight);
}

void CanvasScaler::OnEnable() {
    Apply();
}

void CanvasScaler::OnFrame() {
    Apply();
}

}  // namespace Brask::Engine
