/*
 * Checks the service registry, the event dispatcher, operations, property injection and property
 * blocks through small types declared beside the tests. Listeners and callbacks count their calls
 * or append to a string, so a comparison at the end shows how often they ran and, for the strings,
 * in what order. The dispatcher tests lean on delegates comparing equal: Bind builds a new
 * delegate at each use, yet it must find the one registered before. Each test makes its own
 * context, dispatcher, operation or block, so no state passes from one to the next.
 */
#include <gmock/gmock.h>

#include "core/fields.h"
#include "core/json.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/event_dispatcher.h"
#include "foundation/injector.h"
#include "foundation/operation.h"

namespace Brask {
namespace {

struct IRadar : virtual Object {};
struct Radar : IRadar {};

TEST(ServiceContextTest, KeepsOneProviderForEachInterface) {
    const auto services = Make<ServiceContext>();
    EXPECT_THROW(services->GetProvider<IRadar>(), Error);
    EXPECT_FALSE(services->TryGetServiceProvider<IRadar>());
    // A plain Object does not derive from IRadar, so it is refused with an ArgumentError instead
    // of failing later at a lookup.
    EXPECT_THROW(services->RegisterServiceProvider<IRadar>(Make<Object>()), ArgumentError);

    const auto first = services->Register<IRadar>(Make<Radar>()), second = services->Register<IRadar>(Make<Radar>());
    // The second registration has already replaced the first provider. Unregistering the replaced
    // one must therefore change nothing; if it cleared the slot by interface alone, the lookup
    // below would throw.
    services->UnregisterServiceProvider<IRadar>(first);
    EXPECT_EQ(services->GetProvider<IRadar>(), second);
    // Providers are found by the interface they were registered under, not by their own class, so
    // asking for Radar finds nothing although the provider is a Radar.
    EXPECT_FALSE(services->TryGetServiceProvider<Radar>());

    services->Register<IEntityManagerService>(Make<EntityManagerService>(nullptr));
    // Asking for the entity manager once before the clearing matters: the context goes on
    // returning that object after its providers are gone. The event dispatcher was not registered
    // or fetched here, so its accessor throws.
    const auto manager = services->EntityManager();
    services->ClearServiceProviders();
    EXPECT_EQ(services->EntityManager(), manager);
    EXPECT_THROW(services->EventDispatcher(), Error);
}

struct Alarm : IEvent {};
struct LoudAlarm : Alarm {};
struct Guard : Object {
    void OnAlarm(const Alarm&) { ++Heard; }
    int Heard = 0;
};

// Listeners are called from a snapshot and looked up by the event's exact class. The guard is
// added while the first Alarm is being dispatched, so it misses that one, and LoudAlarm does not
// reach it although it derives from Alarm. Heard is thus still 0 after both triggers.
TEST(EventDispatcherTest, CallsASnapshotOfTheExactClasssListeners) {
    const auto dispatcher = Make<EventDispatcher>();
    const auto guard = Make<Guard>();
    dispatcher->AddListenerOnce<Alarm>(
        [&](const Alarm&) { dispatcher->AddListener<Alarm>(Bind(guard, &Guard::OnAlarm)); });
    dispatcher->TriggerEvent(Make<Alarm>());
    dispatcher->TriggerEvent(Make<LoudAlarm>());
    EXPECT_EQ(guard->Heard, 0);
    // This refusal also proves that the once-listener did register the guard, which the zero count
    // alone could not show.
    EXPECT_THROW(dispatcher->AddListener<Alarm>(Bind(guard, &Guard::OnAlarm)), Error);

    // Queueing reports whether the event was accepted: an event whose class has no listener is
    // turned away with false, so LoudAlarm is refused while Alarm waits for ProcessEvents.
    EXPECT_FALSE(dispatcher->QueueEvent(Make<LoudAlarm>()));
    EXPECT_TRUE(dispatcher->QueueEvent(Make<Alarm>()));
    dispatcher->ProcessEvents();
    EXPECT_EQ(guard->Heard, 1);

    // The fresh Bind equals the registered delegate, so it removes it. With the last listener
    // gone, Alarm is refused by the queue as well.
    dispatcher->RemoveListener<Alarm>(Bind(guard, &Guard::OnAlarm));
    EXPECT_FALSE(dispatcher->QueueEvent(Make<Alarm>()));
}

struct Siren : IEvent {};
struct Watchman : Object {
    void OnAny(const IEvent&) { ++Heard; }
    int Heard = 0;
};

// A method that takes the events' base is still one callback, so it cannot listen to a second class.
TEST(EventDispatcherTest, ACallbackTakingTheBaseServesOneClassOnly) {
    using testing::ThrowsMessage;
    const auto dispatcher = Make<EventDispatcher>();
    const auto watchman = Make<Watchman>();
    dispatcher->AddListener<Alarm>(Bind(watchman, &Watchman::OnAny));
    EXPECT_THAT([&] { dispatcher->AddListener<Siren>(Bind(watchman, &Watchman::OnAny)); },
                ThrowsMessage<Error>(testing::HasSubstr("Delegate already registered with EventDispatcher")));
    // The question is answered by the delegate, not by the event class: it is true for Siren
    // although the delegate was registered for Alarm.
    EXPECT_TRUE(dispatcher->HasListener<Siren>(Bind(watchman, &Watchman::OnAny)));

    // Removing under the wrong class must leave the Alarm registration alone. The Siren then goes
    // unheard and the Alarm is heard, which makes the count 1 and not 0 or 2.
    dispatcher->RemoveListener<Siren>(Bind(watchman, &Watchman::OnAny));
    dispatcher->TriggerEvent(Make<Siren>());
    dispatcher->TriggerEvent(Make<Alarm>());
    EXPECT_EQ(watchman->Heard, 1);

    dispatcher->RemoveListener<Alarm>(Bind(watchman, &Watchman::OnAny));
    EXPECT_FALSE(dispatcher->HasListener<Siren>(Bind(watchman, &Watchman::OnAny)));
    // Once removed under its own class, the delegate is free to serve another one, and the Siren
    // raises the count to 2.
    dispatcher->AddListener<Siren>(Bind(watchman, &Watchman::OnAny));
    dispatcher->TriggerEvent(Make<Siren>());
    EXPECT_EQ(watchman->Heard, 2);
}

// Cleaning up at the end of a game leaves no listener and drops what was queued; a listener may then be added again.
TEST(EventDispatcherTest, CleaningUpForgetsEveryListenerAndTheQueue) {
    const auto dispatcher = Make<EventDispatcher>();
    const auto guard = Make<Guard>();
    const EventDelegate<Alarm> listener = Bind(guard, &Guard::OnAlarm);
    dispatcher->AddListener<Alarm>(listener);
    // Asserted and not just expected, because with an empty queue the check that CleanUp drops
    // events would pass without testing anything.
    ASSERT_TRUE(dispatcher->QueueEvent(Make<Alarm>()));
    dispatcher->CleanUp();
    dispatcher->ProcessEvents();
    dispatcher->TriggerEvent(Make<Alarm>());
    EXPECT_EQ(guard->Heard, 0);
    EXPECT_FALSE(dispatcher->HasListener<Alarm>(listener));
    // A delegate still remembered after CleanUp would make this second registration throw as a
    // duplicate.
    dispatcher->AddListener<Alarm>(listener);
    dispatcher->TriggerEvent(Make<Alarm>());
    EXPECT_EQ(guard->Heard, 1);
}

TEST(ServiceContextTest, NamesWhatIsMissingOrWronglyRegistered) {
    using testing::ThrowsMessage;
    const auto services = Make<ServiceContext>();
    // With false as its argument the lookup returns null for a missing provider, where the default
    // is to throw.
    EXPECT_EQ(services->GetProvider<IRadar>(false), nullptr);
    EXPECT_THAT([&] { services->GetProvider<IRadar>(); },
                ThrowsMessage<Error>(testing::StartsWith("Could not find provider for service ")));
    EXPECT_THAT([&] { services->RegisterServiceProvider<IRadar>(Make<Guard>()); },
                ThrowsMessage<ArgumentError>(testing::HasSubstr(" does not implement ")));
    // The refused registration must leave the slot empty, so a failed call has no partial effect.
    EXPECT_FALSE(services->TryGetServiceProvider<IRadar>());
}

TEST(EventDispatcherTest, AOnceListenerLeavesForGoodAndAThrowingListenerEndsTheDispatch) {
    const auto dispatcher = Make<EventDispatcher>();
    const auto guard = Make<Guard>();
    const EventDelegate<Alarm> once = Bind(guard, &Guard::OnAlarm);
    dispatcher->AddListenerOnce<Alarm>(once);
    dispatcher->TriggerEvent(Make<Alarm>());
    dispatcher->TriggerEvent(Make<Alarm>());
    EXPECT_EQ(guard->Heard, 1);
    EXPECT_FALSE(dispatcher->HasListener<Alarm>(once));
    // The once-listener must be forgotten as a known delegate too, not merely dropped from the
    // Alarm list; otherwise this would throw as a duplicate.
    dispatcher->AddListener<Alarm>(once);
    EXPECT_TRUE(dispatcher->HasListener<Alarm>(once));

    // What a listener throws reaches the caller, and the listeners after it wait for the next event.
    dispatcher->RemoveListener<Alarm>(once);
    int afterThrow = 0;
    bool throws = true;
    // The flag is captured by reference, so this same listener can be silenced further down
    // without removing it.
    dispatcher->AddListener<Alarm>([&](const Alarm&) {
        if (throws) throw Error("broken");
    });
    dispatcher->AddListener<Alarm>([&](const Alarm&) { ++afterThrow; });
    EXPECT_THROW(dispatcher->TriggerEvent(Make<Alarm>()), Error);
    EXPECT_EQ(afterThrow, 0);

    // An unlimited pass also runs what its own listeners queue.
    throws = false;
    // The LoudAlarm listener queues an Alarm while ProcessEvents is already running. The same call
    // delivers it, so afterThrow goes from 0 to 1 without a second call.
    dispatcher->AddListenerOnce<LoudAlarm>([&](const LoudAlarm&) { dispatcher->QueueEvent(Make<Alarm>()); });
    dispatcher->QueueEvent(Make<LoudAlarm>());
    dispatcher->ProcessEvents();
    EXPECT_EQ(afterThrow, 1);
}

// Counts how often the operation cleans up, and makes KeepUnhandledFailure callable from the
// tests.
struct Load : Operation<Load> {
    using Operation::KeepUnhandledFailure;
    void OnCleanUp() override { ++CleanUps; }
    int CleanUps = 0;
};

// Whatever ends an operation first decides its result, and later calls to Success, Failure or
// Cancel are ignored. A callback attached to a finished operation runs at once. The failed load
// thus writes F twice, once on failing and once when watched again, and the successful one writes
// S twice. The cancelled load adds a single C over both its watches.
TEST(OperationTest, TheFirstEndIsFinal) {
    std::string calls;
    auto watch = [&](const Ref<Load>& load) {
        return load->OnSuccess([&](auto&) { calls += "S"; })->OnFailure([&](auto&, auto& error) {
            // A cancelled operation hands the failure callback a null error, so the error must be
            // tested before it is used.
            calls += error ? "F" : "C";
        });
    };

    const auto failed = watch(Make<Load>());
    failed->Failure(OperationErrorCode::Network, "down");
    failed->Success();
    EXPECT_FALSE(watch(failed)->Succeeded());
    // Cleaning up happened once, although Success was called after Failure.
    EXPECT_EQ(failed->CleanUps, 1);

    const auto succeeded = watch(Make<Load>());
    succeeded->Success();
    succeeded->Failure(OperationErrorCode::Fatal, "late");
    succeeded->Cancel();
    EXPECT_TRUE(watch(succeeded)->IsFinishedSuccessfully());

    const auto cancelled = watch(Make<Load>());
    cancelled->Cancel();
    cancelled->Success();
    EXPECT_FALSE(watch(cancelled)->Update());
    EXPECT_EQ(calls, "FFSSC");
}

// The operation has ended by the time its callbacks run, so one that a callback adds runs at once, and is not kept.
TEST(OperationTest, ACallbackAddedByACallbackRunsAtOnceAndIsNotKept) {
    std::string calls;
    const auto load = Make<Load>();
    load->OnSuccess([&](auto&) {
        calls += "first ";
        load->OnSuccess([&](auto&) { calls += "added "; });
    });
    load->OnSuccess([&](auto&) { calls += "second "; });
    load->Success();
    EXPECT_EQ(calls, "first added second ");
    load->Success();
    EXPECT_EQ(calls, "first added second ") << "each callback runs once";
}

// A failure that no callback takes is thrown out of Failure itself. After KeepUnhandledFailure it
// is stored instead, and a callback added later still receives it.
TEST(OperationTest, AFailureWithoutAHandlerIsThrownUnlessItIsKept) {
    EXPECT_THROW(Make<Load>()->Failure(OperationErrorCode::Fatal, "lost"), OperationException);

    const auto load = Make<Load>();
    load->KeepUnhandledFailure();
    load->Failure(OperationErrorCode::FileRead, "kept");
    // Starts at a value that the failure cannot have, so the comparison below fails if the
    // callback did not run.
    auto code = OperationErrorCode::Success;
    load->OnFailure([&](auto&, auto& error) { code = error->OperationErrorCode; });
    EXPECT_EQ(code, OperationErrorCode::FileRead);
}

// Describe names the fields that a block may fill. A block without the required Sector is an
// error, while the other three may be missing.
struct SectorScreen : Object {
    static void Describe(Fields<SectorScreen>& fields) {
        fields.Inject("Sector", &SectorScreen::Sector, Injection::Required)
            .Inject("Tab", &SectorScreen::Tab)
            .Inject("Title", &SectorScreen::Title)
            .Inject("Zoomed", &SectorScreen::Zoomed);
    }

