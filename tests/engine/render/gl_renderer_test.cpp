#include <SDL2/SDL.h>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "support/engine_fixture.h"

namespace Brask::Engine {
namespace {

/// Draws offscreen at 200x100, through a camera that shows one world unit as ten pixels.
class GlRendererTest : public EngineFixture {
protected:
    GlRendererTest() : EngineFixture({.Display = DisplayMode::Offscreen, .Width = 200, .Height = 100}) {
        m_camera->Orthographic = true;
        m_camera->BackgroundColor = Color::Blue;
    }

    template <class T>
    static Ref<T> Place(const Vector3& position) {
        const auto object = SceneObject::Create("thing");
        object->GetTransform()->SetPosition(position);
        return object->AddComponent<T>();
    }

    static Ref<Material> PlaceQuad(const Vector3& position, const Ref<Shader>& shader, const Color& color) {
        const auto quad = Place<MeshRenderer>(position);
        quad->SetMesh(Mesh::CreateQuad());
        quad->SetSharedMaterial(Make<Material>(shader));
        quad->SharedMaterial()->SetMainColor(color);
        return quad->SharedMaterial();
    }

    /// Draws a frame and returns a pixel as "RRGGBB".
    std::string Pixel(int x, int y) {
        StepFrames();
        return GetRuntime().Renderer().Capture()->GetPixel(x, y).ToColor().ToHex(false);
    }

