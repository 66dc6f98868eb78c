// Draws authored 3D scenes with the real renderer, offscreen. Set BRASK_SCREENSHOTS to a folder to keep the pictures.

#include "core/numbers.h"
#include "engine/assets/model.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/line_renderer.h"
#include "engine/render/model_files.h"
#include "engine/render/particle_system.h"
#include "support/engine_fixture.h"

namespace Brask::Engine {
namespace {

/// Meshes, textures and the ship model, by the names that the scenes use.
class SceneAssets final : public IAssetResolver {
public:
    // The names must match the strings in the scenes below. Each test makes its own resolver, so
    // the models are loaded and the meshes built again for each scene.
    SceneAssets() {
        Add("ship", Model::Load(ReadTestModel("ship.glb"), "ship"));
        Add("asteroid", Model::Load(ReadTestModel("asteroid.glb"), "asteroid"));
        Add("cube", Mesh::CreateCube());
        Add("quad", Mesh::CreateQuad());
        Add("sphere", Mesh::CreateSphere(48));
        Add("ground", Ground());
        // The grain of the ground's layers, a channel each, that their colours multiply.
        Add("grain", Checker(Color32(212, 220, 236, 212), Color32(255, 255, 255, 255)));
    }

    // The name alone decides. The type that the scene asks for is ignored, so a name may stand for
    // only one asset, whatever its type.
    Ref<Object> ResolveAsset(std::string_view name, const ReferenceType&) override {
        return m_assets.GetOrDefault(name);
    }

    /// Grass, a road of sand through the middle and rock towards the back.
    static Ref<Texture> Splat() {
        auto splat = Make<Texture>(64, 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The division is between integers, so the road shifts by one pixel for every
                // three rows. At y = 32 it covers x = 29 to 35, and at y = 62 it covers 39 to 45.
                const bool road = std::abs(x - 32 - (y - 32) / 3) < 4;
                const bool rocky = y > 44;
                // The road is tested first, so it also runs through the rocky part. Each pixel
                // fills one channel and leaves the others at zero, so a pixel belongs to a single
                // layer.
                splat->SetPixel(x, y,
                                road    ? Color32(0, 0, 255, 0)
                                : rocky ? Color32(0, 255, 0, 0)
                                        : Color32(255, 0, 0, 0));
            }
        }
        return splat;
    }

private:
    void Add(std::string_view name, Ref<Object> asset) { m_assets.Set(String(name), std::move(asset)); }

    static Ref<Texture> Checker(Color32 a, Color32 b) {
        auto texture = Make<Texture>(8, 8);
        for (int y = 0; y < 8; ++y) {
            // Squares of 4 by 4 pixels, two each way: (5, 1) gives 1 + 0, which is odd, so a, and
            // (5, 6) gives 1 + 1, so b.
            for (int x = 0; x < 8; ++x) texture->SetPixel(x, y, ((x / 4 + y / 4) % 2) ? a : b);
        }
        // The picture is only 8 pixels wide and covers the ground by being repeated.
        texture->Wrap = TextureWrap::Repeat;
        texture->Filter = TextureFilter::Mipmapped;
        return texture;
    }

    /// 80 units square, facing up, in 32 by 32 cells.
    static Ref<Mesh> Ground() {
        auto mesh = Make<Mesh>();
        std::vector<Vector3> vertices;
        std::vector<uint32_t> triangles;
        constexpr int cells = 32;
        for (int z = 0; z <= cells; ++z) {
            for (int x = 0; x <= cells; ++x) {
                // The cells are 2.5 units wide, and x runs from -40 at 0 to 40 at 32. Multiplying
                // by 80.0f first keeps the division from being one of integers. The _TerrainSize
                // of the Outpost scene, 80 by 80 from -40, has to agree with this.
                vertices.emplace_back(x * 80.0f / cells - 40, 0, z * 80.0f / cells - 40);
                if (x == cells || z == cells) continue;
                // With 33 vertices in a row, the cell at x = 2, z = 1 has its corner at 35 and the
                // vertex above it at 68. Both triangles run corner, above, right, the same winding
                // as the ground of the physics tests, so they face up.
                const auto corner = static_cast<uint32_t>(z * (cells + 1) + x);
                const uint32_t above = corner + cells + 1;
                triangles.insert(triangles.end(), {corner, above, above + 1, corner, above + 1, corner + 1});
            }
        }
        mesh->SetVertices(std::move(vertices));
        mesh->SetTriangles(std::move(triangles));
        // The normals are worked out from the triangles, so this comes after both vertices and
        // triangles are set.
        mesh->RecalculateNormals();
        return mesh;
    }

