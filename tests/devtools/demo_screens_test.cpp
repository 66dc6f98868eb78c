/*
 * Exercises the data providers behind the demo screens without any view: the tests send the
 * actions and key events a view or player would cause, step frames, and read the models back. A
 * provider is made and initialised from the fixture's service context, and time reaches it through
 * stepped frames followed by a dispatcher update. The last test stands apart and needs no fixture,
 * since it asks the boot controller directly which entries it offers.
 */
#include <gmock/gmock.h>

#include "components/definitions/shared.h"
#include "core/clock.h"
#include "definitions/definition_database.h"
#include "devtools/bootstrap/dev_bootstrap_controller.h"
#include "devtools/screens/demo_data_providers.h"
#include "foundation/binding/models/consumable_model_collection.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "support/engine_fixture.h"
#include "support/game/starter_services.h"

namespace Brask {
namespace {

using Row = ListsDemoDataProvider::LeaderboardItemData;

class DemoScreensTest : public EngineFixture {
protected:
    DemoScreensTest() { RegisterStarterServices(*m_services, m_database); }

    template <class T>
    Ref<T> Open() {
        // Construction and initialisation are separate steps, so the starter services registered
        // by the fixture must be in the context before this runs.
        auto provider = Make<T>();
        provider->Initialize(*m_services);
        return provider;
    }

    /// Tells the streaming leaderboard that its view shows rows from this index on.
    static void View(ListsDemoDataProvider& lists, std::string_view list, int low) {
        // The range sent covers the ranks low to low + 8, so a view at 995 sends 995 and 1003.
        // Tests here pass ranks for the streaming list, not positions within it.
        lists.HandleDataAction(UIDataKey(list), "SetRange", {low, low + 8, 1});
    }

    /// Frames of the data providers' update, as the application runs it.
    void Run(double seconds) {
        // Each pass steps one frame of 0.1 seconds and then updates the providers, so they see the
        // time that has just passed. Run(0.1) is one pass and Run(0.4) is four; over longer runs
        // the rounding of the summed steps may add a pass, so tests should not depend on an exact
        // count.
        for (double passed = 0; passed < seconds; passed += 0.1) {
            StepFrames(1, 0.1);
            UIDataProviderDispatcher::Update();
        }
    }

    static String Text(const Ref<ModelBase>& model) { return model.CastTo<PrimitiveModel>()->AsString(); }

