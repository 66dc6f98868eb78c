/*
 * Tests how an item's model follows the stacks of one inventory, and how item metadata turns times
 * into flags, texts and timers. The fixture joins a hand-moved clock, a capacity service and an
 * inventory service in one service context. Stack data goes in as entities, an update of the
 * entity manager carries it to the models, and the tests read those by key. Nothing moves by
 * itself: a test changes the clock or the entities, runs an update and then checks. The metadata
 * tests need no entities and pass the current time in as an argument.
 */
#include "components/definitions/items.h"
#include "components/messages/inventory.h"
#include "definitions/definition_database.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/store/item_model.h"
#include "screens/store/item_meta_info_model.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/inventory_service.h"
#include "support/engine_fixture.h"
#include "support/game/starter_services.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

// Time stands still until a test adds to Millis, so elapsed time is exact and no test has to wait.
class SteppedClock final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Millis; }
    int64_t Millis = 1'000'000;
};

class ItemModels : public EngineFixture {
protected:
    ItemModels() {
        // The ratio label is the pattern behind AmountAndCapacity: 250 and 1000 come out as
        // "250/1000".
        RegisterStarterServices(*m_services, m_database)
            ->LocalizedTextTable()
            .AddTable({{"txt_ratio_label", "{0}/{1}"}});
        m_services->Register<ITimeProvider>(m_clock);
        m_services->Register<ICapacityService>(m_capacity);
        // Made last because it takes the context in which the clock and the capacity service have
        // just been registered.
        m_services->Register<IInventoryService>(Make<InventoryService>(*m_services));
    }

    // Puts a stack into m_bag and runs one update, so a model made earlier has seen it on return.
    // The entity id is built from the item alone, so a second stack of one item needs the first
    // destroyed before it. The rate is in units per second.
    Ref<RuntimeEntity> AddStack(const String& item, int64_t count, float rate, int64_t time = 7) {
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(m_bag);
        stack->Count = count;
        stack->GenerationRate = rate;
        stack->Time = time;
        auto entity = Entities()->CreateEntity(EntityId("stack_" + item), Templates()->GetTemplate(item), {stack});
        Entities()->Update();
        return entity;
    }
    Ref<EntityManager> Entities() const { return m_services->EntityManager(); }
    Ref<IEntityTemplateProvider> Templates() const { return Entities()->EntityTemplateProvider(); }
    // The clock moves before the update, so the update runs at the new time.
    void Step(int64_t millis) {
        m_clock->Millis += millis;
        Entities()->Update();
    }
    // Reads numbers as well as strings, since any primitive can give its text. The key must name
    // an existing primitive, as the result is used unchecked.
    static String Text(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsString();
    }

    const EntityId m_bag{"bag"};
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<SteppedClock> m_clock = Make<SteppedClock>();
    Ref<CapacityService> m_capacity = Make<CapacityService>();
};

TEST_F(ItemModels, AnItemFollowsItsStackAndItsCapacity) {
    m_capacity->AddCapacity(m_bag, "credits_capacity", 1000);
    auto credits = Make<ItemModel>("credits", m_bag, *m_services, "credits");
    EXPECT_EQ(Text(*credits, "Name"), "txt_credits_name");
    EXPECT_TRUE(credits->TryGetModel<StringModel>("Name")->DoesStringRequireLocalization());
    // No update has run yet, so the capacity of 1000 is not taken up: the model starts at 0 of 1
    // with a whole ratio.
    EXPECT_EQ(Text(*credits, "AmountAndCapacity"), "0/1");
    EXPECT_EQ(Text(*credits, "Ratio"), "1");

    const auto stack = AddStack("credits", 250, 0);
    Step(16);
    EXPECT_EQ(credits->Amount(), 250);
    EXPECT_EQ(credits->Capacity(), 1000);
    EXPECT_FLOAT_EQ(credits->TryGetModel<FloatModel>("Ratio")->Get(), 0.25f);
    EXPECT_EQ(Text(*credits, "AmountAndCapacity"), "250/1000");

    // Another inventory's stack of the same item is not this one's.
    auto other = Make<ItemStackData>();
    other->InventoryId = RuntimeEntityRef(EntityId("elsewhere"));
    other->Count = 5;
    // Same template, different inventory: were stacks matched by item alone, the amount would
    // become 255.
    Entities()->CreateEntity(EntityId("theirs"), Templates()->GetTemplate("credits"), {other});
    Step(16);
    EXPECT_EQ(credits->Amount(), 250);

    // Destruction is queued, so the amount falls to 0 at the update inside Step.
    Entities()->QueueDestroy(stack->UniqueId());
    Step(16);
    EXPECT_EQ(credits->Amount(), 0);

    // Disposing lets go of the processor.
    credits->Dispose();
    // The id is free again after the destruction above. AddStack runs an update, so a model still
    // listening would show 9.
    AddStack("credits", 9, 0, 8);
    EXPECT_EQ(credits->Amount(), 0);
}