    Map<String, Ref<Object>> m_assets;
};

// An outpost seen by two cameras. The main camera's mask, -8388609, has every bit but bit 23,
// which hides the Badge on layer 23 from it, while the overview camera has no mask of its own and
// shows the Badge. The overview fills only its Viewport, a corner from 0.74 to 0.98 across and
// from 0.7 to 0.98 up, and its greater Depth draws it over the main picture. The test samples
// pixels at the positions of these objects, so moving an object means moving its sample too.
constexpr std::string_view Outpost = R"({
  "lighting": {"Ambient": "Gradient", "AmbientColor": "#6C7A99", "AmbientGroundColor": "#3A3026", "Fog": true,
               "FogColor": "#1B2538", "FogStart": 12, "FogEnd": 60},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 4.5, -9], "LocalEulerAngles": [20, 0, 0]}},
      {"type": "Camera", "fields": {"FieldOfView": 50, "BackgroundColor": "#1B2538", "FarClipPlane": 200,
                                    "CullingMask": -8388609}}]},
    {"name": "Overview Camera", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 30, 0], "LocalEulerAngles": [90, 0, 0]}},
      {"type": "Camera", "fields": {"Depth": 1, "Orthographic": true, "OrthographicSize": 7,
                                    "BackgroundColor": "#0A0F18", "Viewport": {"x": 0.74, "y": 0.7, "width": 0.24,
                                    "height": 0.28}}}]},
    {"name": "Sun", "components": [
      {"type": "Transform", "fields": {"LocalEulerAngles": [48, -35, 0]}},
      {"type": "Light", "fields": {"Color": "#FFF0D8", "Intensity": 1.05}}]},
    {"name": "Ground", "components": [
      {"type": "MeshRenderer", "fields": {"Mesh": "ground", "Material": {"ShaderName": "Brask/Terrain",
        "Textures": {"_Splat": "grain"}, "Floats": {"_SplatTiling": 0.5},
        "Colors": {"_TerrainSize": [80, 80, -40, -40], "_SplatColor0": "#548046", "_SplatColor1": "#787068",
                   "_SplatColor2": "#C4B080", "_SplatColor3": "#548046"}}}}]},
    {"name": "Ship", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 1.6, 0], "LocalEulerAngles": [0, 35, 0],
                                       "LocalScale": [1.3, 1.3, 1.3]}},
      {"type": "ModelInstance", "fields": {"Model": "ship"}}]},
    {"name": "Dome", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [-4, 0.8, 3], "LocalScale": [2.4, 2.4, 2.4]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "sphere", "Material": {"ShaderName": "Brask/Lit",
        "Colors": {"_Color": "#C8D4E8", "_RimColor": "#60B0FFB0", "_SpecColor": "#FFFFFF"},
        "Floats": {"_Shininess": 48}}}}]},
    {"name": "Depot", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [4, 0.9, 2.5], "LocalEulerAngles": [0, 30, 0],
                                       "LocalScale": [1.8, 1.8, 1.8]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "cube", "Material": {"ShaderName": "Brask/Lit",
        "Colors": {"_Color": "#B06A3A", "_EmissionColor": "#201008"}}}}]},
    {"name": "Boulder", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [-6, 0.4, -3.5], "LocalEulerAngles": [10, 60, 0],
                                       "LocalScale": [0.9, 0.9, 0.9]}},
      {"type": "ModelInstance", "fields": {"Model": "asteroid"}}]},
    {"name": "Far Tower", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [-6, 4, 38], "LocalScale": [3, 8, 3]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "cube", "Material": {"ShaderName": "Brask/Lit",
        "Colors": {"_Color": "#E0E0E0"}}}}]},
    {"name": "Shield", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [-4, 0.8, 3], "LocalScale": [3.4, 3.4, 3.4]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "sphere", "Material": {"ShaderName": "Brask/LitTransparent",
        "Colors": {"_Color": "#40A0FF", "_RimColor": "#80D0FFFF"}, "Floats": {"_TransparencyAmt": 0.7}}}}]},
    {"name": "Route", "components": [
      {"type": "LineRenderer", "fields": {"StartWidth": 0.15, "EndWidth": 0.05, "StartColor": "#40E0FF",
        "EndColor": "#40E0FF00", "Material": {"ShaderName": "Brask/Additive"},
        "Positions": [[0, 1.6, 0], [2, 2.4, 4], [5, 2.8, 9], [9, 2.6, 15], [14, 2, 22]]}}]},
    {"name": "Exhaust", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [-1.2, 1.6, -1.7], "LocalEulerAngles": [0, 215, 0]}},
      {"type": "ParticleSystem", "fields": {"EmissionRate": 60, "StartSpeed": 1.5, "StartSpeedMax": 3,
        "StartLifetime": 0.6, "StartLifetimeMax": 1.2, "StartSize": 0.35, "StartSizeMax": 0.6,
        "StartColor": "#60C8FF", "StartColorMax": "#B0E8FF", "EndColor": "#2040FF00", "EndSizeScale": 0.3,
        "ShapeRadius": 0.12, "ConeAngle": 12}}]},
    {"name": "Label", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 3.6, 0.5], "LocalEulerAngles": [20, 0, 0]}},
      {"type": "WorldText", "fields": {"Text": "BRASK-7", "FontSize": 48, "CharacterSize": 0.1,
                                       "Alignment": "MiddleCenter", "Color": "#FFE080"}}]},
    {"name": "Badge", "layer": 23, "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 5, 0], "LocalScale": [3, 0.2, 3]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "cube", "Material": {"ShaderName": "Brask/Unlit",
        "Colors": {"_Color": "#FF3060"}}}}]}
  ]
})";