    static Ref<Row> RowAt(const Ref<ListModelCollection>& list, int position) {
        // Takes a position in the list, which shifts when rows are added at the top; the row's
        // rank does not.
        return list->Item(position).CastTo<Row>();
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
};

TEST_F(DemoScreensTest, TheStreamingLeaderboardGrowsUpwardsWithRowsThatLoadWithinSeconds) {
    const auto lists = Open<ListsDemoDataProvider>();
    const auto streaming = lists->StreamingLeaderboard();
    // Thirty rows starting at rank 990 end at 990 + 29 = 1019. These first rows are complete at
    // once, unlike the ones added later.
    ASSERT_EQ(streaming->Count(), 30);
    EXPECT_EQ(RowAt(streaming, 0)->Rank(), 990);
    EXPECT_EQ(RowAt(streaming, 29)->Rank(), 1019);
    EXPECT_TRUE(RowAt(streaming, 29)->IsLoadComplete());
    EXPECT_EQ(RowAt(streaming, 0)->Name(), ListsDemoDataProvider::Names[0]) << "990 is 0 modulo 30";

    View(*lists, "StreamingLeaderboard", 995);
    EXPECT_EQ(streaming->Count(), 30) << "the top is still more than two rows away";

    // The view now starts at the first loaded rank, so two rows are put in front: 990 - 2 = 988.
    // The row that was at position 0 moves to position 2 and keeps its rank.
    View(*lists, "StreamingLeaderboard", 990);
    ASSERT_EQ(streaming->Count(), 32);
    EXPECT_EQ(lists->StreamingLeaderboardFirstLoadedRank(), 988);
    EXPECT_FALSE(RowAt(streaming, 0)->IsLoadComplete());
    EXPECT_EQ(RowAt(streaming, 2)->Rank(), 990);

    Run(0.4);
    EXPECT_FALSE(RowAt(streaming, 1)->IsLoadComplete()) << "none loads before half a second";
    // With the 0.4 seconds above, about 3.6 seconds have passed since the rows were added, by
    // which time both must have their rank and name.
    Run(3.2);
    for (int position : {0, 1}) {
        EXPECT_TRUE(RowAt(streaming, position)->IsLoadComplete());
        EXPECT_EQ(RowAt(streaming, position)->Rank(), 988 + position);
        EXPECT_EQ(RowAt(streaming, position)->Name(), ListsDemoDataProvider::NameOfRank(988 + position));
    }
}

TEST_F(DemoScreensTest, ANegativeRankStillNamesARowOfTheTable) {
    // The remainder of a negative number is negative or zero in C++, so -1 % 30 is -1 and could
    // not index the table. The name has to wrap round instead: -1 gives entry 29 and -30 gives
    // entry 0, while 1019 = 33 * 30 + 29 gives entry 29 as well.
    EXPECT_STREQ(ListsDemoDataProvider::NameOfRank(-1), ListsDemoDataProvider::Names[29]);
    EXPECT_STREQ(ListsDemoDataProvider::NameOfRank(-30), ListsDemoDataProvider::Names[0]);
    EXPECT_STREQ(ListsDemoDataProvider::NameOfRank(1019), ListsDemoDataProvider::Names[29]);
}

TEST_F(DemoScreensTest, TheRowsAndTheBlockingLeaderboardAreFilledOnce) {
    const auto lists = Open<ListsDemoDataProvider>();
    const auto rows = lists->GetModel("tasks").As<ListModelCollection>();
    ASSERT_EQ(rows->Count(), 30);
    EXPECT_EQ(Text(rows->Item(7)->GetModel("Name")), "#7");
    // The size is checked as a range with both ends allowed, so the test does not depend on which
    // value a row was given.
    const float size = rows->Item(7)->GetModel("Size").As<FloatModel>()->Get();
    EXPECT_GE(size, 100);
    EXPECT_LE(size, 400);
    const auto blocking = lists->GetModel("BlockingLeaderboard").As<ListModelCollection>();
    // Asking for rows from index 0, far above the first rank of 990, would make the streaming list
    // grow. This list must keep its 30 rows and its first index.
    View(*lists, "BlockingLeaderboard", 0);
    EXPECT_EQ(blocking->Count(), 30);
    EXPECT_EQ(blocking->FirstItemDataIndex(), 990);
    // Either faction passes, since the test does not fix which one a given row belongs to.
    const String faction = Text(RowAt(blocking, 3)->GetModel("Faction")->GetModel("Id"));
    EXPECT_THAT(std::string(faction), testing::AnyOf("Dominion", "Insurgency"));
}

TEST_F(DemoScreensTest, TheShipListHoldsOnlyDefinitionsWithA3DModel) {
    const auto menu = Open<Demo3DMenuDataProvider>();
    // The expected count is worked out from the same templates the starter services provide, so
    // adding a definition does not break the test.
    const auto templates = m_services->EntityManager()->EntityTemplateProvider()->GetTemplatesWithData<UIDisplayData>();
    int withModel = 0;
    for (const auto& entityTemplate : templates) {
        // A template may have display data without display fields, so the pointer is tested before
        // the model name is read; such a template counts as having no model.
        const auto& fields = entityTemplate->Current<UIDisplayData>()->UIDisplayFields;
        if (fields && !fields->Prefab3dName.IsNullOrEmpty()) ++withModel;
    }
    // Both bounds keep the final comparison meaningful: with no models an empty list would pass,
    // and with models everywhere a list without a filter would pass.
    EXPECT_GT(withModel, 0);
    EXPECT_LT(withModel, CountOf(templates)) << "the starter definitions hold some without a model";
    EXPECT_EQ(menu->ShipList()->Count(), withModel);
}

TEST_F(DemoScreensTest, EachPressOfNAddsANumberedNote) {
    const auto notes = Open<NotificationListDemoDataProvider>();
    for (int i = 0; i < 3; ++i) {
        // The press and the release each get a frame of their own, so that the three rounds are
        // seen as three separate presses and not as one key held down.
        Engine::Input::Post(Engine::KeyEvent{Engine::Key::N, true});
        Run(0.1);
        Engine::Input::Post(Engine::KeyEvent{Engine::Key::N, false});
        Run(0.1);
    }
    // Numbering starts at 1 while the queue's index starts at 0, so the entry at index 2 is note
    // 3.
    const auto queued = notes->Notifications()->ExtractQueuedModels();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(Text(queued[0]->GetModel("Message")), "Note 1");
    EXPECT_EQ(Text(queued[2]->GetModel("Message")), "Note 3");
}

TEST(DemoScreensEntries, TheBootScreenOffersADemoOnlyWhereTheBuildOpensIt) {
    // An empty name leaves the DevScreen parameter unset, which is different from setting it to an
    // empty string: such an entry just names its scene.
    const auto entry = [](std::string_view screen) {
        DevBootstrapEntry each{.Label = "Demo", .Scene = "MainScene"};
        if (!screen.empty()) each.Parameters.Set("DevScreen", String(screen));
        return each;
    };
    // The second argument tells whether the build opens dev screens. An entry that names one needs
    // both that and a known name; an entry without one does not depend on it.
    EXPECT_TRUE(DevBootstrapController::Offers(entry("Lists"), true));
    EXPECT_FALSE(DevBootstrapController::Offers(entry("Lists"), false)) << "a release build would load the base";
    EXPECT_FALSE(DevBootstrapController::Offers(entry("NoSuchDemo"), true)) << "no dev screen of that name";
    EXPECT_TRUE(DevBootstrapController::Offers(entry(""), false)) << "a scene of its own opens in any build";
}

}  // namespace
}  // namespace Brask
