#pragma once

#include "core/json.h"
#include "core/vectors.h"
#include "engine/scene/scene_object.h"
#include "foundation/scene/inspected.h"

namespace Brask::Engine {
class Transform;
}

namespace Brask {

class BezierKnotData;

// The parts of the sector and skill-tree authoring tools that the client carries: the JSON forms that the tools read
// and write, a record of a sector's metrics, and the marker components that authoring scenes put on objects. Nothing
// in the running game calls them.

/// A sector's spawn table as the authoring tools edit it. Writing it back keeps the members it does not know.
///
///     {"entityTemplate": {"name": "asteroid_spawns"}, "minSpawnedPercent": 0.2, "maxSpawnedPercent": 0.8,
///      "spawnFrequency": 30, "spawnRatios": [{"template": "ore_small", "rate": 3}]}
class EditableSpawnTable {
public:
    static constexpr const char* KEY_ENTITY_TEMPLATE = "entityTemplate";
    static constexpr const char* KEY_NAME = "name";
    static constexpr const char* KEY_MIN_SPAWNED = "minSpawnedPercent";
    static constexpr const char* KEY_MAX_SPAWNED = "maxSpawnedPercent";
    static constexpr const char* KEY_SPAWN_FREQUENCY = "spawnFrequency";
    static constexpr const char* KEY_SPAWN_RATIOS = "spawnRatios";
    static constexpr const char* KEY_TEMPLATE = "template";
    static constexpr const char* KEY_RATE = "rate";

    EditableSpawnTable() = default;
    /// Throws `JsonError` for a missing member, a value of the wrong kind, or a template that has two ratios.
    explicit EditableSpawnTable(const Json& json);

    /// The object it was read from, with the three numbers and the ratios written over it. A table that has no ratios
    /// writes none, and leaves those it was read with alone.
    Json GetJson();

    /// Of the spawn table's entity template.
    String Name;
    float MinSpawnedPercentage = 0;
    float MaxSpawnedPercentage = 0;
    float SpawnFrequency = 0;
    /// By template name; absent when the object had none.
    std::optional<Map<String, float>> SpawnRatios;

private:
    Json m_json = Json::object();
};

/// Conversions between the engine's vectors, rotations, transforms and spline knots and their JSON forms. The sector
/// plane's points are written {"x": x, "y": z}.
class FsDataUtils {
public:
    static constexpr const char* KEY_X = "x";
    static constexpr const char* KEY_Y = "y";
    static constexpr const char* KEY_Z = "z";
    static constexpr const char* KEY_W = "w";
    static constexpr const char* KEY_GO_POSITION = "goPosition";
    static constexpr const char* KEY_GO_ROTATION = "goRotation";
    static constexpr const char* KEY_GO_SCALE = "goScale";
    static constexpr const char* KEY_POSITION = "position";
    static constexpr const char* KEY_IN_HANDLE = "inHandle";
    static constexpr const char* KEY_OUT_HANDLE = "outHandle";

    FsDataUtils() = delete;

    // Reading throws `JsonError` for a missing member or one that is no number.
    static float GetFloatFromData(const Json& value);
    static Vector3 Vector3FromData(const Json& value);
    static Quaternion QuaternionFromData(const Json& value);
    /// (x, 0, y).
    static Vector3 Vector3FromVec2Data(const Json& value);
    static Vector3 PointFromData(const Json& value, std::string_view key);
    static void ApplyTransformFromData(const Json& value, Engine::Transform& transform);
    static Ref<BezierKnotData> DataToBezierKnot(const Json& value);

    /// An integer when the value is one, within a millionth; the float itself otherwise.
    static Json Approximate(float value);
    static Json Vector3ToData(const Vector3& vector);
    static Json QuaternionToData(const Quaternion& rotation);
    /// The point on the sector plane.
    static Json VectorToData(const Vector3& vector);
    static Json TransformToData(const Engine::Transform& transform);
    static Json BezierKnotToData(const BezierKnotData& knot);
};

/// What the authoring tools measure of a sector.
class SectorMetrics {
public:
    SectorMetrics() { Reset(); }

    /// Zeroes the counts and the resources and marks the record dirty; the planets' scores stay.
    void Reset();

    int NumPlanets = 0;
    int NumNonPlanets = 0;
    int NumConflictPOIs = 0;
    int NumAsteroidFields = 0;
    int NumAsteroidSpawnPositions = 0;
    Map<String, float> ResourceCounts;
    Map<String, std::vector<float>> PlanetScores;
    bool Dirty = false;
};

struct NodeScore {};

// Markers that authoring scenes put on objects; their data and tools live with the authoring tools.
class EditableSector final : public InspectedBehaviour {};
class EditableSpaceNode final : public Engine::Component {};
class EditableAsteroidField final : public InspectedBehaviour {};
class EditableAsteroidFieldShape final : public InspectedBehaviour {};
class EditableNPCSpawnArea final : public InspectedBehaviour {};
class Unrotater final : public Engine::Component {};
class Blocking_Root final : public InspectedBehaviour {};
class Blocking_Planet final : public Engine::Component {};
class Blocking_POI final : public Engine::Component {};
class Blocking_Asteroid final : public Engine::Component {};
class Blocking_Decoration final : public Engine::Component {};
class Blocking_NPCSpawnArea final : public Engine::Component {};
class EditableSkillTree final : public InspectedBehaviour {};
class EditableSkillNode final : public InspectedBehaviour {};

/// The requirement lines and locks drawn around a skill node in the tree's authoring scene.
class SkillNodeReqLineController final : public Engine::Component {
public:
    static void Describe(Fields<SkillNodeReqLineController>& fields);

    Ref<Engine::SceneObject> RequirementLineTop;
    Ref<Engine::SceneObject> RequirementLineCenter;
    Ref<Engine::SceneObject> RequirementLineBottom;
    Ref<Engine::SceneObject> RequirementLockTop;
    Ref<Engine::SceneObject> RequirementLockCenter;
    Ref<Engine::SceneObject> RequirementLockBottom;
};

}  // namespace Brask