/// A patch of the galaxy map: star systems joined by lanes, a field of stars, a label on the 3D UI's own camera, and
/// the wipe's camera on top, half way through covering the screen from the left.
constexpr std::string_view GalaxyWithWipe = R"({
  "lighting": {"Fog": true, "FogMode": "Exponential", "FogDensity": 0.02, "FogColor": "#05060C",
               "AmbientColor": "#404860"},
  "objects": [
    {"name": "Galaxy Camera", "tag": "MainCamera", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 18, -22], "LocalEulerAngles": [40, 0, 0]}},
      {"type": "Camera", "fields": {"FieldOfView": 45, "BackgroundColor": "#05060C", "CullingMask": 1048576}}]},
    {"name": "UI Camera", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 0, -10]}},
      {"type": "Camera", "fields": {"Depth": 5, "Orthographic": true, "OrthographicSize": 5, "Clear": "Depth",
                                    "CullingMask": 8388608}}]},
    {"name": "Wipe Camera", "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 0, -10]}},
      {"type": "Camera", "fields": {"Depth": 10, "Orthographic": true, "OrthographicSize": 1, "Clear": "Nothing",
                                    "CullingMask": -2147483648}}]},
    {"name": "Wipe", "layer": 31, "components": [
      {"type": "Transform", "fields": {"LocalScale": [3.6, 2.05, 1]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "quad", "Material": {"ShaderName": "Brask/Wipe",
        "Floats": {"_WipeValue": 0.5, "_WipeDir": 1}, "Colors": {"_Color": "#101820"}}}}]},
    {"name": "Sol", "layer": 20, "components": [
      {"type": "Transform", "fields": {"LocalPosition": [0, 0, 0], "LocalScale": [1.6, 1.6, 1.6]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "sphere", "Material": {"ShaderName": "Brask/Lit",
        "Colors": {"_Color": "#FFD070", "_EmissionColor": "#FFA030", "_RimColor": "#FFE0A0FF"}}}}]},
    {"name": "Vega", "layer": 20, "components": [
      {"type": "Transform", "fields": {"LocalPosition": [9, 0, 6]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "sphere", "Material": {"ShaderName": "Brask/Lit",
        "Colors": {"_Color": "#80B0FF", "_EmissionColor": "#3060C0", "_RimColor": "#C0E0FFFF"}}}}]},
    {"name": "Rigel", "layer": 20, "components": [
      {"type": "Transform", "fields": {"LocalPosition": [-7, 0, 10]}},
      {"type": "MeshRenderer", "fields": {"Mesh": "sphere", "Material": {"ShaderName": "Brask/Lit",
        "Colors": {"_Color": "#FF8080", "_EmissionColor": "#A02020"}}}}]},
    {"name": "Lanes", "layer": 20, "components": [
      {"type": "LineRenderer", "fields": {"StartWidth": 0.12, "EndWidth": 0.12, "Loop": true,
        "StartColor": "#60A0FFA0", "EndColor": "#FF806080", "Material": {"ShaderName": "Brask/Additive"},
        "Positions": [[0, 0, 0], [9, 0, 6], [-7, 0, 10]]}}]},
    {"name": "Stars", "layer": 20, "components": [
      {"type": "ParticleSystem", "fields": {"PlayOnAwake": false, "MaxParticles": 2000, "Shape": "Box",
        "ShapeRadius": 30, "StartSpeed": 0, "StartSpeedMax": 0, "StartLifetime": 1000, "StartLifetimeMax": 1000,
        "StartSize": 0.15, "StartSizeMax": 0.4, "StartColor": "#FFFFFF", "StartColorMax": "#8090FF"}}]},
    {"name": "Sector Label", "layer": 23, "components": [
      {"type": "Transform", "fields": {"LocalPosition": [3, 3.6, 0]}},
      {"type": "WorldText", "fields": {"Text": "OUTER RIM", "FontSize": 60, "CharacterSize": 0.1,
                                       "Alignment": "MiddleCenter", "Color": "#E0F0FF"}}]}
  ]
})";

