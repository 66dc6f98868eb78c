#pragma once

#include "engine/render/drawable.h"
#include "engine/scene/shown_changes.h"

namespace Brask::Engine {

/// A band through its points that always faces the camera, as wide as the width between `StartWidth` and `EndWidth`
/// and coloured from `StartColor` to `EndColor` along its length. Without a material it is drawn with
/// "Brask/Sprite". Texture coordinates run from u = 0 at the start to 1 at the end, and v across.
class LineRenderer : public Drawable {
public:
    static void Describe(Fields<LineRenderer>& fields);

    const std::vector<Vector3>& Positions() const { return m_positions; }
    void SetPositions(std::vector<Vector3> positions) {
        if (positions == m_positions) return;
        m_positions = std::move(positions);
        ShownChanges::Mark();
    }
    int PositionCount() const { return static_cast<int>(m_positions.size()); }
    /// Grows or shrinks the list, filling with the origin.
    void SetPositionCount(int count);
    /// Throws `OutOfRangeError` outside the list.
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, const Vector3& position);

    Bounds WorldBounds() const override;
    void Draw(IRenderer& renderer, const Camera& camera) override;

    /// The points are in world units, else in the object's.
    bool UseWorldSpace = true;
    /// Joins the last point back to the first.
    bool Loop = false;
    float StartWidth = 0.1f;
    float EndWidth = 0.1f;
    Color StartColor = Color::White;
    Color EndColor = Color::White;

private:
    Matrix4 PointsToWorld() const;

    std::vector<Vector3> m_positions;
};

}  // namespace Brask::Engine
