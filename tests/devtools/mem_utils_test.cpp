/*
 * Checks the memory tools that count living engine objects and describe what appeared or went
 * away. Monitors remember the counts of their previous report, so a test first takes a report as
 * its baseline, changes some objects and takes another from the same monitors. Descriptions link
 * the reports: objects with the same description share a line, and the tests fix their format for
 * the different kinds. The remaining tests cover unloading without an application, the order of
 * leak entries and the naming of report files.
 */
#include <gmock/gmock.h>

#include "core/files.h"
#include "devtools/tools/mem_utils.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/frame/i_application_manager.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace Brask {
namespace {

using PerfMetricsHUD::IMemMonitor;
using PerfMetricsHUD::LeakMonitor;
using PerfMetricsHUD::MemMonitor;
using PerfMetricsHUD::MemUtils;

class MemUtilsTest : public EngineFixture {
protected:
    // Each call compares with the one before it and then becomes the new baseline, so calling it
    // twice in a row reports a change once.
    std::string Leaks() {
        std::string report;
        MemUtils::PrintLeaksReportImpl(m_monitors, report);
        return report;
    }

    // Made with false, the monitor keeps object names in its descriptions, which is what lets a
    // test find its own texture in a report. It must be the same monitor for a whole test, as it
    // holds the baseline.
    std::vector<Ref<IMemMonitor>> m_monitors{Make<MemMonitor<Engine::Texture>>(false)};
};

// The unloading is a task of the running application; without one there is nothing to run it on.
TEST_F(MemUtilsTest, UnloadingUnusedAssetsWithoutARunningApplicationOnlyWarns) {
    ASSERT_FALSE(IApplicationManager::Instance());
    LogCapture log;
    MemUtils::UnloadUnusedAssets();
    // Gives an unloading task two frames to run in, so that the missing "took" line means that
    // none was started.
    StepFrames(2);
    EXPECT_EQ(log.Count("UnloadUnusedAssets needs a running application"), 1);
    EXPECT_FALSE(log.Contains("UnloadUnusedAssets took"));
}

TEST_F(MemUtilsTest, ReportsALeakedTextureAndNoneOnceItIsFreed) {
    const std::string baseline = Leaks();
    EXPECT_THAT(baseline, testing::MatchesRegex("Texture: [0-9]+\n")) << "the first call only counts";
    // The text "Texture: " is nine characters long, so the number starts at index 9, and the
    // conversion stops at the line feed. Textures that already exist are included, which is why
    // later totals are relative to this one.
    const int before = std::stoi(baseline.substr(9));

    // Leaked on purpose: nobody would free it.
    auto leaked = Make<Engine::Texture>(64, 32);
    leaked->SetName("Leaky");
    // The first line gives the growth and the new total of the type, the second the growth and
    // count of one description. With 7 textures before, the report would read +1(8) and then
    // +1(1).
    EXPECT_EQ(Leaks(), fmt::format("Texture: +1({0})\n    +1(1)> Texture: Leaky: 64x32-Rgba32\n", before + 1));
    EXPECT_EQ(Leaks(), "Object leaks were not detected") << "nothing changed since";

    // Dropping the last reference frees the texture. Its description can still be reported,
    // because the monitor kept it from the earlier call; the count in brackets falls to 0.
    leaked = nullptr;
    EXPECT_EQ(Leaks(), fmt::format("Texture: -1({0})\n    -1(0)> Texture: Leaky: 64x32-Rgba32\n", before));
    EXPECT_EQ(Leaks(), "Object leaks were not detected");
}

TEST_F(MemUtilsTest, ADestroyedObjectNoLongerCountsThoughItIsStillHeld) {
    Leaks();
    const auto object = Engine::SceneObject::Create("Doomed");
    std::vector<Ref<IMemMonitor>> monitors{Make<MemMonitor<Engine::SceneObject>>(false)};
    std::string report;
    // This call counts the object while it still exists and gives the later one something to
    // compare with.
    MemUtils::PrintLeaksReportImpl(monitors, report);
    // The reference stays in scope until the end of the test, so the object's memory is not
    // released here. The monitor has to go by its destroyed state and not by whether anyone refers
    // to it.
    Engine::DestroyNow(object);
    report.clear();
    MemUtils::PrintLeaksReportImpl(monitors, report);
    EXPECT_THAT(report, testing::HasSubstr("-1(0)> SceneObject: Doomed: "));
}

TEST_F(MemUtilsTest, CountsObjectsAndTheirMemoryAndListsTheNewOnes) {
    std::string report;
    // The first call sets the counts that the next ones are compared with, so its text is thrown
    // away.
    MemUtils::PrintEngineObjDiffImpl(m_monitors, false, report);
    report.clear();
    MemUtils::PrintEngineObjDiffImpl(m_monitors, true, report);
    EXPECT_THAT(report, testing::StartsWith("Texture: 0       0MB (")) << "no change between two calls";

    // A 512 by 512 texture with four bytes a pixel takes 1,048,576 bytes, which makes the expected
    // growth a whole +1MB without rounding.
    const auto texture = Make<Engine::Texture>(512, 512);  // 1 MiB of pixels
    texture->SetName("Big");
    report.clear();
    MemUtils::PrintEngineObjDiffImpl(m_monitors, true, report);
    EXPECT_THAT(report, testing::StartsWith("Texture: +1       +1MB ("));
    EXPECT_THAT(report, testing::HasSubstr("\n    Texture> Big> 512x512-Rgba32\n"));
    // The pattern has to match the whole report, so its first group takes up the lines before the
    // total, line feeds included. The overall size varies, so only its form is checked.
    EXPECT_THAT(report, testing::MatchesRegex("(.|\n)*\nTOTAL: \\+1MB \\([0-9,]+\\.[0-9]{3}MB\\)\n"));

    report.clear();
    MemUtils::ClearMonitors(m_monitors, report);
    EXPECT_EQ(report, "Monitors are cleared");
}

TEST_F(MemUtilsTest, DescribesEachKindOfObject) {
    const auto scene = Engine::Scenes::Create("Lab");
    // New objects go into the active scene. Without this step the root might have no scene and be
    // described as a prefab.
    Engine::Scenes::SetActive(scene);
    const auto inScene = Engine::SceneObject::Create("Root");
    Engine::SceneObject::Create("Child", inScene);
    EXPECT_EQ(MemUtils::GetObjectDescription(inScene->FindChild("Child")), "/Root/Child");
    // A component is described by the path of the object it belongs to, with no name of its own.
    EXPECT_EQ(MemUtils::GetObjectDescription(inScene->GetTransform()), "/Root");

    const auto material = Make<Engine::Material>(nullptr);
    material->SetKeyword("A", true);
    material->SetKeyword("B", true);
    // Keywords are joined by semicolons and followed by a space. What stands before them is not
    // compared here.
    EXPECT_THAT(std::string(MemUtils::GetObjectDescription(material)), testing::EndsWith(" A;B "))
        << "the shader says nothing";
    EXPECT_EQ(MemUtils::GetObjectDescription(Make<Engine::Texture>(3, 2, Engine::TextureFormat::Alpha8)), "3x2-Alpha8");
    // A plain object is none of the known kinds and gets the fallback text.
    EXPECT_EQ(MemUtils::GetObjectDescription(Make<Object>()), "Unknown");
}

TEST_F(MemUtilsTest, AnObjectOutsideEverySceneIsMarkedAPrefabButItsComponentsAreNot) {
    // Made directly and not through Create, so the object belongs to no scene. Its child inherits
    // that and is marked too, while the child's transform gives the bare path.
    const auto loose = Make<Engine::SceneObject>("Template");  // as a template loaded from content
    Engine::SceneObject::Create("Part", loose);
    EXPECT_EQ(MemUtils::GetObjectDescription(loose->FindChild("Part")), "[prefab] /Template/Part");
    EXPECT_EQ(MemUtils::GetObjectDescription(loose->FindChild("Part")->GetTransform()), "/Template/Part");

    const auto mesh = Make<Engine::Mesh>();
    mesh->SetVertices({Vector3(0), Vector3(1), Vector3(2)});
    EXPECT_EQ(MemUtils::GetObjectDescription(mesh), "vertexCount: 3");
    EXPECT_EQ(MemUtils::GetObjectDescription(Engine::Shader::Find(Engine::ShaderNames::Wipe)), "");
    const auto material = Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Wipe));
    // The format is the same as with keywords: the shader's name, a space, the keywords and
    // another space. With no keywords the two spaces meet.
    EXPECT_EQ(MemUtils::GetObjectDescription(material),
              Format("{0}  ", Engine::Shader::Find(Engine::ShaderNames::Wipe)->Name()))
        << "no keywords, and the shader says nothing";
}

