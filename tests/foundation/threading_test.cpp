/*
 * Checks the helpers that move work between threads and those that limit how often listeners are
 * told. Main-thread actions run only inside Update, so those tests step time by hand and need no
 * waiting. Jobs and coalesced notifications run on other threads, so their tests wait on a latch
 * or a promise before they compare results. The dispatcher and the threader are reached through
 * static calls and so share state between tests, which is why each threader test ends with
 * CleanUp.
 */
#include <gmock/gmock.h>

#include <future>
#include <latch>
#include <mutex>

#include "foundation/threading/action_utils.h"
#include "foundation/threading/change_coalescer.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "foundation/threading/notifier.h"
#include "foundation/threading/threader.h"
#include "support/log_capture.h"

namespace Brask {
namespace {

// Each Update adds 0.1 to the time, and the bar marks the end of a frame. The late action is due
// at 0.25, so it runs in the third frame, at 0.3. An action queued by a running action waits for
// the next frame, and one that throws is logged without stopping those after it.
TEST(MainThreadDispatcherTest, RunsActionsInOrderWhenTheyAreDue) {
    const LogCapture log;
    std::string ran;
    MainThreadDispatcher::QueueOnMainThread([&] { ran += "late "; }, 0.25f);
    MainThreadDispatcher::QueueOnMainThread([] { throw Error("bad action"); });
    MainThreadDispatcher::QueueOnMainThread([&] {
        ran += "now ";
        MainThreadDispatcher::QueueOnMainThread([&] { ran += "next "; });
    });
    for (int frame = 0; frame < 4; ++frame, ran += "| ") MainThreadDispatcher::Update(0.1f);
    EXPECT_EQ(ran, "now | next | late | | ");
    EXPECT_TRUE(log.Contains("bad action"));
}

TEST(MainThreadDispatcherTest, ANegativeDelayIsNoneAndActionsDueTogetherKeepTheirOrder) {
    std::string ran;
    MainThreadDispatcher::QueueOnMainThread([&] { ran += "c"; }, 0.2f);
    MainThreadDispatcher::QueueOnMainThread([&] { ran += "a"; }, 0.15f);
    MainThreadDispatcher::QueueOnMainThread([&] { ran += "b"; }, 0.2f);
    MainThreadDispatcher::QueueOnMainThread([&] { ran += "!"; }, -1);
    MainThreadDispatcher::Update(0.1f);
    EXPECT_EQ(ran, "!");
    MainThreadDispatcher::Update(0.1f);
    // All three are due by 0.2, and they run in the order in which they were queued, not by delay:
    // "a" was due at 0.15 but was queued after "c".
    EXPECT_EQ(ran, "!cab");
}

TEST(QueudActionTest, RunsOnceForEachBurst) {
    int runs = 0;
    const auto action = Make<QueudAction>([&] { ++runs; });
    for (int burst = 1; burst <= 2; ++burst) {
        // Queues from another thread and joins it at once, so the five calls are complete before
        // Update runs on this one.
        std::jthread([&] {
            for (int i = 0; i < 5; ++i) action->Queue();
        }).join();
        MainThreadDispatcher::Update(0);
        // Five calls to Queue give one run. The second burst shows that the action can be queued
        // again after it has run.
        EXPECT_EQ(runs, burst);
    }
}

TEST(ThreaderTest, AJobThatThrowsOrEndsFreesItsSlot) {
    const LogCapture log;
    // With a single slot the jobs run one after another, so they can share the string without a
    // lock. A slot that was not freed by the throwing job would leave the test waiting forever.
    Threader::Initialize(1);
    std::string ran;
    std::latch done(1);
    Threader::RunAsync([] { throw Error("bad job"); });
    // A task is called again as long as it returns true: after "t" and "tt" it goes on, and at
    // "ttt" it returns false and gives its slot to the next job.
    Threader::RunTask([&] { return (ran += "t").size() < 3; });
    Threader::RunAsync([&] {
        ran += "a";
        done.count_down();
    });
    done.wait();
    Threader::CleanUp();
    EXPECT_EQ(ran, "ttta");
    EXPECT_TRUE(log.Contains("bad job"));
}

// The tasks never end by themselves, so they hold every slot until CleanUp stops calling them and
// joins their threads. The wait for all of them returns only if they really run side by side, and
// the ninth job finds no slot.
TEST(ThreaderTest, RunsEightAtOnceAndJoinsThemAtQuit) {
    std::latch started(Threader::DefaultMaxThreads);
    for (int i = 0; i < Threader::DefaultMaxThreads; ++i) {
        Threader::RunTask([&, isFirstCall = true]() mutable {
            // Counts each task once, however often it is called; counting a latch below zero is
            // undefined behavior.
            if (std::exchange(isFirstCall, false)) started.count_down();
            std::this_thread::yield();
            return true;
        });
    }
    std::atomic<bool> ninthRan = false;
    Threader::RunAsync([&] { ninthRan = true; });
    started.wait();
    Threader::CleanUp();
    EXPECT_FALSE(ninthRan);
}

TEST(ActionUtilsTest, AFailingListenerIsLoggedAndStopsNoOther) {
    const LogCapture log;
    int sum = 0;
    // Throwing inside the expression leaves sum unchanged for 2, so the total is 1 + 4 = 5.
    ActionUtils::SafeVisit(std::vector{1, 2, 4}, [&](int each) { sum += each == 2 ? throw Error("second") : each; });
    EXPECT_EQ(sum, 5);
    EXPECT_TRUE(log.Contains("second"));
}

TEST(NotifierTest, ReachesLateListenersAndFiresOnceUntilReset) {
    Notifier<int> notifier(7);
    int heard = 0;
    notifier.Notify();
    // The notification came before this listener, which is therefore called at once with 7. The
    // second Notify is ignored until Reset, after which the sum is 14.
    notifier.Add([&](int value) { heard += value; });
    notifier.Notify();
    EXPECT_EQ(heard, 7);
    notifier.Reset();
    notifier.Notify();
    EXPECT_EQ(heard, 14);
}

// The notification of a burst comes a quiet period after its last change, not its first, and is the burst's only one:
// the next burst's is the second that the listener hears.
TEST(ChangeCoalescerTest, ABurstGivesOneNotificationWithTheLastValue) {
    using Clock = std::chrono::steady_clock;
    // The listener runs on another thread, so the list needs a lock.
    std::mutex mutex;
    std::vector<std::pair<int, Clock::time_point>> heard;
    std::promise<void> firstBurst, secondBurst;
    ChangeCoalescer<int> coalescer(0.2);
    coalescer.ChangeDidOccur.Add([&](auto&, int value) {
        std::scoped_lock lock(mutex);
        heard.emplace_back(value, Clock::now());
        if (value == 10) firstBurst.set_value();
        if (value == 11) secondBurst.set_value();
    });
    for (int value = 1; value < 10; ++value) coalescer.ChangeValue(value);
    // Taken before the last change and not after it, so the measured gap cannot come out shorter
    // than the quiet period.
    const auto lastChange = Clock::now();
    coalescer.ChangeValue(10);
    firstBurst.get_future().wait();
    coalescer.ChangeValue(11);
    secondBurst.get_future().wait();
    std::scoped_lock lock(mutex);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, 10);
    EXPECT_GE(heard[0].second - lastChange, std::chrono::milliseconds(200));
    EXPECT_EQ(heard[1].first, 11);
}

// Setting the value cancels the notification that a change had scheduled. A second coalescer, whose quiet period is
// far longer and begins later, tells when the first's would have come.
TEST(ChangeCoalescerTest, SettingTheValueCancelsAPendingNotification) {
    std::atomic<int> heard = 0;
    ChangeCoalescer<int> coalescer(0.01);
    coalescer.ChangeDidOccur.Add([&](auto&, int) { ++heard; });
    coalescer.ChangeValue(1);
    // Stores 5 without telling the listener, and the notification pending from the change to 1
    // must not arrive either.
    coalescer.SetValue(5);
    EXPECT_EQ(coalescer.Value(), 5);

    std::promise<void> later;
    ChangeCoalescer<int> witness(0.5);
    witness.ChangeDidOccur.Add([&](auto&, int) { later.set_value(); });
    witness.ChangeValue(1);
    later.get_future().get();
    EXPECT_EQ(heard, 0);

    // A change after it schedules one again, with the value current when it comes.
    std::promise<int> next;
    coalescer.ChangeDidOccur.Add([&](auto&, int value) { next.set_value(value); });
    coalescer.ChangeValue(8);
    EXPECT_EQ(next.get_future().get(), 8);
}

}  // namespace
}  // namespace Brask
