/*
 * Checks the sector authoring tools: a spawn table that is read from JSON, edited and written
 * back, the helpers that turn numbers, points, transforms and spline knots into JSON, the reset of
 * the sector metrics, and the marker components that a scene places. The data tests mostly go out
 * and back, comparing the written form as printed text and then reading it again. The scene test
 * registers the tool types, loads a scene put together from strings and finds its objects by name.
 */
#include <gmock/gmock.h>

#include "devtools/authoring/sector_authoring.h"
#include "devtools/register_types.h"
#include "engine/scene/scene_document.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "world/geometry/bezier_spline.h"

namespace Brask {
namespace {

class SectorAuthoringTest : public EngineFixture {};

// Turns a component type into a plain function, so that the marker table further down can keep one
// pointer per type and call it in a loop.
template <class Marker>
bool Has(const Engine::SceneObject& object) {
    return object.GetComponent<Marker>() != nullptr;
}

TEST_F(SectorAuthoringTest, ASpawnTableKeepsWhatItDoesNotKnowAndWritesFloats) {
    // The extra members "note" and "author" have to come through the round trip untouched, while
    // the whole numbers 5 and 3 show the change to floats on writing.
    const Json read = ParseJson(R"({"entityTemplate": {"name": "belt", "note": "kept"}, "minSpawnedPercent": 5,
        "maxSpawnedPercent": 0.75, "spawnFrequency": 30, "author": "ada",
        "spawnRatios": [{"template": "ore", "rate": 3}, {"template": "ice", "rate": 0.5}]})");
    EditableSpawnTable table(read);
    EXPECT_EQ(table.Name, "belt");
    EXPECT_EQ(table.MinSpawnedPercentage, 5);
    ASSERT_TRUE(table.SpawnRatios);
    EXPECT_EQ(table.SpawnRatios->At("ice"), 0.5f);

    // A template not yet listed goes to the end, so the written order is ore, ice, gas, and the
    // whole rate 2 prints as 2.0.
    table.SpawnRatios->Set("gas", 2);
    const Json written = table.GetJson();
    EXPECT_EQ(written["entityTemplate"], read["entityTemplate"]);
    EXPECT_EQ(written["author"], "ada");
    EXPECT_TRUE(written["minSpawnedPercent"].is_number_float()) << "an integer 5 comes back as 5.0";
    EXPECT_EQ(PrintJson(written["spawnRatios"]),
              R"([{"template":"ore","rate":3.0},{"template":"ice","rate":0.5},{"template":"gas","rate":2.0}])");
    EXPECT_EQ(EditableSpawnTable(written).SpawnRatios->Count(), 3) << "it reads what it wrote";
}

TEST_F(SectorAuthoringTest, ASpawnTableRefusesMissingOrWrongMembersAndTwiceNamedTemplates) {
    const std::string valid = R"("entityTemplate": {"name": "belt"}, "minSpawnedPercent": 1, "maxSpawnedPercent": 2)";
    // In turn, the frequency is missing, the frequency is text, the template has no name, two
    // ratios both name "a", and the document is a list instead of an object.
    for (const std::string& text :
         std::vector<std::string>{"{" + valid + "}", "{" + valid + R"(, "spawnFrequency": "often"})",
                                  std::string(R"({"entityTemplate": {}, "minSpawnedPercent": 1, "maxSpawnedPercent": 2,
                                        "spawnFrequency": 3})"),
                                  "{" + valid + R"(, "spawnFrequency": 1, "spawnRatios": [{"template": "a",
                                        "rate": 1}, {"template": "a", "rate": 2}]})",
                                  std::string("[]")}) {
        EXPECT_THROW(EditableSpawnTable{ParseJson(text)}, JsonError) << text;
    }
    // A member of the wrong kind is named with what it should be.
    const std::string counts = R"("minSpawnedPercent": 1, "maxSpawnedPercent": 2, "spawnFrequency": 1)";
    // The shared counts are valid and close no brace, so each case fails on its one bad member.
    // With 5 as the entityTemplate the error names "name", because the failure comes when the name
    // is looked up inside the 5.
    for (const auto& [text, words] : std::vector<std::pair<std::string, const char*>>{
             {R"({"entityTemplate": 5, )" + counts + "}", R"("name" is read from an object)"},
             {R"({"entityTemplate": {"name": 5}, )" + counts + "}", R"("name" is no text)"},
             {"{" + valid + R"(, "spawnFrequency": 1, "spawnRatios": {}})", R"("spawnRatios" is no list)"}}) {
        // StrEq holds the message to its whole wording, so extra text around it would fail as
        // well.
        EXPECT_THAT([&] { EditableSpawnTable{ParseJson(text)}; },
                    testing::ThrowsMessage<JsonError>(testing::StrEq(words)))
            << text;
    }
    // A table without the list has a null SpawnRatios, which is why callers must test it before
    // use.
    EditableSpawnTable plain(ParseJson("{" + valid + R"(, "spawnFrequency": 1})"));
    EXPECT_FALSE(plain.SpawnRatios);
    EXPECT_FALSE(plain.GetJson().contains("spawnRatios")) << "no ratios read, none written";
}