TEST_F(MemUtilsTest, OrdersLeaksByGrowthThenCountThenDescription) {
    using Entry = LeakMonitor<Engine::Texture>::DescCount;
    // The fields are description, count and growth. Growth 3 puts e first and -2 puts d last;
    // among the three that grew by 1, the count of 5 puts c ahead, and a and b, equal in both, go
    // by the alphabet.
    std::vector<Entry> entries{{"b", 1, 1}, {"a", 1, 1}, {"c", 5, 1}, {"d", 0, -2}, {"e", 9, 3}};
    std::sort(entries.begin(), entries.end());
    std::vector<String> order;
    for (const Entry& entry : entries) order.push_back(entry.Desc);
    EXPECT_THAT(order, testing::ElementsAre("e", "c", "a", "b", "d"));
}

TEST_F(MemUtilsTest, WithTheTypeOnlyObjectsThatDifferByNameShareALine) {
    // Made with true, the monitor leaves the name out of the description, so nothing stands
    // between the two colons in the line expected below.
    std::vector<Ref<IMemMonitor>> monitors{Make<MemMonitor<Engine::Texture>>(true)};
    std::string report;
    MemUtils::PrintLeaksReportImpl(monitors, report);
    auto first = Make<Engine::Texture>(8, 8);
    first->SetName("One");
    // Both textures are still held when the report is taken. They differ by name alone, so they
    // fall together in one line with a growth and count of 2.
    auto second = Make<Engine::Texture>(8, 8);
    second->SetName("Two");
    report.clear();
    MemUtils::PrintLeaksReportImpl(monitors, report);
    EXPECT_THAT(report, testing::HasSubstr("    +2(2)> Texture: : 8x8-Rgba32\n"));
}

TEST_F(MemUtilsTest, NumbersItsReportFiles) {
    // Both files are saved under the same base name, and the number keeps the second from
    // replacing the first. Counting starts at 1.
    const Path first = MemUtils::SaveToTmpFile("leaks", "one");
    const Path second = MemUtils::SaveToTmpFile("leaks", "two");
    EXPECT_EQ(first, DataFolder() / "leaks_1.txt");
    EXPECT_EQ(second, DataFolder() / "leaks_2.txt");
    EXPECT_EQ(ReadTextFile(second), "two");
}

}  // namespace
}  // namespace Brask
