#pragma once

#include "engine/canvas/canvas_image.h"

// The geometry of the image types.
namespace Brask::Engine {

/// A sprite's measures in the units of the mesh.
struct SpriteShape {
    Vector2 Size{0};
    /// The borders at the left and bottom, and at the right and top.
    Vector2 BorderMin{0};
    Vector2 BorderMax{0};
    Rect Uv{0, 0, 1, 1};
};

struct ImageFill {
    FillMethod Method = FillMethod::Radial360;
    int Origin = 0;
    bool Clockwise = true;
    float Amount = 1;
};

/// The largest rectangle of a size's proportions inside another, placed by a pivot.
Rect FitAspect(const Rect& rect, const Vector2& size, const Vector2& pivot);
/// Nine patches: the corners keep their size, and the rest is stretched or, with `tile`, repeated.
void AddPatches(QuadMesh& mesh, const Rect& rect, const SpriteShape& sprite, Color32 color, bool fillCenter, bool tile);
void AddFill(QuadMesh& mesh, const Rect& rect, const Rect& uv, Color32 color, const ImageFill& fill);

}  // namespace Brask::Engine
