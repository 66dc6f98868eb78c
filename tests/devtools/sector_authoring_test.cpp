#include <gmock/gmock.h>

#include "devtools/authoring/sector_authoring.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "world/geometry/bezier_spline.h"

namespace Brask {
namespace {

class SectorAuthoringTest : public EngineFixture {};

TEST_F(SectorAuthoringTest, ASpawnTableKeepsWhatItDoesNotKnowAndWritesFloats) {
    const Json read = ParseJson(R"({"entityTemplate": {"name": "belt", "note": "kept"}, "minSpawnedPercent": 5,
        "maxSpawnedPercent": 0.75, "spawnFrequency": 30, "author": "ada",
        "spawnRatios": [{"template": "ore", "rate": 3}, {"template": "ice", "rate": 0.5}]})");
    EditableSpawnTable table(read);
    EXPECT_EQ(table.Name, "belt");
    EXPECT_EQ(table.MinSpawnedPercentage, 5);
    ASSERT_TRUE(table.SpawnRatios);
    EXPECT_EQ(table.SpawnRatios->At("ice"), 0.5f);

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
    for (const std::string& text :
         std::vector<std::string>{"{" + valid + "}", "{" + valid + R"(, "spawnFrequency": "often"})",
                                  std::string(R"({"entityTemplate": {}, "minSpawnedPercent": 1, "maxSpawnedPercent": 2,
                                        "spawnFrequency": 3})"),
                                  "{" + valid + R"(, "spawnFrequency": 1, "spawnRatios": [{"template": "a",
                                        "rate": 1}, {"template": "a", "rate": 2}]})",
                                  std::string("[]")}) {
        EXPECT_THROW(EditableSpawnTable{ParseJson(text)}, JsonError) << text;
    }
    EditableSpawnTable plain(ParseJson("{" + valid + R"(, "spawnFrequency": 1})"));
    EXPECT_FALSE(plain.SpawnRatios);
    EXPECT_FALSE(plain.GetJson().contains("spawnRatios")) << "no ratios read, none written";
}

TEST_F(SectorAuthoringTest, ApproximateWritesWholeNumbersAsIntegers) {
    EXPECT_TRUE(FsDataUtils::Approximate(3.0f).is_number_integer());
    EXPECT_EQ(FsDataUtils::Approximate(3.0f), 3);
    EXPECT_TRUE(FsDataUtils::Approximate(2.5f).is_number_float());
    EXPECT_TRUE(FsDataUtils::Approximate(-0.4f).is_number_float());
    EXPECT_FLOAT_EQ(FsDataUtils::Approximate(-0.4f).get<float>(), -0.4f);
    EXPECT_EQ(FsDataUtils::Approximate(1e12f).get<float>(), 1e12f) << "beyond 32 bits it stays the float";
}

TEST_F(SectorAuthoringTest, PointsOfTheSectorPlaneTransformsAndKnotsRoundTrip) {
    EXPECT_EQ(PrintJson(FsDataUtils::VectorToData({1, 7, 2})), R"({"x":1,"y":2})");
    EXPECT_EQ(FsDataUtils::Vector3FromVec2Data(ParseJson(R"({"x":1,"y":2})")), Vector3(1, 0, 2));

    const auto source = Engine::SceneObject::Create("Source")->GetTransform();
    source->SetLocalPosition({1.5f, -2, 3});
    source->SetLocalEulerAngles({0, 90, 0});
    source->SetLocalScale({2, 2, 2});
    const Json data = FsDataUtils::TransformToData(*source);
    EXPECT_EQ(PrintJson(data["goPosition"]), R"({"x":1.5,"y":-2,"z":3})");
    const auto copy = Engine::SceneObject::Create("Copy")->GetTransform();
    FsDataUtils::ApplyTransformFromData(ParseJson(PrintJson(data)), *copy);
    EXPECT_EQ(copy->LocalPosition(), source->LocalPosition());
    EXPECT_NEAR(glm::dot(copy->LocalRotation(), source->LocalRotation()), 1, 1e-6f);
    EXPECT_EQ(copy->LocalScale(), source->LocalScale());

    const BezierKnotData knot({1, 5, 2}, {0, 0, 1}, {2.25f, 9, 3});
    const Json knotData = FsDataUtils::BezierKnotToData(knot);
    EXPECT_EQ(PrintJson(knotData),
              R"({"position":{"x":1,"y":2},"inHandle":{"x":0,"y":1},"outHandle":{"x":2.25,"y":3}})");
    const auto back = FsDataUtils::DataToBezierKnot(knotData);
    EXPECT_EQ(back->Knot(), Vector3(1, 0, 2)) << "the plane has no height";
    EXPECT_EQ(back->OutHandle(), Vector3(2.25f, 0, 3));
    EXPECT_TRUE(back->Locked());
    EXPECT_THROW(FsDataUtils::Vector3FromData(ParseJson(R"({"x":1,"y":2})")), JsonError);
}

TEST_F(SectorAuthoringTest, ResetLeavesThePlanetScores) {
    SectorMetrics metrics;
    EXPECT_TRUE(metrics.Dirty);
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

}  // namespace
}  // namespace Brask