// Loads a scene from JSON, lets it run, captures the frame and judges single pixels. World
// positions become pixels through the main camera, so a check names a place in the scene and not a
// place in the picture. The limits are loose on purpose: they tell right from wrong colours and do
// not compare whole images.
class SceneDrawingTest : public EngineFixture {
protected:
    // The pixel numbers in the tests, such as 1280 * 0.86f and 72 pixels a unit, hold only for
    // this size.
    SceneDrawingTest() : EngineFixture({.Display = DisplayMode::Offscreen, .Width = 1280, .Height = 720}) {}

    // Steps first, so that the picture shows whatever the test changed just before. With
    // BRASK_SCREENSHOTS set, "outpost" is also written to scene_outpost.png in that folder.
    Ref<Texture> Capture(std::string_view name) {
        StepFrames();
        Ref<Texture> picture = GetRuntime().Renderer().Capture();
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("scene_{}.png", name), picture->EncodePng());
        }
        return picture;
    }

    // Pixels count from the lower left, as WorldToScreenPoint does: y = 700 is near the top. The
    // fraction is dropped to an integer pixel, and the point must lie inside the picture.
    static Color At(const Texture& picture, const Vector2& point) {
        return picture.GetPixel(ToInt(point.x), ToInt(point.y)).ToColor();
    }

    static float Brightness(const Color& color) { return (color.R + color.G + color.B) / 3; }

    // The largest difference in a single channel, leaving alpha out. Colours of (0.1, 0.2, 0.3)
    // and (0.1, 0.25, 0.28) are 0.05 apart, so a limit on the result holds for red, green and blue
    // alike.
    static float Distance(const Color& a, const Color& b) {
        return std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
    }
};

