/*
 * Packs content from texts given in memory and checks what comes out: expanded templates, error
 * messages, drawn sprites, language files and the manifest. Packing happens inside FromFiles,
 * which throws one FormatError with all the mistakes of the set or returns content whose bundles
 * can be opened. What lies under "resources" is then loaded by name, and the rest through its
 * bundle. An engine has to exist throughout, so the fixture holds one even though no test touches
 * it.
 */
#include <gmock/gmock.h>

#include "core/crypto.h"
#include "core/json.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/audio/sound_engine.h"
#include "engine/render/sprite.h"
#include "support/packed_content.h"
#include "test_types.h"

namespace Brask::Engine::AssetTests {
namespace {

using testing::HasSubstr;

class PackTest : public testing::Test {
    TestEngine m_engine;
};

TEST_F(PackTest, ExpandsTemplatesWhoseReferencesStayWithinEachUse) {
    // The two uses differ on purpose. First gives just a label and takes the other parameters from
    // their defaults; Second sets all of them, overrides one Probe field, changes the template's
    // Label and adds a child.
    const auto content = PackedContent::FromFiles({{"templates/test.yaml", R"(
constants: {test_unit: 8}
test_row:
  params: {label: !required , size: $test_unit, badge: false}
  body:
    Probe: {Text: "<${label}>", Size: "${size * 2 + 1}", Peer: "@Label", Feeling: Angry}
    children:
      - {name: Label, Probe: {Text: $label, Peer: "@.."}}
      - {name: Badge, when: $badge}
)"},
                                                   {"bundles/ui/panel.yaml", R"(
object: Panel
Probe: {Sound: !id Play_Music, Peer: "@Second/Label"}
children:
  - {use: test_row, name: First, label: No}
  - use: test_row
    name: Second
    label: 12
    size: 1
    badge: true
    Probe: {Feeling: Calm}
    children: [{name: Label, active: false}, {name: Extra}]
)"}});
    const auto panel = content->OpenBundle("ui")->LoadAsset<SceneObject>("Panel");
    // Takes a path below the panel and expects both the child and its Probe to exist.
    const auto probe = [&](const char* path) { return panel->FindChild(path)->GetComponent<Probe>(); };

    // The label No stays the text that was written and does not turn into a boolean.
    EXPECT_EQ(probe("First")->Text, "<No>");
    // The size defaults to the constant 8, so the expression gives 8 * 2 + 1 = 17. Second passes 1
    // and gets 3.
    EXPECT_EQ(probe("First")->Size, 17);
    EXPECT_EQ(probe("First")->Feeling, Mood::Angry);
    // Badge is left out because its "when" is false, so Label is the one child.
    EXPECT_EQ(panel->FindChild("First")->ChildCount(), 1);

    EXPECT_EQ(probe("Second")->Size, 3);
    // The override replaces Feeling alone; the size computed by the template is still 3.
    EXPECT_EQ(probe("Second")->Feeling, Mood::Calm);
    EXPECT_EQ(probe("Second/Label")->Text, "12");
    // A child with the name of a template's child changes that child instead of adding another.
    // That leaves Label, Badge and Extra, three in all.
    EXPECT_FALSE(panel->FindChild("Second/Label")->ActiveSelf());
    EXPECT_EQ(panel->FindChild("Second")->ChildCount(), 3);

    // "@Label" is looked up inside the use it was written in, so each row finds its own label
    // although the names are equal. From the panel the name alone would not do, hence the path
    // "Second/Label".
    EXPECT_EQ(probe("First")->Peer.Lock(), probe("First/Label"));
    EXPECT_EQ(probe("Second")->Peer.Lock(), probe("Second/Label"));
    EXPECT_EQ(probe("Second/Label")->Peer.Lock(), probe("Second"));
    EXPECT_EQ(panel->GetComponent<Probe>()->Peer.Lock(), probe("Second/Label"));
    // The names differ in case, so the sound id does not depend on upper or lower case.
    EXPECT_EQ(panel->GetComponent<Probe>()->Sound, AkSoundEngine::GetIDFromString("play_music"));
}

TEST_F(PackTest, ReportsEveryMistakeWithItsFileAndLine) {
    const std::pair<const char*, const char*> mistakes[] = {
        {"Prob: {}", "unknown component \"Prob\" (did you mean \"Probe\"?)"},
        {"Probe: {Sise: 1}", "unknown Probe field \"Sise\""},
        {"Probe: {Size: big}", "expected a float"},
        {"Probe: {Feeling: Sad}", "unknown member \"Sad\""},
        {"Probe: {Peer: '@Nobody'}", "unknown reference \"Nobody\""},
        {"Probe: {Peer: '@Twin'}\nchildren: [{name: Twin}, {name: Twin}]", "\"@Twin\" could mean 2 things"},
        {"Probe: {Peer: '@Bare'}\nchildren: [{name: Bare}]", "\"@Bare\" has no Probe"},
        {"Probe: {Colors: missing}", "unknown asset \"missing\""},
        {"Probe: {Text: txt_missing}", "unknown text id \"txt_missing\""},
        {"Probe: {Size: $missing}", "unknown parameter or constant \"missing\""},
        {"use: missing", "unknown template \"missing\""},
        {"colour: red", "unknown key or parameter \"colour\""},
        {"Probe: {Size: 1, Size: 2}", "\"Size\" is given twice"},
        {"Probe: ]", ""},
    };
    // These mistakes need more than one asset or another kind of file: two assets that use each
    // other, a built-in resource that uses an asset from a bundle, and an event that plays a sound
    // which does not exist.
    Map<String, String> files{
        {"bundles/ui/circle.yaml", "{asset: a, type: Palette, Next: b}\n---\n{asset: b, type: Palette, Next: a}"},
        {"resources/early.yaml", "{asset: early, type: Palette, Next: a}"},
        {"sounds/main/bank.yaml", "events: {Play_Click: {Play: click}}"}};
    for (size_t i = 0; i < std::size(mistakes); ++i) {
        files.Add(fmt::format("bundles/ui/case{}.yaml", i), fmt::format("object: Case{}\n{}", i, mistakes[i].first));
    }

    // The message is needed for many checks, so the error is caught here, and packing without an
    // error fails the test.
    try {
        PackedContent::FromFiles(files);
        FAIL() << "The content was packed";
    } catch (const FormatError& error) {
        for (size_t i = 0; i < std::size(mistakes); ++i) {
            // Looking for parts of the message leaves the order of the reports open.
            EXPECT_THAT(error.Message(), HasSubstr(fmt::format("case{}.yaml:2: {}", i, mistakes[i].second)));
        }
        EXPECT_THAT(error.Message(), HasSubstr("in a circle"));
        EXPECT_THAT(error.Message(), HasSubstr("early.yaml:1: a built-in resource cannot use \"a\""));
        EXPECT_THAT(error.Message(), HasSubstr("bank.yaml:1: unknown sound \"click\""));
    }
}

TEST_F(PackTest, DrawsSvgIntoSlicedSprites) {
    const auto content = PackedContent::FromFiles({{"resources/art/frame.svg", R"(
<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" data-border="1 2 3 4">
  <rect width="20" height="5" fill="#ff0000"/>
</svg>)"},
                                                   {"templates/test.yaml", "constants: {test_color: '#0000ff'}"},
                                                   {"resources/dot.yaml", R"(
image: dot
scale: 1
wrap: Repeat
svg: <svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="${test_color}"/></svg>
)"}});
    const auto frame = Resources::Load<Sprite>("frame");
    // The drawing is 20 by 10 and is rendered at twice that size. The border grows with it, from 1
    // 2 3 4 to 2 4 6 8.
    EXPECT_EQ(frame->GetTexture()->Size(), Vector2(40, 20));
    EXPECT_EQ(frame->Border(), Vector4(2, 4, 6, 8));
    EXPECT_EQ(frame->PixelsPerUnit(), 200);
    // Rows count from the bottom, so y = 19 is the top row. The red rectangle fills the upper half
    // of the drawing, and the bottom row stays transparent.
    EXPECT_EQ(frame->GetTexture()->GetPixel(0, 19), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(frame->GetTexture()->GetPixel(0, 0).A, 0);
    // Sprite and texture share one name, and the requested type decides which is returned.
    EXPECT_EQ(Resources::Load<Texture>("frame"), frame->GetTexture());
    // The blue comes from a constant in another file, put into the SVG text before it is drawn.
    EXPECT_EQ(Resources::Load<Texture>("dot")->GetPixel(1, 1), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(Resources::Load<Texture>("dot")->Wrap, TextureWrap::Repeat);
}

TEST_F(PackTest, WritesLanguageFilesThatStoreEachTextOnce) {
    // Two ids share the text OK, which gives the first file a duplicate to store once. The é is
    // not ASCII, so comparing bytes also fixes how such letters are encoded.
    const auto content =
        PackedContent::FromFiles({{"texts/en-US/bootstrap.yaml", "{txt_ok: OK, txt_no: No, txt_yes: OK}"},
                                  {"texts/en-US/more.yaml", "txt_e: é"}});
    // The bootstrap texts are a built-in resource and can be read with no bundle open, while the
    // other texts have a bundle for their language.
    EXPECT_EQ(ToHex(Resources::Load<TextAsset>("Languages/en-US/en-US_Bootstrap")->Data()),
              "02004f4b020006007478745f6f6b07007478745f79657302004e6f010006007478745f6e6f");
    EXPECT_EQ(ToHex(content->OpenBundle("texts_en-US")->LoadAsset<TextAsset>("en-US_Texts")->Data()),
              "0200c3a9010005007478745f65");
}

TEST_F(PackTest, TheManifestDescribesTheFilesAndChangesOnlyWithThem) {
    Map<String, String> files{{"bundles/base/colors.yaml", "{asset: colors, type: Palette}"},
                              {"bundles/ui/bundle.yaml", "tags: [initial_dlc]"},
                              {"bundles/ui/panel.yaml", "{object: Panel, Probe: {Colors: colors}}"}};
    const auto content = PackedContent::FromFiles(files);
    // Bundles and assets are picked by position: base and its colors come at 0, ui and its Panel
    // at 1.
    const Json ui = content->Manifest()["AssetBundles"][1];
    const Bytes file = ReadFile(content->BundleFile("ui"));
    EXPECT_EQ(ui["MetaData"]["Tags"], Json::array({"initial_dlc"}));
    // Nobody wrote this dependency down; it follows from Panel using colors, which lies in base.
    EXPECT_EQ(ui["Variants"][0]["Dependencies"], Json::array({"base"}));
    EXPECT_EQ(ui["Variants"][0]["Size"], file.size());
    // Size and checksum must match the file as it lies on disk, so they are computed from its
    // bytes here.
    EXPECT_EQ(ui["Variants"][0]["Crc"], Crc32(file));
    EXPECT_EQ(content->Manifest()["AssetListings"][1]["AssetName"], "Panel");

    // One changed value in base gives its file a new name. The name of ui stays as it was,
    // although ui depends on base, because its own content is the same.
    files.Set("bundles/base/colors.yaml", "{asset: colors, type: Palette, Size: 2}");
    const auto changed = PackedContent::FromFiles(files);
    EXPECT_EQ(changed->BundleFile("ui").filename(), content->BundleFile("ui").filename());
    EXPECT_NE(changed->BundleFile("base").filename(), content->BundleFile("base").filename());
}

}  // namespace
}  // namespace Brask::Engine::AssetTests
