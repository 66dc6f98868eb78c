/*
 * Runs small visual components on live scene objects and reads back what they leave on renderers,
 * materials, cameras, shader globals and render settings. A case builds its objects, fills in the
 * component's public fields, then calls it directly or steps frames so that it works by itself.
 * Several objects stay inactive until their fields are set, because enabling is what makes the
 * component act. The sheet, scroll and building effects are checked on two sides: the renderer
 * shows the change, and the shared material it started with does not. Components that switch
 * something over are also disabled, destroyed or switched back, to see what they restore.
 */
#include "world/fleets/outbound_fleet_groups.h"
#include "world/player_base/building_views.h"
#include "world/visuals/camera_disablers.h"
#include "world/visuals/material_switchers.h"
#include "world/visuals/render_settings_controller.h"
#include "world/visuals/uv_animations.h"

#include <gmock/gmock.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/canvas/canvas_image.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class CommonVisuals : public EngineFixture {};

/// Counts how often it is switched on and off.
class EnableCounter final : public Engine::Component {
public:
    // An off-and-on cycle of the object adds one to each count.
    int Enables = 0, Disables = 0;

private:
    void OnEnable() override { ++Enables; }
    void OnDisable() override { ++Disables; }
};

TEST_F(CommonVisuals, TheReactivatorSwitchesItsTargetOffAndOnAgainWhenItsChildrenChange) {
    const auto holder = SceneObject::Create("Holder");
    const auto activator = holder->AddComponent<ChildDependentActivator>();
    const auto counter = SceneObject::Create("Target")->AddComponent<EnableCounter>();
    activator->Target = counter->GetSceneObject();
    // The counter joins an active object and may already have been enabled, so enables are
    // compared with this baseline while Disables starts from 0.
    const int enables = counter->Enables;

    // One change of the holder's children costs the target one full cycle, and it must end up
    // active again.
    const auto child = SceneObject::Create("Child", holder);
    EXPECT_EQ(counter->Disables, 1);
    EXPECT_EQ(counter->Enables, enables + 1);
    EXPECT_TRUE(counter->GetSceneObject()->ActiveSelf());
    Engine::DestroyNow(child);
    EXPECT_EQ(counter->Disables, 2) << "a child that goes changes the set too";
    // The set of children still changes below, so the activator has to cope with the missing
    // target and the count stays at 2.
    activator->Target = nullptr;
    SceneObject::Create("Another", holder);
    EXPECT_EQ(counter->Disables, 2) << "without a target nothing happens";
}

TEST_F(CommonVisuals, TheTerrainBlendSetterHandsEveryShaderTheBlendMapAndItsPlace) {
    const auto map = Make<Engine::Texture>(4, 4);
    const auto object = SceneObject::Create("Ground");
    // Inactive during setup, so the texture and dimensions are in place when activation enables
    // the setter. The globals are read without stepping a frame.
    object->SetActive(false);
    const auto setter = object->AddComponent<TerrainBlendSetter>();
    setter->BlendTexture = map;
    setter->TerrainDimensions = Vector4(184, 184, -92, -92);
    object->SetActive(true);
    const auto& globals = Engine::ShaderProperties::Globals();
    ASSERT_TRUE(globals.FindTexture("_TerrainTex") && globals.FindColor("_TerrainSize"));
    EXPECT_EQ(*globals.FindTexture("_TerrainTex"), map);
    // The four numbers travel as a colour property and must come back unchanged, although they are
    // negative or far above 1.
    EXPECT_EQ(globals.FindColor("_TerrainSize")->ToVector(), Vector4(184, 184, -92, -92));
}