TEST_F(SectorAuthoringTest, ApproximateWritesWholeNumbersAsIntegers) {
    EXPECT_TRUE(FsDataUtils::Approximate(3.0f).is_number_integer());
    EXPECT_EQ(FsDataUtils::Approximate(3.0f), 3);
    EXPECT_TRUE(FsDataUtils::Approximate(2.5f).is_number_float());
    // Rounded to the nearest whole number, -0.4 would become 0, so this pins that a fraction near
    // zero is not taken for a whole number.
    EXPECT_TRUE(FsDataUtils::Approximate(-0.4f).is_number_float());
    EXPECT_FLOAT_EQ(FsDataUtils::Approximate(-0.4f).get<float>(), -0.4f);
    EXPECT_EQ(FsDataUtils::Approximate(1e12f).get<float>(), 1e12f) << "beyond 32 bits it stays the float";
}

TEST_F(SectorAuthoringTest, PointsOfTheSectorPlaneTransformsAndKnotsRoundTrip) {
    // The sector plane is x and z: the height 7 is dropped and z, here 2, is written under the
    // name "y". Reading puts "y" back into z and sets the height to 0.
    EXPECT_EQ(PrintJson(FsDataUtils::VectorToData({1, 7, 2})), R"({"x":1,"y":2})");
    EXPECT_EQ(FsDataUtils::Vector3FromVec2Data(ParseJson(R"({"x":1,"y":2})")), Vector3(1, 0, 2));

    const auto source = Engine::SceneObject::Create("Source")->GetTransform();
    source->SetLocalPosition({1.5f, -2, 3});
    source->SetLocalEulerAngles({0, 90, 0});
    source->SetLocalScale({2, 2, 2});
    const Json data = FsDataUtils::TransformToData(*source);
    // Whole coordinates print without a decimal point, -2 and 3, while 1.5 keeps its fraction.
    EXPECT_EQ(PrintJson(data["goPosition"]), R"({"x":1.5,"y":-2,"z":3})");
    const auto copy = Engine::SceneObject::Create("Copy")->GetTransform();
    // Going through printed text makes the copy depend on what a saved file would hold, including
    // numbers that were written as integers.
    FsDataUtils::ApplyTransformFromData(ParseJson(PrintJson(data)), *copy);
    EXPECT_EQ(copy->LocalPosition(), source->LocalPosition());
    // For unit quaternions a dot product of 1 means the same rotation; comparing this way leaves
    // room for rounding in the conversion and the printed digits.
    EXPECT_NEAR(glm::dot(copy->LocalRotation(), source->LocalRotation()), 1, 1e-6f);
    EXPECT_EQ(copy->LocalScale(), source->LocalScale());

    // The arguments are the position, the in handle and the out handle. The heights 5 and 9 differ
    // from 0 so that their loss in the plane shows.
    const BezierKnotData knot({1, 5, 2}, {0, 0, 1}, {2.25f, 9, 3});
    const Json knotData = FsDataUtils::BezierKnotToData(knot);
    EXPECT_EQ(PrintJson(knotData),
              R"({"position":{"x":1,"y":2},"inHandle":{"x":0,"y":1},"outHandle":{"x":2.25,"y":3}})");
    const auto back = FsDataUtils::DataToBezierKnot(knotData);
    EXPECT_EQ(back->Knot(), Vector3(1, 0, 2)) << "the plane has no height";
    EXPECT_EQ(back->OutHandle(), Vector3(2.25f, 0, 3));
    // The written knot has no member for the lock, so a knot read from data comes out locked.
    EXPECT_TRUE(back->Locked());
    // A point with x and y alone is valid for the plane but lacks the z that a full vector needs.
    EXPECT_THROW(FsDataUtils::Vector3FromData(ParseJson(R"({"x":1,"y":2})")), JsonError);
}