    Ref<Camera> m_camera = Place<Camera>({0, 0, -10});
};

TEST_F(GlRendererTest, DepthCullingAndSortingDecideWhatShows) {
    const auto unlit = Shader::Find("Brask/Unlit");
    PlaceQuad({3, 2, 0}, unlit, Color::Red);
    PlaceQuad({3, 2, 1}, unlit, Color::Green);
    PlaceQuad({3, 2, 2}, nullptr, Color::White);
    EXPECT_EQ(Pixel(130, 70), "FF0000");
    EXPECT_EQ(Pixel(70, 70), "0000FF");

    const auto turnedAway = Place<MeshRenderer>({});
    turnedAway->SetMesh(Mesh::CreateQuad());
    turnedAway->SetSharedMaterial(Make<Material>(unlit));
    turnedAway->GetTransform()->SetEulerAngles({0, 180, 0});
    EXPECT_EQ(Pixel(100, 50), "0000FF");

    const auto white = Make<Sprite>(Texture::White(), Rect(), Vector2(0.5f), 1);
    const auto near = Place<SpriteRenderer>({-3, 0, 0});
    const auto far = Place<SpriteRenderer>({-3, 0, 5});
    near->SetSprite(white);
    far->SetSprite(white);
    far->SetColor(Color::Black.WithAlpha(0.4f));
    EXPECT_EQ(Pixel(70, 50), "FFFFFF");
    far->SetSortingOrder(1);
    EXPECT_EQ(Pixel(70, 50), "999999");
}

// What is blended onto the frame writes its alpha too, which no colour depends on: the frame that is read back and the
// window that shows it stay opaque, in a frame drawn whole and in one drawn again in parts.
TEST_F(GlRendererTest, TheFrameAndTheWindowStayOpaqueWhateverIsBlendedOntoThem) {
    const auto glass = Place<SpriteRenderer>({-3, 0, 0});
    glass->SetSprite(Make<Sprite>(Texture::White(), Rect(), Vector2(0.5f), 1));
    glass->SetColor(Color::Red.WithAlpha(0.4f));
    const auto quad = Place<MeshRenderer>({3, 2, 0});
    quad->SetMesh(Mesh::CreateQuad());
    quad->SetSharedMaterial(Make<Material>(Shader::Find(ShaderNames::UnlitTransparent)));
    quad->SharedMaterial()->SetMainColor(Color::Green.WithAlpha(0.3f));
    for (const char* frame : {"drawn whole", "drawn again in parts"}) {
        StepFrames(3);
        for (const auto& image : {GetRuntime().Renderer().Capture(), GetRuntime().Renderer().CaptureWindow()}) {
            EXPECT_EQ(image->GetPixel(70, 50).A, 255) << frame;
            EXPECT_EQ(image->GetPixel(130, 70).A, 255) << frame;
            EXPECT_EQ(image->GetPixel(70, 50).ToColor().ToHex(false), "660099") << frame;
        }
        quad->GetTransform()->SetPosition({3.05f, 2, 0});
    }
    EXPECT_FALSE(GetRuntime().Renderer().Statistics().Redrawn.empty());
}

TEST_F(GlRendererTest, AMeshRepeatedWithOneMaterialShowsAtEachPoseInFewCalls) {
    const auto shape = Mesh::CreateQuad();
    const auto paint = Make<Material>(Shader::Find("Brask/Unlit"));
    paint->SetMainColor(Color::Red);
    const auto place = [&](const Vector3& position) {
        const auto quad = Place<MeshRenderer>(position);
        quad->SetMesh(shape);
        quad->SetSharedMaterial(paint);
        return quad->GetTransform();
    };
    for (const float x : {-6.0f, -3.0f, 0.0f, 3.0f}) place({x, 0, 0});
    place({0, 3, 0})->SetEulerAngles({0, 180, 0});
    // Mirrored, its triangles run the other way round: it still shows its front.
    place({6, 0, 0})->SetLocalScale({-1, 1, 1});
    for (const int x : {40, 70, 100, 130, 160}) EXPECT_EQ(Pixel(x, 50), "FF0000") << x;
    EXPECT_EQ(Pixel(100, 80), "0000FF") << "the one turned away is culled";
    EXPECT_EQ(Pixel(85, 50), "0000FF");
    EXPECT_EQ(GetRuntime().Renderer().Statistics().DrawCalls, 2) << "one for each handedness";
}

// Small meshes of one material without normals, as world texts are, that follow one another in the frame's order are
// moved into the world by the render world and drawn in one call, and look as they did drawn one by one: back to front,
// a mirrored one still showing its front and one turned away culled.
TEST_F(GlRendererTest, SmallMeshesOfOneMaterialWithoutNormalsAreDrawnAsOneBatch) {
    const auto paint = Make<Material>(Shader::Find(ShaderNames::UnlitTransparent));
    std::vector<Ref<Mesh>> shapes;
    const auto place = [&](const Vector3& position, const Vector3& scale, const Color& color) {
        const auto quad = Place<MeshRenderer>(position);
        shapes.push_back(Mesh::CreateQuad());
        shapes.back()->SetColors(std::vector<Color>(static_cast<size_t>(shapes.back()->VertexCount()), color));
        quad->SetMesh(shapes.back());
        quad->SetSharedMaterial(paint);
        quad->GetTransform()->SetLocalScale(scale);
        return quad->GetTransform();
    };
    place({-3, 0, 2}, Vector3(4), Color::Red);
    place({-2, 0, 1}, Vector3(2), Color::White.WithAlpha(0.5f));
    place({3, 0, 0}, {-2, 2, 2}, Color::Green);
    place({6, 0, 0}, Vector3(2), Color::Yellow)->SetEulerAngles({0, 180, 0});
    const auto picture = [&] {
        std::string pixels;
        for (const int x : {60, 80, 130, 160}) pixels += Pixel(x, 50) + " ";
        return pixels;
    };
    const std::string single = picture();
    EXPECT_EQ(single, "FF0000 FF8080 00FF00 0000FF ");
    EXPECT_EQ(GetRuntime().Renderer().Statistics().DrawCalls, 4) << "a mesh with normals is drawn by itself";
    for (const auto& shape : shapes) shape->SetNormals({});
    EXPECT_EQ(picture(), single);
    EXPECT_EQ(GetRuntime().Renderer().Statistics().DrawCalls, 1);
}

// A map's rig: a perspective camera far out on a tilted pivot, over sprites that lie on the map's plane. They are seen
// from above and from below, and a sprite as wide as its image in world units is small at that distance.
TEST_F(GlRendererTest, SpritesOnAMapPlaneShowUnderATiltedDistantCamera) {
    const auto pivot = SceneObject::Create("pivot");
    pivot->GetTransform()->SetEulerAngles({50, 0, 0});
    const auto rig = Place<Camera>({});
    rig->GetTransform()->SetParent(pivot->GetTransform(), Keep::Local);
    rig->GetTransform()->SetLocalPosition({0, 0, -260});
    rig->FieldOfView = 50;
    rig->FarClipPlane = 3000;
    rig->Depth = 1;
    rig->BackgroundColor = Color::Blue;
    const auto halo = Place<SpriteRenderer>({});
    halo->SetSprite(Make<Sprite>(Texture::White(), Rect(), Vector2(0.5f), 1));
    halo->GetTransform()->SetLocalScale(Vector3(60));
    for (const float facing : {90.0f, -90.0f}) {
        halo->GetTransform()->SetEulerAngles({facing, 0, 0});
        EXPECT_EQ(Pixel(100, 50), "FFFFFF") << "facing " << facing;
        EXPECT_EQ(Pixel(100, 5), "0000FF") << "facing " << facing;
    }
    halo->GetTransform()->SetLocalScale(Vector3(1));
    EXPECT_EQ(Pixel(104, 50), "0000FF");
}

TEST_F(GlRendererTest, ScreenTrianglesAreTexturedClippedAndFollowChanges) {
    const auto texture = Make<Texture>(1, 2, TextureFormat::Alpha8);
    texture->Filter = TextureFilter::Point;
    texture->SetPixel(0, 0, Color::White);
    FrameLoop::Attach(FramePhase::Draw, [&] {
        const Vertex corners[] = {
            {{0, 0, 0}, {0, 0}}, {{0, 40, 0}, {0, 1}}, {{40, 40, 0}, {1, 1}}, {{40, 0, 0}, {1, 0}}};
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        GetRuntime().Renderer().DrawTriangles(
            corners, indices, {.MainTexture = texture, .Tint = Color::Yellow, .Scissor = PixelRect{0, 0, 20, 100}});
    });
    EXPECT_EQ(Pixel(19, 5), "FFFF00");
    EXPECT_EQ(Pixel(20, 5), "0000FF");
    EXPECT_EQ(Pixel(5, 35), "0000FF");
    texture->SetPixel(0, 1, Color::White);
    Screen::SetResolution(400, 300);
    EXPECT_EQ(Pixel(5, 35), "FFFF00");
    EXPECT_EQ(GetRuntime().Renderer().Capture()->Size(), Vector2(400, 300));
}

// A mipmapped texture of one-pixel black and white stripes shows its stripes at its own size and grey where it is drawn
// far smaller, through every smaller level: odd sizes too, whose last column and row the next level leaves out.
TEST_F(GlRendererTest, AMipmappedTextureDrawnSmallShowsTheAverageOfItsPixels) {
    Ref<Texture> stripes;
    float size = 0;
    FrameLoop::Attach(FramePhase::Draw, [&] {
        const Vertex corners[] = {
            {{0, 0, 0}, {0, 0}}, {{0, size, 0}, {0, 1}}, {{size, size, 0}, {1, 1}}, {{size, 0, 0}, {1, 0}}};
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        GetRuntime().Renderer().DrawTriangles(corners, indices, {.MainTexture = stripes, .Tint = Color::White});
    });
    for (const auto& [width, height] : {std::pair{64, 64}, std::pair{63, 31}}) {
        stripes = Make<Texture>(width, height);
        stripes->Filter = TextureFilter::Mipmapped;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) stripes->SetPixel(x, y, x % 2 == 0 ? Color::Black : Color::White);
        }
        size = static_cast<float>(width);
        GetRuntime().DrawNextFrame();  // What the frame loop draws is its own: nothing marks its changes.
        EXPECT_EQ(Pixel(0, 2) + Pixel(1, 2), "000000FFFFFF") << width << "x" << height;
        size = 6;
        GetRuntime().DrawNextFrame();
        StepFrames();
        const Color32 small = GetRuntime().Renderer().Capture()->GetPixel(3, 3);
        for (const uint8_t channel : {small.R, small.G, small.B})
            EXPECT_NEAR(channel, 128, 6) << width << "x" << height;
    }
}