TEST_F(CommonVisuals, ASpriteSheetRunsFromTheTopLeftAndWraps) {
    const auto tile = SceneObject::Create("Sheet")->AddComponent<UVAnimationTile>();
    tile->UvTileX = 4;
    tile->UvTileY = 2;
    // Four columns by two rows make 8 tiles. The expected values fit 30 tiles a second: 0.2 s
    // gives tile 6, and 8/30 s gives 8, which wraps to 0.
    for (const auto& [seconds, expected] : std::vector<std::pair<double, int>>{{0, 0}, {0.2, 6}, {8.0 / 30, 0}})
        EXPECT_EQ(tile->TileAt(seconds), expected) << seconds;
    tile->UvTileX = 0;
    EXPECT_EQ(tile->TileAt(1), 0) << "a sheet without tiles shows none and divides by nothing";

    // On a renderer it shows the tile of the time on a copy of the renderer's material, which goes with it.
    const auto shared = Engine::Material::Default()->Copy();
    const auto renderer = SceneObject::Create("Drawn Sheet")->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    const auto drawn = renderer->GetSceneObject()->AddComponent<UVAnimationTile>();
    drawn->UvTileX = 4;
    drawn->UvTileY = 2;
    StepFrames(1);
    // Steps on until tile 6 or 7 shows, where both column and row affect the offset. The bound of
    // 60 frames ends the loop if the index never gets there.
    for (int frame = 0; frame < 60 && drawn->TileAt(Engine::Time::Now()) < 6; ++frame) StepFrames(1);
    const auto copy = renderer->SharedMaterial();
    ASSERT_TRUE(copy && copy != shared);
    // The offset is compared with the tile of the current time, so no frame may be stepped between
    // this read and the checks.
    const int index = drawn->TileAt(Engine::Time::Now());
    ASSERT_GE(index, 6) << "a tile of the second row, in neither of the first two columns";
    EXPECT_EQ(copy->GetTextureScale(Engine::Material::MainTextureName), Vector2(0.25f, 0.5f));
    // Offsets count from the bottom and tiles from the top, so row 0 sits at 0.5 and row 1 at 0.
    // Index 6 is column 6 % 4 = 2 in row 6 / 4 = 1, which gives (0.5, 0).
    EXPECT_EQ(copy->GetTextureOffset(Engine::Material::MainTextureName),
              Vector2(0.25f * static_cast<float>(index % 4), 0.5f - 0.5f * static_cast<float>(index / 4)));
    EXPECT_EQ(shared->GetTextureScale(Engine::Material::MainTextureName), Vector2(1)) << "the shared one is left";
    // The renderer is left without a material afterwards; it does not go back to the shared one.
    Engine::DestroyNow(drawn);
    EXPECT_FALSE(renderer->SharedMaterial());
}

TEST_F(CommonVisuals, ScrolledOffsetsKeepTheirFractionTowardsZero) {
    Vector2 offset(0);
    std::vector<float> seen;
    for (int second = 0; second < 4; ++second) {
        // Each step takes off 0.3 and wraps: -0.3, -0.6, -0.9, then -1.2, which becomes -0.2. The
        // fraction keeps its sign; rounding down would give 0.7 on the first step already.
        offset = UVAnimationScroll::WrapVector(offset + Vector2(-0.3f, 0));
        seen.push_back(offset.x);
    }
    EXPECT_THAT(seen, testing::Pointwise(testing::FloatNear(1e-5f), std::vector<float>{-0.3f, -0.6f, -0.9f, -0.2f}));

    // On a renderer it moves its texture on a copy of the renderer's material, by its speed a second.
    const auto shared = Engine::Material::Default()->Copy();
    const auto renderer = SceneObject::Create("Belt")->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    const auto scroll = renderer->GetSceneObject()->AddComponent<UVAnimationScroll>();
    scroll->UVScrollSpeed = Vector2(0.5f, -0.25f);
    StepFrames(1);
    const auto copy = renderer->SharedMaterial();
    ASSERT_TRUE(copy && copy != shared);
    const Vector2 before = copy->GetTextureOffset(Engine::Material::MainTextureName);
    // The first frame may have scrolled the copy already, hence the difference from an earlier
    // reading. Moves of 0.5 and -0.25 stay short of a whole unit, so no wrap falls between the two
    // readings.
    StepSeconds(1);
    const Vector2 moved = copy->GetTextureOffset(Engine::Material::MainTextureName) - before;
    EXPECT_NEAR(moved.x, 0.5f, 1e-3f);
    EXPECT_NEAR(moved.y, -0.25f, 1e-3f);
    EXPECT_EQ(shared->GetTextureOffset(Engine::Material::MainTextureName), Vector2(0)) << "the shared one is left";
    Engine::DestroyNow(scroll);
    EXPECT_FALSE(renderer->SharedMaterial());
}