TEST_F(SectorAuthoringTest, ResetLeavesThePlanetScores) {
    SectorMetrics metrics;
    EXPECT_TRUE(metrics.Dirty);
    // New metrics start out dirty, so the flag is cleared here; otherwise the check after Reset
    // would pass even if Reset left it alone.
    metrics.Dirty = false;
    metrics.NumPlanets = 4;
    metrics.ResourceCounts.Set("ore", 10);
    metrics.PlanetScores.Set("Vesta", {1, 2});
    metrics.Reset();
    EXPECT_TRUE(metrics.Dirty);
    EXPECT_EQ(metrics.NumPlanets, 0);
    EXPECT_EQ(metrics.ResourceCounts.Count(), 0);
    EXPECT_EQ(metrics.PlanetScores.Count(), 1);
}

TEST_F(SectorAuthoringTest, AuthoringScenesPlaceTheMarkersByNameAndTheLineControllerTakesItsSixObjects) {
    // The scene below names its components as strings, so the types have to be registered before
    // it is loaded.
    RegisterDevToolsTypes(Engine::ContentTypes());
    // One string serves three times: as the object's name, as the component type in the scene, and
    // as the key for finding the object again.
    const struct {
        const char* type;
        bool (*placed)(const Engine::SceneObject&);
    } markers[] = {
        {"EditableSector", &Has<EditableSector>},
        {"EditableSpaceNode", &Has<EditableSpaceNode>},
        {"EditableAsteroidField", &Has<EditableAsteroidField>},
        {"EditableAsteroidFieldShape", &Has<EditableAsteroidFieldShape>},
        {"EditableNPCSpawnArea", &Has<EditableNPCSpawnArea>},
        {"Unrotater", &Has<Unrotater>},
        {"Blocking_Root", &Has<Blocking_Root>},
        {"Blocking_Planet", &Has<Blocking_Planet>},
        {"Blocking_POI", &Has<Blocking_POI>},
        {"Blocking_Asteroid", &Has<Blocking_Asteroid>},
        {"Blocking_Decoration", &Has<Blocking_Decoration>},
        {"Blocking_NPCSpawnArea", &Has<Blocking_NPCSpawnArea>},
        {"EditableSkillTree", &Has<EditableSkillTree>},
        {"EditableSkillNode", &Has<EditableSkillNode>},
    };
    // Each marker entry ends in a comma, which the "Node" object that follows makes valid JSON.
    // Doubled braces are how fmt writes a single one.
    String objects;
    for (const auto& marker : markers) {
        objects += fmt::format(R"({{"name": "{0}", "components": [{{"type": "{0}"}}]}},)", marker.type);
    }
    // A reference such as "@lt" leads to the child whose id is "lt". The children's names differ
    // from their ids, so the names checked at the end show which child each field received.
    LoadScene(fmt::format(R"({{"objects": [{}
        {{"name": "Node", "components": [{{"type": "SkillNodeReqLineController", "fields": {{
            "RequirementLineTop": "@lt", "RequirementLineCenter": "@lc", "RequirementLineBottom": "@lb",
            "RequirementLockTop": "@kt", "RequirementLockCenter": "@kc", "RequirementLockBottom": "@kb"}}}}],
         "children": [{{"name": "LineTop", "id": "lt"}}, {{"name": "LineCenter", "id": "lc"}},
                      {{"name": "LineBottom", "id": "lb"}}, {{"name": "LockTop", "id": "kt"}},
                      {{"name": "LockCenter", "id": "kc"}}, {{"name": "LockBottom", "id": "kb"}}]}}]}})",
                          objects));
    for (const auto& marker : markers) {
        const auto object = Engine::SceneObject::Find(marker.type);
        ASSERT_TRUE(object) << marker.type;
        EXPECT_TRUE(marker.placed(*object)) << marker.type << " is its own kind of marker";
    }
    const auto lines = Engine::SceneObject::Find("Node")->GetComponent<SkillNodeReqLineController>();
    ASSERT_TRUE(lines);
    const std::pair<Ref<Engine::SceneObject>, const char*> fields[] = {
        {lines->RequirementLineTop, "LineTop"},       {lines->RequirementLineCenter, "LineCenter"},
        {lines->RequirementLineBottom, "LineBottom"}, {lines->RequirementLockTop, "LockTop"},
        {lines->RequirementLockCenter, "LockCenter"}, {lines->RequirementLockBottom, "LockBottom"},
    };
    for (const auto& [object, name] : fields) {
        // Stops the test at a null field, since the next line reads the object's name through it.
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->Name(), name);
    }
}

}  // namespace
}  // namespace Brask
