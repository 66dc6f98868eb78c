/*
 * Keeps one borrowed pointer to the renderer that draws go to, which is never freed here, and
 * builds the view in which one world unit is one screen pixel.
 */
#include "engine/render/i_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "core/error.h"

namespace Brask::Engine {
namespace {

// Main thread only, like drawing.
IRenderer* s_drawing = nullptr;

}  // namespace

IRenderer& IRenderer::Drawing() {
    // Null until `SetDrawing` first runs, and again once it is given null.
    if (!s_drawing) throw InvalidOperationError("Nothing is drawn without a running engine");
    return *s_drawing;
}

void IRenderer::SetDrawing(IRenderer* renderer) {
    s_drawing = renderer;
}

RenderView RenderView::ForScreen(int width, int height) {
    constexpr float depth = 1e6f;  // Room for turned and displaced widgets.
    const Vector2 size(width, height);
    return {.Viewport = {0, 0, width, height},
            .Projection = glm::ortho(0.0f, size.x, 0.0f, size.y, -depth, depth),
            .DepthTest = false};
}

}  // namespace Brask::Engine