// The switcher must keep the material from before the first switch. If the second switch recorded
// what the renderer shows by then, it would store the replacement, and switching back would change
// nothing.
TEST_F(CommonVisuals, SwitchingTwiceGivesEveryRendererItsOwnMaterialBack) {
    const auto target = SceneObject::Create("Building");
    const auto own = Engine::Material::Default()->Copy();
    const auto renderer = SceneObject::Create("Hull", target)->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(own);
    const auto switcher = SceneObject::Create("Switcher")->AddComponent<AnimatableMaterialSwitcher>();
    switcher->ReplaceMaterial = Engine::Material::Default()->Copy();
    // The target has no renderer itself; the one to switch sits on its child.
    switcher->Target = target;
    switcher->Initialize();

    switcher->SetMaterialSwitched();
    switcher->SetMaterialSwitched();
    EXPECT_EQ(renderer->SharedMaterial(), switcher->ReplaceMaterial);
    switcher->ToggleMaterialSwitched();
    EXPECT_EQ(renderer->SharedMaterial(), own);
}

// Several targets each get a switcher of their own; the colour and transparency go to the one shared replacement, so
// that every switched renderer shows them, and a transparency that changes by less than the float tolerance is left.
TEST_F(CommonVisuals, EachTargetOfTheListIsSwitchedAndTheReplacementTakesTheColourAndTransparency) {
    // Each renderer gets a copy of its own, so a material given back to the wrong one would not
    // compare equal.
    const auto renderer = [](const char* name) {
        const auto part = SceneObject::Create(name)->AddComponent<Engine::MeshRenderer>();
        part->SetSharedMaterial(Engine::Material::Default()->Copy());
        return part;
    };
    const auto hull = renderer("Hull"), wing = renderer("Wing"), other = renderer("Other");
    const auto own = hull->SharedMaterial();
    const auto switcher = SceneObject::Create("Switcher")->AddComponent<AnimatableMaterialSwitcher>();
    switcher->ReplaceMaterial = Engine::Material::Default()->Copy();
    switcher->TargetList = {hull->GetSceneObject(), wing->GetSceneObject()};
    switcher->Target = other->GetSceneObject();
    switcher->Initialize();
    switcher->SetChangeMaterial(true);
    EXPECT_EQ(hull->SharedMaterial(), switcher->ReplaceMaterial);
    EXPECT_EQ(wing->SharedMaterial(), switcher->ReplaceMaterial);
    EXPECT_NE(other->SharedMaterial(), switcher->ReplaceMaterial) << "the list wins over the single target";

    switcher->SetColor(Engine::Color::Red);
    EXPECT_EQ(switcher->ReplaceMaterial->GetColor("_MainColor"), Engine::Color::Red);
    switcher->SetTransparency(0.5f);
    EXPECT_EQ(switcher->ReplaceMaterial->GetFloat(AnimatableMaterialSwitcher::TRANSPARENCY_PROPERTY), 0.5f);
    // Written past the switcher, so that a write by the next call would show: it would replace
    // 0.25.
    switcher->ReplaceMaterial->SetFloat(AnimatableMaterialSwitcher::TRANSPARENCY_PROPERTY, 0.25f);
    // The next float above 0.5 is only about 6e-8 away. The comparison has to be with the 0.5 last
    // given to the switcher; against the material's 0.25 the change would be large and be written.
    switcher->SetTransparency(std::nextafter(0.5f, 1.0f));
    EXPECT_EQ(switcher->ReplaceMaterial->GetFloat(AnimatableMaterialSwitcher::TRANSPARENCY_PROPERTY), 0.25f)
        << "no change beyond the tolerance, no write";

    switcher->SetChangeMaterial(false);
    EXPECT_EQ(hull->SharedMaterial(), own);
}