TEST_F(ItemModels, TheEstimateCountsWholeSecondsAfterTheFirstAndStopsAtTheCapacity) {
    m_capacity->AddCapacity(m_bag, "ferralloy_capacity", 500);
    auto ferralloy = Make<ItemModel>("ferralloy", m_bag, *m_services, "ferralloy");
    // From 100 to the capacity of 500 the estimate has 400 to gain, which takes 160 seconds at 2.5
    // a second.
    AddStack("ferralloy", 100, 2.5f);
    Step(1000);
    EXPECT_FALSE(ferralloy->TryGetModel<BoolModel>("AtCapacity")->AsBool());
    Step(1999);  // 2,999 ms: one whole second after the first, 2.5 truncated
    EXPECT_FALSE(ferralloy->TryGetModel<BoolModel>("AtCapacity")->AsBool());
    // 202,999 ms in all: 202 whole seconds less the first leave 201, and 201 times 2.5 is 502
    // truncated, more than the missing 400.
    Step(200'000);
    EXPECT_TRUE(ferralloy->TryGetModel<BoolModel>("AtCapacity")->AsBool());
    EXPECT_EQ(ferralloy->Capacity(), 500);
    EXPECT_EQ(ferralloy->Amount(), 100);  // the amount shown is the server's
}

TEST_F(ItemModels, WithoutCapacityTheRatioIsWholeAndWithoutTemplateNothingIsPublished) {
    auto xp = Make<ItemModel>("commander_xp", m_bag, *m_services, "xp");
    // No capacity was added for this item, so the update in AddStack gives 40 of 0, and the ratio
    // stays whole instead of dividing by zero.
    AddStack("commander_xp", 40, 0);
    EXPECT_EQ(xp->Amount(), 40);
    EXPECT_EQ(Text(*xp, "Ratio"), "1");
    EXPECT_EQ(Text(*xp, "AmountAndCapacity"), "40/0");

    auto unknown = Make<ItemModel>("no_such_item", m_bag, *m_services, "unknown");
    // Without a template a direct update is ignored too: the model has no children and its amount
    // stays 0.
    unknown->UpdateAmount(5);
    EXPECT_EQ(unknown->Count(), 0);
    EXPECT_EQ(unknown->Amount(), 0);
}

TEST_F(ItemModels, NewGrantedAndExpiry) {
    auto meta = Make<ItemMetaInfoModel>(*m_services, "Meta");
    struct Case {
        int64_t seen, granted;
        bool isNew, isGranted;
    };
    for (auto [seen, granted, isNew, isGranted] :
         {Case{0, 0, true, false}, Case{200, 100, false, true}, Case{100, 200, true, true}}) {
        // The rows hold the seen time first, while UpdateTimes takes the granted time first. In
        // the rows, an item is new when it was never seen (0) or was seen before it was granted,
        // as with 100 and 200.
        meta->UpdateTimes(1000, granted, seen, {});
        EXPECT_EQ(meta->IsNew(), isNew) << seen << " " << granted;
        EXPECT_EQ(meta->TryGetModel<BoolModel>("IsGranted")->AsBool(), isGranted);
    }

    // At time 1000 the three stacks have no expiry, an expiry at this very second, and one 60
    // seconds ahead. Reaching the expiry time already counts as expired.
    meta->UpdateTimes(1000, 1, 1, {0, 1000, 1060}, 3600);
    const auto& list = meta->ExpirationInfo();
    ASSERT_EQ(list->Count(), 3);
    const auto first = list->Item(0).CastTo<ItemExpirationMetaInfoModel>();
    EXPECT_EQ(Text(*first, "ExpiresIn"), "");  // no expiry time: left as it was
    const auto second = list->Item(1).CastTo<ItemExpirationMetaInfoModel>();
    EXPECT_TRUE(second->IsExpired());
    EXPECT_EQ(Text(*second, "ExpiresIn"), m_clock->TimeString(0));
    const auto third = list->Item(2).CastTo<ItemExpirationMetaInfoModel>();
    EXPECT_FALSE(third->IsExpired());
    EXPECT_EQ(third->Timer()->Duration(), 3600);
    // Passing the time alone keeps the expiry times set before, so the third stack runs out at
    // 1060.
    meta->UpdateTimes(1060);
    EXPECT_TRUE(third->IsExpired());

    // The list shrinks from three to one, and the model that had no expiry takes on 1500, which is
    // past at 2000.
    meta->UpdateTimes(2000, 1, 1, {1500});
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Item(0), first);  // updated in place
    EXPECT_TRUE(first->IsExpired());
}

