#pragma once

#include "core/delegate.h"
#include "engine/render/camera.h"

namespace Brask {

class IApplicationManager;

/// Groups UI that is drawn in the world, without a canvas. What is below it shares a base sorting order that falls
/// with the distance to the camera, so that nearer containers draw over farther ones.
class CanvaslessUIContainer : public Engine::Component {
public:
    static void Describe(Fields<CanvaslessUIContainer>& fields);

    /// Tells the listeners, if the distance has changed.
    void OnRelativePositionToCameraChanged();
    /// Skips the square root, and needs the camera to be known already. True when the order changed.
    bool CalculateNewSortingOrderFast();

    Event<int> BaseSortingOrderChanged;
    /// Found on first use unless it is set.
    WeakRef<Engine::Camera> Camera;

protected:
    virtual Ref<Engine::Camera> GetRelevantCamera() const { return Engine::Camera::Main(); }
    /// False without a camera, or at the same distance as before.
    virtual bool CalculateNewSortingOrder();

private:
    Vector3 OffsetToCamera() const;

    int m_currentBaseSortingOrder = 0;
    float m_previousDistanceSquared = -1;
};

/// The game's container, which checks its distance in every frame of the application.
class BraskCanvaslessUIContainer final : public CanvaslessUIContainer {
private:
    /// The world camera's, or none while no world camera is active.
    Ref<Engine::Camera> GetRelevantCamera() const override;
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationUpdate() { OnRelativePositionToCameraChanged(); }

    /// Found as the container wakes, so that it is let go of by the loop it joined.
    WeakRef<IApplicationManager> m_applicationManager;
};

}  // namespace Brask