// A hologram gives every picture below it, shown or not, its material and keeps that material's morph and
// transparency; with an animation it swaps once and plays it, and swaps again when its children change.
TEST_F(CommonVisuals, AHologramGivesEveryPictureBelowItItsMaterialOnceAndAgainForNewChildren) {
    const auto hologram = SceneObject::Create("Hologram");
    hologram->SetActive(false);
    const auto swapper = hologram->AddComponent<UIHoloMaterialSwapper>();
    swapper->MaterialToSwap = Engine::Material::Default()->Copy();
    swapper->MorphAmount = 0.25f;
    swapper->TransparencyAmount = 0.5f;
    swapper->Animation = hologram->AddComponent<Engine::Animator>();
    // Switched off first, so finding it enabled later shows that the swapper started it.
    swapper->Animation->SetEnabled(false);
    const auto picture = [&](const char* name, bool active) {
        const auto object = SceneObject::Create(name, hologram);
        object->SetActive(active);
        return object->AddComponent<Engine::CanvasImage>();
    };
    const auto shown = picture("Shown", true);
    const auto hidden = picture("Hidden", false);
    hologram->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(shown->GetMaterial(), swapper->MaterialToSwap);
    EXPECT_EQ(hidden->GetMaterial(), swapper->MaterialToSwap);
    EXPECT_TRUE(swapper->Animation->Enabled());
    EXPECT_EQ(swapper->MaterialToSwap->GetFloat("_MorphAmt"), 0.25f);
    EXPECT_EQ(swapper->MaterialToSwap->GetFloat("_TransparencyAmt"), 0.5f);

    // The cleared material is a marker: a swap repeated every frame would fill it in again.
    shown->SetMaterial(nullptr);
    swapper->MorphAmount = 0.75f;
    StepFrames(1);
    EXPECT_EQ(shown->GetMaterial(), nullptr) << "swapped once";
    EXPECT_EQ(swapper->MaterialToSwap->GetFloat("_MorphAmt"), 0.75f) << "followed every frame";
    // A new child sets off a swap of the whole set, so the picture cleared above gets its material
    // back too.
    const auto late = picture("Late", true);
    StepFrames(1);
    EXPECT_EQ(late->GetMaterial(), swapper->MaterialToSwap);
    EXPECT_EQ(shown->GetMaterial(), swapper->MaterialToSwap);
}

TEST_F(CommonVisuals, ListedCamerasAreSwitchedOffAndOnlyTheyComeBack) {
    const auto listed = SceneObject::Create("PanoramaCamera")->AddComponent<Engine::Camera>();
    const auto other = SceneObject::Create("Other")->AddComponent<Engine::Camera>();
    // Off before the disabler exists and not on its list, so the restore must not turn this camera
    // on.
    other->SetEnabled(false);
    const auto disabler = SceneObject::Create("Disabler")->AddComponent<DisableListedCameras>();
    // The second name matches no object made here; it has to be passed over while the first still
    // takes effect.
    disabler->CameraNames = {"PanoramaCamera", "NoSuchObject"};
    StepFrames();
    EXPECT_FALSE(listed->Enabled());
    Engine::Destroy(disabler->GetSceneObject());
    StepFrames();
    EXPECT_TRUE(listed->Enabled());
    EXPECT_FALSE(other->Enabled());
}

