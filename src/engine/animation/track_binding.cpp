/*
 * Plays one animation track on one field: the constructor finds the object, component and field
 * that the track names and turns the keys into `Vector4` values, and `Apply` then writes the value
 * for a given time. Floats, vectors and colours share one path through `Vector4`, where they are
 * sampled, mixed with the value that `BeginBlend` remembered, and written only if they differ.
 * Whatever else a field holds is stepped: `ApplyStep` writes a key when it becomes the current
 * one. The target is held weakly, so `Apply` does nothing once it is gone.
 */
#include "engine/animation/track_binding.h"

#include "engine/math/color.h"

namespace Brask::Engine {
namespace {

// The name may be that of a base class, and the first match in component order wins.
Ref<Component> FindComponent(const SceneObject& object, const String& typeName) {
    for (const auto& component : object.Components()) {
        const TypeInfo& type = *component->DescribedType();
        const auto isWanted = [&](const TypeInfo* candidate) { return candidate->Name == typeName; };
        if (isWanted(&type) || std::ranges::any_of(type.Bases, isWanted)) return component;
    }
    return nullptr;
}

// Both spellings share the four indices: "g" is found at 5, and 5 % 4 = 1, the same as "y". An
// empty name or one of several letters throws.
int ChannelOf(std::string_view name) {
    const size_t index = name.size() == 1 ? std::string_view("xyzwrgba").find(name[0]) : String::npos;
    if (index == String::npos) throw ArgumentError(fmt::format("There is no channel \"{}\"", name));
    return static_cast<int>(index % 4);
}

template <class T>
bool Holds(const Field& field) {
    return field.Type == &Detail::FullCodec<T>();
}

}  // namespace

TrackBinding::TrackBinding(const AnimationTrack& track, const Ref<SceneObject>& root) : m_track(track) {
    const Ref<SceneObject> object = track.Path.IsNullOrEmpty() ? root : root->FindChild(track.Path);
    // A binding without keys gets no target, so `Apply` returns before it would index into an
    // empty key list.
    if (!object || track.Keys.empty()) return;
    if (track.Component.IsNullOrEmpty()) {
        if (track.Field != "Active") throw ArgumentError(fmt::format("An object has no field \"{}\"", track.Field));
        m_object = object;
    } else if (const Ref<Component> component = FindComponent(*object, track.Component)) {
        BindField(*component);
        m_component = component;
    }
}

// Splits a path such as "Tint.g" into the field "Tint" and channel 1. Without a dot the whole path
// is the field name and the channel stays -1.
void TrackBinding::BindField(const Component& component) {
    const std::string_view path = m_track.Field;
    const size_t dot = path.find('.');
    m_field = component.DescribedType()->FindField(path.substr(0, dot));
    // Leaves `m_field` null, which tells `ApplyStep` to call `SetEnabled`. A described field named
    // "Enabled" takes precedence.
    if (!m_field && path == "Enabled") return;
    if (!m_field) throw ArgumentError(fmt::format("{} has no field \"{}\"", m_track.Component, path));
    if (dot != String::npos) m_channel = ChannelOf(path.substr(dot + 1));

    if (Holds<float>(*m_field)) m_shape = Shape::Float;
    if (Holds<Vector2>(*m_field)) m_shape = Shape::Vector2;
    if (Holds<Vector3>(*m_field)) m_shape = Shape::Vector3;
    if (Holds<Vector4>(*m_field)) m_shape = Shape::Vector4;
    if (Holds<Color>(*m_field)) m_shape = Shape::Color;
    // Stepped keys stay JSON until `ApplyStep` reads them with the field's own codec.
    if (m_shape == Shape::Stepped) return;
    // `m_values` runs parallel to the track's keys, and `Sample` uses one index for both.
    for (const AnimationKey& key : m_track.Keys) m_values.push_back(ParseKey(key.Value));
}

Vector4 TrackBinding::ParseKey(const Json& value) const {
    // The key of a single channel is a plain number, whatever the field's shape.
    if (m_channel >= 0) return Vector4(FromJson<float>(value));
    switch (m_shape) {
        case Shape::Vector2: return {FromJson<Vector2>(value), 0, 0};
        case Shape::Vector3: return {FromJson<Vector3>(value), 0};
        case Shape::Vector4: return FromJson<Vector4>(value);
        case Shape::Color: return FromJson<Color>(value).ToVector();
        default: return {FromJson<float>(value), 0, 0, 0};
    }
}

void TrackBinding::BeginBlend() {
    // Makes a stepped track write its key again, even if it is the one written last.
    m_appliedKey.reset();
    const Ref<Component> component = m_component.Lock();
    if (component && m_shape != Shape::Stepped) m_blendFrom = Read(*component);
}

Ref<Component> TrackBinding::Apply(float time, float weight) {
    const Ref<Component> component = m_component.Lock();
    if (!component && !m_object) return nullptr;
    // Picks the last key whose time has come: with keys at 0, 1 and 2, time 1 and time 1.5 both
    // give index 1. A time before the first key gives index 0.
    size_t key = 0;
    while (key + 1 < m_track.Keys.size() && m_track.Keys[key + 1].Time <= time) ++key;
    // Stepped tracks ignore the weight. They must leave here, since an object's track has no
    // component to read below.
    if (m_shape == Shape::Stepped) return ApplyStep(key) ? component : nullptr;

    const Vector4 current = Read(*component);
    const Vector4 wanted = weight < 1 ? Lerp(m_blendFrom, Sample(time, key), weight) : Sample(time, key);
    // With a channel, only that element changes, so other tracks can drive the rest of the same
    // field: (1, 2, 3, 0) with 5 wanted on channel 1 becomes (1, 5, 3, 0).
    Vector4 next = m_channel < 0 ? wanted : current;
    if (m_channel >= 0) next[m_channel] = wanted[m_channel];
    if (next == current) return nullptr;
    Write(*component, next);
    return component;
}

// The earlier key's easing shapes the stretch up to the next one. Between 10 at time 1 and 20 at
// time 3, time 1.5 is progress 0.25, or 12.5 if eased linearly. The last key's value is held.
Vector4 TrackBinding::Sample(float time, size_t key) const {
    if (key + 1 == m_values.size()) return m_values[key];
    const AnimationKey& from = m_track.Keys[key];
    const float progress = InverseLerp(from.Time, m_track.Keys[key + 1].Time, time);
    return LerpUnclamped(m_values[key], m_values[key + 1], ApplyEase(from.Easing, progress));
}

// `m_shape` was chosen from the field's codec, which is what makes these casts valid. Unused
// elements are padded with zeros, as in `ParseKey`, so the comparison in `Apply` sees only real
// changes.
Vector4 TrackBinding::Read(const Component& component) const {
    Vector4 value;
    m_field->Visit(component, Field::Access::Read, [&](void* member) {
        switch (m_shape) {
            case Shape::Vector2: value = {*static_cast<Vector2*>(member), 0, 0}; break;
            case Shape::Vector3: value = {*static_cast<Vector3*>(member), 0}; break;
            case Shape::Vector4: value = *static_cast<Vector4*>(member); break;
            case Shape::Color: value = static_cast<Color*>(member)->ToVector(); break;
            default: value.x = *static_cast<float*>(member);
        }
    });
    return value;
}

void TrackBinding::Write(Component& component, const Vector4& value) const {
    m_field->Visit(component, Field::Access::Write, [&](void* member) {
        switch (m_shape) {
            case Shape::Vector2: *static_cast<Vector2*>(member) = value; break;
            case Shape::Vector3: *static_cast<Vector3*>(member) = value; break;
            case Shape::Vector4: *static_cast<Vector4*>(member) = value; break;
            case Shape::Color: *static_cast<Color*>(member) = Color::FromVector(value); break;
            default: *static_cast<float*>(member) = value.x;
        }
    });
}

bool TrackBinding::ApplyStep(size_t key) {
    // Stores the key and compares it with the one before. An empty `m_appliedKey` equals no index,
    // so the first call goes on to write.
    if (std::exchange(m_appliedKey, key) == key) return false;
    const Json& value = m_track.Keys[key].Value;
    if (!m_field) {
        m_object ? m_object->SetActive(FromJson<bool>(value)) : m_component->SetEnabled(FromJson<bool>(value));
        // Switching an object or component on or off does not count as a changed field, so `Apply`
        // reports nothing.
        return false;
    }
    ReadContext context;
    const Ref<Component> component = m_component.Lock();
    m_field->Visit(*component, Field::Access::Write,
                   [&](void* member) { m_field->Type->Read(value, member, context); });
    return true;
}

}  // namespace Brask::Engine
