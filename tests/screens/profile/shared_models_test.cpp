/*
 * Drives the models that screens bind to without any screen: a test fills a data record, wraps it
 * in a model and reads the values back through a getter or by key. A display model holds its
 * record until the first read, so the order of setting and reading is part of what is checked.
 * Where change events matter, a counter on the model tells a real change from a repeated value.
 * The fixture offers one service context, empty at first, into which a test puts the faction, text
 * table or clock it needs.
 */
#include "components/definitions/shared.h"
#include "components/messages/inventory.h"
#include "definitions/definition_database.h"
#include "foundation/binding/models/timer_models.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/profile/models/amount_models.h"
#include "screens/shared/profile/models/ui_custom_data_model.h"
#include "services/game/player/local_player_service.h"
#include "support/engine_fixture.h"
#include "ui/binding/models/image_models.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

class SharedModels : public EngineFixture {
protected:
    Ref<ServiceContext> m_services = Make<ServiceContext>();
};

TEST_F(SharedModels, DisplayDataStartsLateAndFollowsFactionAndParameters) {
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*m_services))
        ->SetPlayerFaction("Insurgency");
    auto localization = m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
    // The only entry carries the faction suffix, so the text is found only if the model turns
    // txt_desc into txt_desc_cmw before the lookup.
    localization->LocalizedTextTable().AddTable({{"txt_desc_cmw", "Gives {0}"}});
    auto fields = Make<UIDisplayFieldsData>();
    // The suffix goes before the colon, not at the end: txt_name:2 becomes txt_name_cmw:2.
    fields->DisplayName = "txt_name:2";
    fields->Description = "txt_desc";
    fields->FactionSpecific = true;
    fields->ImageSet = Make<UIImageSetData>();
    fields->ImageSet->Images = {{UIImageType::Default, "icon"}, {UIImageType::Small, "tiny"}};

    auto model = Make<UIDisplayDataModel>("DisplayData", nullptr, *m_services);
    model->SetData(fields);
    // Must stand before the first read, because reading a child model starts the whole model.
    EXPECT_FALSE(model->HasBeenLazilyInitialized());
    EXPECT_EQ(model->TryGetModel<IImageModel>("Image")->GetImageName(UIImageType::Large), "icon");
    EXPECT_EQ(model->DisplayName(), "txt_name_cmw:2");
    model->SetDescriptionParameters(*m_services, Values{1});
    // Later parameters replace the earlier ones, and the text is filled from the pattern again,
    // not from the finished "Gives 1".
    model->SetDescriptionParameters(*m_services, Values{2});
    EXPECT_EQ(model->Description(), "Gives 2");
    // The text is already looked up and filled in, so a view must not treat it as a key.
    EXPECT_FALSE(model->TryGetModel<StringModel>("Description")->DoesStringRequireLocalization());
    model->SetEmpty();
    // Joining both strings lets one comparison prove that the name and the image are empty.
    EXPECT_EQ(model->DisplayName() + model->ImageData()->GetImageName(UIImageType::Small), "");
    EXPECT_EQ(Make<UIDisplayDataModel>("Plain", fields)->DisplayName(), "txt_name:2") << "no services, no faction";
}

// A size the set lacks falls back to its default image only; a set given again as it stands is no change.
TEST_F(SharedModels, AnImageFallsBackToTheDefaultAndAChangeIsANewSet) {
    const auto set = [](UIImageType type, String image) {
        auto data = Make<UIImageSetData>();
        data->Images = {{type, std::move(image)}};
        return data;
    };
    // Kept in a variable because the same object has to be passed twice below.
    const auto smallOnly = set(UIImageType::Small, "tiny");
    const auto model = UIDisplayDataImageModel::Create("Image", set(UIImageType::Default, "icon"));
    int changes = 0;
    model->PropertyChangedImmediate.Add([&](auto&) { ++changes; });
    EXPECT_EQ(model->GetImageName(UIImageType::XSmall), "icon");
    model->SetValues(smallOnly);
    model->SetValues(smallOnly);
    EXPECT_EQ(changes, 1);
    // The new set has no default, so Large is empty; the icon of the former set must not show
    // through. The bar tells which half is empty.
    EXPECT_EQ(model->GetImageName(UIImageType::Small) + "|" + model->GetImageName(UIImageType::Large), "tiny|");
    model->ClearValues();
    EXPECT_EQ(model->GetImageName(UIImageType::Small), "");
    // Clearing counts as the second change, after the one for the new set.
    EXPECT_EQ(changes, 2);
}

TEST_F(SharedModels, TheStyleSetIsTheDisplayFieldsOwnAndFollowsThemBeforeAndAfterTheStart) {
    const auto fields = [](String style) {
        auto data = Make<UIDisplayFieldsData>();
        data->DisplayName = "txt_name";
        data->StyleSet = std::move(style);
        return data;
    };
    auto model = Make<UIDisplayDataModel>("DisplayData", fields("style_first"));
    model->SetData(fields("style_second"));  // before the start: only held
    // This read starts the model with the record held last, so style_first never shows.
    EXPECT_EQ(model->TryGetModel<StringModel>("StyleSet")->AsString(), "style_second");
    EXPECT_FALSE(model->TryGetModel<StringModel>("StyleSet")->DoesStringRequireLocalization()) << "a name, not a text";
    model->SetData(fields("style_third"));
    EXPECT_EQ(model->StyleSet(), "style_third");
    model->SetEmpty();
    EXPECT_EQ(model->StyleSet(), "");

    const auto built =
        Make<UIDisplayDataModel>("Built", "txt_name", "txt_desc", "txt_short", nullptr, "", "style_built");
    EXPECT_EQ(built->StyleSet(), "style_built");
}