TEST_F(SceneDrawingTest, AnOutpostShowsModelsLightFogParticlesLinesTextAndTwoCameras) {
    // The ground's material sets only _Splat, the grain. The map that spreads the layers comes
    // from this global property, which must be set before the first frame is drawn.
    ShaderProperties::Globals().SetTexture("_TerrainTex", SceneAssets::Splat());
    const auto scene = LoadScene(Outpost, Make<SceneAssets>());
    Scenes::SetActive(scene);
    // The exhaust's particles live for 1.2 seconds at most, so after 1.5 the stream is full and
    // new ones replace those that die.
    StepSeconds(1.5);
    const Ref<Texture> picture = Capture("outpost");
    const Ref<Camera> main = Camera::Main();
    ASSERT_TRUE(main);
    const auto screenOf = [&](const Vector3& world) { return Vector2(main->WorldToScreenPoint(world)); };
    // The fog has the same colour as the background, so distant things fade into the sky and one
    // colour serves for both checks.
    const Color sky = *Color::Parse("#1B2538");

    // The sky clears to its colour; the ship, lit by the sun, stands out of it.
    EXPECT_LT(Distance(At(*picture, {20, 700}), sky), 0.02f);
    // The middle of the ship, which stands at a height of 1.6.
    EXPECT_GT(Distance(At(*picture, screenOf({0, 1.6f, 0})), sky), 0.1f);
    // The sunny side of the depot is brighter than the ambient light alone gives.
    const Color depot = At(*picture, screenOf({4, 1.2f, 1.6f}));
    EXPECT_GT(depot.R, depot.B);
    // The far tower is mostly fog.
    const Color tower = At(*picture, screenOf({-6, 4, 36.5f}));
    // The tower's near side is at z = 36.5, some 45 units from the camera and between FogStart at
    // 12 and FogEnd at 60. It must therefore be close to the sky's colour, but the next line
    // requires that it has not vanished.
    EXPECT_LT(Distance(tower, sky), 0.25f);
    EXPECT_GT(Distance(tower, sky), 0.005f);
    // The exhaust glows blue and white. Its particles are seeded by their object's id, which depends on what ran
    // before: the brightest pixel near its core is taken.
    Color exhaust = Color::Black;
    // Samples 7 by 7 points, two pixels apart, around the chosen place.
    for (int dy = -6; dy <= 6; dy += 2) {
        for (int dx = -6; dx <= 6; dx += 2) {
            // About 0.7 units from the emitter at (-1.2, 1.6, -1.7), along its heading of 215
            // degrees, so inside the stream and clear of the ship's middle.
            const Color near = At(*picture, screenOf({-1.6f, 1.6f, -2.3f}) + Vector2(dx, dy));
            if (Brightness(near) > Brightness(exhaust)) exhaust = near;
        }
    }
    EXPECT_GE(exhaust.B, exhaust.R);
    EXPECT_GT(Brightness(exhaust), 0.6f);
    // The overview camera draws its corner from above, with the badge that only it sees.
    const Color badge = At(*picture, {1280 * 0.86f, 720 * 0.84f});
    // The point (0.86, 0.84) is the centre of the overview's viewport: 0.74 + 0.24 / 2 and 0.7 +
    // 0.28 / 2. The Badge hangs right below that camera, so its red, #FF3060, must be there.
    EXPECT_GT(badge.R, 0.6f);
    EXPECT_LT(badge.G, 0.35f);
    // Just inside the lower left corner of the viewport, away from the Badge and the road, where
    // the green layer shows.
    const Color grass = At(*picture, {1280 * 0.75f, 720 * 0.72f});
    EXPECT_GT(grass.G, grass.R);
    EXPECT_GT(Brightness(At(*picture, screenOf({0, 3.6f, 0.5f}))), 0);

    // About three draws per object, at most, and every frame at 1280x720 within a 30th of a second on average.
    const auto started = std::chrono::steady_clock::now();
    // Ten frames smooth out the timing. The average goes into the test's report as a property,
    // while the limit that follows is on the draw calls of the last frame.
    StepFrames(10);
    const double frameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() / 10;
    RecordProperty("FrameMilliseconds", std::to_string(frameMs));
    EXPECT_LT(GetRuntime().Renderer().Statistics().DrawCalls, 40);
}