    Injector Members{this};
    EntityId Sector;
    int Tab = 7;
    String Title;
    bool Zoomed = false;
};

TEST(InjectorTest, TheMembersTypeDecidesWhatItTakes) {
    const auto screen = Make<SectorScreen>();
    PropertyBlock block;
    EXPECT_THROW(screen->Members.Inject(block), KeyNotFoundError);

    block.SetProperty("Sector", EntityId("orion"));
    // A bool takes a number by its sign, so 0.5 sets it; cutting the number to a whole one first
    // would give 0 and leave it false.
    block.SetProperty("Zoomed", 0.5f);
    screen->Members.Inject(block);
    EXPECT_EQ(screen->Sector, EntityId("orion"));
    EXPECT_TRUE(screen->Zoomed);
    // The block has no Tab, so injecting leaves the default of 7 untouched.
    EXPECT_EQ(screen->Tab, 7);
    EXPECT_TRUE(screen->Members.IsPropertyDifferent(block));  // A number is never absent.

    block.SetProperty("Tab", -2.9f);
    screen->Members.Inject(block);
    // A whole-number field cuts toward zero: -2.9 becomes -2, not -3.
    EXPECT_EQ(screen->Tab, -2);
    // The comparison converts first, so -2 matches the block's -2.9. Title is still missing from
    // the block, and an unset string does not count as a difference.
    EXPECT_FALSE(screen->Members.IsPropertyDifferent(block));
    block.SetProperty("Sector", EntityId("lyra"));
    EXPECT_TRUE(screen->Members.IsPropertyDifferent(block));
}

struct ZoomScreen : Object {
    static void Describe(Fields<ZoomScreen>& fields) {
        fields.Inject("Scale", &ZoomScreen::Scale).Inject("On", &ZoomScreen::On);
    }