// The cameras cover three cases: listed and on, unlisted and on, unlisted and already off. Once
// switched, the last two look the same, so the disabler has to remember which one it turned off.
TEST_F(CommonVisuals, EveryCameraNotListedIsSwitchedOffAndOnlyThoseComeBack) {
    const auto listed = SceneObject::Create("SectorCamera")->AddComponent<Engine::Camera>();
    const auto other = SceneObject::Create("BaseCamera")->AddComponent<Engine::Camera>();
    const auto off = SceneObject::Create("MapCamera")->AddComponent<Engine::Camera>();
    off->SetEnabled(false);
    const auto disabler = SceneObject::Create("Disabler")->AddComponent<DisableCamerasNotListed>();
    disabler->CameraNames = {"SectorCamera"};
    StepFrames();
    EXPECT_TRUE(listed->Enabled());
    EXPECT_FALSE(other->Enabled());
    EXPECT_FALSE(off->Enabled());

    Engine::Destroy(disabler->GetSceneObject());
    StepFrames();
    EXPECT_TRUE(other->Enabled()) << "it switched it off";
    EXPECT_FALSE(off->Enabled()) << "it was off before";
    EXPECT_TRUE(listed->Enabled());
}

TEST_F(CommonVisuals, ASceneTakesItsLightAndFogWhileItsSettingsAreEnabledAndGivesThePreviousBack) {
    auto& lighting = Engine::RenderSettings::Active();
    // Known values to go back to. Ambient and FogKind are not set here, so the Flat and Linear
    // expected at the end are what they held beforehand.
    lighting.AmbientColor = Engine::Color::Red;
    lighting.Fog = false;
    lighting.FogStart = 5;
    lighting.FogEnd = 50;
    const auto object = SceneObject::Create("Lighting");
    // Enabling applies the settings at once, without a frame, so they have to be filled in first.
    object->SetActive(false);
    const auto controller = object->AddComponent<RenderSettingsController>();
    controller->Settings = {.AmbientLightColor = Engine::Color::Blue,
                            .AmbientMode = Engine::AmbientMode::Gradient,
                            .FogMode = Engine::FogMode::Exponential,
                            .FogEnabled = true,
                            .FogColor = Engine::Color::Black,
                            .FogStart = 10,
                            .FogEnd = 90};
    object->SetActive(true);
    EXPECT_EQ(lighting.AmbientColor, Engine::Color::Blue);
    EXPECT_EQ(lighting.Ambient, Engine::AmbientMode::Gradient);
    EXPECT_EQ(lighting.FogKind, Engine::FogMode::Exponential);
    EXPECT_TRUE(lighting.Fog);
    EXPECT_EQ(lighting.FogColor, Engine::Color::Black);
    EXPECT_EQ(lighting.FogStart, 10);
    EXPECT_EQ(lighting.FogEnd, 90);

    // Disabling the component is enough to restore the old values; its object stays active.
    controller->SetEnabled(false);
    EXPECT_EQ(lighting.AmbientColor, Engine::Color::Red);
    EXPECT_EQ(lighting.Ambient, Engine::AmbientMode::Flat);
    EXPECT_EQ(lighting.FogKind, Engine::FogMode::Linear);
    EXPECT_FALSE(lighting.Fog);
    EXPECT_EQ(lighting.FogStart, 5);
    EXPECT_EQ(lighting.FogEnd, 50);
}

