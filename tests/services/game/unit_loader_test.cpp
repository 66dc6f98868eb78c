/*
 * Checks how a unit's visuals are requested, shared and dropped, using scripted bundles so that a
 * test decides when a load finishes. The fixture defines one unit with visuals and one without
 * before the loader gathers its unit data. Tests then ask by name and collect the answers in
 * vectors, while the count of open handles shows whether a request is still under way.
 */
#include <gtest/gtest.h>

#include "components/definitions/items.h"
#include "foundation/pooling/asset_bundle_manager_events.h"
#include "services/game/game_services_fixture.h"
#include "services/game/world/unit_loader.h"
#include "services/game/world/unit_visual_settings.h"
#include "ui/scripted_bundles.h"

namespace Brask {
namespace {

class UnitLoaderTest : public GameServicesFixture {
protected:
    UnitLoaderTest() {
        Unit("lancet", "vs_lancet");
        Unit("auger", "");
        m_bundles->List("vs_lancet");
        m_loader->InitUnitData();
    }

    void Unit(const char* name, const char* visualSettings) {
        auto unit = Define<UnitDefinitionData>(name);
        unit->Unit = Make<UnitData>();
        unit->Unit->VisualSettings = visualSettings;
    }
    /// Keeps each answer.
    std::function<void(const Ref<ILoadedUnit>&)> Into(std::vector<Ref<ILoadedUnit>>& answers) {
        // Holds the vector by reference, so it must outlive any callback that can still run; for a
        // unit with visuals that may be as late as Finish.
        return [&answers](const Ref<ILoadedUnit>& unit) { answers.push_back(unit); };
    }

    // Declared before the loader, whose initializer takes it; members are built in declaration
    // order.
    Ref<ScriptedBundles> m_bundles = Make<ScriptedBundles>();
    Ref<UnitLoader> m_loader = Make<UnitLoader>(Definitions, m_bundles);
};

TEST_F(UnitLoaderTest, AUnitIsLoadedOnceForEveryoneWhoAsksAndAgainAfterAnUnload) {
    std::vector<Ref<ILoadedUnit>> first, second, later;
    m_loader->GetLoadedUnit("lancet", Into(first));
    m_loader->GetLoadedUnit("lancet", Into(second));
    EXPECT_EQ(m_bundles->OpenHandles(), 1) << "one request for both";
    EXPECT_TRUE(first.empty());

    const auto settings = Make<UnitVisualSettings>();
    m_bundles->Finish("vs_lancet", settings);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[0]->Name(), "lancet");
    EXPECT_EQ(first[0]->VisualSettings(), settings);
    EXPECT_EQ(m_bundles->OpenHandles(), 0) << "the handle is given back once loaded";

    m_loader->GetLoadedUnit("lancet", Into(later));
    ASSERT_EQ(later.size(), 1u) << "a loaded unit is answered at once";
    EXPECT_EQ(later[0], first[0]);

    AssetBundleManagerEvents::UnloadCachedAssets().Raise();
    // The object handed out earlier loses its visuals in place, so whoever kept it sees them go.
    EXPECT_FALSE(first[0]->VisualSettings());
    m_bundles->List("vs_lancet");  // its bundle went too
    m_loader->GetLoadedUnit("lancet", Into(later));
    // Still the one answer from before the unload; the new request waits for its bundle.
    EXPECT_EQ(later.size(), 1u);
    EXPECT_EQ(m_bundles->OpenHandles(), 1) << "asked for anew";
}

TEST_F(UnitLoaderTest, AUnitWithoutVisualsIsAnsweredAtOnceAndANameThatIsNoUnitWithNone) {
    std::vector<Ref<ILoadedUnit>> answers;
    m_loader->GetLoadedUnit("auger", Into(answers));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_FALSE(answers[0]->VisualSettings());
    EXPECT_EQ(m_bundles->OpenHandles(), 0);

    m_loader->GetLoadedUnit("ore", Into(answers));
    m_loader->GetLoadedUnit("ore", Into(answers));
    // One answer for "auger" plus two for "ore" makes three; an unknown name still gets its
    // callback, with a null unit.
    ASSERT_EQ(answers.size(), 3u) << "the second is not left waiting on the first";
    EXPECT_FALSE(answers[1]);
    EXPECT_FALSE(answers[2]);
}

}  // namespace
}  // namespace Brask
