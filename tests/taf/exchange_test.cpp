/*
 * Tests the exchange by which a test on its own thread sends commands to the game and waits for
 * answers. Send queues a command, handlers registered under its name are offered it, and Respond
 * queues the answer that Receive waits for. A handler returns true to take the command and false
 * to leave it. A failure that the game side throws or passes to RespondFail is raised in the test
 * body, and RunTest returns it as an exception pointer that is null on success. Handlers, queues
 * and timeout are reached through static TAFCore calls, so tests unregister what they registered.
 */
#include <gmock/gmock.h>

#include <future>
#include <mutex>
#include <thread>

#include "core/clock.h"
#include "support/game/taf_test_thread.h"
#include "taf/outcomes.h"
#include "taf/taf.h"
#include "taf/taf_core.h"

namespace Brask::Taf {
namespace {

/// Runs `body` as a test on a thread of its own while this thread plays the game side, which `gameFrame` drives.
class ExchangeTest : public testing::Test {
protected:
    template <class Body>
    static std::exception_ptr RunTest(Body body, const std::function<void()>& gameFrame = [] {}) {
        return RunOnTestThread(std::move(body), gameFrame);
    }

    // Accepts a null pointer too, which reads "The test succeeded", so it can be streamed into an
    // assertion without a check first.
    static std::string MessageOf(const std::exception_ptr& failure) {
        return TAFCore::FormatTestResultDescription(failure).Str();
    }

