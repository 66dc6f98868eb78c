/*
 * Checks the step from packed binary lists to components on templates in the definition database.
 * Data comes in three ways: YAML through the packer, a sample package written by a Python script,
 * and buffers built by hand for content the packer would refuse. The tests then look at which
 * components a template received, what an absent field reads as, and what a second load changes.
 * The database carries state from one Load to the next within a test, and several tests depend on
 * that order. Loading reports bad packages by returning false and writing to the log.
 */
#include "definitions/template_loaders.h"

#include "boot/content/definition_data_loader.h"
#include "components/definitions.h"
#include "core/json.h"
#include "core/zip.h"
#include "definitions/definition_database.h"
#include "schema/definitions/galaxy_generated.h"
#include "schema/definitions/store_generated.h"
#include "support/game/definition_packages.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace Brask {
namespace {

namespace Tables = Generated::FlatBufferData;
using testing::ElementsAre;
using testing::IsEmpty;

class TemplateLoadersTest : public testing::Test {
protected:
    void Load(std::string_view yaml) { LoadPackage(*m_database, PackDefinitions(yaml)); }
    // Goes around the packer, so a test can choose the entry names and put damaged bytes behind
    // them.
    bool LoadEntries(const Map<String, Bytes>& entries) {
        return DefinitionDataLoader::LoadDefinitions(ZipArchive(ZipArchive::Create(entries)), *m_database, nullptr);
    }
    template <class T>
    Ref<T> Find(const String& name) {
        return m_database->FindData<T>(name);
    }
    // Gives type names in the order in which the components were attached, and the tests compare
    // that order too. The template must exist, as the lookup is used unchecked.
    std::vector<String> ComponentsOf(const String& name) {
        std::vector<String> names;
        for (const auto& data : m_database->TryGetDefinition(name)->Data()) {
            names.push_back(data->DescribedType()->Name);
        }
        return names;
    }

    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
};

TEST_F(TemplateLoadersTest, EveryListLoadsFullAndEmpty) {
    const TempFolder folder;
    // The script writes both the package and the JSON that says what should come out of it, so the
    // expectation does not come from the loaders under test.
    RunPythonScript("tests/definitions/sample_definitions.py", {folder.Root().string()});
    ASSERT_TRUE(DefinitionDataLoader::LoadDefinitions(folder / "package.zip", *m_database, nullptr));

    const Json expected = ParseJson(ReadTextFile(folder / "expected.json"));
    std::vector<Ref<EntityTemplate>> templates;
    m_database->GetAllDefinitions(templates);
    // These counts have to stop the test when they differ, because the loop below steps through
    // the templates and the JSON side by side and would run past the end.
    ASSERT_EQ(templates.size(), 2 * 87);
    ASSERT_EQ(expected.size(), templates.size());

    auto loaded = templates.begin();
    for (const auto& [name, components] : expected.items()) {
        SCOPED_TRACE(name);
        const auto& definition = *loaded++;
        // The pairing is by position, so the names are compared first; one missing or misplaced
        // template would otherwise make every later comparison meaningless.
        ASSERT_EQ(definition->Name(), name);
        ASSERT_EQ(definition->Data().size(), components.size());
        auto data = definition->Data().begin();
        for (const auto& [type, fields] : components.items()) {
            EXPECT_EQ((*data)->DescribedType()->Name, type);
            const Json actual = ToJson(*data++);
            // Goes through the expected fields alone: one that is absent from the loaded data
            // throws in at(), while an extra loaded field goes unnoticed.
            for (const auto& [field, value] : fields.items()) EXPECT_EQ(actual.at(field), value) << field;
        }
    }
}

TEST_F(TemplateLoadersTest, UnsetFieldsKeepTheirMarkersAndWhollyUnsetComponentsAreLeftOff) {
    // Each pair differs in whether something was written. An empty table, an empty text and a zero
    // all count as written; a field left out does not.
    Load(R"(
Constants:
  shared_constants: {rush_item: tier_zero, alliance_settings: {}}
ShipTierDefinition:
  tier_zero: {level: 0}
  tier_unset: {ui_display_fields: {}}
ObjectiveRarityDefinition:
  rarity: {value: 1}
FleetGroupingSettings:
  grouping: {direction_segments: 8}
PlayerRequirementDefinition:
  requirement: {ui_display_fields: {display_name: ""}}
ItemDefinition:
  credits: {item_type: resource}
  fighter: {item_type: ship, unit: {speed: 2, damage_curve: {}}}
  bomber: {item_type: ship, unit: {speed: 1}}
FlagshipDefinition:
  flagship_bare: {}
CombatActivityDefinition:
  skirmish: {}
BuffDefinition:
  buff_named: {stat_display_name: txt_stat, ui_display_fields: {display_name: txt_buff}}
  buff_plain: {stat_display_name: txt_stat}
)");
    EXPECT_THAT(ComponentsOf("shared_constants"),
                ElementsAre("AllianceSettingsConstantsData", "RushConstantsData", "ProgressPointsConstantsData"));
    // A level of 0 is written and therefore makes the component, whereas "tier_unset" below gives
    // no level and receives just its display data.
    EXPECT_THAT(ComponentsOf("tier_zero"), ElementsAre("ShipTierDefinitionData"));
    EXPECT_THAT(ComponentsOf("tier_unset"), ElementsAre("UIDisplayData"));
    EXPECT_THAT(ComponentsOf("requirement"), ElementsAre("UIDisplayData", "PlayerRequirementDefinitionData"));
    EXPECT_THAT(ComponentsOf("credits"), ElementsAre("ItemDefinitionData"));
    // The template itself is still created, with nothing attached to it.
    EXPECT_THAT(ComponentsOf("flagship_bare"), IsEmpty());
    EXPECT_THAT(ComponentsOf("skirmish"), IsEmpty());
    EXPECT_THAT(ComponentsOf("buff_named"), ElementsAre("BuffDefinitionData", "UIDisplayData"));
    EXPECT_THAT(ComponentsOf("buff_plain"), ElementsAre("BuffDefinitionData"));
    EXPECT_TRUE(Find<UnitDefinitionData>("fighter")->Unit->DamageCurve) << "an empty table is an empty record";
    EXPECT_FALSE(Find<UnitDefinitionData>("bomber")->Unit->DamageCurve);

    // Compared as bits, so that the exact marker is pinned down and not a decimal rounding of it.
    // Code that asks whether a field is set depends on this very value.
    EXPECT_EQ(std::bit_cast<uint32_t>(Find<RushConstantsData>("shared_constants")->RushCostPerSecond), 0x7F7FC99E);
    EXPECT_EQ(std::bit_cast<uint64_t>(Find<ObjectiveRarityDefinitionData>("rarity")->MaxSimultaneous),
              0x7FEE42D130773B76);
    EXPECT_EQ(Find<FleetGroupingSettingsData>("grouping")->TimeWindowSizeSeconds, -2147483648);
    auto fields = Find<UIDisplayData>("requirement")->UIDisplayFields;
    // A name given as empty text stays distinct from the description, which was never given and is
    // null.
    EXPECT_FALSE(fields->DisplayName.IsNull());
    EXPECT_TRUE(fields->Description.IsNull());
}

TEST_F(TemplateLoadersTest, ALaterDefinitionRewritesOnlyWhatItsLoaderWrites) {
    // Two lists define the same name. Both write to one StreamedPrefabData, the building its
    // prefab and the region its skybox, which makes it possible to see who overwrites what.
    Load(R"(
BuildingDefinition:
  thing: {id: first, prefab_name: hut, tags: [old], ui_display_fields: {display_name: txt_hut}}
SectorRegionDefinition:
  thing: {id: second, skybox_name: stars}
)");
    auto building = Find<BuildingDefinitionData>("thing");
    EXPECT_EQ(Find<StreamedPrefabData>("thing")->PrefabName, "hut");

    Load("BuildingDefinition: {thing: {id: third, prefab_name: tower}}");
    // The id comes from the definition that first created the template; "second" and "third" do
    // not replace it.
    EXPECT_EQ(m_database->TryGetDefinition("thing")->Id(), "first");
    EXPECT_THAT(ComponentsOf("thing"),
                ElementsAre("BuildingDefinitionData", "StreamedPrefabData", "SectorRegionDefinitionData"));
    // The component is rewritten in place, so references taken before the second load see the new
    // data.
    EXPECT_EQ(Find<BuildingDefinitionData>("thing"), building);
    // The second definition gives no tags, and the loader resets the field rather than keeping the
    // old list.
    EXPECT_THAT(building->Tags, IsEmpty());
    EXPECT_EQ(Find<StreamedPrefabData>("thing")->PrefabName, "tower");
    // The building's loader does not write the skybox, so the region's value survives the reload.
    EXPECT_EQ(Find<StreamedPrefabData>("thing")->SkyboxName, "stars");

    // A profanity filter is a bare name: it makes a template of its own and changes nothing on one that is taken.
    Load("ProfanityFilterDefinition: {thing: {id: fourth}, filter: {id: fifth}}");
    EXPECT_EQ(m_database->TryGetDefinition("thing")->Id(), "first");
    EXPECT_THAT(ComponentsOf("thing"),
                ElementsAre("BuildingDefinitionData", "StreamedPrefabData", "SectorRegionDefinitionData"));
    EXPECT_EQ(Find<StreamedPrefabData>("thing")->PrefabName, "tower");
    EXPECT_EQ(m_database->TryGetDefinition("filter")->Id(), "fifth");
    EXPECT_THAT(ComponentsOf("filter"), IsEmpty());

    // Without a prefab name the building's loader takes the shared component off altogether, and
    // the region's skybox goes with it.
    Load("BuildingDefinition: {thing: {}}");
    EXPECT_FALSE(Find<StreamedPrefabData>("thing"));
}

TEST_F(TemplateLoadersTest, ASpaceNodeInheritsWhatItLacksFromItsTemplate) {
    // "plain" gives nothing of its own, "own" overrides some fields, and "orphan" names another
    // node where a template is wanted.
    Load(R"(
SpaceNodeDefinition:
  plain: {space_node_template: planet}
  own: {space_node_template: planet, prefab_name: "", scene_name: Own, ui_display_fields: {display_name: txt_own}}
  orphan: {space_node_template: plain}
SpaceNodeTemplate:
  planet:
    prefab_name: globe
    scene_name: Base
    dominion_scene_name: DominionBase
    activity_view_prefab_name: close_up
    hyperspace_radius: 12
    sound_events: {sound_bank: {Tap: ping}}
    ui_display_fields: {display_name: txt_planet}
)");
    auto planet = Find<SpaceNodeTemplateData>("planet");
    auto plain = Find<SpaceNodeDefinitionData>("plain");
    EXPECT_EQ(Find<StreamedPrefabData>("plain")->PrefabName, "globe");
    // The node shares the template's display record instead of copying it, so changing one in
    // place would show in the other.
    EXPECT_EQ(Find<UIDisplayData>("plain")->UIDisplayFields, planet->UIDisplayFields);
    EXPECT_EQ(plain->SoundEvents, planet->SoundEvents);
    // These two stay unset on the node even though the template has them, so a reader that wants
    // them must go to the template.
    EXPECT_TRUE(plain->ActivityViewPrefabName.IsNull());
    EXPECT_FALSE(IsSet(plain->HyperspaceRadius));

    // An empty prefab name counts as given and blocks the inherited "globe".
    EXPECT_EQ(Find<StreamedPrefabData>("own")->PrefabName, "");
    EXPECT_EQ(Find<SceneData>("own")->SceneName, "Own");
    // Scenes are inherited field by field: the node's own scene name stands beside the template's
    // Dominion scene.
    EXPECT_EQ(Find<SceneData>("own")->DominionSceneName, "DominionBase");
    EXPECT_EQ(Find<UIDisplayData>("own")->UIDisplayFields->DisplayName, "txt_own");
    // "plain" is a space node and not a template, so nothing is inherited through it and nothing
    // fails either.
    EXPECT_THAT(ComponentsOf("orphan"), ElementsAre("SpaceNodeDefinitionData"));

    Load("SpaceNodeTemplate: {planet: {prefab_name: cube}}");
    // Inheritance happens when the node is loaded. Reloading the template alone leaves existing
    // nodes with the old prefab.
    EXPECT_EQ(Find<StreamedPrefabData>("plain")->PrefabName, "globe");
}

/// A list with one definition that the packer would refuse to write.
Bytes VipSettings(const char* name, std::vector<int32_t> keys, const std::optional<std::vector<int32_t>>& values) {
    flatbuffers::FlatBufferBuilder builder;
    // A null name leaves out the whole header, and an empty one writes a header without a name,
    // which gives two different faults.
    auto header = name ? Tables::CreateEntityTemplateDirect(builder, *name ? name : nullptr) : 0;
    // Without a value for the optional the field is absent from the buffer, which is not the same
    // as an empty vector.
    const std::vector definitions{
        Tables::CreateVIPSettingsDefinitionDirect(builder, header, &keys, values ? &*values : nullptr)};
    builder.Finish(Tables::CreateVIPSettingsDefinitionListDirect(builder, &definitions));
    // The builder frees its buffer on return, so the bytes are copied out.
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

/// A spline whose one knot lacks the position that every knot must have.
Bytes KnotWithoutPosition() {
    flatbuffers::FlatBufferBuilder builder;
    // Created with no arguments, so the position field is never written.
    const std::vector knots{Tables::CreateBezierKnot(builder)};
    const std::vector definitions{Tables::CreateBezierSplineDataDefinitionDirect(
        builder, Tables::CreateEntityTemplateDirect(builder, "path"), &knots)};
    builder.Finish(Tables::CreateBezierSplineDataDefinitionListDirect(builder, &definitions));
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

TEST_F(TemplateLoadersTest, AnUnsoundEntryFailsThePackageButKeepsWhatCameBefore) {
    struct Case {
        const char* Name;
        const char* Entry;
        Bytes Content;
    };
    // Supplies two sound lists, one that loads ahead of the bad entry and one that would load
    // after it.
    const ZipArchive good(PackDefinitions("BuffSet: {before: {}}\nVideoDefinition: {after: {}}"));
    Bytes cutShort = VipSettings("vip", {1}, {{2}});
    // Half of a valid buffer still begins plausibly, so the loader has to notice that its contents
    // reach past the end.
    cutShort.resize(cutShort.size() / 2);
    const Case cases[] = {
        {"no header", "VIPSettingsDefinition.bin", VipSettings(nullptr, {}, {})},
        {"no name", "VIPSettingsDefinition.bin", VipSettings("", {}, {})},
        {"repeated key", "VIPSettingsDefinition.bin", VipSettings("vip", {1, 1}, {{2, 3}})},
        {"too few values", "VIPSettingsDefinition.bin", VipSettings("vip", {1, 2}, {{3}})},
        {"cut short", "VIPSettingsDefinition.bin", cutShort},
        {"empty", "VIPSettingsDefinition.bin", {}},
        {"knot without position", "BezierSplineDataDefinition.bin", KnotWithoutPosition()},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.Name);
        const LogCapture log;
        // Empties the database for each case, or "before" could be left over from the previous
        // one.
        m_database->Clear();
        // The archive holds the entries in the opposite order, video first and buffs last. Since
        // "before" loads and "after" does not, the loaders' own order decides and not the
        // archive's.
        EXPECT_FALSE(LoadEntries({{"VideoDefinition.bin", good.Read("VideoDefinition.bin")},
                                  {bad.Entry, bad.Content},
                                  {"BuffSet.bin", good.Read("BuffSet.bin")}}));
        EXPECT_TRUE(Find<BuffSetData>("before"));
        EXPECT_FALSE(m_database->TryGetDefinition("after"));
        EXPECT_TRUE(log.Contains(bad.Entry));
    }
}

TEST_F(TemplateLoadersTest, AMapWithoutValuesGivesZerosAndStrangeEntriesAreIgnored) {
    // These bytes would fail the package if they were read as a list. Success shows that a name in
    // another case or inside a folder is passed over.
    const Bytes junk = {1, 2, 3};
    ASSERT_TRUE(LoadEntries({{"VIPSettingsDefinition.bin", VipSettings("vip", {7, 3}, std::nullopt)},
                             {"buffset.bin", junk},
                             {"folder/BuffSet.bin", junk}}));
    auto settings = Find<VIPSettingsDefinitionData>("vip");
    // Keys keep the order in which they were written and are not sorted.
    EXPECT_THAT(settings->FreeRushThreshold.Keys(), ElementsAre(7, 3));
    // Leaving out the values altogether gives a zero for each key, in contrast to a list that is
    // too short, which fails the package.
    EXPECT_THAT(settings->FreeRushThreshold.Values(), ElementsAre(0, 0));
}

// An archive that a careless tool wrote with one name stored twice: the second entry is written under a name of the
// same length, which is then overwritten in both of its headers.
Bytes TwoEntriesOfOneName(const std::string& name, const Bytes& first, const Bytes& second) {
    std::string other = name;
    // Changing one character keeps the length, so the offsets stored in the archive stay right
    // after the name is overwritten.
    other[0] = '~';
    Bytes zip = ZipArchive::Create({{String(name), first}, {String(other), second}});
    // Finds the placeholder in the entry's local header and again in the central directory. Each
    // hit is overwritten, so the next search, which starts at the same place, moves on to the
    // following one.
    for (auto at = std::ranges::search(zip, other).begin(); at != zip.end();
         at = std::ranges::search(at, zip.end(), other.begin(), other.end()).begin()) {
        std::ranges::copy(name, at);
    }
    return zip;
}

TEST_F(TemplateLoadersTest, APackageHoldingAListTwiceLoadsNeitherCopy) {
    const TempFolder folder;
    const Bytes package = TwoEntriesOfOneName("VIPSettingsDefinition.bin", VipSettings("first", {1}, {{2}}),
                                              VipSettings("second", {3}, {{4}}));
    // Makes sure that the reader really sees two entries of one name; otherwise the failures below
    // could have another cause.
    ASSERT_EQ(ZipArchive(package).Names().size(), 2);
    ASSERT_EQ(ZipArchive(package).Names()[1], "VIPSettingsDefinition.bin");
    WriteFile(folder / "package.zip", package);
    const LogCapture log;
    // Both ways in are tried, by path and by an archive already in memory, and must refuse alike.
    EXPECT_FALSE(DefinitionDataLoader::LoadDefinitions(folder / "package.zip", *m_database, nullptr));
    EXPECT_FALSE(DefinitionDataLoader::LoadDefinitions(ZipArchive(package), *m_database, nullptr));
    EXPECT_EQ(Find<VIPSettingsDefinitionData>("first"), nullptr);
    EXPECT_EQ(Find<VIPSettingsDefinitionData>("second"), nullptr);
    EXPECT_TRUE(log.Contains("is in the archive twice"));
}

TEST_F(TemplateLoadersTest, AMissingOrDamagedFileFailsWithoutThrowing) {
    const TempFolder folder;
    EXPECT_FALSE(DefinitionDataLoader::LoadDefinitions(folder / "package.zip", *m_database, nullptr));
    // The first call met no file at all, and this gives the second one a file that is no archive.
    // Both must end in false, since an exception would fail the test.
    WriteFile(folder / "package.zip", "not a zip");
    EXPECT_FALSE(DefinitionDataLoader::LoadDefinitions(folder / "package.zip", *m_database, nullptr));
}

TEST_F(TemplateLoadersTest, ALoaderRefusesTheRootOfAnotherListAndTakesOneWithoutDefinitions) {
    const Bytes entry = VipSettings("vip", {}, {});
    const auto table = TemplatesLoader::CreateTemplateLoadData();
    // Finds the loader's row by its resource type, which is the entry's name without the
    // extension.
    auto row = std::ranges::find(table, String("VIPSettingsDefinition"), &TemplateLoadData::ResourceType);
    // The row reads the root as a VIP settings list, and the other loader must notice the wrong
    // type before it touches the data.
    EXPECT_THROW(BuffSetTemplateLoader::CreateTemplates(row->GetRoot(entry), *m_database, nullptr), InvalidCastError);

    flatbuffers::FlatBufferBuilder builder;
    // The null leaves the vector of definitions out of the list, so the loader receives a valid
    // root with nothing to walk through.
    builder.Finish(Tables::CreateVIPSettingsDefinitionListDirect(builder, nullptr));
    const Bytes noDefinitions(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
    TemplateList touched;
    VIPSettingsDefinitionTemplateLoader::CreateTemplates(row->GetRoot(noDefinitions), *m_database, &touched);
    EXPECT_THAT(touched, IsEmpty());
    // Holds for both calls: the refused root did not leave a template behind either.
    EXPECT_TRUE(m_database->IsEmpty());
}

}  // namespace
}  // namespace Brask