TEST_F(CommonVisuals, ABuildingsEffectsGlowOnTheirOwnMaterialAndSpawnOrToggleByIndex) {
    const auto shared = Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Lit));
    const auto glowing = SceneObject::Create("Reactor");
    const auto renderer = glowing->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    const auto building = SceneObject::Create("Building");
    const auto effects = building->AddComponent<BuildingVFXController>();
    effects->SetTarget(glowing);
    effects->PowerOn = 0.75f;
    // PowerOn is a plain field, so its value is checked on the material only after the component
    // has had frames to run.
    StepFrames();
    ASSERT_NE(renderer->SharedMaterial(), shared) << "a copy of its own";
    EXPECT_FLOAT_EQ(renderer->SharedMaterial()->GetFloat("_PowerOn"), 0.75f);
    EXPECT_NE(shared->GetFloat("_PowerOn"), 0.75f) << "the shared material is left alone";

    const auto spark = SceneObject::Create("Spark");
    const auto socket = SceneObject::Create("Socket", building);
    const auto lamp = SceneObject::Create("Lamp", building);
    const auto smoke = SceneObject::Create("Smoke", building)->AddComponent<Engine::ParticleSystem>();
    effects->Parents = {socket->GetTransform()};
    effects->SpawnObjects = {spark};
    effects->ToggleObjects = {lamp};
    effects->EmbeddedParticles = {smoke};
    // The toggles are checked against whatever state the particle system starts in.
    const bool smoking = smoke->IsEmitting();
    // One index below the range and one just past the end of the one-entry lists.
    for (const int index : {-1, 1}) {
        effects->SpawnObject(index);
        effects->ToggleObject(index);
        effects->ToggleParticle(index);
    }
    EXPECT_EQ(socket->GetTransform()->ChildCount(), 0) << "an index outside the lists does nothing";
    EXPECT_TRUE(lamp->ActiveSelf());
    EXPECT_EQ(smoke->IsEmitting(), smoking);

    effects->SpawnObject(0);
    effects->ToggleObject(0);
    effects->ToggleParticle(0);
    EXPECT_EQ(socket->GetTransform()->ChildCount(), 1);
    EXPECT_FALSE(lamp->ActiveSelf());
    EXPECT_NE(smoke->IsEmitting(), smoking);
    effects->ToggleObject(0);
    effects->ToggleParticle(0);
    EXPECT_TRUE(lamp->ActiveSelf());
    EXPECT_EQ(smoke->IsEmitting(), smoking);

    Engine::DestroyNow(effects);
    EXPECT_FALSE(renderer->SharedMaterial()) << "its copy goes with it";
}

// The controller is given a container and finds the switcher beneath it. Calls made before there
// is one must have no effect, and must not keep a later call from finding it.
TEST_F(CommonVisuals, AFleetsMaterialSwapGoesToTheSwitcherUnderItsContainerOnceThereIsOne) {
    const auto container = SceneObject::Create("Fleet");
    const auto own = Engine::Material::Default()->Copy();
    const auto renderer = SceneObject::Create("Hull", container)->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(own);
    const auto swap = SceneObject::Create("Swap")->AddComponent<FleetMaterialSwapController>();
    swap->ContainerGameObject = container;
    swap->ToggleMaterialSwap();
    swap->SetMaterialSwitched();
    EXPECT_EQ(renderer->SharedMaterial(), own) << "no switcher yet: nothing";

    const auto holder = SceneObject::Create("Look", container);
    // This object is never activated, so the search has to include inactive objects.
    holder->SetActive(false);
    const auto switcher = holder->AddComponent<AnimatableMaterialSwitcher>();
    switcher->ReplaceMaterial = Engine::Material::Default()->Copy();
    switcher->Target = renderer->GetSceneObject();
    switcher->Initialize();
    // Each step starts from the state the last one left. Setting twice keeps the hull switched and
    // the toggle takes it back; unswitching then changes nothing, the next toggle switches it
    // again and the last call restores it.
    const struct {
        void (FleetMaterialSwapController::*call)();
        bool switched;
    } steps[] = {
        {&FleetMaterialSwapController::SetMaterialSwitched, true},
        {&FleetMaterialSwapController::SetMaterialSwitched, true},
        {&FleetMaterialSwapController::ToggleMaterialSwap, false},
        {&FleetMaterialSwapController::SetMaterialUnswitched, false},
        {&FleetMaterialSwapController::ToggleMaterialSwap, true},
        {&FleetMaterialSwapController::SetMaterialUnswitched, false},
    };
    int step = 0;
    for (const auto& each : steps) {
        ((*swap).*each.call)();
        EXPECT_EQ(renderer->SharedMaterial(), each.switched ? switcher->ReplaceMaterial : own) << "step " << step++;
    }
}

}  // namespace
}  // namespace Brask