TEST_F(GlRendererTest, ShadersGetPropertiesGlobalsAndKeywords) {
    const LogCapture log;
    for (const char* name :
         {ShaderNames::SpriteGradient, ShaderNames::Additive, ShaderNames::UnlitTransparent, ShaderNames::Lit,
          ShaderNames::LitTransparent, ShaderNames::Terrain, ShaderNames::Wipe, ShaderNames::Particle}) {
        PlaceQuad({5, 0, 0}, Shader::Find(name), Color::White);
    }
    PlaceQuad({5, 0, 0}, Shader::Find(ShaderNames::Terrain), Color::White)->SetKeyword("_TERRAIN_BLENDED", true);
    const auto shader = Make<Shader>();
    shader->Fragment = R"(
        uniform float _Red, _Green;
        vec4 Shade() {
        #ifdef BLUE
            return vec4(0, 0, 0.2, 1);
        #endif
            return vec4(_Red, _Green, 0, 1);
        })";
    const auto material = PlaceQuad({}, shader, Color::White);
    ShaderProperties::Globals().SetFloat("_Red", 1);
    ShaderProperties::Globals().SetFloat("_Green", 1);
    material->SetFloat("_Green", 0.2f);
    EXPECT_EQ(Pixel(100, 50), "FF3300");
    material->SetKeyword("BLUE", true);
    EXPECT_EQ(Pixel(100, 50), "000033");
    EXPECT_TRUE(log.Errors().empty());

    material->SetShader(Make<Shader>());
    EXPECT_EQ(Pixel(100, 50), "FF00FF");
    EXPECT_EQ(log.Count("does not compile"), 1);
}

