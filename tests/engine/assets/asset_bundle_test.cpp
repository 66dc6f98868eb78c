/*
 * Packs a small set of content into bundles and checks how they open, resolve references, reject
 * damage and release what they loaded. Panel in the ui bundle uses colors from the base bundle,
 * which in turn uses settings from the built-in resources, so one load can cross all three places.
 * Asynchronous loads and the freeing of assets take effect when the engine loop runs a frame,
 * which is why the tests call RunFrame between a request and its check.
 */
#include "engine/assets/asset_bundle.h"

#include <gmock/gmock.h>

#include "core/clock.h"
#include "core/crypto.h"
#include "engine/assets/resources.h"
#include "engine/assets/shader_variant_collection.h"
#include "engine/render/i_renderer.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "test_types.h"

namespace Brask::Engine::AssetTests {
namespace {

class AssetBundleTest : public testing::Test {
protected:
    // Members are built before this body runs, so the engine and the packed content already exist
    // when the clock is switched.
    AssetBundleTest() { Clock::UseStepped(DateTime(2030, 1, 1)); }

    // Declared before the content, so it is built first and destroyed last.
    TestEngine m_engine;
    std::unique_ptr<PackedContent> m_content = PackedContent::FromFiles({
        {"resources/settings.yaml", "{asset: settings, type: Palette, Size: 3}"},
        {"resources/shaders.yaml", "{asset: CoreScenes, type: ShaderVariantCollection, Materials: [{}, {}]}"},
        {"bundles/base/colors.yaml", "{asset: colors, type: Palette, Next: settings}"},
        {"bundles/ui/item.yaml", "{object: Item, Probe: {}}"},
        {"bundles/ui/panel.yaml", "{object: Panel, Probe: {Colors: colors, Item: Item}}"},
        {"bundles/ui/scene.yaml", "{scene: Hangar, objects: [{name: Crane, Probe: {Item: Item}}]}"},
    });
};

TEST_F(AssetBundleTest, LoadsInALaterFrameByPriority) {
    const auto ui = AssetBundle::LoadFromFileAsync(m_content->BundleFile("ui"));
    const auto base = AssetBundle::LoadFromFileAsync(m_content->BundleFile("base"));
    // Base is requested second but has the higher priority, so it comes first in the list of
    // loaded bundles after the frame.
    base->Priority = 1;
    EXPECT_FALSE(ui->IsDone());
    m_engine.Loop.RunFrame();
    EXPECT_THAT(AssetBundle::AllLoaded(), testing::ElementsAre(base->Result(), ui->Result()));

    const auto panel = ui->Result()->LoadAssetAsync<Probe>("Panel");
    // Panel exists but is no Palette. The request still finishes, with a null result, so a caller
    // has to look at the result and not just at IsDone.
    const auto wrongKind = ui->Result()->LoadAssetAsync<Palette>("Panel");
    m_engine.Loop.RunFrame();
    // This compares references: the panel holds the same object that base hands out, not a second
    // copy.
    EXPECT_EQ(panel->Result().As<Probe>()->Colors, base->Result()->LoadAsset<Palette>("colors"));
    EXPECT_EQ(panel->Result().As<Probe>()->Colors->Next, Resources::Load<Palette>("settings"));
    EXPECT_TRUE(wrongKind->IsDone());
    EXPECT_FALSE(wrongKind->Result());
}

TEST_F(AssetBundleTest, AnAssetWhoseDependencyIsNotOpenFailsUntilItIs) {
    const LogCapture log;
    const auto ui = m_content->OpenBundle("ui");
    // Opening ui works without base; the missing dependency shows when an asset that needs it is
    // loaded. The failure is not remembered, so the same bundle succeeds once base is open.
    EXPECT_FALSE(ui->LoadAsset("Panel"));
    EXPECT_TRUE(log.Contains("\"colors\" was not found"));
    m_content->OpenBundle("base");
    EXPECT_TRUE(ui->LoadAsset("Panel"));
}

TEST_F(AssetBundleTest, DamageGivesNoBundleOrAWholeOne) {
    const Bytes whole = ReadFile(m_content->BundleFile("ui"));
    const Path file = DataFolder() / "damaged";
    // Panel needs colors from base, so without this the whole bundles in the loop could not load
    // it either.
    m_content->OpenBundle("base");
    // Nothing has been written to this path yet, so this is the case of a missing file.
    EXPECT_FALSE(AssetBundle::LoadFromFile(file));
    EXPECT_TRUE(
        AssetBundle::LoadFromFile(m_content->BundleFile("base"), Crc32(ReadFile(m_content->BundleFile("base")))));

    // Flips four bits in every eleventh byte, one byte at a time. CRC-32 detects any change
    // confined to a single byte, so the load that is given the checksum must fail at each
    // position.
    for (size_t position = 0; position < whole.size(); position += 11) {
        Bytes damaged = whole;
        damaged[position] ^= 0x55;
        WriteFile(file, damaged);
        EXPECT_FALSE(AssetBundle::LoadFromFile(file, Crc32(whole)));
        // Without the checksum, a change to something like a time stamp goes unnoticed and does no harm.
        if (const auto bundle = AssetBundle::LoadFromFile(file)) EXPECT_TRUE(bundle->LoadAsset("Panel")) << position;
    }
    // A file cut in half is refused even when no checksum is given.
    WriteFile(file, ByteSpan(whole).first(whole.size() / 2));
    EXPECT_FALSE(AssetBundle::LoadFromFile(file));
}

TEST_F(AssetBundleTest, AssetsOutliveTheirBundleAndAreFreedOnceUnused) {
    const auto base = m_content->OpenBundle("base");
    const auto ui = m_content->OpenBundle("ui");
    auto panel = ui->LoadAsset<Probe>("Panel");
    // Weak references watch the two assets without keeping them alive, so the panel is what holds
    // them.
    const WeakRef<Palette> colors = panel->Colors;
    const WeakRef<Probe> item = panel->Item;
    // The unused assets are gone after the following frame, so both calls belong together.
    const auto freeUnused = [&] {
        Resources::UnloadUnusedAssets();
        m_engine.Loop.RunFrame();
    };

    ui->Unload();
    freeUnused();
    EXPECT_FALSE(ui->LoadAsset("Panel"));
    EXPECT_TRUE(panel && item);
    // As the palette is still alive, base returns that same object instead of building another.
    EXPECT_EQ(base->LoadAsset("colors"), colors.Lock());

    panel = nullptr;
    freeUnused();
    EXPECT_FALSE(item);
    EXPECT_FALSE(colors);
    // The old palette is gone, but base is still open and can build a new one.
    EXPECT_TRUE(base->LoadAsset("colors"));
}

TEST_F(AssetBundleTest, FindsScenesOfOpenBundles) {
    EXPECT_THROW(Resources::FindScene("Hangar"), KeyNotFoundError);
    m_content->OpenBundle("ui");
    const auto scene = Scenes::Load(Resources::FindScene("Hangar"), LoadSceneMode::Additive);
    EXPECT_EQ(scene->Name(), "Hangar");
    EXPECT_TRUE(scene->Roots().at(0)->GetComponent<Probe>()->Item);
    // Found again, as when the player comes back to it: the same scene, its assets built anew once freed.
    Scenes::Unload(scene);
    Resources::UnloadUnusedAssets();
    m_engine.Loop.RunFrame();
    const auto again = Scenes::Load(Resources::FindScene("Hangar"), LoadSceneMode::Additive);
    // Exactly one root shows that the second load did not add to what the first one left.
    ASSERT_EQ(again->Roots().size(), 1u);
    EXPECT_EQ(again->Roots().at(0)->Name(), "Crane");
    EXPECT_TRUE(again->Roots().at(0)->GetComponent<Probe>()->Item);
}

/// Each material is drawn as a mesh and as loose triangles, in the next frame alone.
TEST_F(AssetBundleTest, WarmingUpDrawsWithEachMaterialAsAMeshAndAsTriangles) {
    Resources::Load<ShaderVariantCollection>("CoreScenes")->WarmUp();
    // Two materials with two draws each make 4 draw calls in the first frame and none in the
    // second. A draw is requested in both rounds, so the 0 is not due to a frame that had nothing
    // asked of it.
    for (const int drawCalls : {4, 0}) {
        m_engine.Loop.RequestDraw();
        m_engine.Loop.RunFrame();
        EXPECT_EQ(m_engine.Loop.Renderer().Statistics().DrawCalls, drawCalls);
    }
}

TEST_F(AssetBundleTest, SettingsAreCopiesAndFallBackToTheDefaults) {
    // The 9 goes into a copy that is dropped at once, so the next call reads 3 from the file
    // again. A name without a file gives a Palette with its default size of 1.
    Resources::LoadSettings<Palette>("settings")->Size = 9;
    EXPECT_EQ(Resources::LoadSettings<Palette>("settings")->Size, 3);
    EXPECT_EQ(Resources::LoadSettings<Palette>("absent")->Size, 1);
}

}  // namespace
}  // namespace Brask::Engine::AssetTests
