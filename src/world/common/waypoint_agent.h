#pragma once

#include <vector>

#include "core/enum.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Animator;
}

/// A stop on an agent's closed path.
class Waypoint final : public Engine::Component {
public:
    static void Describe(Fields<Waypoint>& fields);

    /// The waypoint's marker in the editor.
    Engine::Color GizmoColor = Engine::Color::Yellow;
    bool b_ShouldStop = true;
    /// The least and greatest pause, in seconds.
    Vector2 StopTime{0, 0};
    /// The waypoint counts as reached within this distance.
    float StopRange = 2;
};

/// Decorative traffic: follows the closed path of the children of `Path`, turning towards the next waypoint, pausing
/// at the stopping ones for a random time and telling its animator whether it is moving.
class WaypointAgent final : public Engine::Component {
public:
    static constexpr const char* PathingParameter = "m_isPathing";

    static void Describe(Fields<WaypointAgent>& fields);

    void ActivatePathing();
    void PausePathing();
    void Move();

    bool IsPathing() const { return m_isPathing; }
    int CurrentWaypoint() const { return m_currentWaypoint; }
    const std::vector<Vector3>& WaypointPositions() const { return m_waypointPositions; }

    float TurnSpeed = 1;
    /// World units a second.
    float AgentSpeed = 0;
    Ref<Engine::Transform> Path;

private:
    void OnWake() override;
    void OnFrame() override;

    std::vector<Ref<Waypoint>> m_waypoints;
    /// Taken once: later movements of the waypoints are not seen.
    std::vector<Vector3> m_waypointPositions;
    bool m_isPathing = true;
    WeakRef<Engine::Animator> m_agentAnimator;
    float m_timer = 0;
    WeakRef<Engine::Transform> m_transform;
    int m_currentWaypoint = 0;
    bool m_EmptyWaypoints = false;
};

/// The cluster that a formation fills: it grows outwards from its first object's size, one random step per object.
class OccupiedArea final : public Object {
public:
    BRASK_NESTED_ENUM(Dimension, Width, Height, Depth);

    void InitArea();
    void AddToArea(const Vector3& additionalArea);
    void CalcCenter();
    /// The current extent, as the next position.
    Vector3 CreatePosition() const { return Area(); }

    const std::vector<Vector3>& Positions() const { return m_positions; }
    const Vector3& CenterOfArea() const { return m_centerOfArea; }
    Vector3 Area() const { return {m_width, m_height, m_depth}; }

    Vector3 Origin{0};
    Vector3 OriginBounds{0};
    float m_width = 0;
    float m_height = 0;
    float m_depth = 0;

private:
    std::vector<Vector3> m_positions;
    Vector3 m_centerOfArea{0};
};

/// Puts its agent at the start of the agent's path and fills it with copies of the templates in a loose cluster.
class FormationController final : public Engine::Component {
public:
    static void Describe(Fields<FormationController>& fields);

    void CalculateAreaNodes();
    void UpdatePositions();

    const std::vector<Ref<Engine::SceneObject>>& SpawnList() const { return m_spawnList; }
    const Ref<OccupiedArea>& Area() const { return m_occupiedArea; }

    std::vector<Ref<Engine::SceneObject>> ObjectPrefabs;

private:
    void OnStart() override;

    std::vector<Ref<Engine::SceneObject>> m_spawnList;
    Ref<OccupiedArea> m_occupiedArea;
};

}  // namespace Brask
