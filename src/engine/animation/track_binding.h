#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/scene/scene_object.h"

namespace Brask::Engine {

/// A track joined to the field that it drives below one animator. The clip must outlive it. Internal to the engine.
class TrackBinding {
public:
    /// Throws when the track does not fit the component. A track whose object or component is missing drives nothing,
    /// so that one clip can serve objects that differ a little.
    TrackBinding(const AnimationTrack& track, const Ref<SceneObject>& root);

    /// Remembers the field's present value, for `Apply` to blend from.
    void BeginBlend();
    /// Returns the component, if that changed one of its fields.
    Ref<Component> Apply(float time, float weight);

private:
    /// How the field is stored, where it can be blended.
    enum class Shape { Stepped, Float, Vector2, Vector3, Vector4, Color };

    void BindField(const Component& component);
    Vector4 ParseKey(const Json& value) const;
    Vector4 Sample(float time, size_t key) const;
    Vector4 Read(const Component& component) const;
    void Write(Component& component, const Vector4& value) const;
    bool ApplyStep(size_t key);

    const AnimationTrack& m_track;
    WeakRef<SceneObject> m_object;
    WeakRef<Component> m_component;
    const Field* m_field = nullptr;
    Shape m_shape = Shape::Stepped;
    int m_channel = -1;
    std::vector<Vector4> m_values;
    Vector4 m_blendFrom;
    std::optional<size_t> m_appliedKey;
};

}  // namespace Brask::Engine