    // The name and the function are copied into the handler, so it does not depend on the caller's
    // arguments staying alive. Once the answer is queued it returns true, which takes the command
    // at the first offer.
    MessageHandler Answering(const String& name, std::function<Values(const Values&)> answer) {
        return [name, answer](const Values& args) {
            TAFCore::Respond(name, answer(args));
            return true;
        };
    }
};

TEST_F(ExchangeTest, ACommandWaitsForItsAnswerUnderTheSameName) {
    // The answer to {21} is {21, 42}. Receive<int> gives the last argument, so the body gets 42
    // and not the echoed 21.
    auto handler = Answering("_Double", [](const Values& args) { return Values{args[0], args[0].As<int>() * 2}; });
    TAFCore::RegisterMessage("_Double", handler);
    int doubled = 0;
    auto failure = RunTest([&] {
        TAFCore::Send("_Double", {21});
        doubled = TAFCore::Receive<int>("_Double");
    });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_EQ(doubled, 42);
    TAFCore::UnregisterMessage("_Double", handler);
}

TEST_F(ExchangeTest, StaleAndRejectedAnswersAreDropped) {
    int offered = 0;
    // Each click gets two answers: "Other", which the filter of ClickButton rejects because it
    // names a different button, and then the name that was sent. The wait has to go on past the
    // first one, or a click would end on another button's answer.
    MessageHandler handler = [&](const Values& args) {
        ++offered;
        TAFCore::Respond("_BtnClick", {"Other"});
        TAFCore::Respond("_BtnClick", {args[0]});
        return true;
    };
    TAFCore::RegisterMessage("_BtnClick", handler);
    auto failure = RunTest([] {
        TAFCore::Respond("_BtnClick", {"Left over"});  // an answer that came before its command: the command drops it
        TAF::ClickButton("Ok");
        TAF::ClickButton("Ok");
    });
    EXPECT_FALSE(failure) << MessageOf(failure);
    // One offer for each click: a command that was taken is not offered again.
    EXPECT_EQ(offered, 2);
    // The handler refers to a local of this test, so it must be out of the registry before that
    // local goes out of scope.
    TAFCore::UnregisterMessage("_BtnClick", handler);
}

TEST_F(ExchangeTest, HandlersAreOfferedNewestFirstUntilOneTakesTheCommand) {
    std::string order;
    MessageHandler older = [&](const Values& args) {
        order += "older ";
        TAFCore::Respond("_Pick", {args[0]});
        return true;
    };
    // Registered last, so it is asked first. Its false passes the same command on to `older`,
    // which answers and takes it.
    MessageHandler newer = [&](const Values&) {
        order += "newer ";
        return false;
    };
    TAFCore::RegisterMessage("_Pick", older);
    TAFCore::RegisterMessage("_Pick", newer);
    auto failure = RunTest([] {
        TAFCore::Send("_Pick", {"x"});
        TAFCore::Receive("_Pick");
    });
    EXPECT_FALSE(failure) << MessageOf(failure);
    // Comparing the whole text also shows that neither handler was asked twice.
    EXPECT_EQ(order, "newer older ");
    TAFCore::UnregisterMessage("_Pick", older);
    TAFCore::UnregisterMessage("_Pick", newer);
}

TEST_F(ExchangeTest, AGameSideFailureIsRaisedInTheWaitingCommandAndAgainLater) {
    // The body only throws, so the return type has to be written out: it would be deduced as void,
    // and a handler must give a bool.
    MessageHandler failing = [](const Values&) -> bool {
        throw InvalidOperationError("No Toggle component found in Ok");
    };
    TAFCore::RegisterMessage("_SetToggle", failing);
    int raised = 0;
    auto failure = RunTest([&] {
        // The handler's exception crosses from the game side to the test thread and comes out of
        // the command that was waiting for the answer, with its type kept.
        try {
            TAF::SetToggle("Ok", true);
        } catch (const InvalidOperationError&) {
            ++raised;
        }
        // Catching the failure does not clear it. This command has nothing to do with the toggle,
        // yet its Send raises the same failure, so a body cannot swallow an error and carry on.
        try {
            TAFCore::Send("_Other", {});
        } catch (const InvalidOperationError&) {
            ++raised;
        }
    });
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(MessageOf(failure), "No Toggle component found in Ok");  // raised once more at the end
    TAFCore::UnregisterMessage("_SetToggle", failing);
}

TEST_F(ExchangeTest, ACommandThatNobodyAnswersTimesOut) {
    // With a stepped clock the timeout depends on the frames below and not on real time: at 0.1
    // seconds a frame, the 2 seconds are used up after about 20 frames.
    Clock::UseStepped(DateTime(2026, 1, 1));
    auto failure = RunTest(
        [] {
            TAFCore::SetTimeout(TimeSpan::FromSeconds(2));
            TAF::ClickButton("Missing");
        },
        [] { Clock::Step(0.1); });
    EXPECT_THAT(MessageOf(failure), testing::StartsWith("The time 00:00:02 allotted for test operation has expired"));
    // The sign after the name gives the direction: "<" is game to test, ">" is test to game. The
    // filter describes itself with the command and its argument, so the message tells which button
    // was missing.
    EXPECT_THAT(MessageOf(failure), testing::HasSubstr("There is no message _BtnClick< from the game to the test "
                                                       "matching the filter ClickButton( btnName=\"Missing\" )"));
}

TEST_F(ExchangeTest, SleepWaitsLongerThanTheTimeoutAndPutsItBack) {
    Clock::UseStepped(DateTime(2026, 1, 1));
    std::vector<double> seen;
    MessageHandler sleep = [&](const Values& args) {
        // Runs while the test thread waits inside Sleep, so it reads the timeout that Sleep has
        // raised for its own wait: 180 + 5 = 185 seconds.
        seen.push_back(TAFCore::Timeout().TotalSeconds());
        TAFCore::Respond("_Sleep", {args[0]});
        return true;
    };
    TAFCore::RegisterMessage("_Sleep", sleep);
    double after = 0;
    auto failure = RunTest([&] {
        // Zero and negative lengths send no command, which is why `seen` ends up with a single
        // entry, the one from Sleep(5).
        TAF::Sleep(0);
        TAF::Sleep(-1);
        TAF::Sleep(5);
        // Read on the test thread after the last Sleep has returned, to show that the 5 extra
        // seconds are gone again.
        after = TAFCore::Timeout().TotalSeconds();
    });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_EQ(seen, std::vector<double>{185});
    EXPECT_EQ(after, 180);
    TAFCore::UnregisterMessage("_Sleep", sleep);
}

TEST_F(ExchangeTest, OnlyTheTestThreadMaySendAndNothingIsAnsweredWhileNoTestRuns) {
    // This is the thread of the game side, so Send refuses it with an exception.
    EXPECT_THROW(TAFCore::Send("_X", {}), InvalidOperationError);
    // With no test running, the answer and the failure are both dropped. The debug info shows no
    // trace of the answer, and the run below would end with the failure if it had been kept.
    TAFCore::Respond("_X", {1});
    TAFCore::RespondFail("ignored");
    EXPECT_THAT(TAFCore::FormatDebugInfo().Str(), testing::Not(testing::HasSubstr("_X")));
    // No handler knows this command and the body does not wait for an answer. An unanswered Send
    // is not a failure by itself.
    auto failure = RunTest([] { TAFCore::Send("_X", {}); });
    EXPECT_FALSE(failure);
}

TEST_F(ExchangeTest, TerminationCancelsTheTestAtItsNextCommand) {
    bool asked = false;
    auto failure = RunTest(
        [] {
            TAFCore::Send("_Never", {});
            TAFCore::Receive("_Never");
        },
        [&] {
            // Asks for termination in the first frame only. The flag is touched by the game side
            // alone, so it needs no lock.
            if (!asked) TAFCore::TerminateTest();
            asked = true;
        });
    // Rethrowing checks the type as well as the text: an exception of another type would pass the
    // catch and fail the test.
    try {
        std::rethrow_exception(failure);
    } catch (const TestTerminatedException& error) {
        EXPECT_EQ(error.Message(), "Test terminated by user");
    }
}

/// The exchange's log lines while it lives.
class ExchangeLog {
public:
    ExchangeLog() { TAFCore::AddLogListener(m_listener); }
    ~ExchangeLog() { TAFCore::RemoveLogListener(m_listener); }
    // Returns a copy made under the lock, so the caller can walk through it while the other thread
    // goes on logging.
    std::vector<std::string> Lines() const {
        std::scoped_lock lock(m_lines->Mutex);
        return m_lines->All;
    }
    // Compares only the start of a line, so a caller can leave out the part of a message that it
    // does not care about.
    size_t Count(std::string_view prefix) const {
        const auto lines = Lines();
        return std::ranges::count_if(lines, [&](const auto& line) { return line.starts_with(prefix); });
    }

private:
    struct Recorded {
        std::mutex Mutex;
        std::vector<std::string> All;
    };
    // Shared with the listener, which holds its own reference, so a copy of the listener that is
    // still running does not write to freed memory when this object goes. It must stay declared
    // before `m_listener`, whose initializer copies it.
    std::shared_ptr<Recorded> m_lines = std::make_shared<Recorded>();
    TAFCore::LogListener m_listener = [lines = m_lines](LogLevel, const String& text) {
        std::scoped_lock lock(lines->Mutex);
        lines->All.push_back(text.Str());
    };
};

// What the log tells of a command's way: sent with "[]" for no arguments, an early answer cleared, a rejected answer
// ignored, the wait told once however often the thread wakes, and a command that its handler refuses still waiting
// while the one behind it goes through.
TEST_F(ExchangeTest, TheLogFollowsEachCommandAndARefusedOneWaitsWhileLaterOnesGoThrough) {
    const ExchangeLog log;
    // Atomic because the handlers run on the game side while the body runs on the test thread:
    // `ready` is written by one and read by the other.
    std::atomic<int> refusals = 0;
    std::atomic<bool> ready = false;
    MessageHandler slow = [&](const Values&) {
        // Counts the refusal and returns false in one expression. The command stays queued and is
        // offered again later.
        if (!ready) return ++refusals, false;
        TAFCore::Respond("_Slow", {"late"});
        return true;
    };
    MessageHandler quick = [&](const Values&) {
        TAFCore::Respond("_Quick", {"other"});
        // Wakes the waiting thread between the two answers, so that it can look at "other" and
        // reject it before the wanted one arrives.
        TAFCore::WakeUpTestThread();
        TAFCore::Respond("_Quick", {"wanted"});
        return true;
    };
    TAFCore::RegisterMessage("_Slow", slow);
    TAFCore::RegisterMessage("_Quick", quick);
    String quickAnswer;
    Values slowAnswer;
    auto failure = RunTest(
        [&] {
            // Queued before its command exists. The Send of _Quick below clears it, so it can
            // never be taken for the answer.
            TAFCore::Respond("_Quick", {"early"});
            TAFCore::Send("_Slow", {});
            TAFCore::Send("_Quick", {1});
            // Answered although _Slow was sent earlier and is still refused: a waiting command
            // does not block those behind it.
            quickAnswer =
                TAFCore::Receive<String>("_Quick", MessageFilter::FirstArgumentIs("Quick", "answer", "wanted"));
            // Set only after _Quick is done, so _Slow cannot have been answered before that point.
            ready = true;
            slowAnswer = TAFCore::Receive("_Slow");
        },
        [] { TAFCore::WakeUpTestThread(); });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_EQ(quickAnswer, "wanted");
    EXPECT_EQ(slowAnswer, (Values{"late"}));
    // The number of refusals depends on how the two threads interleave, so only its being above
    // zero is checked.
    EXPECT_GT(refusals, 0) << "offered again while it refused";
    EXPECT_EQ(log.Count("The test has sent a message _Slow>[] to the game"), 1u);
    EXPECT_EQ(log.Count("Clear: _Quick [\"early\"]"), 1u);
    EXPECT_EQ(log.Count("A previous message _Quick<[\"other\"] from the game to the test has been ignored by using a "
                        "filter"),
              1u);
    EXPECT_EQ(log.Count("There is no message _Slow< from the game to the test in the queue"), 1u)
        << "one waiting line for the call, though the game wakes the thread every frame";
    TAFCore::UnregisterMessage("_Slow", slow);
    TAFCore::UnregisterMessage("_Quick", quick);
}

// The game fails a test whose body sends nothing more: the first failure is raised as the test ends, and the later
// ones and the termination change nothing.
TEST_F(ExchangeTest, OnlyTheFirstFailureCountsAndOneThatTheBodyNeverMeetsIsRaisedAtItsEnd) {
    const ExchangeLog log;
    std::atomic<bool> bodyRuns = false;
    const auto failTwice = [&] {
        // Reads and clears the flag in one step, so the calls below are made once for each time
        // the body sets it, not in every frame.
        if (!bodyRuns.exchange(false)) return;
        TAFCore::RespondFail("the base is gone");
        TAFCore::RespondFail(std::make_exception_ptr(InvalidOperationError("and the fleet")));
        TAFCore::TerminateTest();
    };
    std::exception_ptr failure;
    // A loaded machine may end the body before the game's next frame; then nothing was recorded and it runs again.
    for (int attempt = 0; attempt < 20 && !failure; ++attempt) {
        failure = RunTest(
            [&] {
                bodyRuns = true;
                // Keeps the test running long enough for a game frame to come by, without sending
                // a command that would meet the failure early.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            },
            failTwice);
    }
    ASSERT_TRUE(failure);
    // A failure given as text is wrapped in "RespondFail received '...'". The second one was
    // passed as an exception, and its text does not appear because the first is kept.
    EXPECT_EQ(MessageOf(failure), "RespondFail received 'the base is gone'");
    EXPECT_GE(log.Count("RespondFail: Test waits to handle another exception, the new one is ignored\n"), 1u);
    EXPECT_EQ(log.Count("The test has been stopped."), 0u) << "raised at the end, with no test running";

    // An answer without arguments has no last one to give.
    MessageHandler empty = [](const Values&) {
        TAFCore::Respond("_Empty", {});
        return true;
    };
    TAFCore::RegisterMessage("_Empty", empty);
    // A non-null pointer counts as true, so this expects the run to fail: Receive<int> has no
    // argument to convert.
    EXPECT_TRUE(RunTest([] {
        TAFCore::Send("_Empty", {});
        TAFCore::Receive<int>("_Empty");
    }));
    TAFCore::UnregisterMessage("_Empty", empty);
}

// What the debug info shows mid-test: the time left, the failure waiting to be raised, then the answers and the
// commands that wait, each side under its heading.
TEST_F(ExchangeTest, TheDebugInfoShowsTheTimeLeftTheFailureAndWhatWaitsOnEachSide) {
    // The clock is not stepped in this test, so no time passes and the debug info shows the full
    // timeout, 00:03:00.
    Clock::UseStepped(DateTime(2026, 1, 1));
    const ExchangeLog log;
    std::string shown;
    auto failure = RunTest([&] {
        // No handler is registered for it, so it is still in the queue when the debug info is
        // taken.
        TAFCore::Send("_Unheard", {"x"});
        TAFCore::Respond("_Early", {1});
        // Called from the body itself, it records the failure and returns. Nothing is raised until
        // the next command, which leaves room to take the debug info in between.
        TAFCore::RespondFail("the base is gone");
        shown = TAFCore::FormatDebugInfo().Str();
        // Raises the recorded failure before the command is queued or logged, hence the count of
        // zero for _After below.
        TAFCore::Send("_After", {});
    });
    EXPECT_THAT(shown, testing::StartsWith("Test is in progress. Timeout: 00:03:00\n"
                                           "Exception: RespondFail received 'the base is gone'\n"
                                           "Game -> Test:\n   _Early: [1]\n\n"
                                           "Test -> Game:\n   _Unheard: [\"x\"]\n\n"
                                           "Message Handlers:\n"));
    EXPECT_EQ(MessageOf(failure), "RespondFail received 'the base is gone'");
    EXPECT_EQ(log.Count("The test has been stopped. This message's callstack shows where it happened"), 1u)
        << "told once, by the command that met the failure while the test ran";
    EXPECT_EQ(log.Count("The test has sent a message _After"), 0u);
}

// A null pointer stands for success. Otherwise the messages are joined from the outermost error
// down to its innermost cause.
TEST(ResultDescriptionTest, JoinsTheMessagesOfTheCauses) {
    EXPECT_EQ(TAFCore::FormatTestResultDescription(nullptr), "The test succeeded");
    EXPECT_EQ(TAFCore::FormatTestResultDescription(
                  std::make_exception_ptr(Error("outer", std::make_exception_ptr(Error("inner"))))),
              "outer --> inner");
}

}  // namespace
}  // namespace Brask::Taf
