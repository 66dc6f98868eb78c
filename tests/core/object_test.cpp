/*
 * Exercises object lifetime where it is easiest to get wrong: listeners that die or unsubscribe
 * during an event, weak and borrowed references, globals torn down and made again, and coroutines
 * that stop themselves. Listener ties the event tests together: it subscribes itself when
 * constructed and may own itself through Self until it is called. The routine tests drive time by
 * hand, passing seconds to Resume.
 */
#include <gmock/gmock.h>

#include <thread>

#include "core/delegate.h"
#include "core/global.h"
#include "core/routine.h"

namespace Brask {
namespace {

using testing::ElementsAre;

struct Listener final : virtual Object {
    Listener(Event<int>& event, std::vector<int>& heard) : Heard(heard) {
        // No Ref owns the object yet while its constructor runs. The binding does not own it
        // either, or the listener could not die while still subscribed.
        Held.Add(event, Bind(this, &Listener::Hear));
    }
    void Hear(int value) {
        // This may drop the last reference, yet the next line still reads a member, so the object
        // has to last until the callback returns.
        Self = nullptr;
        Heard.push_back(value);
    }

    std::vector<int>& Heard;
    Subscriptions Held;
    Ref<Listener> Self;
};

TEST(Event, AListenerMaySubscribeInItsConstructorAndDieInItsCallback) {
    Event<int> event;
    std::vector<int> heard;
    auto listener = Make<Listener>(event, heard);
    WeakRef weak(listener);
    listener->Self = listener;
    listener = nullptr;

    event.Raise(1);
    EXPECT_FALSE(weak);
    event.Raise(2);
    EXPECT_THAT(heard, ElementsAre(1));
    EXPECT_FALSE(event.HasListeners());
    EXPECT_THROW(weak->Hear(3), NullReferenceError);
}

TEST(Event, RaisesASnapshotAndRemovesByName) {
    auto event = std::make_unique<Event<int>>();
    std::vector<int> heard;
    Ref<Listener> first, late;
    event->Add([&](int value) {
        if (value != 1) return;
        // A new binding equal to the one made in the constructor is enough to find the
        // subscription.
        event->Remove(Bind(first, &Listener::Hear));
        late = Make<Listener>(*event, heard);
    });
    first = Make<Listener>(*event, heard);

    // The removed listener still hears 1 because it was in the snapshot, and the one added
    // meanwhile first hears 2.
    event->Raise(1);
    event->Raise(2);
    late->Held.Clear();
    event->Raise(3);
    EXPECT_THAT(heard, ElementsAre(1, 2));

    event.reset();
    first->Held.Clear();  // After the event is gone.
}

TEST(WeakRef, LockingRacesSafelyWithTheLastRelease) {
    for (int round = 0; round < 200; ++round) {
        auto object = Make<Object>();
        std::jthread locker([weak = WeakRef(object)] {
            for (int i = 0; i < 100; ++i) {
                if (auto held = weak.Lock()) EXPECT_GT(held->RefCount(), 0);
            }
        });
        // Drops the last strong reference while the other thread may be locking; a lock gets
        // either a live object or nothing.
        object = nullptr;
    }
}

TEST(BorrowedRef, CountsNothingItselfWhileWhatIsCopiedFromItHolds) {
    auto object = Make<Object>();
    WeakRef<Object> weak = object;
    Ref<Object> kept;
    {
        std::vector<BorrowedRef<Object>> borrowed(3, BorrowedRef<Object>(object.Get()));
        // Neither filling the vector nor assigning between its elements changes the count, which
        // stays 1.
        borrowed[1] = borrowed[0];
        EXPECT_EQ(object->RefCount(), 1);
        EXPECT_EQ(borrowed[2].Get(), object);
        kept = borrowed[2].Get();
        EXPECT_EQ(object->RefCount(), 2);
    }
    object = nullptr;
    EXPECT_EQ(kept->RefCount(), 1);
    kept = nullptr;
    EXPECT_FALSE(weak.Lock());
}

TEST(Global, IsTornDownNewestFirstAndMadeAgain) {
    static std::vector<int> freed;
    struct Noted {
        ~Noted() { freed.push_back(Id); }
        int Id = 0;
    };
    freed.clear();
    // The second template argument merely tells the two globals apart.
    Global<Noted, int>::Get().Id = 1;
    Global<Noted, char>::Get().Id = 2;
    TearDownGlobals();
    EXPECT_THAT(freed, ElementsAre(2, 1));
    EXPECT_EQ((Global<Noted, int>::Get().Id), 0);
}

Routine Failing() {
    co_await Seconds(1);
    throw ArgumentError("inner");
}

Routine Catching(std::vector<int>* steps) {
    steps->push_back(1);
    try {
        co_await Failing();
    } catch (const ArgumentError&) {
        steps->push_back(2);
    }
    co_await Until([] { return true; });
    steps->push_back(3);
    co_await NextFrame();
    throw IoError("outer");
}

TEST(Routine, WaitsNestsAndPassesErrorsOn) {
    std::vector<int> steps;
    Routine routine = Catching(&steps);
    EXPECT_TRUE(steps.empty());
    routine.Resume();
    // Half of the one-second wait. The next half ends it, and the error, the catch and the
    // condition that already holds then run in a single Resume, up to NextFrame.
    routine.Resume(0.5f);
    EXPECT_THAT(steps, ElementsAre(1));
    EXPECT_TRUE(routine.Resume(0.5f));
    EXPECT_THAT(steps, ElementsAre(1, 2, 3));
    EXPECT_THROW(routine.Resume(), IoError);
    EXPECT_TRUE(routine.IsDone());
}

Routine Stopping(Routine* self, Ref<Object> held) {
    // Empties the caller's handle before stopping, so the running body has to survive until its
    // next co_await.
    std::exchange(*self, {}).Stop();
    co_await NextFrame();
    ADD_FAILURE() << "ran on after it was stopped";
}

TEST(Routine, MayStopAndDropItself) {
    auto held = Make<Object>();
    Routine routine;
    routine = Stopping(&routine, held);
    EXPECT_FALSE(routine.Resume());
    // The stopped coroutine has released its own copy of the reference.
    EXPECT_EQ(held->RefCount(), 1);
}

}  // namespace
}  // namespace Brask