    Injector Members{this};
    float Scale = 0;
    bool On = false;
};

TEST(InjectorTest, AFlagIsOnlyForAPositiveNumberAndAScaleComparesApproximately) {
    const auto screen = Make<ZoomScreen>();
    PropertyBlock block;
    block.SetProperty("Scale", 1000.0f);
    for (const auto [number, on] : {std::pair{0.5f, true}, {0.0f, false}, {-1.0f, false}, {2.0f, true}}) {
        block.SetProperty("On", number);
        screen->Members.Inject(block);
        EXPECT_EQ(screen->On, on) << number;
        // A flag is compared after conversion too: 2.0 and true agree, as do -1.0 and false.
        EXPECT_FALSE(screen->Members.IsPropertyDifferent(block)) << number;
    }
    // A difference of 0.0005 in 1000 counts as equal, while one of 0.01 does not, so injection is
    // not triggered by rounding noise.
    block.SetProperty("Scale", 1000.0005f);
    EXPECT_FALSE(screen->Members.IsPropertyDifferent(block));
    block.SetProperty("Scale", 1000.01f);
    EXPECT_TRUE(screen->Members.IsPropertyDifferent(block));
}

TEST(PropertyBlockTest, AnAddedPropertyTakesThePlaceOfItsNamesakeAtTheEnd) {
    PropertyBlock block;
    block.SetProperty("Tab", 1);
    block.SetProperty("Title", "old");
    const auto added = Make<Property>("Tab", PropertyType::String);
    block.AddProperty(added);
    ASSERT_EQ(block.Properties().size(), 2u);
    EXPECT_EQ(block.Properties()[0]->Name(), "Title");
    EXPECT_EQ(block.Properties()[1], added);
    // Clearing a name that is not in the block has no effect.
    block.ClearProperty("Nothing");
    block.ClearProperty("Title");
    EXPECT_THAT(block.Properties(), testing::ElementsAre(added));
}

TEST(PropertyBlockTest, APropertyKeepsItsTypeAndEveryWholeNumberExactly) {
    PropertyBlock block, other;
    block.SetProperty("Name", "old");
    // The property was created as a string and stays one: AsObject still gives "old", while the 3
    // is held beside it for AsInt.
    block.SetProperty("Name", 3);
    EXPECT_EQ(block.GetProperty("Name")->AsObject(), Value("old"));
    EXPECT_EQ(block.GetProperty("Name")->AsInt(), 3);

    other.SetProperty("Name", 4);
    // This is 16777217, the first whole number that a float cannot hold. It would come back as
    // 16777216 if Apply or SetProperty passed it through a float.
    other.SetProperty("Big", (1 << 24) + 1);
    other.SetProperty("Most", INT32_MAX);
    other.SetProperty("Half", 0.5f);
    block.Apply(other);
    // Apply copies the other property's contents into one that keeps its string type. The other
    // Name held only a number, so the string is now null.
    EXPECT_TRUE(block.GetProperty("Name")->AsString().IsNull());
    EXPECT_EQ(block.GetProperty("Big")->AsObject(), Value((1 << 24) + 1));
    EXPECT_EQ(block.GetProperty("Most")->AsInt(), INT32_MAX);
    EXPECT_EQ(block.GetProperty("Half")->AsObject(), Value(0.5f));
}

TEST(PropertyBlockTest, APropertyOfATypeThatContentMisnumberedIsAnErrorThatNamesIt) {
    // Reading the JSON accepts the unknown type number; the error comes only when the property's
    // value is read or applied.
    const auto property = FromJson<Ref<Property>>(ParseJson(R"({"Name": "Tab", "Type": 9})"));
    EXPECT_THAT([&] { property->AsObject(); }, testing::ThrowsMessage<OutOfRangeError>("9 is not a property type."));
    EXPECT_THROW(property->Apply(Property("Tab")), OutOfRangeError);
}

}  // namespace
}  // namespace Brask
