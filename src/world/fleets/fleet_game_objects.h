#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "engine/animation/animator.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "world/entities/entity_listener_behaviour.h"

namespace Brask {

class IAssetHandle;
class ITimeProvider;
class FleetSectorVisualData;

/// What every fleet view owns: the ship model and its asset request, the last pose written and the animation
/// parameters. Writes to the scene are kept few, since every fleet in view runs every frame.
class FleetGameObjectManipulator final : public Object {
public:
    /// A squared distance: smaller moves are not written.
    static constexpr float MIN_DISTANCE_TO_UPDATE = 0.1f;
    static const int SelectedHashCode, RushedHashCode, InHoloHashCode, AnimationEnabledHashCode,
        EnterHyperspaceHashCode, ExitHyperspaceHashCode, ArriveHashCode;

    FleetGameObjectManipulator(Ref<Engine::SceneObject> shipNode, Ref<Engine::Animator> animator,
                               Ref<Engine::Transform> transform, IServiceContext& services);
    ~FleetGameObjectManipulator() override;

    /// Shows the model of a unit template. Throws for a template that is not a unit.
    void BeginLoadingAssets(const String& shipTemplateName, bool enableAnimationWhenDone);
    void StopLoadingAssets() { ReleaseAssetHandle(); }
    /// Gives the pending request back; the model stays.
    void ReleaseAssetHandle();
    void CleanUpShipModel();
    void OnDisabled();

    /// Moves along the travel; returns the distance left to the next key. The sector's fleet views move by the same
    /// rule in `FleetFlights`, which keeps each one's leg between frames.
    float UpdateTransform(const Ref<FleetTravelData>& travel, bool& isFinalLeg);
    void UpdateVisualState(const Ref<FleetTravelData>& travel);

    void SetPosition(const Vector3& position, bool setEvenIfSimilar);
    void SetRotation(const Quaternion& rotation);
    /// The same for the view's own transform, which the caller holds: for the turns of every frame, which then take
    /// no reference.
    void SetRotation(Engine::Transform& transform, const Quaternion& rotation);
    /// The position that was written to the view's transform on its behalf.
    void TakePosition(const Vector3& position) { m_position = position; }
    void SetIsSelected(bool value) { SetBool(SelectedHashCode, value); }
    void SetIsRushed(bool value) { SetBool(RushedHashCode, value); }
    void SetIsInHolo(bool value) { SetBool(InHoloHashCode, value); }
    void SetAnimationEnabled(bool value) { SetBool(AnimationEnabledHashCode, value); }
    void EnterHyperspace() { Fire(EnterHyperspaceHashCode); }
    void ExitHyperspace() { Fire(ExitHyperspaceHashCode); }
    void ArriveAtPoi() { Fire(ArriveHashCode); }
    void SetShipVisibility(bool visible);

    const Vector3& Position() const { return m_position; }
    /// The universe time, in milliseconds.
    int64_t NowMillis() const;
    const ITimeProvider& TimeProvider() const;
    bool IsAssetLoaded() const { return static_cast<bool>(m_shipModel); }
    const Ref<Engine::SceneObject>& ShipModel() const { return m_shipModel; }
    /// The model is there.
    Event<> AssetLoaded;

private:
    void OnAssetStatusChange(const Ref<IAssetHandle>& handle);
    void FinishLoading();
    void SetBool(int parameter, bool value);
    void Fire(int trigger);
    bool IsNewPosition(const Vector3& position) const {
        return Engine::SquaredLength(position - m_position) > MIN_DISTANCE_TO_UPDATE;
    }
    bool IsNewRotation(const Quaternion& rotation) const { return glm::dot(rotation, m_rotation) <= 0.999999f; }

    WeakRef<Engine::SceneObject> m_shipNode;
    WeakRef<Engine::Animator> m_animator;
    WeakRef<Engine::Transform> m_transform;
    WeakRef<IServiceContext> m_services;
    Ref<ITimeProvider> m_timeProvider;
    Ref<IAssetHandle> m_assetHandle;
    String m_fleetAsset;
    Vector3 m_position{};
    Quaternion m_rotation{1, 0, 0, 0};
    Ref<Engine::SceneObject> m_shipModel;
    bool m_enableAnimationAutomatically = false;
};

/// Hyperspace triggers from a fleet's visual stage.
void SyncAnimations(FleetGameObjectManipulator& manipulator, const Ref<FleetSectorVisualData>& visual);

/// What stays the same of a fleet's travel while the universe time lies strictly between two of its key times: the
/// leg, its ends, its heading and the animation flags. Every fleet in view runs every frame, so the keys are searched
/// only when the time leaves that span or the fleet changes.
struct FleetLeg {
    bool IsKnown = false;
    /// The travel it was worked out from, as it was: its keys may be changed where they lie.
    const FleetTravelData* Travel = nullptr;
    size_t KeyCount = 0;
    int64_t FirstKeyTime = 0;
    int64_t LastKeyTime = 0;
    /// The span, open at both ends, in which this holds.
    int64_t After = 0;
    int64_t Before = 0;
    bool HasTravel = false;
    /// Entering hyperspace at the sector's edge: the ship is left where it is.
    bool IsLeaving = false;
    /// No next key: the fleet stands at `To`.
    bool IsStationary = false;
    bool IsFinalLeg = false;
    Vector3 From{0};
    Vector3 To{0};
    int64_t StartTime = 0;
    float Duration = 0;
    std::optional<Quaternion> Heading;
    bool IsRushed = false;
    bool IsInHolo = false;
};

/// The view of one fleet: its ship flies along the fleet's travel. While it shows a fleet it is listed in
/// `FleetFlights`, which moves it every frame.
class FleetGameObjectController final : public EntityListenerBehaviour {
public:
    static void Describe(Fields<FleetGameObjectController>& fields);

    const Ref<FleetGameObjectManipulator>& Manipulator() const { return m_fleetManipulator; }

    Ref<Engine::SceneObject> ShipNode;
    float ArrivalAnimationDistance = 0;

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override {}
    void OnAssetLoaded();
    void RefreshLeg(const Ref<FleetTravelData>& travel, int64_t now);
    void Land();

    friend class FleetFlights;
    /// The leg in the list is over or out of date: works out the one at that time.
    void BeginLeg(int64_t now);
    /// The ship left the end of its leg (it takes the leg's heading), or came within the arrival distance.
    void OnFlown(bool turns, bool arrives);

    Ref<RuntimeEntity> m_fleetEntity;
    /// The fleet's travel as of its last change, so that a frame need not look it up.
    Ref<FleetTravelData> m_travel;
    Ref<FleetGameObjectManipulator> m_fleetManipulator;
    bool m_hasPlayedArrivalAnimation = false;
    FleetLeg m_leg;
    /// Where this is in `FleetFlights`, or -1.
    int m_flightSlot = -1;
};

/// The view of a fleet group that approaches a space node.
class FleetGroupGameObjectController final : public EntityListenerBehaviour {
public:
    static void Describe(Fields<FleetGroupGameObjectController>& fields);

    const Ref<FleetGameObjectManipulator>& Manipulator() const { return m_fleetManipulator; }

    Ref<Engine::SceneObject> ShipNode;
    float ArrivalAnimationDistance = 0;

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& /*entity*/) override {}
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override {}
    void OnFrame() override;
    void OnAssetLoaded();

    Ref<RuntimeEntity> m_fleetGroupEntity;
    Ref<FleetGameObjectManipulator> m_fleetManipulator;
    bool m_hasPlayedArrivalAnimation = false;
};

}  // namespace Brask
