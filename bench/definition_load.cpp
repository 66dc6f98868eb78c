// Loading a package of item definitions, against the least that any loader must do with the same bytes.

#include <benchmark/benchmark.h>

#include <unordered_map>

#include "boot/content/definition_data_loader.h"
#include "components/table_reading.h"
#include "core/zip.h"
#include "definitions/definition_database.h"
#include "schema/definitions/items_generated.h"

namespace Brask {
namespace {

namespace Tables = Generated::FlatBufferData;

constexpr const char* EntryName = "ItemDefinition.bin";

// Writes one item whose values follow from its number: 9 gives the name "item_material_9", the
// text "9" and the size 1 + 9 % 7 = 3. `PlainItem` relies on each nested table and text written
// here.
flatbuffers::Offset<Tables::ItemDefinition> BuildItem(flatbuffers::FlatBufferBuilder& builder, int number) {
    const std::string name = fmt::format("item_material_{}", number);
    auto header = Tables::CreateEntityTemplateDirect(builder, name.c_str(), std::to_string(number).c_str());
    auto size = Tables::CreateItemSizeInfoDirect(builder, "materials_capacity", 1 + number % 7);
    auto material = Tables::CreateMaterialInfoDirect(builder, "subclass_alloy", "rarity_common");
    const std::vector imageTypes{Tables::UIImageTypeFB::Default};
    const std::vector imageNames{builder.CreateString("icon_" + name)};
    auto images = Tables::CreateUIImageSetDirect(builder, &imageTypes, &imageNames);
    auto display = Tables::CreateUIDisplayFieldsDirect(builder, ("txt_" + name + "_name").c_str(),
                                                       ("txt_" + name + "_desc").c_str(), nullptr, nullptr, images);

    // FlatBuffers cannot nest the building of tables, so the strings and child tables above must
    // be finished before this builder starts.
    Tables::ItemDefinitionBuilder item(builder);
    item.add_entity_template(header);
    item.add_item_type(Tables::ItemTypeFB::material);
    item.add_size_info(size);
    item.add_material_info(material);
    item.add_ui_display_fields(display);
    return item.Finish();
}

// Numbers the items from 0, so their names are distinct, and zips the finished buffer as a single
// entry. The bytes are copied out because the builder owns its buffer.
Bytes BuildPackage(int64_t count) {
    flatbuffers::FlatBufferBuilder builder;
    std::vector<flatbuffers::Offset<Tables::ItemDefinition>> items;
    for (int i = 0; i < count; ++i) items.push_back(BuildItem(builder, i));
    builder.Finish(Tables::CreateItemDefinitionListDirect(builder, &items));
    const uint8_t* entry = builder.GetBufferPointer();
    return ZipArchive::Create({{EntryName, Bytes(entry, entry + builder.GetSize())}});
}

// The package is built once, outside the timing. Opening the archive is part of each pass, as it
// is in the floor.
void DefinitionLoad(benchmark::State& state) {
    const Bytes package = BuildPackage(state.range(0));
    for (auto _ : state) {
        // A new database for each pass keeps the items of one load from meeting those of the load
        // before.
        auto database = Make<DefinitionDatabase>();
        // After an error is reported the loop must be left by hand, hence the `break`.
        if (!DefinitionDataLoader::LoadDefinitions(ZipArchive(package), *database, nullptr)) {
            state.SkipWithError("The package did not load");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The fields that `BuildItem` writes.
struct PlainItem {
    // Follows each nested table without a null check, so an item that lacks one, or has no image,
    // must not come here. `str()` copies the text, so the result does not depend on the buffer.
    explicit PlainItem(const Tables::ItemDefinition& item)
        : Id(item.entity_template()->id()->str()),
          Type(item.item_type()),
          Category(item.size_info()->item_category()->str()),
          Size(item.size_info()->item_size()),
          SubClass(item.material_info()->sub_class()->str()),
          Tier(item.material_info()->tier()->str()),
          DisplayName(item.ui_display_fields()->display_name()->str()),
          Description(item.ui_display_fields()->description()->str()),
          Image(item.ui_display_fields()->image_set()->images_values()->Get(0)->str()) {}

    std::string Id;
    Tables::ItemTypeFB Type;
    std::string Category;
    int32_t Size;
    std::string SubClass, Tier, DisplayName, Description, Image;
};

/// Unzips, verifies and copies each item into a plain struct in a hash map.
void DefinitionLoadFloor(benchmark::State& state) {
    const Bytes package = BuildPackage(state.range(0));
    for (auto _ : state) {
        const Bytes entry = ZipArchive(package).Read(EntryName);
        std::unordered_map<std::string, PlainItem> items;
        // The tables are read in place inside `entry`, which therefore has to outlive this loop.
        for (const auto* item : *VerifiedRoot<Tables::ItemDefinitionList>(entry)->definitions()) {
            // Builds the `PlainItem` only when the name is new to the map; with distinct names
            // that is once for each item.
            items.try_emplace(item->entity_template()->name()->str(), *item);
        }
        // Keeps the compiler from dropping the map as unused work.
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(DefinitionLoad)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(DefinitionLoadFloor)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Brask