TEST_F(ItemModels, TheTimesAreKeptAsNumbersBesideTheirTextsAndEachExpiryTimesItsStackToItsEnd) {
    auto meta = Make<ItemMetaInfoModel>(*m_services, "Meta");
    auto number = [&](std::string_view key) { return meta->TryGetModel<LongModel>(key)->Get(); };
    meta->UpdateTimes(1000, 300, 500, {4600}, 3600);
    EXPECT_EQ(number("GrantedAtAsNumber"), 300);
    EXPECT_EQ(number("SeenAtAsNumber"), 500);
    EXPECT_EQ(Text(*meta, "GrantedAt"), m_clock->TimeString(300));
    EXPECT_EQ(Text(*meta, "SeenAt"), m_clock->TimeString(500));
    const auto& list = meta->ExpirationInfo();
    ASSERT_EQ(list->Count(), 1);
    const auto stack = list->Item(0).CastTo<ItemExpirationMetaInfoModel>();
    EXPECT_EQ(Text(*stack, "ExpiresAt"), m_clock->TimeString(4600)) << "the hour it ends, not the time left";
    EXPECT_EQ(Text(*stack, "ExpiresIn"), m_clock->TimeString(3600));
    const auto timer = stack->TryGetModel<BoundedTimerModel>("ExpiresAtAsNumber");
    // The key and Timer() lead to the same object, which is kept across the next update and
    // checked again there.
    ASSERT_EQ(timer, stack->Timer());
    EXPECT_EQ(timer->EndTimestamp(), 4600);
    EXPECT_EQ(timer->Duration(), 3600);

    // Without a duration the times and the timer's end move, and its duration, also of a new stack, stays.
    meta->UpdateTimes(2000, 900, 800, {5000, 7000});
    EXPECT_EQ(number("GrantedAtAsNumber"), 900);
    EXPECT_EQ(number("SeenAtAsNumber"), 800);
    EXPECT_EQ(Text(*meta, "GrantedAt"), m_clock->TimeString(900));
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(timer->EndTimestamp(), 5000);
    EXPECT_EQ(timer->Duration(), 3600);
    const auto added = list->Item(1).CastTo<ItemExpirationMetaInfoModel>()->Timer();
    EXPECT_EQ(added->EndTimestamp(), 7000);
    EXPECT_EQ(added->Duration(), 3600);
    EXPECT_EQ(Text(*list->Item(1), "ExpiresAt"), m_clock->TimeString(7000));
}

}  // namespace
}  // namespace Brask
