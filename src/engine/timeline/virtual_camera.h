#pragma once

#include "engine/scene/component.h"

namespace Brask::Engine {

class Camera;

/// One shot: where a camera stands and how wide it sees. It is live while its object is active; the brain shows the
/// live one of highest priority, or what an override asks for.
class VirtualCamera final : public Component {
public:
    static void Describe(Fields<VirtualCamera>& fields);

    bool IsLive() const { return IsActiveAndEnabled(); }

    int Priority = 10;
    /// Degrees of the vertical field of view.
    float FieldOfView = 60;
};

/// Sits beside a rendering camera and moves it to the shot of a virtual camera, or to a weighted blend of two while an
/// override is held, once a late frame.
class CameraBrain final : public Component {
public:
    static void Describe(Fields<CameraBrain>& fields);

    /// Holds (or with the id of a held one, updates) an override that shows `incoming` over `outgoing` at `weight`;
    /// returns the id to update or release it with. A negative frame time asks for the pose at once.
    int SetCameraOverride(int overrideId, const Ref<VirtualCamera>& outgoing, const Ref<VirtualCamera>& incoming,
                          float weight, float deltaTime);
    void ReleaseCameraOverride(int overrideId);

    /// The live camera that shows when no override is held.
    Ref<VirtualCamera> ActiveVirtualCamera() const;
    bool HasOverride() const { return m_overrideId >= 0; }
    Ref<VirtualCamera> OverrideOutgoing() const { return m_outgoing.Lock(); }
    Ref<VirtualCamera> OverrideIncoming() const { return m_incoming.Lock(); }
    float OverrideWeight() const { return m_weight; }
    /// Moves the camera now.
    void UpdatePose();

private:
    void OnLateFrame() override { UpdatePose(); }

    int m_nextId = 1;
    int m_overrideId = -1;
    WeakRef<VirtualCamera> m_outgoing;
    WeakRef<VirtualCamera> m_incoming;
    float m_weight = 1;
};

}  // namespace Brask::Engine
