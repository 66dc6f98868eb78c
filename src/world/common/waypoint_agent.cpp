/*
 * Moves an agent round a closed loop of waypoints and can spread a cluster of objects around it.
 * The agent reads its path on waking, then each frame it either counts down a pause, steps towards
 * the current waypoint or, once in range, advances to the next. The formation controller needs an
 * agent on the same object: at start it moves that object to the first waypoint, spawns its
 * copies, and lays them out at positions which the occupied area generates and centres.
 */
#include "world/common/waypoint_agent.h"

#include "core/engine_log.h"
#include "core/fields.h"
#include "core/format.h"
#include "engine/animation/animator.h"
#include "engine/math/geometry.h"
#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/render/drawable.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace Brask {

void Waypoint::Describe(Fields<Waypoint>& fields) {
    fields.Base<Component>()
        .Add("GizmoColor", &Waypoint::GizmoColor)
        .Add("b_ShouldStop", &Waypoint::b_ShouldStop)
        .Add("StopTime", &Waypoint::StopTime)
        .Add("StopRange", &Waypoint::StopRange);
}

void WaypointAgent::Describe(Fields<WaypointAgent>& fields) {
    fields.Base<Component>()
        .Add("TurnSpeed", &WaypointAgent::TurnSpeed)
        .Add("AgentSpeed", &WaypointAgent::AgentSpeed)
        .Add("Path", &WaypointAgent::Path);
}

void WaypointAgent::OnWake() {
    m_transform = GetTransform();
    m_agentAnimator = GetComponent<Engine::Animator>();
    if (!Path || Path->ChildCount() == 0) {
        EngineLog::Error("Path null or no path children");
        return;
    }
    m_waypoints.clear();
    for (int i = 0; i < Path->ChildCount(); ++i) {
        const auto child = Path->GetChild(i);
        // Children without a `Waypoint` get one with the default values, so they stop the agent
        // with a pause of zero. A missing child keeps its slot as null, so that indices still
        // match the path.
        m_waypoints.push_back(child ? child->GetSceneObject()->GetOrAddComponent<Waypoint>() : nullptr);
    }
    m_waypointPositions.assign(m_waypoints.size(), Vector3(0));
    for (size_t i = 0; i < m_waypoints.size(); ++i) {
        if (!m_waypoints[i]) {
            EngineLog::Error(fmt::format("{} has an empty waypoint at index {}", Name(), i));
            // One gap halts the whole agent, because `OnFrame` reads the current waypoint without
            // a null check.
            m_EmptyWaypoints = true;
            continue;
        }
        m_waypointPositions[i] = m_waypoints[i]->GetTransform()->Position();
    }
}

void WaypointAgent::OnFrame() {
    if (m_EmptyWaypoints || m_waypoints.empty()) return;
    m_timer -= Engine::Time::DeltaTime();
    // The timer also runs down while moving, which does no harm since each pause sets it afresh.
    // When it expires, the agent moves on in this same frame.
    if (m_timer <= 0 && !m_isPathing) ActivatePathing();
    if (!m_isPathing) return;
    const auto transform = m_transform.Lock();
    if (!transform) return;
    const auto index = static_cast<size_t>(m_currentWaypoint);
    const Vector3 target = m_waypointPositions[index];
    if (glm::length(target - transform->Position()) > m_waypoints[index]->StopRange) {
        Move();
        return;
    }
    // The pause must come before the index advances, as it draws its length from the waypoint just
    // reached. With three waypoints, index 2 wraps to 0.
    if (m_waypoints[index]->b_ShouldStop) PausePathing();
    m_currentWaypoint = (m_currentWaypoint + 1) % static_cast<int>(m_waypoints.size());
}

void WaypointAgent::Move() {
    const auto transform = m_transform.Lock();
    if (!transform || m_waypointPositions.empty()) return;
    const float deltaTime = Engine::Time::DeltaTime();
    const Vector3 towards = m_waypointPositions[static_cast<size_t>(m_currentWaypoint)] - transform->Position();
    const Quaternion wanted = Engine::LookRotation(towards, Engine::Axis::Up);
    // Turns by a fraction of the remaining angle: `TurnSpeed` 1 and a frame of 0.02 seconds cover
    // 2 percent of it.
    transform->SetRotation(Engine::Slerp(transform->Rotation(), wanted, deltaTime * TurnSpeed));
    // The step follows the agent's own heading, not the straight line to the waypoint, so it
    // travels in curves. `StopRange` has to be wide enough for the curve that the two speeds
    // produce.
    transform->SetPosition(transform->Position() + transform->Forward() * (AgentSpeed * deltaTime));
}

