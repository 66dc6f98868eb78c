/*
 * Converts spawn tables, transforms and spline knots from and to JSON. Reading goes through a few
 * local helpers that turn a missing or wrongly typed member into a `JsonError` naming its key. The
 * larger forms are put together from the vector and rotation ones, whose writers pass their
 * components through `Approximate`. A spawn table keeps the object it was read from, and writing
 * it back changes that copy.
 */
#include "devtools/authoring/sector_authoring.h"

#include "core/fields.h"
#include "engine/scene/transform.h"
#include "world/geometry/bezier_spline.h"

namespace Brask {
namespace {

// The result refers into `object`, so it is valid only as long as that object lives unchanged.
const Json& Member(const Json& object, std::string_view key) {
    if (!object.is_object()) throw JsonError(fmt::format("\"{}\" is read from an object", key));
    const auto found = object.find(key);
    if (found == object.end()) throw JsonError(fmt::format("\"{}\" is missing", key));
    return *found;
}

float NumberOf(const Json& object, std::string_view key) {
    const Json& value = Member(object, key);
    // Checked here although `GetFloatFromData` throws as well, because only this message can name
    // the key.
    if (!value.is_number()) throw JsonError(fmt::format("\"{}\" is no number", key));
    return FsDataUtils::GetFloatFromData(value);
}

String TextOf(const Json& object, std::string_view key) {
    const Json& value = Member(object, key);
    if (!value.is_string()) throw JsonError(fmt::format("\"{}\" is no text", key));
    return value.get<String>();
}

}  // namespace

// ---- EditableSpawnTable

EditableSpawnTable::EditableSpawnTable(const Json& json) {
    if (!json.is_object()) throw JsonError("A spawn table is an object");
    m_json = json;
    Name = TextOf(Member(json, KEY_ENTITY_TEMPLATE), KEY_NAME);
    MinSpawnedPercentage = NumberOf(json, KEY_MIN_SPAWNED);
    MaxSpawnedPercentage = NumberOf(json, KEY_MAX_SPAWNED);
    SpawnFrequency = NumberOf(json, KEY_SPAWN_FREQUENCY);
    const auto ratios = json.find(KEY_SPAWN_RATIOS);
    // Leaves `SpawnRatios` absent, which `GetJson` tells apart from an empty list.
    if (ratios == json.end()) return;
    if (!ratios->is_array()) throw JsonError(fmt::format("\"{}\" is no list", KEY_SPAWN_RATIOS));
    // Created before the loop, so that an empty list gives an empty map and is written back as an
    // empty list.
    SpawnRatios.emplace();
    for (const Json& ratio : *ratios) {
        const String name = TextOf(ratio, KEY_TEMPLATE);
        if (!SpawnRatios->TryAdd(name, NumberOf(ratio, KEY_RATE))) {
            throw JsonError(fmt::format("\"{}\" has two ratios", name));
        }
    }
}

// Works on the kept object, so a later call starts from what this one wrote. `Name` is not among
// the members written.
Json EditableSpawnTable::GetJson() {
    m_json[KEY_MIN_SPAWNED] = static_cast<double>(MinSpawnedPercentage);
    m_json[KEY_MAX_SPAWNED] = static_cast<double>(MaxSpawnedPercentage);
    m_json[KEY_SPAWN_FREQUENCY] = static_cast<double>(SpawnFrequency);
    if (SpawnRatios) {
        Json ratios = Json::array();
        for (const auto& [name, rate] : *SpawnRatios) {
            ratios.push_back({{KEY_TEMPLATE, std::string(name)}, {KEY_RATE, static_cast<double>(rate)}});
        }
        m_json[KEY_SPAWN_RATIOS] = std::move(ratios);
    }
    return m_json;
}

// ---- FsDataUtils

float FsDataUtils::GetFloatFromData(const Json& value) {
    if (value.is_number_float()) return static_cast<float>(value.get<double>());
    // Unsigned comes before the integer test, which holds for unsigned numbers as well. In the
    // other order a value above the signed 64-bit range would be read as a negative number.
    if (value.is_number_unsigned()) return static_cast<float>(value.get<uint64_t>());
    if (value.is_number_integer()) return static_cast<float>(value.get<int64_t>());
    throw JsonError("A number was expected");
}

Vector3 FsDataUtils::Vector3FromData(const Json& value) {
    return {NumberOf(value, KEY_X), NumberOf(value, KEY_Y), NumberOf(value, KEY_Z)};
}

Quaternion FsDataUtils::QuaternionFromData(const Json& value) {
    // The constructor takes w first, unlike the x, y, z, w order in which `QuaternionToData`
    // writes.
    return Quaternion(NumberOf(value, KEY_W), NumberOf(value, KEY_X), NumberOf(value, KEY_Y), NumberOf(value, KEY_Z));
}

// The JSON y becomes the engine's z: {"x": 3, "y": 7} gives (3, 0, 7).
Vector3 FsDataUtils::Vector3FromVec2Data(const Json& value) {
    return {NumberOf(value, KEY_X), 0, NumberOf(value, KEY_Y)};
}

Vector3 FsDataUtils::PointFromData(const Json& value, std::string_view key) {
    return Vector3FromVec2Data(Member(value, key));
}

// Each part is read just before it is set, so a missing scale throws when position and rotation
// have already changed.
void FsDataUtils::ApplyTransformFromData(const Json& value, Engine::Transform& transform) {
    transform.SetLocalPosition(Vector3FromData(Member(value, KEY_GO_POSITION)));
    transform.SetLocalRotation(QuaternionFromData(Member(value, KEY_GO_ROTATION)));
    transform.SetLocalScale(Vector3FromData(Member(value, KEY_GO_SCALE)));
}

Ref<BezierKnotData> FsDataUtils::DataToBezierKnot(const Json& value) {
    return Make<BezierKnotData>(PointFromData(value, KEY_POSITION), PointFromData(value, KEY_IN_HANDLE),
                                PointFromData(value, KEY_OUT_HANDLE));
}

Json FsDataUtils::Approximate(float value) {
    // The upper bound is the largest float below 2^31; casting 2^31 itself to `int32_t` would be
    // undefined. A value beyond the range, such as 3e9, ends up far from `whole` and is written as
    // a float.
    const auto truncated = static_cast<int32_t>(std::clamp(value, -2147483648.0f, 2147483520.0f));
    const float whole = static_cast<float>(truncated);
    // The tolerance grows with the value: 3.000001 differs from 3 by about 0.000001, which is
    // under 0.000003, so 3 is written, while 2.5 stays a float. The small floor is for zero, where
    // the scaled part is 0 and the strict comparison below would fail.
    const float tolerance =
        std::max(0.000001f * std::max(std::abs(value), std::abs(whole)), 8 * std::numeric_limits<float>::min());
    if (std::abs(value - whole) < tolerance) return truncated;
    return static_cast<double>(value);
}

Json FsDataUtils::Vector3ToData(const Vector3& vector) {
    Json json = Json::object();
    json[KEY_X] = Approximate(vector.x);
    json[KEY_Y] = Approximate(vector.y);
    json[KEY_Z] = Approximate(vector.z);
    return json;
}

Json FsDataUtils::QuaternionToData(const Quaternion& rotation) {
    Json json = Json::object();
    json[KEY_X] = Approximate(rotation.x);
    json[KEY_Y] = Approximate(rotation.y);
    json[KEY_Z] = Approximate(rotation.z);
    json[KEY_W] = Approximate(rotation.w);
    return json;
}

// Drops the height: (3, 5, 7) becomes {"x": 3, "y": 7} and reads back as (3, 0, 7).
Json FsDataUtils::VectorToData(const Vector3& vector) {
    Json json = Json::object();
    json[KEY_X] = Approximate(vector.x);
    json[KEY_Y] = Approximate(vector.z);
    return json;
}

Json FsDataUtils::TransformToData(const Engine::Transform& transform) {
    Json json = Json::object();
    json[KEY_GO_POSITION] = Vector3ToData(transform.LocalPosition());
    json[KEY_GO_ROTATION] = QuaternionToData(transform.LocalRotation());
    json[KEY_GO_SCALE] = Vector3ToData(transform.LocalScale());
    return json;
}

Json FsDataUtils::BezierKnotToData(const BezierKnotData& knot) {
    Json json = Json::object();
    json[KEY_POSITION] = VectorToData(knot.Knot());
    json[KEY_IN_HANDLE] = VectorToData(knot.InHandle());
    json[KEY_OUT_HANDLE] = VectorToData(knot.OutHandle());
    return json;
}

// ---- SectorMetrics

void SectorMetrics::Reset() {
    // The constructor calls this too, so a new record starts dirty in spite of the field's initial
    // `false`.
    Dirty = true;
    NumPlanets = NumNonPlanets = NumConflictPOIs = NumAsteroidFields = NumAsteroidSpawnPositions = 0;
    ResourceCounts.Clear();
}

void SkillNodeReqLineController::Describe(Fields<SkillNodeReqLineController>& fields) {
    fields.Base<Engine::Component>()
        .Add("RequirementLineTop", &SkillNodeReqLineController::RequirementLineTop)
        .Add("RequirementLineCenter", &SkillNodeReqLineController::RequirementLineCenter)
        .Add("RequirementLineBottom", &SkillNodeReqLineController::RequirementLineBottom)
        .Add("RequirementLockTop", &SkillNodeReqLineController::RequirementLockTop)
        .Add("RequirementLockCenter", &SkillNodeReqLineController::RequirementLockCenter)
        .Add("RequirementLockBottom", &SkillNodeReqLineController::RequirementLockBottom);
}

}  // namespace Brask
