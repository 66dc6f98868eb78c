/*
 * Draws the routes of travelling fleets as ribbons with end markers, and lets fleets whose final
 * straight stretch has the same ends share one ribbon. FleetPathsManager gets the position keys in
 * view, walks back from the last one to where the straight stretch begins, and finds or makes a
 * FleetPathRenderer for those two ends. The renderer keeps the ids of its fleets and passes the
 * ends to the FleetPathController on its template instance, which rebuilds the mesh. Once
 * RemoveFleet returns false the path object is gone, and the manager must drop that renderer.
 */
#include "world/fleets/fleet_path.h"

#include <cmath>
#include <limits>

#include "components/instances/sector_position_data.h"
#include "components/messages/fleets.h"
#include "core/numbers.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "engine/render/mesh_renderer.h"
#include "foundation/entity/runtime_entity.h"
#include "processors/fleets/fleet_utility.h"

namespace Brask {

using Engine::Axis;

void FleetPathController::SetLineWidths(float startWidth, float endWidth) {
    StartWidth = startWidth;
    EndWidth = endWidth;
    RefreshVisuals();
}

void FleetPathController::Describe(Fields<FleetPathController>& fields) {
    fields.Base<Component>()
        .Add("StartPosition", &FleetPathController::StartPosition)
        .Add("EndPosition", &FleetPathController::EndPosition)
        .Add("StartColor", &FleetPathController::StartColor)
        .Add("EndColor", &FleetPathController::EndColor)
        .Add("StartWidth", &FleetPathController::StartWidth)
        .Add("EndWidth", &FleetPathController::EndWidth)
        .Add("DashLength", &FleetPathController::DashLength)
        .Add("StartGameObject", &FleetPathController::StartGameObject)
        .Add("EndGameObject", &FleetPathController::EndGameObject);
}

void FleetPathController::SetPosition(const Vector3& startPosition, const Vector3& endPosition) {
    StartPosition = startPosition;
    EndPosition = endPosition;
    RefreshVisuals();
}

void FleetPathController::RefreshVisuals() {
    Vector3 direction = Engine::Normalized(EndPosition - StartPosition);
    // Coincident ends give no heading, and a look rotation needs one, so the markers fall back to
    // the forward axis.
    if (direction == Vector3(0)) direction = Axis::Forward;
    if (StartGameObject) {
        StartGameObject->GetTransform()->SetLocalPosition(StartPosition);
        StartGameObject->GetTransform()->SetLocalRotation(Engine::LookRotation(direction, Axis::Up));
    }
    if (EndGameObject) {
        EndGameObject->GetTransform()->SetLocalPosition(EndPosition);
        EndGameObject->GetTransform()->SetLocalRotation(Engine::LookRotation(-direction, Axis::Up));
    }
    SetupMesh();
}

Ref<Engine::Mesh> FleetPathController::GetMesh() const {
    const auto renderer = GetComponent<Engine::MeshRenderer>();
    return renderer ? renderer->GetMesh() : nullptr;
}

// Builds a strip of vertex pairs: one at the start, then one per piece, each piece reusing the
// pair before it. Coincident ends leave the arrays empty, so nothing is drawn.
void FleetPathController::SetupMesh() {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Engine::Color32> colors;
    std::vector<uint32_t> triangles;
    if (EndPosition != StartPosition) {
        const Vector3 direction = Engine::Normalized(EndPosition - StartPosition);
        // Lies flat and at right angles to the path, so half a width to either side gives the
        // ribbon's edges.
        const Vector3 side = glm::cross(Axis::Up, direction);
        const Vector3 startHalf = side * StartWidth * 0.5f;
        const Vector3 endHalf = side * EndWidth * 0.5f;
        const Engine::Color32 startColor = Engine::Color32(StartColor);
        const Engine::Color32 endColor = Engine::Color32(EndColor);
        vertices = {StartPosition + startHalf, StartPosition - startHalf};
        uvs = {{0, 0}, {0, 1}};
        colors = {startColor, startColor};

        // Whole repetitions make the dash pattern end on a full dash, stretched or squeezed a
        // little to fit. A length of 15 with a dash of 6 gives 2.5, which rounds to the even 2; a
        // length of 2 rounds to 0 and is raised to 1.
        const float length = glm::distance(StartPosition, EndPosition);
        // A dash length of 0 from content would divide by zero: draw the ribbon as one repetition then.
        const float repeats = DashLength > 0 ? std::max(1.0f, RoundHalfEven(length / DashLength)) : 1.0f;
        Vector3 current = StartPosition;
        float walked = 0;
        // The last piece lands exactly on EndPosition, which ends the loop. A path of 25000 takes
        // pieces of 10000, 10000 and 5000; the piece limit ends the ribbon after 200000 units even
        // if the path is longer.
        for (int piece = 0; piece < MAX_LINE_SEGMENTS && current != EndPosition; ++piece) {
            const float remaining = glm::distance(current, EndPosition);
            Vector3 next = EndPosition;
            float pieceLength = remaining;
            if (remaining > MAX_SEGMENT_LENGTH) {
                next = current + direction * MAX_SEGMENT_LENGTH;
                pieceLength = MAX_SEGMENT_LENGTH;
            }
            walked += pieceLength;
            // Follows the distance walked, so the dashes run on across pieces: 10 repetitions over
            // 25000 units give 4, 8 and 10.
            const float u = repeats * walked / length;
            // Index of the previous pair. With b = 0 the triangles are 0, 1, 2 and 2, 1, 3, which
            // wind the same way.
            const auto b = static_cast<uint32_t>(vertices.size() - 2);
            vertices.push_back(next + endHalf);
            vertices.push_back(next - endHalf);
            uvs.push_back({u, 0});
            uvs.push_back({u, 1});
            colors.push_back(endColor);
            colors.push_back(endColor);
            triangles.insert(triangles.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
            current = next;
        }
    }

    auto renderer = GetSceneObject()->GetOrAddComponent<Engine::MeshRenderer>();
    auto mesh = renderer->GetMesh();
    if (!mesh) {
        mesh = Make<Engine::Mesh>();
        mesh->MarkDynamic();
        renderer->SetMesh(mesh);
    }
    // The same mesh is refilled on each redraw. Clearing first keeps old triangle indices from
    // pointing past the end of a shorter vertex array.
    mesh->Clear();
    mesh->SetVertices(std::move(vertices));
    mesh->SetUvs(std::move(uvs));
    mesh->SetColors32(colors);
    mesh->SetTriangles(std::move(triangles));
}

FleetPathRenderer::FleetPathRenderer(const Ref<Engine::SceneObject>& parent,
                                     const Ref<Engine::SceneObject>& pathTemplate, Ref<SectorPositionData> from,
                                     Ref<SectorPositionData> to)
    : StartPosition(std::move(from)), EndPosition(std::move(to)) {
    m_fleetPathGameObject = Engine::Instantiate(pathTemplate, parent, Engine::Keep::Local);
    m_fleetPathController =
        m_fleetPathGameObject->GetComponentInChildren<FleetPathController>(Engine::Include::Inactive);
    if (!m_fleetPathController) {
        throw InvalidOperationError(
            fmt::format("The fleet path template {} has no FleetPathController.", pathTemplate->Name()));
    }
    Redraw();
}

void FleetPathRenderer::Update(Ref<SectorPositionData> from, Ref<SectorPositionData> to) {
    StartPosition = std::move(from);
    EndPosition = std::move(to);
    Redraw();
}

void FleetPathRenderer::Redraw() {
    if (m_fleetPathController) m_fleetPathController->SetPosition(StartPosition->ToVector3(), EndPosition->ToVector3());
}

void FleetPathRenderer::AddFleet(const EntityId& fleetId) {
    FleetIds.Add(fleetId);
}

bool FleetPathRenderer::RemoveFleet(const EntityId& fleetId) {
    FleetIds.Remove(fleetId);
    if (!FleetIds.IsEmpty()) return true;
    m_fleetPathController = nullptr;
    if (m_fleetPathGameObject) Engine::DestroyNow(m_fleetPathGameObject);
    m_fleetPathGameObject = nullptr;
    return false;
}

bool FleetPathRenderer::PositionMatchTo(const Ref<SectorPositionData>& from, const Ref<SectorPositionData>& to) const {
    return SectorPositionData::AreEqual(StartPosition, from) && SectorPositionData::AreEqual(EndPosition, to);
}

FleetPathsManager::FleetPathsManager(IServiceContext& services, const Ref<Engine::SceneObject>& fleetsContainer,
                                     const Ref<Engine::SceneObject>& pathTemplate, const EntityId& sectorId)
    : m_services(&services), m_pathTemplate(pathTemplate), m_sectorId(sectorId) {
    m_fleets = Engine::SceneObject::Create("Fleets");
    if (fleetsContainer) m_fleets->SetParent(fleetsContainer, Engine::Keep::Local);
}

std::vector<Ref<PositionKeyData>> FleetPathsManager::KeysInView(const Ref<RuntimeEntity>& fleet) const {
    const auto travel = fleet->Current<FleetTravelData>();
    if (!travel) return {};
    return FleetUtility::GetPositionsInView(*m_services.Lock(), travel, m_sectorId);
}

// Cross and dot product are the sine and cosine of the turn scaled by both lengths, so atan2 needs
// no normalizing. Legs (1000, 0) and (2000, 1) turn by about 0.029 degrees and count as straight;
// (1000, 0) and (1000, 1) turn by about 0.057 and do not.
bool FleetPathsManager::IsFleetMovingInSameDirection(const Vector2& first, const Vector2& second) {
    // In double: a bend of a twentieth of a degree is below what a float cosine can tell from straight.
    const double cross = double(first.x) * second.y - double(first.y) * second.x;
    const double dot = double(first.x) * second.x + double(first.y) * second.y;
    // A leg of zero length has no direction, so a repeated position does not break the stretch.
    if (cross == 0 && dot == 0) return true;
    const double degrees = std::abs(std::atan2(cross, dot)) * 180.0 / std::numbers::pi;
    return degrees <= PERMITTED_ANGLE_VARIANCE;
}

// True when the stretch may reach back one more key: no turn at this key, and a previous key that
// may be shown. Both neighbours are read, so the index must lie between 1 and size - 2.
bool FleetPathsManager::IsNotFirstVisiblePositionKey(const std::vector<Ref<PositionKeyData>>& keys, int index) const {
    const Vector2 here = keys[index]->Position->Position;
    const Vector2 outgoing = keys[index + 1]->Position->Position - here;
    const Vector2 incoming = here - keys[index - 1]->Position->Position;
    if (!IsFleetMovingInSameDirection(outgoing, incoming)) return false;
    const auto& previous = keys[index - 1];
    // With DisplayLineInHyperspace off, a previous key flagged as hyperspace is left out; with it
    // on, a previous key outside this view's sector is.
    if (!DisplayLineInHyperspace) return !previous->Hyperspace;
    return previous->Position->Sector.EntityId() == m_sectorId;
}

// Steps back from the second last key while the legs stay straight. Keys (0, 0), (0, 10), (10,
// 10), (20, 10) go from index 2 to 1 and stop at the right angle, if the previous keys may be
// shown. An empty list also gives 0, so callers check for that before indexing.
int FleetPathsManager::DetermineStartIndex(const std::vector<Ref<PositionKeyData>>& keys) const {
    const int count = static_cast<int>(keys.size());
    if (count < 2) return 0;
    int k = count - 2;
    while (k > 0 && IsNotFirstVisiblePositionKey(keys, k)) --k;
    return k;
}

void FleetPathsManager::AddPath(const Ref<RuntimeEntity>& fleet) {
    const auto keys = KeysInView(fleet);
    Ref<FleetPathRenderer> renderer;
    if (!keys.empty()) {
        const auto& from = keys[DetermineStartIndex(keys)]->Position;
        const auto& to = keys.back()->Position;
        for (const auto& candidate : m_fleetPathRenderers) {
            if (candidate->PositionMatchTo(from, to)) {
                renderer = candidate;
                break;
            }
        }
        if (!renderer)
            renderer = m_fleetPathRenderers.emplace_back(Make<FleetPathRenderer>(m_fleets, m_pathTemplate, from, to));
    } else {
        // Nothing of the travel lies in view: a path whose ends coincide, which draws nothing.
        auto placeholder = Make<SectorPositionData>();
        // The fleet still needs a renderer that holds its id, because UpdatePath searches by id
        // and moves that path into place once keys come into view.
        placeholder->Position = Vector2(std::numeric_limits<float>::max());
        renderer = m_fleetPathRenderers.emplace_back(
            Make<FleetPathRenderer>(m_fleets, m_pathTemplate, placeholder, placeholder));
    }
    renderer->AddFleet(fleet->UniqueId());
}

void FleetPathsManager::AddPath(const Ref<RuntimeEntity>& fleet, const Ref<PositionKeyData>& fromKey,
                                const Ref<PositionKeyData>& toKey) {
    auto renderer = m_fleetPathRenderers.emplace_back(
        Make<FleetPathRenderer>(m_fleets, m_pathTemplate, fromKey->Position, toKey->Position));
    renderer->AddFleet(fleet->UniqueId());
}

void FleetPathsManager::UpdatePath(const Ref<RuntimeEntity>& fleet) {
    const EntityId& id = fleet->UniqueId();
    Ref<FleetPathRenderer> renderer;
    for (const auto& candidate : m_fleetPathRenderers) {
        if (candidate->HoldsFleet(id)) {
            renderer = candidate;
            break;
        }
    }
    if (!renderer) return;
    const auto keys = KeysInView(fleet);
    if (keys.empty()) return;
    const auto& fromKey = keys[DetermineStartIndex(keys)];
    const auto& toKey = keys.back();
    if (renderer->PositionMatchTo(fromKey->Position, toKey->Position)) return;
    // A lone fleet's path is moved in place. A shared one must stay for the others, so this fleet
    // leaves it for a new path; at least one fleet remains, so the result of RemoveFleet can be
    // ignored.
    if (renderer->FleetIds.Count() == 1) {
        renderer->Update(fromKey->Position, toKey->Position);
        return;
    }
    renderer->RemoveFleet(id);
    AddPath(fleet, fromKey, toKey);
}

void FleetPathsManager::RemovePath(const Ref<RuntimeEntity>& fleet) {
    const EntityId& id = fleet->UniqueId();
    // The test has a side effect: RemoveFleet destroys the path object with its last fleet.
    // HoldsFleet comes first so that other renderers are left alone. If A and B share a path,
    // removing A keeps the renderer and then removing B erases it.
    std::erase_if(m_fleetPathRenderers, [&](const Ref<FleetPathRenderer>& renderer) {
        return renderer->HoldsFleet(id) && !renderer->RemoveFleet(id);
    });
}

void FleetPathsManager::OnCleanUp() {
    m_fleetPathRenderers.clear();
    // The path objects were instantiated under this container, so they go with it.
    if (m_fleets) Engine::DestroyNow(m_fleets);
    m_fleets = nullptr;
}

}  // namespace Brask