void WaypointAgent::ActivatePathing() {
    if (const auto animator = m_agentAnimator.Lock()) animator->SetBool(PathingParameter, true);
    m_isPathing = true;
}

void WaypointAgent::PausePathing() {
    const auto& stopTime = m_waypoints[static_cast<size_t>(m_currentWaypoint)]->StopTime;
    m_timer = Engine::Random::Range(stopTime.x, stopTime.y);
    if (const auto animator = m_agentAnimator.Lock()) animator->SetBool(PathingParameter, false);
    m_isPathing = false;
}

void OccupiedArea::InitArea() {
    m_width = OriginBounds.x;
    m_height = OriginBounds.y;
    m_depth = OriginBounds.z;
    // The first object takes a growth step too. With bounds of (2, 1, 4), a draw of width and a
    // step of 3, the extent and first position become (7, 1, 4).
    AddToArea(OriginBounds);
}

void OccupiedArea::AddToArea(const Vector3& additionalArea) {
    const int dimension = Engine::Random::Range(0, 3);
    const auto step = static_cast<float>(Engine::Random::Range(0, 10));
    switch (static_cast<Dimension>(dimension)) {
        case Dimension::Width: m_width += additionalArea.x + step; break;
        case Dimension::Height: m_height += additionalArea.y + step; break;
        case Dimension::Depth: m_depth += additionalArea.z + step; break;
    }
    // Each call adds exactly one position, the whole extent so far, so successive positions differ
    // along a single axis.
    m_positions.push_back(CreatePosition());
}

void OccupiedArea::CalcCenter() {
    Engine::Bounds box(Origin, OriginBounds);
    for (const auto& position : m_positions) box.Encapsulate(position);
    // The box starts around the first object and is stretched to hold every position, so this is
    // the middle of the range they span, not their average.
    m_centerOfArea = box.Center;
}

void FormationController::Describe(Fields<FormationController>& fields) {
    fields.Base<Component>().Add("ObjectPrefabs", &FormationController::ObjectPrefabs);
}

void FormationController::OnStart() {
    const auto agent = GetComponent<WaypointAgent>();
    if (!agent || !agent->Path) {
        EngineLog::Error("Could not find a WaypointAgent");
        return;
    }
    const auto first = agent->Path->ChildCount() > 0 ? agent->Path->GetChild(0) : nullptr;
    if (!first) {
        EngineLog::Error("Could not find a Waypoint to initialize position to");
        return;
    }
    // This puts the agent at its first waypoint, so with a positive `StopRange` it counts as
    // reached on the agent's first active frame.
    GetTransform()->SetPosition(first->Position());
    if (ObjectPrefabs.empty()) {
        EngineLog::Error("ObjectPrefabs array is empty");
        return;
    }
    for (const auto& prefab : ObjectPrefabs) {
        if (prefab) m_spawnList.push_back(Engine::Instantiate(prefab, GetSceneObject(), Engine::Keep::Local));
    }
    CalculateAreaNodes();
    UpdatePositions();
}

void FormationController::CalculateAreaNodes() {
    const auto firstRenderer =
        m_spawnList.empty() ? nullptr : m_spawnList.front()->GetComponentInChildren<Engine::Drawable>();
    if (!firstRenderer) {
        EngineLog::Error("Spawn list at 0 does not have a Renderer in its hierarchy");
        return;
    }
    m_occupiedArea = Make<OccupiedArea>();
    m_occupiedArea->Origin = m_spawnList.front()->GetTransform()->LocalPosition();
    m_occupiedArea->OriginBounds = firstRenderer->WorldBounds().Size();
    m_occupiedArea->InitArea();
    for (size_t i = 1; i < m_spawnList.size(); ++i) {
        if (const auto renderer = m_spawnList[i]->GetComponentInChildren<Engine::Drawable>()) {
            m_occupiedArea->AddToArea(renderer->WorldBounds().Size());
        }
    }
    m_occupiedArea->CalcCenter();
}

void FormationController::UpdatePositions() {
    if (m_spawnList.size() == 1) {
        m_spawnList.front()->GetTransform()->SetLocalPosition(Vector3(0));
        return;
    }
    if (!m_occupiedArea) return;
    const auto& positions = m_occupiedArea->Positions();
    for (size_t i = 0; i < m_spawnList.size() && i < positions.size(); ++i) {
        // Subtracting the centre spreads the cluster around the controller's own origin instead of
        // off to one side.
        m_spawnList[i]->GetTransform()->SetLocalPosition(positions[i] - m_occupiedArea->CenterOfArea());
    }
}

}  // namespace Brask