// A lit surface works out its light, emission and fog at its corners; the pixel between them must come out as the
// same sum: the texture times the tint and the light, plus the emission, mixed with the fog, and faded when blended.
TEST_F(GlRendererTest, LitSurfacesAddLightEmissionAndFogAsOnePixelWouldWorkThemOut) {
    SceneLighting& lighting = RenderSettings::Active();
    lighting.AmbientColor = Color(0.2f, 0.2f, 0.2f);
    lighting.SunColor = Color(0.5f, 0.5f, 0.5f);
    lighting.SunDirection = {0, 0, 1};
    lighting.Fog = true;
    lighting.FogColor = Color(0, 0, 1);
    lighting.FogStart = 5;
    lighting.FogEnd = 15;
    struct Case {
        const char* Shader;
        float Transparency;
        Color Expected;
    };
    // Lit: (0.5, 1, 1) * 0.7 + (0.1, 0.2, 0) is (0.45, 0.9, 0.7), half fog at 10 units. Blended, the same at half its
    // alpha over the blue background.
    for (const auto& [name, transparency, expected] :
         {Case{ShaderNames::Lit, 0, Color(0.225f, 0.45f, 0.85f)},
          Case{ShaderNames::LitTransparent, 0.5f, Color(0.1125f, 0.225f, 0.925f)}}) {
        SCOPED_TRACE(name);
        const auto quad = Place<MeshRenderer>({});
        quad->SetMesh(Mesh::CreateQuad());
        quad->SetSharedMaterial(Make<Material>(Shader::Find(name)));
        const Ref<Material> material = quad->SharedMaterial();
        material->SetMainColor(Color(0.5f, 1, 1));
        material->SetColor("_EmissionColor", Color(0.1f, 0.2f, 0));
        material->SetColor("_SpecColor", Color::Black);
        material->SetFloat("_TransparencyAmt", transparency);
        StepFrames();
        const Color pixel = GetRuntime().Renderer().Capture()->GetPixel(100, 50).ToColor();
        EXPECT_NEAR(pixel.R, expected.R, 2.5f / 255);
        EXPECT_NEAR(pixel.G, expected.G, 2.5f / 255);
        EXPECT_NEAR(pixel.B, expected.B, 2.5f / 255);
        quad->SetEnabled(false);
    }
}

// A surface whose main texture is plain white, as one that sets none is, is drawn without reading it, and looks as if
// it had been read; a small texture with a pixel of another colour is read.
TEST_F(GlRendererTest, APlainWhiteMainTextureLooksTheSameUnread) {
    const auto plain = [](int size, const Color& corner) {
        auto texture = Make<Texture>(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) texture->SetPixel(x, y, Color::White);
        texture->SetPixel(0, 0, corner);
        return texture;
    };
    const Ref<Texture> large = plain(16, Color::White);  // Too large to be looked through: read.
    const Ref<Texture> spotted = plain(2, Color::Gray);
    const auto quad = Place<MeshRenderer>({});
    quad->SetMesh(Mesh::CreateQuad());
    quad->GetTransform()->SetLocalScale(Vector3(4));
    for (const char* name : {ShaderNames::Lit, ShaderNames::Unlit, ShaderNames::SpriteGradient}) {
        SCOPED_TRACE(name);
        quad->SetSharedMaterial(Make<Material>(Shader::Find(name)));
        const Ref<Material> material = quad->SharedMaterial();
        material->SetMainColor(Color(0.3f, 0.6f, 0.9f));
        material->SetColor("_EmissionColor", Color(0.1f, 0.2f, 0));
        const std::string unread = Pixel(100, 50);
        material->SetMainTexture(large);
        EXPECT_EQ(Pixel(100, 50), unread);
        material->SetMainTexture(spotted);
        EXPECT_NE(Pixel(95, 45), unread) << "its grey corner shows";
    }
}

TEST_F(GlRendererTest, TheWindowPassesOnItsEventsAndOpensAgain) {
    RestartEngine();
    SDL_Event click{.button = {.type = SDL_MOUSEBUTTONDOWN, .button = SDL_BUTTON_LEFT, .x = 30, .y = 0}};
    SDL_Event back{.key = {.type = SDL_KEYDOWN, .keysym = {.sym = SDLK_AC_BACK}}};
    SDL_Event finger{.tfinger = {.type = SDL_FINGERDOWN, .fingerId = 987654321012, .x = 0.5f, .y = 0.25f}};
    SDL_Event quit{.type = SDL_QUIT};
    for (SDL_Event* event : {&click, &back, &finger, &quit}) SDL_PushEvent(event);
    StepFrames();
    EXPECT_EQ(Input::MousePosition(), Vector2(30, 99));
    EXPECT_TRUE(Input::WasPressed(Key::Escape));
    EXPECT_EQ(Input::Touches().at(0).FingerId, 0);
    EXPECT_EQ(Input::Touches().at(0).Position, Vector2(100, 75));
    EXPECT_TRUE(GetRuntime().IsQuitting());
}

}  // namespace
}  // namespace Brask::Engine