TEST_F(SharedModels, CustomKeysBecomeTypedModels) {
    auto data = Make<UICustomModelsData>();
    using enum UIModelType;
    // Big comes twice and the first row wins, so six rows give five models. Bad holds text that is
    // no number, yet it still counts as one of the five.
    for (auto [key, text, type] : {std::tuple{"Off", "false", BoolModel},
                                   {"On", "yes", BoolModel},
                                   {"Big", "5000000000", LongModel},
                                   {"Big", "1", LongModel},
                                   {"Bad", "x", FloatModel},
                                   {"Icon", "icon_custom", ImageModel}}) {
        auto custom = data->CustomKeys.emplace_back(Make<UICustomModelData>());
        std::tie(custom->Key, custom->Value, custom->Type) = std::tuple(key, text, type);
    }
    auto model = Make<UICustomDataModel>("Custom", data);
    EXPECT_FALSE(model->TryGetModel<PrimitiveModel>("Off")->AsBool());
    EXPECT_TRUE(model->TryGetModel<PrimitiveModel>("On")->AsBool());
    // Above 2,147,483,647, the largest signed 32-bit value, so a narrower parse would lose it.
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Big")->AsLong(), 5'000'000'000);
    EXPECT_EQ(model->TryGetModel<IImageModel>("Icon")->GetImageName(UIImageType::Default), "icon_custom");
    EXPECT_EQ(model->Count(), 5);
}

TEST_F(SharedModels, ATimerReportsOnlyRealChanges) {
    auto timer = Make<BoundedTimerModel>("Timer");
    int changes = 0;
    timer->PropertyChangedImmediate.Add([&](const PropertyChangedEventArgs&) { ++changes; });
    // A fresh timer has nothing to clear, so this raises no event.
    timer->Clear();
    timer->SetByStartAndEndTime(1000, 4000);
    // 4000 - 3000 = 1000 gives the same span as the call before, so the count stays at one.
    timer->SetByEndTimeAndDuration(4000, 3000);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(timer->StartTimestamp(), 1000);
}

TEST_F(SharedModels, GrowthFollowsTheClockBeyond32Bits) {
    struct FixedClock final : ITimeProvider {
        int64_t NowMillis() const override { return 11'500; }
    };
    m_services->Register<ITimeProvider>(Make<FixedClock>());
    // The clock stands 1.5 seconds past the start of 10,000 ms: 9.5 + 1.5 * 2.0 = 12.5.
    auto growth = Make<LinearGrowthNumberModel>("Amount", 10'000, 9.5f, 2.0f, *m_services);
    EXPECT_EQ(growth->AsString(), "12.5");
    EXPECT_EQ(growth->AsInt(), 12);
    // A growth of zero takes the clock out of the sum. A float holds 1e10 exactly, so the
    // comparison with a whole number is sound.
    growth->SetData(0, 1e10f, 0);
    EXPECT_EQ(growth->AsLong(), 10'000'000'000);
}

TEST_F(SharedModels, AnUnknownItemFailsOnlyWhenItIsShown) {
    auto item = Make<ItemWithAmountData>();
    item->Item = "nothing";
    // The database is empty, yet building the list succeeds, since the item is not looked up here.
    auto list = Make<ItemWithAmountsModel>("Items", std::vector{item}, Make<DefinitionDatabase>());
    list->Item(0).CastTo<ItemWithAmountModel>()->SetAmount(7);
    // The amount is written through to the record the list was given, not to a copy.
    EXPECT_EQ(item->Amount, 7);
    EXPECT_THROW(list->Item(0)->GetModel("Name"), KeyNotFoundError);
}

// An item of a rule-based amount shows its item's name and the amount it was made with; without a record, or with an
// item that is not there, it is an error.
TEST_F(SharedModels, ADynamicAmountShowsItsItemAndTheAmountItWasGiven) {
    auto database = Make<DefinitionDatabase>();
    database->AddDefinition("credits", Make<EntityTemplate>("credits"));
    auto record = Make<ItemWithDynamicAmountData>();
    record->Item = "credits";
    const auto model = Make<ItemWithDynamicAmountModel>("Reward", record, 40, database);
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Name")->AsString(), "credits");
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Amount")->AsString(), "40");
    // The message is checked as well as the type, hence the try block; FAIL covers the case that
    // nothing is thrown.
    try {
        model->SetItemWithDynamicAmount(nullptr);
        FAIL();
    } catch (const InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "ItemWithDynamicAmountData on ItemWithDynamicAmountModel is null.");
    }
    auto missing = Make<ItemWithDynamicAmountData>();
    missing->Item = "nothing";
    // Here the lookup happens as the record is set, unlike the list model above, which fails only
    // when the name is read.
    EXPECT_THROW(model->SetItemWithDynamicAmount(missing), KeyNotFoundError);
}

}  // namespace
}  // namespace Brask