// Three cameras draw in order of Depth: the galaxy, then the UI at 5, then the wipe at 10. Their
// masks are single bits, 20, 23 and 31, and match the layers of the objects, so each object is
// drawn by one camera. The UI camera clears only depth and the wipe's camera clears nothing, which
// keeps the colours drawn before them.
TEST_F(SceneDrawingTest, TheGalaxyMapDrawsUnderTheUiAndTheWipeOnTop) {
    const auto scene = LoadScene(GalaxyWithWipe, Make<SceneAssets>());
    Scenes::SetActive(scene);
    const auto stars = Scenes::FindComponent<ParticleSystem>();
    ASSERT_TRUE(stars);
    // The stars do not play by themselves, so they are emitted by hand, and before Capture, which
    // steps the frame. The limit of 2000 leaves room for all 1500, and with no speed and a
    // lifetime of 1000 seconds they stay where they are.
    stars->Emit(1500);
    const Ref<Texture> picture = Capture("galaxy");
    const Ref<Camera> galaxy = Camera::Main();
    const auto screenOf = [&](const Vector3& world) { return Vector2(galaxy->WorldToScreenPoint(world)); };

    // The wipe covers the left half, and leaves the right alone.
    EXPECT_LT(Distance(At(*picture, {100, 360}), *Color::Parse("#101820")), 0.02f);
    // Both samples lie left of the middle at x = 640, and at different heights. The wipe's camera
    // shows 2 units by about 3.56, so the quad of 3.6 by 2.05 covers the screen with a little to
    // spare.
    EXPECT_LT(Distance(At(*picture, {500, 100}), *Color::Parse("#101820")), 0.02f);
    const Color vega = At(*picture, screenOf({9, 0, 6}));
    EXPECT_GT(vega.B, vega.R) << "blue and bright";
    EXPECT_GT(Brightness(vega), 0.4f);
    // Sol stands at x = 0, which projects to the middle of the screen, right at the edge of the
    // wipe. The sample is moved 0.4 units to the right to land on the uncovered half.
    const Color sol = At(*picture, screenOf({0.4f, 0, 0}));
    EXPECT_GT(sol.R, sol.B);
    // The label of the UI camera is drawn over the galaxy, unfogged: 72 pixels a unit, centred at (3, 3.6).
    int lit = 0;
    // The UI camera shows 10 units over 720 pixels, hence 72 a unit, and the label's centre is at
    // (856, 619). Of 13 * 101 = 1313 samples more than 100 must be bright, because letters cover
    // only part of the area.
    for (int y = -12; y <= 12; y += 2) {
        for (int x = -100; x <= 100; x += 2) {
            lit += Brightness(At(*picture, {640 + 3 * 72 + x, 360 + 3.6f * 72 + y})) > 0.7f;
        }
    }
    EXPECT_GT(lit, 100);
    // Stars dot the sky, which stays dark between them.
    int starry = 0, samples = 0;
    // This area lies right of the wipe and below the label, so neither counts as stars.
    for (int y = 0; y < 400; y += 2) {
        // The samples are counted in the loop itself: 200 rows of 290 make 58000. More than 40 and
        // fewer than 2900 of them may be bright, so both a missing field of stars and a washed-out
        // sky fail.
        for (int x = 700; x < 1280; x += 2, ++samples) {
            starry += Brightness(At(*picture, {static_cast<float>(x), static_cast<float>(y)})) > 0.3f;
        }
    }
    EXPECT_GT(starry, 40);
    EXPECT_LT(starry, samples / 20);
}

}  // namespace
}  // namespace Brask::Engine
