/*
 * Tests the bridge between the game and the native Tessel module by replacing the module's entries
 * with functions of the test. A scripted entry notes what it was handed, usually a function
 * pointer and a callback data, in the static members of a small struct, because a plain function
 * pointer cannot capture locals. The test then calls that function, often from another thread, and
 * steps frames, since answers to the game wait for the main thread. Handle and pin counts taken
 * before and after show whether ownership balanced. Statics outlive a test, so lists that are
 * appended to are cleared first.
 */
#include <gmock/gmock.h>

#include <thread>

#include "engine/runtime.h"
#include "sdk_bridge/corbel/tessel_bridge_corbel_environment.h"
#include "sdk_bridge/corbel/tessel_bridge_corbel_network.h"
#include "sdk_bridge/friends/tessel_bridge_friends_service.h"
#include "sdk_bridge/groups/tessel_bridge_group_search_request.h"
#include "sdk_bridge/identity/tessel_bridge_google_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_kivo_account_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_ref_auth_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_social_sharing.h"
#include "sdk_bridge/identity/tessel_bridge_social_connectors.h"
#include "sdk_bridge/messaging/tessel_bridge_messaging_channel.h"
#include "sdk_bridge/messaging/tessel_bridge_messaging_connection_service.h"
#include "sdk_bridge/messaging/tessel_bridge_messaging_service.h"
#include "sdk_bridge/native_call.h"
#include "sdk_bridge/notifications/tessel_bridge_local_notifications.h"
#include "sdk_bridge/notifications/tessel_bridge_notification_center.h"
#include "sdk_bridge/notifications/tessel_bridge_push_wisp.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_action.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_action_provider.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_service.h"
#include "sdk_bridge/purchases/tessel_bridge_mtx.h"
#include "sdk_bridge/purchases/tessel_bridge_mtx_transaction.h"
#include "sdk_bridge/tessel_bridge_age_compliance.h"
#include "sdk_bridge/tessel_bridge_application_configuration.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "sdk_bridge/tessel_bridge_callback_helper.h"
#include "sdk_bridge/tessel_bridge_global.h"
#include "sdk_bridge/tessel_bridge_life_cycle_helper.h"
#include "sdk_bridge/tessel_bridge_log.h"
#include "sdk_bridge/tessel_bridge_network.h"
#include "sdk_bridge/tessel_bridge_persistence.h"
#include "sdk_bridge/tracking/tessel_bridge_operational_telemetry.h"
#include "sdk_bridge/tracking/tessel_bridge_tracker.h"
#include "sdk_bridge/tracking/tessel_bridge_tracking_service.h"
#include "support/engine_fixture.h"
#include "tessel/native_objects.h"

namespace Brask {
namespace {

using namespace Tessel;
using namespace Tessel::Entries;
using testing::ElementsAre;
using Helper = TesselBridge_CallbackHelper;
using Code = TesselBridge_Error::Code;

/// The bridge against entries that a test scripts. The leak checker watches what crosses.
class BridgeTest : public EngineFixture {
protected:
    // Takes back each scripted entry by replacing it with null, so a later test does not run into
    // a function of this one.
    ~BridgeTest() override {
        for (const EntryName* entry : m_replaced) NativeLibrary::Replace(*entry, nullptr);
    }

    // The signature is deduced from the entry alone, which lets a lambda convert to the function
    // type in the second argument. That conversion works just for lambdas without captures, so an
    // entry's state has to live in statics.
    template <class Signature>
    void Script(const Entry<Signature>& entry, typename Entry<Signature>::Function function) {
        NativeLibrary::Replace(entry, reinterpret_cast<void*>(function));
        m_replaced.push_back(&entry);
    }

private:
    // Holds addresses, not copies, so an entry that is scripted has to outlive the fixture.
    std::vector<const EntryName*> m_replaced;
};

// Queues a mixed batch and checks which actions run. The first one throws, and the rest of the
// batch must still be worked through. The expected text is traced by letters: 'x' marks an action
// that must not run, 'a' one of the first step and 'b' one of the second.
TEST_F(BridgeTest, ABatchSurvivesAThrowAndSkipsWhatIsNoLongerValid) {
    const auto newData = [] { return Helper::Instance()->MakeCallbackData(Make<Object>()); };
    const CallbackData live = newData(), invalidated = newData(), released = newData();
    String order;
    Helper::RunOnMainThread(live, [] { throw Error("boom"); });
    Helper::RunOnMainThread(invalidated, [&] { order += 'x'; });
    // The action above was queued while its data was still valid. It is skipped all the same,
    // because the data is invalidated before the step that would run it.
    Helper::InvalidateCallback(invalidated);
    Helper::RunOnMainThread(released, [&] { order += 'a'; });
    // The release takes its turn in the queue like an action: the 'a' queued before it runs, the
    // 'x' queued after it does not.
    Helper::DisposeCallbackOnMainThread(released);
    Helper::RunOnMainThread(released, [&] { order += 'x'; });
    // The inner action is queued while the batch is being run, so it waits for the next step. That
    // is why the order is "a" after the first step and "ab" after the second.
    Helper::RunOnMainThread(live, [&] { Helper::RunOnMainThread(live, [&] { order += 'b'; }); });
    Helper::DisposeCallbackOnMainThread(invalidated);

    StepFrames();
    EXPECT_EQ(order, "a");
    EXPECT_FALSE(Helper::GetData(released));
    EXPECT_FALSE(Helper::GetData(invalidated)) << "an invalidated callback data is still released";
    // The capture starts here so that the warning it finds can come from the second release alone.
    const LogCapture log;
    Helper::DisposeCallbackOnMainThread(released);
    StepFrames();
    EXPECT_EQ(order, "ab");
    EXPECT_TRUE(log.Contains("DisposeCallbackOnMainThread > ")) << "a second release is a warning, not a crash";
}

/// A frame step that waits for an answer, made before the helper, as the game's states are.
class AnswerWatcher final : public Engine::Component {
public:
    bool Answered = false;
    bool SeenInFrameStep = false;

private:
    // Copies the flag as it stands when this component's turn comes, so SeenInFrameStep tells
    // whether the answer had already run by then.
    void OnFrame() override { SeenInFrameStep = Answered; }
};

// The watcher exists before the helper, so its step would come first if the helper handed out
// answers in a frame step of its own. Seeing the answer in the watcher's step therefore means that
// answers are given before the components have their turn.
TEST_F(BridgeTest, AnAnswerReachesTheFrameStepsOfTheFrameAfterIt) {
    const auto watcher = Engine::SceneObject::Create("Watcher")->AddComponent<AnswerWatcher>();
    StepFrames();
    const CallbackData data = Helper::Instance()->MakeCallbackData(Make<Object>());
    StepFrames();
    Helper::RunOnMainThread(data, [watcher] { watcher->Answered = true; });
    StepFrames();
    EXPECT_TRUE(watcher->SeenInFrameStep) << "the answer waited for the helper's own frame step";
    // The release is queued as well, so the data is gone after one more step and not right after
    // this call.
    Helper::DisposeCallbackOnMainThread(data);
    StepFrames();
    EXPECT_FALSE(Helper::GetData(data));
}

TEST_F(BridgeTest, ErrorsPrintTheirCausesAndAreReleasedOnce) {
    // The baseline for the counts below. Handles may already be alive when the test starts, so the
    // checks compare with this number and not with zero.
    const int before = LiveHandleCount();
    const auto empty = Make<TesselBridge_Error>();
    EXPECT_FALSE(TesselBridge_Error::IsFailure(empty));
    EXPECT_EQ(empty->GetCode(), Code::NOT_A_ERROR);

    // The last argument is printed in front of the brackets. NOT_READY has a name and prints by
    // it, 20003 has none and prints as its number, and the empty error at the end of the chain
    // prints as "null".
    const auto error = Make<TesselBridge_Error>(Code::NOT_READY, "outer",
                                                Make<TesselBridge_Error>(Code{20003}, "inner", empty, "B"), "A");
    EXPECT_EQ(error->ToString(), "A(NOT_READY): outer Cause: B(20003): inner Cause: null");
    EXPECT_TRUE(TesselBridge_Error::IsFailure(error));
    EXPECT_FALSE(TesselBridge_Error::IsFailure(nullptr));
    EXPECT_FALSE(TesselBridge_Error::IsFailure(Make<TesselBridge_Error>(Code::NOT_A_ERROR, "none")));
    // A cause that is passed has to be an error object. The empty error above is accepted as a
    // cause, while a null reference is refused.
    EXPECT_THROW(Make<TesselBridge_Error>(Code::NOT_READY, "outer", Ref<TesselBridge_Error>()), ArgumentError);
    {
        // A lease marks the handle as in use. Dispose called meanwhile closes the error for its
        // callers, but the handle itself is let go when the lease ends: one above the baseline
        // inside the block, back at it after.
        const NativeHandle::Lease inFlight(*error);
        error->Dispose();
        EXPECT_EQ(LiveHandleCount(), before + 1);
    }
    EXPECT_EQ(LiveHandleCount(), before);
    // The object outlives its handle, so a getter called now has to throw instead of passing a
    // released handle to the module.
    EXPECT_THROW(error->GetCode(), ObjectDisposedError);
}

// A notification's user data prints as JSON, its error object as the error's own text.
TEST_F(BridgeTest, ANotificationsUserDataPrintsItsErrorAsItsText) {
    // Holds a text and an error object side by side, because the two are printed in different
    // ways.
    ValueMap userData;
    userData.Add("result", String("0"));
    userData.Add(TesselBridge_Global::DICTIONARY_KEY_ERROR_OBJECT, Make<TesselBridge_Error>(Code::NOT_READY, "later"));
    // The printed text is parsed again, so the checks do not depend on spacing or on the order of
    // the keys.
    const Json printed = ParseJson(TesselBridge_NotificationCenter::UserDataToString(userData).Str());
    EXPECT_EQ(printed.at("result"), "0");
    // Looks for a part of the text, since what is printed before the bracket does not matter here.
    EXPECT_THAT(printed.at("error").get<std::string>(), testing::HasSubstr("(NOT_READY): later"));
}

// Collects calls that end in an exception and checks that none leaves a callback pinned. A
// callback data is pinned for the module to give back later; if the call fails before the module
// has it, nobody would release it.
TEST_F(BridgeTest, ARefusedCallPinsAndLeaksNothing) {
    const auto ignore = [](const auto&...) {};
    // This entry is not scripted in this test, so the call fails, and the message names the entry
    // that was asked for.
    EXPECT_THAT([&] { TesselBridge_KeymarkService::RequestPersonaForPersonaIds({"a"}, ignore); },
                testing::ThrowsMessage<NotSupportedError>(testing::HasSubstr("requestPersonaForPersonaIds")));
    // A null text among the trigger ids is refused, although the variables beside it are fine.
    EXPECT_THROW(TesselBridge_PennantService::RequestTriggers({"a", String()}, {{"k", "v"}}, {}, ignore),
                 ArgumentError);
    // The channel itself may wrap a null handle. It is the null message that is refused.
    EXPECT_THROW(Make<TesselBridge_MessagingChannel>(nullptr)->SendMessage(nullptr, ignore), ArgumentError);
    // Checked after the refusals together, so a pin left by any of the three calls would show
    // here.
    EXPECT_EQ(Helper::PinnedCount(), 0);
}

TEST_F(BridgeTest, AnAnswerThatCannotBeConvertedIsDroppedWithAllItsHandles) {
    // Gives a type number that the bridge does not know, so turning the history's handles into
    // messages fails on the way.
    Script(TesselBridge_MessagingMessage_getType, [](Handle) { return 6; });
    Script(TesselBridge_MessagingChannel_fetchMessageHistory, [](Handle, int32_t, MessagesFn done, CallbackData data) {
        const auto any = Make<Object>();
        // One object crosses four times here: as the first handle, twice in the array and as the
        // last handle. The bridge takes over these references and has to release them even though
        // the game's callback is not called.
        done(Publish(any), PublishAll({any, any}), Publish(any), data);
    });
    const int before = LiveHandleCount();
    const LogCapture log;
    // A channel without a handle is enough, because the scripted entry ignores the handle it gets.
    // The callback fails the test if it is ever reached, as a dropped answer must not arrive in
    // part.
    Make<TesselBridge_MessagingChannel>(nullptr)->FetchMessageHistory(2, [](const auto&...) { ADD_FAILURE(); });
    StepFrames();
    EXPECT_TRUE(log.Contains("Got unknown message type: 6"));
    EXPECT_EQ(LiveHandleCount(), before);
}

// What the scripted log entry was handed, in order of the calls: level, title and message.
struct LogLines {
    static inline std::vector<std::tuple<int32_t, String, String>> Written;
};

// A source with a fixed title, for the calls that take their title from an object and not from a
// text.
struct TitledSource final : TesselBridge_LogSource {
    String GetLogSourceTitle() const override { return "Source"; }
};

// Follows lines in both directions: those the game writes go straight to the module's entry, while
// a line of the module's own comes back through a callback and waits for the main thread.
TEST_F(BridgeTest, LogLinesCarryTheirTitleAndTheModulesOwnLinesComeBackOnTheMainThread) {
    LogLines::Written.clear();
    Script(TesselBridge_Log_writeWithTitle, [](int32_t level, Text title, Text message) {
        LogLines::Written.emplace_back(level, String(title), String(message));
    });
    TesselBridge_Log::LOG(TesselBridge_Log::LEVEL_INFO, "plain");
    TesselBridge_Log::LOGWS("Title", "titled");
    TesselBridge_Log::LOGE(TitledSource(), "sourced");
    using Line = std::tuple<int32_t, String, String>;
    // The shortcut ending in S takes the title as text, the one without it asks the source for its
    // title. A plain LOG with a level has neither and passes a null title.
    EXPECT_THAT(LogLines::Written, ElementsAre(Line(300, String(), "plain"), Line(400, "Title", "titled"),
                                               Line(500, "Source", "sourced")));
    EXPECT_TRUE(std::get<1>(LogLines::Written[0]).IsNull()) << "a line without a title hands the module no text";

    // Each shortcut writes at its own level, under the source's title or the one given.
    using Log = TesselBridge_Log;
    const TitledSource source;
    // One row for each severity: the shortcut that takes a source, the one that takes a title, and
    // the level that both must write. The levels rise in steps of 100, from 100 for LOGV to 600
    // for LOGF. A new shortcut needs a row here to be covered.
    const struct {
        void (*sourced)(const TesselBridge_LogSource&, const String&);
        void (*titled)(const String&, const String&);
        int32_t level;
    } shortcuts[] = {{Log::LOGV, Log::LOGVS, 100}, {Log::LOGD, Log::LOGDS, 200}, {Log::LOGI, Log::LOGIS, 300},
                     {Log::LOGW, Log::LOGWS, 400}, {Log::LOGE, Log::LOGES, 500}, {Log::LOGF, Log::LOGFS, 600}};
    for (const auto& each : shortcuts) {
        // Cleared in each round, so the two lines compared below are those of this row.
        LogLines::Written.clear();
        each.sourced(source, "sourced");
        each.titled("Title", "titled");
        EXPECT_THAT(LogLines::Written,
                    ElementsAre(Line(each.level, "Source", "sourced"), Line(each.level, "Title", "titled")));
    }

    // Calls back from a second thread before SetCallback returns. The join makes sure that the
    // line has been handed over by then, so finding `heard` empty afterwards proves that it is
    // waiting and not merely late.
    Script(TesselBridge_Log_Set_Callback, [](Callback<int32_t, Text, Text> function, CallbackData data) {
        std::thread([=] { function(200, "Module", "own line", data); }).join();
    });
    std::vector<std::tuple<int32_t, String, String>> heard;
    TesselBridge_Log::SetCallback(
        [&](int32_t level, const String& title, const String& message) { heard.emplace_back(level, title, message); });
    EXPECT_TRUE(heard.empty()) << "the module's thread does not run game code";
    StepFrames();
    EXPECT_THAT(heard, ElementsAre(Line(200, "Module", "own line")));
}

// Lines of the life cycle helper, behind a lock because a suspension is scheduled on a thread of
// its own and may write while the test reads.
struct LifeCycleLines {
    static inline std::mutex Lock;
    static inline std::vector<String> Written;

    // Compares whole lines, so a message with anything added to it is not counted.
    static int Count(std::string_view line) {
        std::scoped_lock lock(Lock);
        return std::ranges::count(Written, String(line));
    }
};

// Pauses and resumes the runtime twice and counts the helper's log lines, which are the visible
// trace of what it did.
TEST_F(BridgeTest, TheLifeCycleHandsOverItsSettingsAndSuspendsOncePerPause) {
    LifeCycleLines::Written.clear();
    Script(TesselBridge_Log_writeWithTitle, [](int32_t, Text title, Text message) {
        std::scoped_lock lock(LifeCycleLines::Lock);
        // Keeps the lines titled with the helper's name and drops those of other sources, so the
        // counts are not disturbed by them.
        if (String(title) == "[Engine] TesselBridge_LifeCycleHelper") LifeCycleLines::Written.emplace_back(message);
    });
    const auto helper = Engine::SceneObject::Create("LifeCycle")->AddComponent<TesselBridge_LifeCycleHelper>();
    // Nothing has been configured, yet each key is written with an empty text instead of being
    // left out.
    EXPECT_EQ(PrintJson(helper->BuildConfiguration()),
              R"({"ApplicationBundleId":"","ApplicationName":"","ApplicationVersion":"","TesselConfiguration":"",)"
              R"("DefaultTrackingEnableFlag":"","TesselDefaultTrackingPostFlag":""})");

    auto& runtime = Engine::Runtime::Instance();
    // Losing focus and pausing come as two events for one interruption. Together they must
    // schedule a single suspension, and the way back a single resume.
    runtime.SetFocused(false);
    runtime.SetPaused(true);
    EXPECT_EQ(LifeCycleLines::Count("OnPause(): Suspend scheduled on thread"), 1);
    runtime.SetPaused(false);
    runtime.SetFocused(true);
    EXPECT_EQ(LifeCycleLines::Count("OnPause(): Resuming..."), 1);
    EXPECT_EQ(LifeCycleLines::Count("OnPauseChanged(): True"), 1);
    runtime.SetPaused(true);  // The next suspension waits for the one before it.
    // At least one, not exactly one: the first suspension has finished by now, while the second
    // runs on its own thread and may or may not have written its line yet.
    EXPECT_GE(LifeCycleLines::Count("OnPause(): Suspending..."), 1);
    // Leaves the runtime running again for what comes after this test.
    runtime.SetPaused(false);
}

// Scripts entries that answer with nothing at all and checks how each kind of nothing is read: an
// empty map, a null text, a null error handle and a refused value.
TEST_F(BridgeTest, EnvironmentReadsKeepNoneApartFromEmpty) {
    Script(TesselBridge_ApplicationEnvironment_getPlayerIdMap, [] { return TesselBridge_Map{}; });
    Script(TesselBridge_CorbelEnvironment_getCorbelId, []() -> Text { return nullptr; });
    Script(TesselBridge_CorbelEnvironment_checkAndInitiateCorbelEnvironmentUpdate, []() -> Handle { return nullptr; });
    // Answers for the name "known" and no other. It also refuses when the slot already holds a
    // pointer, so the successful read below proves that the bridge cleared it. The value is handed
    // out as an allocated text, not as a literal.
    Script(TesselBridge_ApplicationConfiguration_getConfigValueString, [](Text name, Text* slot) -> Bool32 {
        if (*slot) return false;  // The slot must come cleared.
        if (String(name) != "known") return false;
        *slot = MarshalUtility::StringToCoTaskMemUtf8("value");
        return true;
    });
    EXPECT_TRUE(TesselBridge_ApplicationEnvironment::GetPlayerIdMap().IsEmpty());
    EXPECT_TRUE(TesselBridge_CorbelEnvironment::GetCorbelId().IsNull()) << "no id is not an empty id";
    // A null handle where an error is expected means that nothing failed.
    EXPECT_FALSE(
        TesselBridge_Error::IsFailure(TesselBridge_CorbelEnvironment::CheckAndInitiateCorbelEnvironmentUpdate()));
    String value;
    EXPECT_TRUE(TesselBridge_ApplicationConfiguration::GetConfigValue("known", value));
    EXPECT_EQ(value, "value");
    // A refused read must not leave the result of the read before it: `value` goes from "value" to
    // null.
    EXPECT_FALSE(TesselBridge_ApplicationConfiguration::GetConfigValue("unknown", value));
    EXPECT_TRUE(value.IsNull());
}

// The seconds that the scripted entry gives as birthdate, and how often a persistence was
// released.
struct Birthdates {
    static inline double Stored = 0;
    static inline int Disposed = 0;
};

// Covers three readings of what the module gives: the number that means no birthdate, a yes or no
// that arrives from another thread, and a persistence without a handle.
TEST_F(BridgeTest, AnUnsetBirthdateIsNoneAndAComplianceCheckAnswersOnTheMainThread) {
    Script(TesselBridge_AgeCompliance_getBirthdate, [] { return Birthdates::Stored; });
    // The lowest 32-bit number stands for no birthdate. The value is a double, so its neighbours
    // that round to the same whole number count as well: -2147483648.4 and -2147483647.6 both
    // round to -2147483648.
    for (const double unset : {-2147483648.0, -2147483648.4, -2147483647.6}) {
        Birthdates::Stored = unset;
        EXPECT_FALSE(TesselBridge_AgeCompliance::getBirthdate()) << unset;
    }
    // One second above the unset number is already a real date. It lies about 68 years before
    // 1970, hence the year 1901.
    Birthdates::Stored = -2147483647;
    const auto earliest = TesselBridge_AgeCompliance::getBirthdate();
    ASSERT_TRUE(earliest);
    EXPECT_EQ(earliest->ToUniversalTime().Year(), 1901);

    Script(TesselBridge_AgeCompliance_checkAgeCompliance,
           [](double seconds, Callback<Bool32, Handle> done, CallbackData data) -> void* {
               // A date before 1970 crosses as negative seconds, so 1960 makes this answer true.
               // The thread is joined before the entry returns, which means that the answer is
               // already waiting when the call comes back.
               std::thread([=] { done(seconds < 0, nullptr, data); }).join();
               return reinterpret_cast<void*>(1);
           });
    // An optional, so that no answer yet can be told from the answer false.
    std::optional<bool> compliant;
    TesselBridge_AgeCompliance::checkAgeCompliance(DateTime(1960, 1, 1), [&](bool isCompliant, const auto& error) {
        EXPECT_FALSE(TesselBridge_Error::IsFailure(error));
        compliant = isCompliant;
    });
    // Asks whether the optional holds anything, not what it holds: no answer has been delivered
    // before the step.
    EXPECT_FALSE(compliant);
    StepFrames();
    EXPECT_EQ(compliant, true);

    // The wrapper is a temporary and is gone at the end of the check below, so the count read
    // after it shows whether a null handle was passed to the release entry.
    Birthdates::Disposed = 0;
    Script(TesselBridge_PersistenceService_getPersistence, [](Text, int32_t) -> Handle { return nullptr; });
    Script(TesselBridge_PersistenceWrapper_Dispose, [](Handle) { ++Birthdates::Disposed; });
    EXPECT_TRUE(
        TesselBridge_PersistenceService::GetPersistence("save", TesselBridge_Persistence::Storage::STORAGE_CACHE)
            ->IsInvalid());
    EXPECT_EQ(Birthdates::Disposed, 0) << "a persistence that the module did not give releases nothing";
}

/// Writes down what the hub hands on, and can refuse it.
class NotingTracker final : public ITesselTracker {
public:
    // The list is shared by reference. Two trackers writing into one list make the order between
    // them visible, with the name in front telling them apart. The list has to outlive the calls.
    explicit NotingTracker(String name, std::vector<String>& heard) : m_name(std::move(name)), m_heard(heard) {}

    // When set, a call is still written down and then ends in an exception.
    bool Refuses = false;

    void onSetDefaultEnableState(bool enable, bool postEnable) override {
        Note(Format("default {0} {1}", enable, postEnable));
    }
    void onSetEnable(bool enable) override { Note(Format("enable {0}", enable)); }
    void onSetPostEnable(bool enable) override { Note(Format("post {0}", enable)); }
    void onSetContextAttribute(const String& key, const Json& value) override {
        Note("context " + key + " " + PrintJson(value));
    }
    String onLogEvent(const Json& eventData) override {
        Note("event " + PrintJson(eventData));
        return "ignored";
    }

private:
    // Writes before it throws, so a refused call can be found in the list, and a tracker that was
    // not asked can be told from one that refused.
    void Note(const String& line) {
        m_heard.push_back(m_name + ": " + line);
        if (Refuses) throw Error("refused");
    }

    String m_name;
    std::vector<String>& m_heard;
};

/// A built event, as the tracking service sees one.
struct BuiltEvent final : Object {
    // Decides whether the event goes out: an empty error lets it through, a failure holds it back
    // and is what the caller gets.
    Ref<TesselBridge_Error> error;
    Ref<TesselBridge_Error> getError() const { return error; }
    String getJsonString() const { return R"({"core":{"en":"built"}})"; }
};

// Engine and EngineData are the function and the data that the hub registered with the module.
// Sent takes both the logged events and the context attributes, so their order can be checked in
// one list.
struct TrackingCalls {
    static inline int EngineCallbacks = 0;
    static inline Callback<int32_t, Text> Engine = nullptr;
    static inline CallbackData EngineData = nullptr;
    static inline std::vector<String> Sent;
};

// Plays the module's side of tracking: it counts the registrations, then calls the registered
// function with numbered messages and reads from one list how the trackers were told.
TEST_F(BridgeTest, TheTrackerHubRegistersOnceAndHandsEachCallOfTheModuleToItsTrackersInOrder) {
    using Calls = TrackingCalls;
    Calls::EngineCallbacks = 0;
    Calls::Sent.clear();
    Script(TesselBridge_TrackingService_setEngineCallback, [](Callback<int32_t, Text> function, CallbackData data) {
        ++Calls::EngineCallbacks;
        Calls::Engine = function;
        Calls::EngineData = data;
    });
    Script(TesselBridge_TrackingService_logEvent, [](Text event) -> Handle {
        Calls::Sent.emplace_back(event);
        return nullptr;
    });
    Script(TesselBridge_TrackingService_setContextAttribute, [](Text json) { Calls::Sent.emplace_back(json); });
    std::vector<String> heard;
    const auto a = Make<NotingTracker>("A", heard), b = Make<NotingTracker>("B", heard);

    // Null registers nothing. After that, `a` is given twice but held once, both are taken out,
    // and both are put back as `a`, then `b`. The module's callback is set a single time, even
    // though the hub was empty in between.
    TesselBridge_TrackingService::registerTracker(nullptr);
    EXPECT_EQ(Calls::EngineCallbacks, 0) << "no tracker, no callback";
    TesselBridge_TrackingService::registerTracker(a);
    TesselBridge_TrackingService::registerTracker(b);
    TesselBridge_TrackingService::registerTracker(a);
    TesselBridge_TrackingService::unregisterTracker(b);
    TesselBridge_TrackingService::unregisterTracker(a);
    TesselBridge_TrackingService::registerTracker(a);
    TesselBridge_TrackingService::registerTracker(b);
    EXPECT_EQ(Calls::EngineCallbacks, 1);

    // Type 1 switches tracking and takes just "1" as true: "0", "true", "01" and null all read as
    // false. Type 2 switches posting, 3 carries a context attribute, 0 an event. The types 4 and
    // -1 are passed over. With two trackers, the eight calls that count make sixteen lines.
    std::thread([] {
        const std::pair<int32_t, Text> calls[] = {{1, "1"},         {1, "0"},     {1, "true"},
                                                  {1, "01"},        {1, nullptr}, {2, "1"},
                                                  {4, "x"},         {-1, "x"},    {3, R"({"key":"k","val":[1]})"},
                                                  {0, R"({"e":1})"}};
        for (const auto& [type, data] : calls) Calls::Engine(type, data, Calls::EngineData);
    }).join();
    EXPECT_TRUE(heard.empty()) << "trackers are called on the main thread only";
    StepFrames();
    EXPECT_THAT(heard,
                ElementsAre("A: enable True", "B: enable True", "A: enable False", "B: enable False", "A: enable False",
                            "B: enable False", "A: enable False", "B: enable False", "A: enable False",
                            "B: enable False", "A: post True", "B: post True", "A: context k [1]", "B: context k [1]",
                            R"(A: event {"e":1})", R"(B: event {"e":1})"));

    heard.clear();
    // Called directly on the hub, without the module and the queue, so the exception comes back to
    // the caller. B comes after A and is not asked.
    a->Refuses = true;
    EXPECT_THROW(TesselBridge_Tracker::Instance()->onSetDefaultEnableState(true, false), Error);
    EXPECT_THAT(heard, ElementsAre("A: default True False")) << "a refusal ends the fan-out";

    // The event is logged twice, once with an empty error and once with a failure. Sent holds it
    // once, because the failing one is turned away before it reaches the module.
    const auto built = Make<BuiltEvent>();
    built->error = Make<TesselBridge_Error>();
    EXPECT_FALSE(TesselBridge_Error::IsFailure(TesselBridge_TrackingService::LogEvent(built)));
    built->error = Make<TesselBridge_Error>(TesselBridge_Error::Code::INVALID_ARGUMENT, "Null/empty key\n");
    // The very error object of the event comes back, not a copy of it.
    EXPECT_EQ(TesselBridge_TrackingService::LogEvent(built), built->error);
    TesselBridge_TrackingService::SetContextAttribute("level", Json{{"a", 1}});
    EXPECT_THAT(Calls::Sent, ElementsAre(R"({"core":{"en":"built"}})", R"({"k":"level","v":{"a":1}})"));

    // There are two ways to say that there are no events: a null array, and an allocated one that
    // holds nothing but its closing null. Both have to read as an empty list.
    Script(TesselBridge_OperationalTelemetryDispatch_getEvents, [](Text type) -> HandleArray {
        return String(type) == "none" ? nullptr : static_cast<HandleArray>(std::calloc(1, sizeof(Handle)));
    });
    for (const char* type : {"none", "empty"}) {
        EXPECT_TRUE(TesselBridge_OperationalTelemetryDispatch::GetEvents(type).empty()) << type;
    }
}

// The conflict function with its data for each initialization, and how often the module was asked
// to remove a listener.
struct AccountCalls {
    static inline std::vector<std::pair<HandleFn, CallbackData>> Conflicts;
    static inline int Removed = 0;
};

/// An account answer's JSON and error reach the main thread as given; a conflict brings a resolver of its own each
/// time; and a listener is removed from the module once.
TEST_F(BridgeTest, AccountAnswersConflictsAndAttributionListenersCrossAsTheModuleGivesThem) {
    using Calls = AccountCalls;
    Calls::Conflicts.clear();
    Calls::Removed = 0;
    // The code decides the outcome: "wrong" gives an empty object with an error, anything else an
    // empty text without one. The answer comes from a second thread, and its error is made through
    // the module's own entry.
    Script(TesselBridge_KeymarkKivoAccount_loginWithCodeEmail, [](Text, Text code, TextFn done, CallbackData data) {
        const bool refused = String(code) == "wrong";
        std::thread([=] {
            const auto makeError = NativeLibrary::Find(TesselBridge_Error_Error);
            done(refused ? "{}" : "", refused ? makeError(303, "unknown code") : nullptr, data);
        }).join();
    });
    // Keeps the conflict function for later and returns no error handle.
    Script(TesselBridge_KeymarkRefAuthService_initialize, [](Text, HandleFn conflict, CallbackData data) -> Handle {
        Calls::Conflicts.emplace_back(conflict, data);
        return nullptr;
    });
    // The scripted release has to let the handle go, or the handle counts below would not come
    // back down.
    Script(TesselBridge_KeymarkRefAuthResolver_dispose, [](Handle resolver) { Release(resolver); });
    // The handle is a made-up number. That works as long as it is handed around and not looked
    // into.
    Script(TesselBridge_KeymarkSocialSharing_addAttributionUpdateListener,
           [](Callback<Text>, CallbackData) { return reinterpret_cast<Handle>(0x10); });
    Script(TesselBridge_KeymarkSocialSharing_removeAttributionUpdateListener, [](Handle) { ++Calls::Removed; });
    const int before = LiveHandleCount();

    using Account = TesselBridge_KeymarkKivoAccountService;
    std::vector<std::pair<Json, bool>> answers;
    const auto hear = [&](const Json& data, const Ref<TesselBridge_Error>& error) {
        answers.emplace_back(data, TesselBridge_Error::IsFailure(error));
    };
    Account::LoginWithCodeEmail("ada@example.com", "123456", hear);
    Account::LoginWithCodeEmail("ada@example.com", "wrong", hear);
    EXPECT_TRUE(answers.empty());
    StepFrames();
    // An empty text is read as a null JSON value, while "{}" is read as an empty object. The error
    // travels beside the data and does not replace it.
    EXPECT_THAT(answers, ElementsAre(std::pair(Json(), false), std::pair(Json::object(), true)));

    std::vector<Ref<TesselBridge_KeymarkRefAuthResolver>> resolvers;
    const auto initialized = TesselBridge_KeymarkRefAuthService::Initialize(
        "secret", [&](const Ref<TesselBridge_KeymarkRefAuthResolver>& resolver) { resolvers.push_back(resolver); });
    EXPECT_FALSE(TesselBridge_Error::IsFailure(initialized)) << "no error handle is success";
    ASSERT_EQ(Calls::Conflicts.size(), 1u);
    // One registration can be told of several conflicts, so the same data is used twice here, each
    // time with a newly published resolver.
    const auto [conflict, data] = Calls::Conflicts[0];
    std::thread([=] {
        conflict(Publish(Make<Object>()), data);
        conflict(Publish(Make<Object>()), data);
    }).join();
    StepFrames();
    ASSERT_EQ(resolvers.size(), 2u);
    EXPECT_NE(NativeHandle::Lease(*resolvers[0]).Get(), NativeHandle::Lease(*resolvers[1]).Get());
    // Dropping the last reference is enough to release a resolver. The count goes from two above
    // the baseline to one, which shows that the other is untouched.
    resolvers[0] = nullptr;
    EXPECT_EQ(LiveHandleCount(), before + 1) << "each resolver is released on its own";
    resolvers.clear();
    EXPECT_EQ(LiveHandleCount(), before);

    const auto listener = TesselBridge_KeymarkSocialSharing::AddAttributionUpdateListener([](const String&) {});
    // The first call reaches the module. The second finds the listener already removed, and a null
    // listener is passed over.
    TesselBridge_KeymarkSocialSharing::RemoveAttributionUpdateListener(listener);
    TesselBridge_KeymarkSocialSharing::RemoveAttributionUpdateListener(listener);
    TesselBridge_KeymarkSocialSharing::RemoveAttributionUpdateListener(nullptr);
    EXPECT_EQ(Calls::Removed, 1);
}

// Data is overwritten by each entry that takes a callback, so an answer has to be raised before
// the next entry is called. ReplyError starts as a non-null value, so finding it null later proves
// that the reply entry wrote it.
struct ConnectorCalls {
    static inline std::vector<String> Texts;
    static inline CallbackData Data = nullptr;
    static inline ServerAuthCodeFn AskForCode = nullptr;
    static inline TextFn Answer = nullptr;
    static inline Callback<int32_t> StateChanged = nullptr;
    static inline Handle ReplyError = reinterpret_cast<Handle>(1);
};

/// The connectors hand the module what they were given, absent texts too, and the Google hand-shake's reply goes back
/// to the module on the handle it came with.
TEST_F(BridgeTest, SignInConnectorsPassTheirTextsAndGoogleAsksTheGameForItsServerCode) {
    using Calls = ConnectorCalls;
    Calls::Texts.clear();
    // Writes a null text down as "(none)". Connect is called with two texts below, and this shows
    // that the two left out arrive as null.
    Script(TesselBridge_TwitterConnect, [](Text token, Text secret, Text registration, Text authentication) {
        for (const Text text : {token, secret, registration, authentication}) {
            Calls::Texts.push_back(text ? String(text) : String("(none)"));
        }
    });
    Script(TesselBridge_TwitterGetParameters, [] { return TesselBridge_Map{}; });
    // A null array is noted by name and then reads as no scopes in the loop. An array that is
    // given is taken over by the conversion.
    Script(TesselBridge_GoogleService_login, [](TextArray scopes, TextFn, CallbackData) {
        if (!scopes) Calls::Texts.emplace_back("(no scopes)");
        for (const String& scope : MarshalUtility::ConvertPtrToStringArray(scopes, MarshalType::ReturnValue)) {
            Calls::Texts.push_back(scope);
        }
    });
    Script(TesselBridge_SocialConnectorGoogle_connect, [](ServerAuthCodeFn ask, CallbackData data) {
        Calls::AskForCode = ask;
        Calls::Data = data;
    });
    Script(TesselBridge_SocialConnectorGoogle_requestServerAuthCode, [](Text, TextFn answer, CallbackData data) {
        Calls::Answer = answer;
        Calls::Data = data;
    });
    // Writes down the pointer as a number, so the test can see whether the reply went back to the
    // request that asked for it.
    Script(TesselBridge_SocialConnectorGoogle_RequestCallback_Invoke, [](void* reply, Text json, Handle error) {
        Calls::Texts.push_back(Format("reply {0} {1}", reinterpret_cast<uintptr_t>(reply), String(json)));
        Calls::ReplyError = error;
    });
    Script(TesselBridge_SocialConnectorGoogle_addStateChangedListener,
           [](Callback<int32_t> changed, CallbackData data) {
               Calls::StateChanged = changed;
               Calls::Data = data;
               return reinterpret_cast<Handle>(0x20);
           });

    TesselBridge_TwitterConnectorService::Connect("token", "secret");
    EXPECT_TRUE(TesselBridge_TwitterConnectorService::GetParameters().IsEmpty());
    TesselBridge_GoogleService::Login({}, nullptr);
    TesselBridge_GoogleService::Login({"a", "b"}, nullptr);
    EXPECT_THAT(Calls::Texts, ElementsAre("token", "secret", "(none)", "(none)", "(no scopes)", "a", "b"));
    Calls::Texts.clear();

    using Google = TesselBridge_GoogleConnectorService;
    std::vector<std::pair<Json, bool>> answers;
    Google::RequestServerAuthCode("client", [&](const Json& data, const Ref<TesselBridge_Error>& error) {
        answers.emplace_back(data, TesselBridge_Error::IsFailure(error));
    });
    // The module's answer is valid JSON but an array. The game hears a null value and no failure.
    std::thread([] { Calls::Answer("[1,2]", nullptr, Calls::Data); }).join();
    StepFrames();
    EXPECT_THAT(answers, ElementsAre(std::pair(Json(), false))) << "only an object is an answer";

    // The game's side of the hand-shake: it is asked with the client's id and answers by calling
    // `reply`, here at once.
    Google::Connect([](const String& serverClientId, const Google::RequestCallback& reply) {
        reply(Json{{"client", serverClientId.Str()}}, nullptr);
    });
    // The 7 stands for the module's own reply handle. It is not looked into on the way and has to
    // come back unchanged.
    std::thread([] { Calls::AskForCode("web-client", reinterpret_cast<void*>(7), Calls::Data); }).join();
    EXPECT_TRUE(Calls::Texts.empty()) << "the game answers on the main thread";
    StepFrames();
    EXPECT_THAT(Calls::Texts, ElementsAre(R"(reply 7 {"client":"web-client"})"));
    EXPECT_EQ(Calls::ReplyError, nullptr) << "no error reaches the module as an empty one";

    // The state crosses as a number, and 1 is read as DISCONNECTED.
    std::vector<Google::State> states;
    const auto listener = Google::AddStateChangedListener([&](Google::State state) { states.push_back(state); });
    std::thread([] { Calls::StateChanged(1, Calls::Data); }).join();
    StepFrames();
    EXPECT_THAT(states, ElementsAre(Google::State::DISCONNECTED));
}

// Recovered holds handles that the test owns and has to release itself. OrderHadSkus starts as
// true so that false can come from the entry alone.
struct StoreCalls {
    static inline std::vector<Handle> Recovered;
    static inline String AdditionalInfo;
    static inline bool OrderHadSkus = true;
    static inline ErrorFn OrderDone = nullptr;
    static inline CallbackData Data = nullptr;
    static inline PromotedPaymentFn Promoted = nullptr;
};

/// The store's lists, a completion without an error, a transaction's own values, and the promoted payment, which is
/// answered on the module's thread.
TEST_F(BridgeTest, TheStoreListsItsObjectsAnewAndAnswersAPromotedPaymentAtOnce) {
    using Calls = StoreCalls;
    using Store = TesselBridge_MTX;
    // Published before the baseline is taken, so this handle is part of `before`.
    Calls::Recovered = {Publish(Make<Object>())};
    // These three lists are given as null arrays, which must read as empty.
    for (const auto& entry : {&TesselBridge_MTX_getAvailableCatalogItems, &TesselBridge_MTX_getPendingTransactions,
                              &TesselBridge_MTX_getPurchasedTransactions}) {
        Script(*entry, []() -> HandleArray { return nullptr; });
    }
    Script(TesselBridge_MTX_getRecoveredTransactions, [] {
        // Each list holds references of its own.
        std::vector<Ref<Object>> objects;
        for (const Handle handle : Calls::Recovered) objects.push_back(Resolve(handle));
        return PublishAll(objects);
    });
    // Releases the handle that it is given. Without it, disposing a transaction would leave the
    // handle counted.
    Script(TesselBridge_MTXTransaction_Dispose, [](Handle transaction) { Release(transaction); });
    Script(TesselBridge_MTXTransaction_getTimestamp, [](Handle) { return 1700000000.75; });
    Script(TesselBridge_MTXTransaction_getAdditionalInfo, [](Handle) { return CopyText(Calls::AdditionalInfo); });
    // The array of skus is the entry's to free, and it is noted before that whether there was one.
    // Freeing a null pointer does nothing.
    Script(TesselBridge_MTX_updateStorePromotionOrder, [](TextArray skus, ErrorFn done, CallbackData data) {
        Calls::OrderHadSkus = skus != nullptr;
        std::free(skus);
        Calls::OrderDone = done;
        Calls::Data = data;
    });
    Script(TesselBridge_MTX_registerPromotedPaymentHandler, [](PromotedPaymentFn handler, CallbackData data) {
        Calls::Promoted = handler;
        Calls::Data = data;
    });
    const int before = LiveHandleCount();

    EXPECT_TRUE(Store::GetAvailableCatalogItems().empty());
    EXPECT_TRUE(Store::GetPendingTransactions().empty());
    EXPECT_TRUE(Store::GetPurchasedTransactions().empty());
    const auto first = Store::GetRecoveredTransactions(), second = Store::GetRecoveredTransactions();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Both lists came from the same recovered object, but each with a reference of its own, so
    // disposing one transaction leaves the other usable.
    first[0]->Dispose();
    EXPECT_EQ(second[0]->GetTimestamp(), 1700000000.75) << "the other list's transaction is still there";

    // An empty text and an empty object both give no entries. The nested object counts as one
    // entry, so the third text has two.
    for (const auto& [info, size] : {std::pair("", 0), std::pair("{}", 0), std::pair(R"({"a":{"b":1},"c":2})", 2)}) {
        Calls::AdditionalInfo = info;
        EXPECT_EQ(second[0]->GetAdditionalInfoDictionary().Count(), size) << info;
    }
    // A nested object is kept as a dictionary inside the dictionary, not as its text.
    EXPECT_TRUE(second[0]->GetAdditionalInfoDictionary().GetOrDefault("a").AsObject<Boxed<ValueMap>>());
    // Valid JSON that is not an object cannot become a dictionary and is refused with an
    // exception.
    Calls::AdditionalInfo = "[1]";
    EXPECT_THROW(second[0]->GetAdditionalInfoDictionary(), InvalidCastError);

    // A null error would count as failed too, so false proves both that an object arrived and that
    // it is no failure.
    std::optional<bool> failed;
    Store::UpdateStorePromotionOrder(
        {}, [&](const Ref<TesselBridge_Error>& error) { failed = !error || TesselBridge_Error::IsFailure(error); });
    EXPECT_FALSE(Calls::OrderHadSkus) << "no skus cross as no array";
    std::thread([] { Calls::OrderDone(nullptr, Calls::Data); }).join();
    StepFrames();
    EXPECT_EQ(failed, false) << "a completion without an error still gets an error object, which is none";

    std::thread::id answeredOn;
    // Unlike the other callbacks here, this one runs where it is called, on the module's thread,
    // because its return value is the answer. What it touches has to bear that. The join below is
    // what makes reading answeredOn afterwards sound.
    Store::RegisterPromotedPaymentHandler([&](const String& sku) {
        answeredOn = std::this_thread::get_id();
        return sku == "gems" ? TesselBridge_PromotedPaymentAction::PROMOTED_PAYMENT_ACKNOWLEDGED
                             : TesselBridge_PromotedPaymentAction::PROMOTED_PAYMENT_DELAY;
    });
    std::thread::id moduleThread;
    int32_t answer = -1;
    std::thread([&] {
        moduleThread = std::this_thread::get_id();
        answer = Calls::Promoted("gems", Calls::Data);
    }).join();
    // PROMOTED_PAYMENT_ACKNOWLEDGED crosses as 1. The -1 above is what would be left had nothing
    // answered.
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(answeredOn, moduleThread);

    // The baseline included this handle. With it gone and the second list's transaction still
    // held, one leaves and one stays, and the count comes out equal.
    Release(Calls::Recovered[0]);
    EXPECT_EQ(LiveHandleCount(), before);  // `second` still holds its reference.
}

// HadIds and Resolutions start at values that the test does not expect, so a pass shows that the
// entry was reached. Provider is the one callback data behind both Load and Run.
struct PennantCalls {
    static inline bool HadIds = true;
    static inline int32_t Resolutions = -1;
    static inline ProviderFunction Load = nullptr, Run = nullptr;
    static inline CallbackData Provider = nullptr;
    static inline std::vector<String> Answers;
};

/// Answers a load twice and goes on running after it has finished, as a careless provider might.
struct RepeatingProvider final : TesselBridge_PennantOneClickActionProvider {
    // Tells of success twice for one load. The second must not get through, as one continuation of
    // the module stands for one answer.
    void Load(const Ref<TesselBridge_PennantAction>&, const LoadCallback& done) override {
        done(nullptr);
        done(nullptr);
    }
    void Run(const Ref<TesselBridge_PennantAction>&, const RunCallback& tell) override {
        using enum TesselBridge_PennantAction::Event;
        // Reports RUNNING again after FINISHED, which the bridge has to hold back.
        for (const auto event : {RUNNING, INTERACTED, FINISHED, RUNNING}) tell(event, nullptr);
    }
};

TEST_F(BridgeTest, APromotionProviderReachesTheEngineOncePerLoadAndUntilItsRunHasFinished) {
    using Calls = PennantCalls;
    Calls::Answers.clear();
    // Notes whether an array of ids came and how many resolutions, then frees the ids and takes
    // the map over, since both are the entry's to release.
    Script(
        TesselBridge_PennantService_RequestTriggers,
        [](TextArray ids, TesselBridge_Map variables, const AssetResolution*, int32_t count, ObjectFn, CallbackData) {
            Calls::HadIds = ids != nullptr;
            Calls::Resolutions = count;
            std::free(ids);
            TakeMap(variables);
        });
    Script(TesselBridge_PennantService_RegisterProvider,
           [](Text, Text, ProviderFunction load, CallbackData data, ProviderFunction run, CallbackData runData) {
               EXPECT_EQ(data, runData) << "one callback data serves both";
               Calls::Load = load;
               Calls::Run = run;
               Calls::Provider = data;
           });
    // "True" in these lines means that no error came along. The number is the continuation, which
    // ties an answer to the call it belongs to.
    Script(TesselBridge_PennantActionProvider_CallLoadCallback, [](Handle error, void* continuation) {
        Calls::Answers.push_back(Format("load {0} {1}", error == nullptr, reinterpret_cast<uintptr_t>(continuation)));
    });
    Script(TesselBridge_PennantActionProvider_CallRunCallback, [](uint32_t event, Handle error, void* continuation) {
        Calls::Answers.push_back(
            Format("run {0} {1} {2}", event, error == nullptr, reinterpret_cast<uintptr_t>(continuation)));
    });
    Script(TesselBridge_PennantTrigger_getActions, [](Handle) -> HandleArray { return nullptr; });
    Script(TesselBridge_PennantAction_getRawData, [](Handle) { return CopyText(""); });

    // Empty arguments on the way out, then null and empty answers on the way in: no ids cross as
    // no array, a null list of actions is empty, and an empty raw text gives a null JSON value.
    TesselBridge_PennantService::RequestTriggers({}, {}, {}, [](const auto&, const auto&) {});
    EXPECT_FALSE(Calls::HadIds);
    EXPECT_EQ(Calls::Resolutions, 0);
    EXPECT_TRUE(Make<TesselBridge_PennantTrigger>(nullptr)->getActions().empty());
    EXPECT_TRUE(Make<TesselBridge_PennantAction>(nullptr)->GetJson().is_null());

    const auto provider = Make<RepeatingProvider>();
    TesselBridge_PennantService::RegisterProvider("mobile", "standard", provider);
    // The module hands over a continuation with each request, 5 for the load and 6 for the run.
    // Both are arbitrary numbers that have to come back as they are.
    std::thread([] {
        Calls::Load(nullptr, Calls::Provider, reinterpret_cast<void*>(5));
        Calls::Run(nullptr, Calls::Provider, reinterpret_cast<void*>(6));
    }).join();
    EXPECT_TRUE(Calls::Answers.empty()) << "the provider is asked on the main thread";
    StepFrames();
    // Two answers to the load become one line. Of the run's four events the first three arrive, as
    // 0, 1 and 2, and the one after FINISHED is dropped.
    EXPECT_THAT(Calls::Answers, ElementsAre("load True 5", "run 0 True 6", "run 1 True 6", "run 2 True 6"));

    // The price is written as a text, not as a number.
    EXPECT_EQ(PrintJson(TesselBridge_PennantOneClickActionProvider::buildJson("gems", 1.5f)),
              R"({"sku":"gems","price":"1.5"})");
    const LogCapture log;
    // Called with the action alone, these two write a line that points to the overload with sku
    // and price.
    provider->trackInteraction(Make<TesselBridge_PennantAction>(nullptr));
    provider->trackConversion(Make<TesselBridge_PennantAction>(nullptr));
    for (const char* use : {"Use trackInteraction(TesselBridge_PennantAction action, string sku, float price)",
                            "Use trackConversion(TesselBridge_PennantAction action, string sku, float price)"}) {
        EXPECT_TRUE(log.Contains(use)) << use;
    }
}

// Push keeps the four pairs of function and data in the order registered, failed, tracked, in-app.
// Native is a diary of the calls that reached the module's side of the listener.
struct NotificationCalls {
    static inline std::vector<std::pair<PushFn, CallbackData>> Push;
    static inline Callback<Text, Text> Notify = nullptr;
    static inline CallbackData Data = nullptr;
    static inline std::vector<String> Native;
    static inline double FireDate = 0;
};

/// Push events without a callback are dropped; a listener is made in the module once for all its names and hears them
/// on the main thread; and a local notification's fire date crosses in whole seconds.
TEST_F(BridgeTest, NotificationsReachTheirListenerByNameAndPushEventsOnlyTheCallbacksGiven) {
    using Calls = NotificationCalls;
    Calls::Push.clear();
    Calls::Native.clear();
    Script(TesselBridge_PushWisp_start, [](Text, double, Bool32, PushFn registered, CallbackData registeredData,
                                           PushFn failed, CallbackData failedData, PushFn tracked,
                                           CallbackData trackedData, PushFn inApp, CallbackData inAppData) {
        Calls::Push = {{registered, registeredData}, {failed, failedData}, {tracked, trackedData}, {inApp, inAppData}};
    });
    // Making the listener in the module is noted as "made", which shows when it happens and how
    // often. The published handle is released again in the Dispose entry below.
    Script(TesselBridge_NotificationListener_NotificationListener, [](Callback<Text, Text> notify, CallbackData data) {
        Calls::Native.emplace_back("made");
        Calls::Notify = notify;
        Calls::Data = data;
        return Publish(Make<Object>());
    });
    Script(TesselBridge_NotificationCenter_registerListener,
           [](Text name, Handle) { Calls::Native.emplace_back(name); });
    Script(TesselBridge_NotificationCenter_unregisterListener,
           [](Handle) { Calls::Native.emplace_back("unregistered"); });
    Script(TesselBridge_NotificationListener_Dispose, [](Handle listener) {
        Calls::Native.emplace_back("disposed");
        Release(listener);
    });
    Script(TesselBridge_TesselLocalNotifications_scheduleNotification, [](Text, Text, double fireDate, Text) -> Handle {
        Calls::FireDate = fireDate;
        return nullptr;
    });
    const int before = LiveHandleCount();

    // Started without any callbacks, the four functions are called nevertheless. The module may do
    // that at any time, so they must cope with having nobody to tell.
    TesselBridge_PushWisp::Start("persona", 0, true);
    ASSERT_EQ(Calls::Push.size(), 4u);
    std::thread([] {
        for (const auto& [function, data] : Calls::Push) function(200, "dropped", data);
    }).join();
    StepFrames();  // Nothing to deliver to, and nothing crashes.
    std::vector<String> registered;
    // Gives the first callback alone. This second start overwrites Push, so the index used below
    // refers to the new registration.
    TesselBridge_PushWisp::Start("persona", 0, true, [&](int32_t status, const String& token) {
        registered.push_back(Format("{0} {1}", status, token));
    });
    std::thread([] { Calls::Push[0].first(200, "token", Calls::Push[0].second); }).join();
    StepFrames();
    EXPECT_THAT(registered, ElementsAre("200 token"));

    std::vector<String> heard;
    std::vector<Ref<TesselBridge_NotificationListener>> hearers;
    // The callback gets the listener itself as its third argument, kept in `hearers` to compare it
    // with the one made here.
    const auto listener = Make<TesselBridge_NotificationListener>(
        [&](const String& name, const ValueMap& userData, const Ref<TesselBridge_NotificationListener>& who) {
            hearers.push_back(who);
            const Value result = userData.GetOrDefault("result");
            heard.push_back(name + " " + Format("{0}", userData.Count()) + " " + result.ToString());
        });
    // Two names on one listener: it is made in the module with the first registration and reused
    // for the second.
    TesselBridge_NotificationCenter::RegisterListener("first", listener);
    TesselBridge_NotificationCenter::RegisterListener("second", listener);
    EXPECT_THAT(Calls::Native, ElementsAre("made", "first", "second"));
    // Three payloads: an empty text is read as no user data and still delivered, an object gives
    // its entries, and an array is dropped. The first line ends in a blank because a missing
    // "result" prints as an empty text.
    std::thread([] {
        Calls::Notify("first", "", Calls::Data);
        Calls::Notify("second", R"({"result":"1"})", Calls::Data);
        Calls::Notify("second", "[1]", Calls::Data);
    }).join();
    EXPECT_TRUE(heard.empty());
    StepFrames();
    EXPECT_THAT(heard, ElementsAre("first 0 ", "second 1 1")) << "a payload that is no object is not delivered";
    EXPECT_THAT(hearers, ElementsAre(listener, listener));
    hearers.clear();
    // The first call unregisters and then disposes the module's listener, although the test still
    // holds the object. The second finds nothing left to do, so the diary grows by two lines and
    // not by four.
    TesselBridge_NotificationCenter::UnregisterListener(listener);
    TesselBridge_NotificationCenter::UnregisterListener(listener);
    EXPECT_THAT(Calls::Native, ElementsAre("made", "first", "second", "unregistered", "disposed"));
    EXPECT_EQ(LiveHandleCount(), before);

    TesselBridge_LocalNotifications::TesselLocalNotification notification;
    // The fraction is lost on the way out: 1.9 seconds cross as 1.0, rounded down.
    notification.fireDate = MarshalUtility::UnixTimeStampToDateTime(1.9);
    notification.title = notification.message = notification.notificationId = "n";
    EXPECT_FALSE(TesselBridge_Error::IsFailure(TesselBridge_LocalNotifications::scheduleNotification(notification)));
    EXPECT_EQ(Calls::FireDate, 1.0);
}

/// What the scripted entries of the messaging connection were handed.
struct ConnectionCalls {
    static inline std::vector<ErrorFn> Answers;
    static inline DisconnectedFn Disconnected = nullptr;
    static inline CallbackData DisconnectedData = nullptr;
    static inline std::vector<Handle> Removed;
};

// Connecting and reconnecting answer through one bridge function; a listener hears each disconnection, and its
// removal reaches the SDK each time it is asked, with whatever handle the holder has.
TEST_F(BridgeTest, TheMessagingConnectionSharesOneAnswerAndRemovesEveryTimeItIsAsked) {
    using Service = TesselBridge_MessagingConnectionService;
    using Calls = ConnectionCalls;
    Calls::Answers.clear();
    Calls::Removed.clear();
    // Answers inside the call, on the main thread. The lambda captures nothing and can therefore
    // serve as the function of both entries.
    const auto answerAtOnce = [](ErrorFn done, CallbackData data) {
        Calls::Answers.push_back(done);
        done(nullptr, data);
    };
    Script(TesselBridge_MessagingConnectionService_connect, answerAtOnce);
    Script(TesselBridge_MessagingConnectionService_reconnect, answerAtOnce);
    Script(TesselBridge_MessagingConnectionService_addDisconnectedListener,
           [](DisconnectedFn heard, CallbackData data) {
               Calls::Disconnected = heard;
               Calls::DisconnectedData = data;
               return reinterpret_cast<Handle>(0x40);
           });
    Script(TesselBridge_MessagingConnectionService_removeDisconnectedListener,
           [](Handle listener) { Calls::Removed.push_back(listener); });

    int answered = 0;
    Service::Connect([&](const Ref<TesselBridge_Error>&) { ++answered; });
    Service::Reconnect([&](const Ref<TesselBridge_Error>&) { ++answered; });
    StepFrames();
    EXPECT_EQ(answered, 2);
    ASSERT_EQ(Calls::Answers.size(), 2u);
    // The same function pointer arrives for connecting and reconnecting. What tells the two
    // answers apart is the callback data.
    EXPECT_EQ(Calls::Answers[0], Calls::Answers[1]);

    std::vector<TesselBridge_MessagingService::DisconnectionReason> reasons;
    const auto listener = Service::AddDisconnectedListener([&](auto reason) { reasons.push_back(reason); });
    // One registration is told twice. The numbers 3 and 1 are read as CONNECTION_ERROR and
    // APP_SUSPENDED, and both wait for the step.
    Calls::Disconnected(3, Calls::DisconnectedData);
    Calls::Disconnected(1, Calls::DisconnectedData);
    StepFrames();
    EXPECT_THAT(reasons, ElementsAre(TesselBridge_MessagingService::DisconnectionReason::CONNECTION_ERROR,
                                     TesselBridge_MessagingService::DisconnectionReason::APP_SUSPENDED));
    // The holder is not cleared by a removal, so the same handle goes out twice. After the handle
    // has been set to null, the third call passes null to the module as well.
    Service::RemoveDisconnectedListener(listener);
    Service::RemoveDisconnectedListener(listener);
    listener->listener = nullptr;
    Service::RemoveDisconnectedListener(listener);
    EXPECT_THAT(Calls::Removed, ElementsAre(reinterpret_cast<Handle>(0x40), reinterpret_cast<Handle>(0x40), nullptr));
}

/// What the scripted entries of the messaging service were handed.
struct MessagingCalls {
    static inline Callback<NativeChatInvitation> Invite = nullptr;
    static inline CallbackData InviteData = nullptr;
    static inline std::vector<Handle> Removed;
    // Unset until the entry is reached, so a call that did not get through cannot pass for either
    // answer.
    static inline std::optional<bool> UserIdsWereNull;
};

// The SDK sends an empty array as a null pointer: a page of shards keeps the size it names, an invitation has no
// members, and an empty list of users goes out as no array. An invitation listener is removed from the SDK once.
TEST_F(BridgeTest, MessagingTakesNullArraysAsEmptyAndRemovesAListenerOnce) {
    using Messaging = TesselBridge_MessagingService;
    using Calls = MessagingCalls;
    Calls::Removed.clear();
    Calls::UserIdsWereNull.reset();
    // Answers with a page that names two shards but has no array behind it.
    Script(TesselBridge_MessagingService_fetchWorldChatShards,
           [](Text, int32_t start, int32_t count, ShardsFn done, CallbackData data) {
               done(start, count, nullptr, TesselBridge_ShardArray{2, nullptr}, 2, nullptr, data);
           });
    Script(TesselBridge_MessagingService_addChatInvitationReceivedListener,
           [](Callback<NativeChatInvitation> heard, CallbackData data) {
               Calls::Invite = heard;
               Calls::InviteData = data;
               return reinterpret_cast<Handle>(0x50);
           });
    Script(TesselBridge_MessagingService_removeChatInvitationReceivedListener,
           [](Handle listener) { Calls::Removed.push_back(listener); });
    // Notes whether the array of users was null, then answers at once without an error.
    Script(TesselBridge_MessagingService_initiateChat, [](TextArray users, ErrorFn done, CallbackData data) {
        Calls::UserIdsWereNull = users == nullptr;
        done(nullptr, data);
    });

    std::optional<std::vector<Messaging::Shard>> shards;
    Messaging::FetchWorldChatShards(
        "Dominion", 0, 2,
        [&](int32_t, int32_t, const String&, const auto& page, int32_t, const auto&) { shards = page; });
    std::optional<Messaging::ChatInvitation> invitation;
    const auto listener = Messaging::AddChatInvitationReceivedListener([&](const auto& heard) { invitation = heard; });
    // Neither the first field nor the members are given, just the sender. The call is made on the
    // main thread, but the listener still hears it with the next step.
    Calls::Invite(NativeChatInvitation{nullptr, "bob", nullptr}, Calls::InviteData);
    bool isInitiated = false;
    Messaging::InitiateChat({}, [&](const auto&) { isInitiated = true; });
    StepFrames();

    ASSERT_TRUE(shards);
    // The size comes from the count that was named, and the missing records are filled in as
    // zeroes.
    ASSERT_EQ(shards->size(), 2u);
    EXPECT_EQ((*shards)[1].index, 0);
    EXPECT_EQ((*shards)[1].size, 0);
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->fromUserId, "bob");
    EXPECT_TRUE(invitation->members.empty());
    EXPECT_TRUE(isInitiated);
    EXPECT_EQ(Calls::UserIdsWereNull, true);

    // The first removal reaches the module and clears the holder's handle. The second finds it
    // cleared and does nothing.
    Messaging::RemoveChatInvitationReceivedListener(listener);
    Messaging::RemoveChatInvitationReceivedListener(listener);
    EXPECT_THAT(Calls::Removed, ElementsAre(reinterpret_cast<Handle>(0x50)));
    EXPECT_FALSE(listener->listener);
    // None of the scripted entries releases the listener's callback data, so the test has to do
    // it, and the release takes effect with a step.
    Helper::DisposeCallbackOnMainThread(Calls::InviteData);
    StepFrames();
}

/// The listener data that the scripted subscription was handed.
struct ChatAnswerCalls {
    static inline CallbackData Listener = nullptr;
};

/// Allocates an array of the module's, which the bridge frees as it reads it.
template <class T>
T* Allocated(std::initializer_list<T> items) {
    // One element more than needed, left at zero. A text array is closed by it, and an empty list
    // still gives an array that is not null. The items are copied in by plain assignment, so they
    // should be simple records without owners.
    auto* array = static_cast<T*>(std::calloc(items.size() + 1, sizeof(T)));
    std::copy(items.begin(), items.end(), array);
    return array;
}

// Each answer of the chat reads its fields across: the muted users of a subscribed room and who muted them, a page of
// members, the sticky lines and their authors, the moderation roles and the player's language preference.
TEST_F(BridgeTest, EachAnswerOfTheChatReadsItsFieldsAcross) {
    using Channel = TesselBridge_MessagingChannel;
    using Messaging = TesselBridge_MessagingService;
    // Ann's mutes are given as the numbers 1 and 0, in that order, with their count. Bob has a
    // null array and a count of 0, which must give an empty list and not an error.
    Script(TesselBridge_MessagingChannel_subscribeWithDetails,
           [](Handle, Callback<ChannelDetailsImpl, Handle> done, CallbackData data, BridgeChannelListener listener) {
               ChatAnswerCalls::Listener = listener.data;
               const int32_t admin = 0, user = 1;
               auto* users = Allocated<MutedUserImpl>({{"ann", Allocated({user, admin}), 2}, {"bob", nullptr, 0}});
               done({nullptr, users, 2}, nullptr, data);
           });
    // Sends the requested start index back in its answer, so the 20 checked below shows that the
    // request's fields crossed too.
    Script(TesselBridge_MessagingChannel_fetchMembersWithParams,
           [](Handle, FetchMembersRequest request, Callback<Handle, NativeFetchMembersResponse, Handle> done,
              CallbackData data) {
               done(nullptr, {40, request.startIndex, Allocated<Text>({"ann", "bob"})}, nullptr, data);
           });
    // The message handle is left null, as the author's fields and the time are what is read here.
    // The time is a text and stays one.
    Script(TesselBridge_MessagingChannel_fetchStickyMessages,
           [](Handle, Callback<Handle, TesselBridge_StickyMessageInfoArray, Handle> done, CallbackData data) {
               done(nullptr, {1, Allocated<StickyMessageInfoImpl>({{nullptr, "p-ann", "Ann", "1700000000"}})}, nullptr,
                    data);
           });
    // Roles cross as numbers, and their order is kept: 1 is read as EMPLOYEE and 0 as VOLUNTEER.
    Script(TesselBridge_MessagingService_fetchModerationRoles,
           [](Callback<TesselBridge_ModerationRoleDetailsArray, Handle> done, CallbackData data) {
               done({1, Allocated<NativeModerationRoleDetails>({{Allocated<int32_t>({1, 0}), 2}})}, nullptr, data);
           });
    Script(TesselBridge_MessagingService_fetchPreferences,
           [](Callback<NativePreference, Handle> done, CallbackData data) { done({1, "de"}, nullptr, data); });

    // Subscribing needs a listener. This one has an empty handler, since the test sends no
    // messages.
    struct Listener final : TesselBridge_MessagingChannelListener {
        void OnMessageReceived(const Ref<Channel>&, const Ref<TesselBridge_MessagingMessage>&) override {}
    };
    const auto room = Make<Channel>(nullptr);
    std::vector<String> muted;
    // Turns the details into lines as soon as they arrive, one for each muted user, with those who
    // muted them in the order given. That is how "user admin " shows that the order survived.
    room->Subscribe(
        [&](const Channel::ChannelDetails& details, const auto&) {
            for (const auto& each : details.mutedUsers) {
                String by;
                for (const auto who : each.mutedBy) by += who == Channel::MutedBy::ADMIN_MUTED ? "admin " : "user ";
                muted.push_back(each.userId + ": " + by);
            }
        },
        Make<Listener>());
    std::optional<Channel::FetchMembersResponse> members;
    room->FetchMembers({20, 10}, [&](const auto&, const auto& page, const auto&) { members = page; });
    std::vector<Channel::StickyMessageInfo> sticky;
    room->FetchStickyMessages([&](const auto&, const auto& infos, const auto&) { sticky = infos; });
    std::vector<Messaging::ModerationRoleDetails> roles;
    Messaging::FetchModerationRoles([&](const auto& details, const auto&) { roles = details; });
    std::optional<Messaging::Preference> preference;
    Messaging::FetchPreferences([&](const auto& answer, const auto&) { preference = answer; });
    // The scripted entries answered during the calls above, so a single step delivers the five
    // answers together.
    StepFrames();

    EXPECT_THAT(muted, ElementsAre("ann: user admin ", "bob: "));
    ASSERT_TRUE(members);
    EXPECT_EQ(members->totalMemberCount, 40);
    EXPECT_EQ(members->startIndex, 20);
    EXPECT_THAT(members->members, ElementsAre("ann", "bob"));
    ASSERT_EQ(sticky.size(), 1u);
    EXPECT_EQ(sticky[0].stickyAuthorPersonaId, "p-ann");
    EXPECT_EQ(sticky[0].stickyAuthorDisplayName, "Ann");
    EXPECT_EQ(sticky[0].stickyTimestamp, "1700000000");
    ASSERT_EQ(roles.size(), 1u);
    using Role = Messaging::ModerationRole;
    EXPECT_THAT(roles[0].roles, ElementsAre(Role::EMPLOYEE, Role::VOLUNTEER));
    ASSERT_TRUE(preference);
    EXPECT_TRUE(preference->autoTranslate);
    EXPECT_EQ(preference->language, "de");
    // The subscription stays open for further messages, so its data is not released by the first
    // answer and is let go here.
    Helper::DisposeCallbackOnMainThread(ChatAnswerCalls::Listener);
    StepFrames();
}

// A consolidated friend reads any word but 0 as shareable and prints its platform before that; a page of users
// without an array has none.
TEST_F(BridgeTest, FriendsAreReadFromWhatTheModuleHandsBack) {
    using Friends = TesselBridge_FriendsService;
    // The array is allocated while the texts in it are literals, so the reader may free the array
    // but not the texts. Bob's shareable is 2 and reads as true, Cy's is 0 and reads as false.
    Script(TesselBridge_FriendsService_fetchConsolidatedFriendList,
           [](TextArray, Callback<TesselBridge_TesselConsolidatedFriendArray, Handle> done, CallbackData data) {
               auto* records =
                   static_cast<NativeConsolidatedFriend*>(std::malloc(2 * sizeof(NativeConsolidatedFriend)));
               records[0] = {"Bob", "p-bob", "u-bob", "", "", 2, "pc"};
               records[1] = {"Cy", "p-cy", "u-cy", "", "", 0, "phone"};
               done({2, records}, nullptr, data);
           });
    // Names a total of three but hands over no array.
    Script(TesselBridge_FriendsService_fetchFriendList,
           [](int32_t start, int32_t count, Bool32, UserListFn done, CallbackData data) {
               done(start, count, 3, nullptr, nullptr, data);
           });

    std::vector<TesselBridge_TesselConsolidatedFriend> friends;
    Friends::FetchConsolidatedFriendList({}, [&](const auto& heard, const auto&) { friends = heard; });
    // Holds the size of the page once it was heard, which keeps an empty page apart from no answer
    // at all.
    std::optional<size_t> users;
    Friends::FetchFriendList(0, 10, true,
                             [&](int32_t, int32_t, int32_t, const auto& page, const auto&) { users = page.size(); });
    StepFrames();

    ASSERT_EQ(friends.size(), 2u);
    EXPECT_TRUE(friends[0].shareable);
    EXPECT_FALSE(friends[1].shareable);
    EXPECT_EQ(friends[0].personaId, "p-bob");
    EXPECT_THAT(friends[0].ToString().Str(), testing::EndsWith("platform: pc\nshareable: True"));
    // A page of users without an array stays empty, whereas a page of shards without one is filled
    // up to the count that it names.
    EXPECT_EQ(users, 0u);
}

TEST_F(BridgeTest, APersonaMapKeepsTheLastRecordOfAKey) {
    // Gives the key "a" twice with different records. The keys are lent from a local vector, so
    // they have to be read before `done` returns. The names are literals, while the persona
    // properties are allocated copies.
    Script(TesselBridge_KeymarkService_requestPersonaForPersonaIds,
           [](TextArray ids, PersonaMapFn done, CallbackData data) {
               EXPECT_THAT(TakeTexts(ids), ElementsAre("a"));
               const std::vector<String> keys{"a", "a"};
               auto* records = static_cast<UnmanagedKeymarkPersona*>(std::calloc(2, sizeof(UnmanagedKeymarkPersona)));
               records[0] = {.name = "first", .personaProperties = CopyText("")};
               records[1] = {.name = "second", .isVisible = 2, .personaProperties = CopyText(R"({"x":1})")};
               done({2, LendTexts(keys), records}, nullptr, data);
           });
    TesselBridge_KeymarkService::Personas personas;
    TesselBridge_KeymarkService::RequestPersonaForPersonaIds(
        {"a"}, [&](const auto& answer, const auto&) { personas = answer; });
    StepFrames();
    // One entry is left, and it is the later record. Its isVisible of 2 reads as true, since any
    // value but 0 does.
    ASSERT_EQ(personas.Count(), 1);
    EXPECT_EQ(personas.At("a").name, "second");
    EXPECT_TRUE(personas.At("a").isVisible);
    EXPECT_TRUE(personas.At("a").ToString().EndsWith(R"(Persona Properties: {"x":1})"));
}

// Copies the bytes of a text without a closing null: "abc" gives three.
Bytes BytesOf(const String& text) {
    const ByteSpan bytes = AsBytes(text);
    return {bytes.begin(), bytes.end()};
}

/// A scripted HTTP client: one request whose fields the entries keep, and the connections handed out.
struct HttpCalls {
    static inline String Url, TargetFilePath;
    static inline int32_t Method = 0;
    static inline Bytes Body;
    // Kept apart from the body's size, as an empty body and a missing one would otherwise look
    // alike.
    static inline bool HasBody = false;
    static inline Map<String, String> Headers;
    static inline double Timeout = 0;
    static inline bool RunInBackground = false;
    // The handle that the send entry was given, to compare with the request's own.
    static inline Handle SentRequest = nullptr;
    static inline std::vector<std::pair<HandleFn, CallbackData>> Sends;
    // Callback data by slot number. A later registration replaces the one before it, as a module
    // that holds one callback for each slot would do.
    static inline Map<int, CallbackData> Slots;
    static inline std::vector<Handle> StatusAskedOf;

    static Text TextOf(const String& text) { return CopyText(text); }
    // Copies the bytes and then frees them, as they are the entry's once handed over. With no
    // bytes, the length is 0, the body becomes empty and there is nothing to free.
    static void Keep(TesselBridge_Data data) {
        HasBody = data.bytes != nullptr;
        Body.assign(data.bytes, data.bytes + data.length);
        std::free(const_cast<uint8_t*>(data.bytes));
    }
    // Points into Body, so what it returns is good until Body changes and must not be freed by the
    // reader. Without a body it gives a null pointer.
    static TesselBridge_Data Lent() { return {CountOf(ByteSpan(Body)), HasBody ? Body.data() : nullptr}; }
};

/// The request's fields go there and back, every connection's callback data is its own, and a zero handle from the
/// module is an invalid wrapper that hands zero back to the entries.
TEST_F(BridgeTest, AnHttpRequestCarriesEveryFieldAndEachSendCallsBackOnItsOwnHandle) {
    using Calls = HttpCalls;
    using Request = TesselBridge_HttpRequest;
    Calls::Sends.clear();
    Calls::StatusAskedOf.clear();
    // Publishes a real object, so the request's handle takes part in the handle count.
    Script(TesselBridge_HttpRequest_requestWithUrl, [](Text url) {
        Calls::Url = url;
        return Publish(Make<Object>());
    });
    Script(TesselBridge_HttpRequest_Dispose, [](Handle request) { Release(request); });
    Script(TesselBridge_HttpRequest_getUrl, [](Handle) { return Calls::TextOf(Calls::Url); });
    Script(TesselBridge_HttpRequest_setMethod, [](Handle, int32_t method) { Calls::Method = method; });
    Script(TesselBridge_HttpRequest_getMethod, [](Handle) { return Calls::Method; });
    Script(TesselBridge_HttpRequest_setData, [](Handle, TesselBridge_Data data) { Calls::Keep(data); });
    Script(TesselBridge_HttpRequest_getData, [](Handle) { return Calls::Lent(); });
    // Takes the map over, and the getter below gives out a copy, so neither side frees what the
    // other holds.
    Script(TesselBridge_HttpRequest_setHeaders, [](Handle, TesselBridge_Map map) { Calls::Headers = TakeMap(map); });
    Script(TesselBridge_HttpRequest_getHeaders, [](Handle) { return CopyMap(Calls::Headers); });
    Script(TesselBridge_HttpRequest_setTimeout, [](Handle, double timeout) { Calls::Timeout = timeout; });
    Script(TesselBridge_HttpRequest_getTimeout, [](Handle) { return Calls::Timeout; });
    Script(TesselBridge_HttpRequest_setTargetFilePath, [](Handle, Text path) { Calls::TargetFilePath = path; });
    Script(TesselBridge_HttpRequest_getTargetFilePath, [](Handle) { return Calls::TextOf(Calls::TargetFilePath); });
    Script(TesselBridge_HttpRequest_setRunInBackground, [](Handle, Bool32 run) { Calls::RunInBackground = run != 0; });
    Script(TesselBridge_HttpRequest_getRunInBackground, [](Handle) { return Bool32{Calls::RunInBackground}; });
    // Each send hands out no handle of its own; the connection comes with the callback.
    Script(TesselBridge_Network_sendRequest, [](Handle request, HandleFn done, CallbackData data) {
        Calls::SentRequest = request;
        Calls::Sends.emplace_back(done, data);
        return Handle{nullptr};
    });
    Script(TesselBridge_Network_sendPostRequest,
           [](Text url, TesselBridge_Data body, HandleFn done, CallbackData data) {
               Calls::Url = url;
               Calls::Keep(body);
               Calls::Sends.emplace_back(done, data);
               return Handle{nullptr};
           });
    // Uses the connection's handle for the response as well. A zero connection therefore gives a
    // zero response, which the status entry can recognise.
    Script(TesselBridge_NetworkConnectionHandle_getResponse, [](Handle connection) { return connection; });
    // Notes which handle it was asked about and answers 200 for a real one, 0 for zero.
    Script(TesselBridge_HttpResponse_getStatusCode, [](Handle response) {
        Calls::StatusAskedOf.push_back(response);
        return int32_t{response ? 200 : 0};
    });
    const int before = LiveHandleCount();

    const auto request = Request::RequestWithUrl("https://example.com/a");
    request->SetMethod(Request::Method::HTTP_PUT);
    request->SetData(BytesOf("body"));
    request->SetHeaders({{"Accept", "*/*"}, {"X-Id", "7"}});
    request->SetTimeout(2.5);
    request->SetTargetFilePath("/tmp/a");
    request->SetRunInBackground(true);
    EXPECT_EQ(request->GetUrl(), "https://example.com/a");
    EXPECT_EQ(request->GetMethod(), Request::Method::HTTP_PUT);
    EXPECT_EQ(request->GetData(), BytesOf("body"));
    const StringMap headers = request->GetHeaders();
    EXPECT_THAT(
        std::vector(headers.begin(), headers.end()),
        ElementsAre(std::pair<const String, String>("Accept", "*/*"), std::pair<const String, String>("X-Id", "7")));
    EXPECT_EQ(request->GetTimeout(), 2.5);
    EXPECT_EQ(request->GetTargetFilePath(), "/tmp/a");
    EXPECT_TRUE(request->GetRunInBackground());
    // Setting an empty body after a full one must clear it. The getter then reports no body, not
    // one of length 0.
    request->SetData({});
    EXPECT_EQ(request->GetData(), std::nullopt) << "an empty body crosses as no bytes at all";
    // Refused before the entry is reached: SentRequest and Sends are filled by the next call.
    EXPECT_THROW(TesselBridge_Network::SendRequest(nullptr, nullptr), ArgumentError);

    std::vector<Ref<TesselBridge_NetworkConnectionHandle>> heard;
    const auto hear = [&](const Ref<TesselBridge_NetworkConnectionHandle>& connection) { heard.push_back(connection); };
    const auto sent = TesselBridge_Network::SendRequest(request, hear);
    EXPECT_EQ(Calls::SentRequest, NativeHandle::Lease(*request).Get());
    // The scripted send returns zero. The caller still gets an object that can be asked for its
    // response, and the zero is passed on to the entries.
    EXPECT_TRUE(sent->IsInvalid());
    EXPECT_EQ(sent->GetResponse()->GetStatusCode(), 0) << "the zero handle is handed on";
    EXPECT_THAT(Calls::StatusAskedOf, ElementsAre(nullptr));

    // A body, then none: the native side sees its length and whether there are bytes at all.
    for (const auto& [body, length] : {std::pair(String("abc"), 3), std::pair(String(""), 0)}) {
        TesselBridge_Network::SendPostRequest("https://example.com/p", BytesOf(body), hear);
        EXPECT_EQ(Calls::Body.size(), size_t(length)) << body;
        EXPECT_EQ(Calls::HasBody, length > 0) << body;
    }
    // One send of the request and two posts. The assertion guards the indexes used below.
    ASSERT_EQ(Calls::Sends.size(), 3u);
    EXPECT_NE(Calls::Sends[1].second, Calls::Sends[2].second) << "each send is registered anew";

    // Called from the main thread itself, and even so the callback does not run inside this call.
    const Handle connection = Publish(Make<Object>());
    Calls::Sends[0].first(connection, Calls::Sends[0].second);
    EXPECT_TRUE(heard.empty()) << "only on the main thread's next step";
    StepFrames();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0]->IsInvalid());
    EXPECT_EQ(heard[0]->GetResponse()->GetStatusCode(), 200);

    // Each of the three sends registered a callback data, and the scripted module releases none by
    // itself, so they are released here, answered or not.
    for (const auto& [done, data] : Calls::Sends) Helper::DisposeCallbackOnMainThread(data);
    // The wrappers that were heard hold the connection's handle. They have to go before the
    // handles are counted.
    heard.clear();
    StepFrames();
    EXPECT_EQ(Helper::PinnedCount(), 0);
    EXPECT_EQ(LiveHandleCount(), before + 1) << "only the request is held";
    request->Dispose();
    EXPECT_EQ(LiveHandleCount(), before);
}

// ParameterCount starts at -1, so a 0 shows that the entry was called with an empty map.
struct CorbelCalls {
    static inline int32_t ParameterCount = -1;
    static inline String Json;
    static inline std::vector<std::pair<HandleFn, CallbackData>> Preparing;
};

/// The server platform's family: the sends, a request that the module prepares on its own thread, and a response's
/// JSON.
TEST_F(BridgeTest, AServerPlatformRequestIsPreparedOnTheMainThreadAndItsResponseReadAsAnObject) {
    using Calls = CorbelCalls;
    using Request = TesselBridge_CorbelRequest;
    Calls::Preparing.clear();
    // Reads the length first, because taking the map over frees it.
    Script(TesselBridge_CorbelNetwork_sendGetRequest,
           [](Text, Text, TesselBridge_Map parameters, HandleFn, CallbackData) {
               Calls::ParameterCount = parameters.length;
               TakeMap(parameters);
               return Handle{nullptr};
           });
    // Keeps the prepare function, so the test can play the module asking for a request to be
    // filled in.
    Script(TesselBridge_CorbelRequest_CorbelRequest, [](Text, int32_t, HandleFn prepare, CallbackData data) {
        Calls::Preparing.emplace_back(prepare, data);
        return Publish(Make<Object>());
    });
    Script(TesselBridge_CorbelRequest_Dispose, [](Handle request) { Release(request); });
    Script(TesselBridge_CorbelRequest_getUrlParameters, [](Handle) { return TesselBridge_Map{}; });
    Script(TesselBridge_CorbelResponse_getJsonData, [](Handle) { return CopyText(Calls::Json); });
    const int before = LiveHandleCount();

    const auto ignore = [](const auto&) {};
    EXPECT_TRUE(TesselBridge_CorbelNetwork::SendGetRequest("https://platform", "api", {}, ignore)->IsInvalid());
    EXPECT_EQ(Calls::ParameterCount, 0);
    // The exception names the parameter that was null, here and for SetHttpRequest below.
    EXPECT_THAT([&] { TesselBridge_CorbelNetwork::SendRequest(nullptr, ignore); },
                testing::ThrowsMessage<ArgumentError>(testing::HasSubstr("request")));

    std::vector<Ref<Request>> prepared;
    const auto request = Make<Request>("api", TesselBridge_HttpRequest::Method::HTTP_POST,
                                       [&](const Ref<Request>& made) { prepared.push_back(made); });
    EXPECT_TRUE(request->GetUrlParameters().IsEmpty());
    EXPECT_THAT([&] { request->SetHttpRequest(nullptr); },
                testing::ThrowsMessage<ArgumentError>(testing::HasSubstr("requestWrapper")));
    // Making the request registers its prepare callback a single time. The module may use it more
    // than once, as happens further down.
    ASSERT_EQ(Calls::Preparing.size(), 1u);
    const auto [prepare, data] = Calls::Preparing[0];
    // Hands in a newly published request, not the one made above, so the callback receives a
    // wrapper of its own for it.
    std::thread([=] { prepare(Publish(Make<Object>()), data); }).join();
    EXPECT_TRUE(prepared.empty()) << "the module's thread runs no game code";
    StepFrames();
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_FALSE(prepared[0]->IsInvalid());
    // Gives up the prepared request, whose handle would otherwise still be counted at the end.
    prepared.clear();

    // Once the module has invalidated the callback data, the request it prepares is only released.
    Helper::InvalidateCallback(data);
    std::thread([=] { prepare(Publish(Make<Object>()), data); }).join();
    StepFrames();
    EXPECT_TRUE(prepared.empty());
    // Invalidating stops the deliveries but does not give the data back. The release is a separate
    // step.
    Helper::DisposeCallbackOnMainThread(data);
    StepFrames();
    EXPECT_EQ(LiveHandleCount(), before + 1) << "only the request made here is held";

    const auto response = Make<TesselBridge_CorbelResponse>(nullptr);
    // An empty text and the JSON null both mean no data and give an empty dictionary.
    for (const char* none : {"", "null"}) {
        Calls::Json = none;
        EXPECT_TRUE(response->GetJsonData().IsEmpty()) << none;
    }
    Calls::Json = "[1]";
    EXPECT_THROW(response->GetJsonData(), InvalidCastError);
    Calls::Json = R"({"ids":[1,2]})";
    const ValueMap read = response->GetJsonData();
    // Lists inside the object are boxed, and their numbers come out as the texts "1" and "2".
    const auto ids = read.GetOrDefault("ids").AsObject<Boxed<Values>>();
    ASSERT_TRUE(ids);
    EXPECT_THAT(ids->Content, ElementsAre(Value("1"), Value("2")));
}

/// A connection's three callback slots each hand back the callback the module holds, none for zero, and each
/// callback reaches its caller through the one bridge function.
TEST_F(BridgeTest, EachCallbackSlotOfAConnectionHandsBackWhatTheModuleHolds) {
    using Connection = TesselBridge_NetworkConnectionHandle;
    using Calls = HttpCalls;
    // Slots and Sends belong to a struct shared with another test, so both are emptied before use.
    Calls::Slots.Clear();
    Calls::Sends.clear();
    // Keeps the data under the number of its slot and also appends it to Sends. The slot forgets
    // an earlier registration, the list does not. The leading plus turns the lambda into a plain
    // function pointer.
    Script(
        TesselBridge_NetworkConnectionHandle_setHeaderCallback, +[](Handle, HandleFn done, CallbackData data) {
            Calls::Slots.Set(0, data);
            Calls::Sends.emplace_back(done, data);
        });
    Script(
        TesselBridge_NetworkConnectionHandle_setProgressCallback, +[](Handle, HandleFn done, CallbackData data) {
            Calls::Slots.Set(1, data);
            Calls::Sends.emplace_back(done, data);
        });
    Script(
        TesselBridge_NetworkConnectionHandle_setCompletionCallback, +[](Handle, HandleFn done, CallbackData data) {
            Calls::Slots.Set(2, data);
            Calls::Sends.emplace_back(done, data);
        });
    Script(TesselBridge_NetworkConnectionHandle_getHeaderCallback, [](Handle) { return Calls::Slots.GetOrDefault(0); });
    Script(TesselBridge_NetworkConnectionHandle_getProgressCallback,
           [](Handle) { return Calls::Slots.GetOrDefault(1); });
    Script(TesselBridge_NetworkConnectionHandle_getCompletionCallback,
           [](Handle) { return Calls::Slots.GetOrDefault(2); });

    using Set = void (Connection::*)(const NetworkConnectionCallback&);
    using Get = NetworkConnectionCallback (Connection::*)() const;
    // Setter and getter of each slot, in the order of the numbers 0, 1 and 2 used by the entries
    // above.
    const std::vector<std::pair<Set, Get>> slots{
        {&Connection::SetHeaderCallback, &Connection::GetHeaderCallback},
        {&Connection::SetProgressCallback, &Connection::GetProgressCallback},
        {&Connection::SetCompletionCallback, &Connection::GetCompletionCallback}};
    const auto connection = Make<Connection>(nullptr);
    // Each callback adds a letter of its own, so the text tells which ran and in what order.
    String order;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        const auto [set, get] = slots[slot];
        EXPECT_FALSE((*connection.*get)()) << slot << ": none while the module holds none";
        // Two letters for each slot: a and b for the first, c and d for the second, e and f for
        // the third. Both are registered, and the getter must return the later one, which is then
        // called directly without a frame step.
        const char first = char('a' + 2 * slot), second = char(first + 1);
        (*connection.*set)([&order, first](const auto&) { order += first; });
        (*connection.*set)([&order, second](const auto&) { order += second; });
        (*connection.*get)()(connection);
    }
    EXPECT_EQ(order, "bdf") << "the callback of the data that each slot holds: the later one";

    ASSERT_EQ(Calls::Sends.size(), 6u);
    // Goes through the registrations in the order they were made, the replaced ones included. Each
    // data still leads to its own callback, which adds "abcdef" to the "bdf" from before.
    for (const auto& [done, data] : Calls::Sends) done(Publish(Make<Object>()), data);
    StepFrames();
    EXPECT_EQ(order, "bdfabcdef") << "every registration reaches its own callback";
    for (const auto& [done, data] : Calls::Sends) Helper::DisposeCallbackOnMainThread(data);
    StepFrames();
}

/// What the scripted identity entries were handed and give.
struct KeymarkCalls {
    static inline StatusInfoImpl Status{};
    static inline std::vector<Handle> Removed;
    static inline std::vector<String> Authenticators;
    static inline std::optional<std::vector<String>> AskedIds;
};

// A status reads its two byte flags and always carries an error, empty when nothing failed, through the query and
// the listener alike; a value outside the names is kept.
TEST_F(BridgeTest, AStatusReadsItsFlagsAndCarriesAnErrorOnEveryRoad) {
    using Keymark = TesselBridge_KeymarkService;
    using Calls = KeymarkCalls;
    using Status = Keymark::StatusInfo::Status;
    Calls::Removed.clear();
    Script(TesselBridge_KeymarkService_getStatusInfo, [] { return Calls::Status; });
    // Static locals can be used by a lambda that captures nothing, which the entries require.
    static Callback<StatusInfoImpl> heard = nullptr;
    static CallbackData heardData = nullptr;
    Script(TesselBridge_KeymarkService_addStatusUpdateListener, [](Callback<StatusInfoImpl> fn, CallbackData data) {
        heard = fn;
        heardData = data;
        return reinterpret_cast<Handle>(0x50);
    });
    Script(TesselBridge_KeymarkService_removeStatusUpdateListener,
           [](Handle listener) { Calls::Removed.push_back(listener); });
    std::vector<Keymark::StatusInfo> updates;
    const auto listener = Keymark::AddStatusUpdateListener([&](const auto& status) { updates.push_back(status); });

    // A status as the module gives it, next to what must be read from it and the lines it must
    // print before its error.
    struct Case {
        StatusInfoImpl native;
        Status status;
        bool conflict, idChanged;
        const char* firstLines;
    };
    // The first case has a named status. The second has 7, which no name covers and which prints
    // as the number, and a flag of 2, which reads as true like any value but 0. Both give a null
    // error handle.
    for (const Case& c :
         {Case{{3, 1, 0, nullptr}, Status::READY, true, false, "Status: READY\nConflict: True\nIdChanged: False"},
          Case{{7, 0, 2, nullptr}, Status(7), false, true, "Status: 7\nConflict: False\nIdChanged: True"}}) {
        Calls::Status = c.native;
        // The same status goes through the listener here and through the query below, and the
        // inner loop holds both to the same expectations.
        heard(c.native, heardData);
        StepFrames();
        ASSERT_EQ(updates.size(), 1u);
        for (const auto& status : {Keymark::GetStatusInfo(), updates[0]}) {
            EXPECT_EQ(status.status, c.status) << c.firstLines;
            EXPECT_EQ(status.hasPersonaConflict, c.conflict) << c.firstLines;
            EXPECT_EQ(status.hasPersonaIdChanged, c.idChanged) << c.firstLines;
            // The error object is there even though the module gave none, so callers can ask it
            // without checking for null first.
            ASSERT_TRUE(status.error) << c.firstLines;
            EXPECT_TRUE(status.error->IsNull());
            EXPECT_EQ(status.ToString(), String(c.firstLines) + "\nError: " + status.error->ToString());
        }
        // Emptied so that the next case finds exactly one update again.
        updates.clear();
    }

    Keymark::RemoveStatusUpdateListener(listener);
    Keymark::RemoveStatusUpdateListener(listener);
    EXPECT_THAT(Calls::Removed, ElementsAre(reinterpret_cast<Handle>(0x50))) << "a second removal does nothing";
    Helper::DisposeCallbackOnMainThread(heardData);
    StepFrames();
}

// The authenticators are a set, and a set of ids crosses as an array of texts, none at all when it is empty.
TEST_F(BridgeTest, AuthenticatorsAreHeldOnceAndAnEmptySetOfIdsIsNoArray) {
    using Keymark = TesselBridge_KeymarkService;
    using Calls = KeymarkCalls;
    Script(TesselBridge_KeymarkService_getLoggedInAuthenticators, [] { return CopyTexts(Calls::Authenticators); });
    // The second case names one authenticator twice. It is held once, in the place where it first
    // appeared, and a name without the common prefix is kept as it is.
    for (const auto& [given, held] :
         {std::pair(std::vector<String>{}, std::vector<String>{}),
          std::pair(std::vector<String>{"AUTHENTICATOR_GOOGLE", "HUBLINE", "AUTHENTICATOR_GOOGLE"},
                    std::vector<String>{"AUTHENTICATOR_GOOGLE", "HUBLINE"})}) {
        Calls::Authenticators = given;
        EXPECT_EQ(Keymark::GetLoggedInAuthenticators().ToVector(), held) << given.size();
    }

    // Tells a null array from one with texts, and takes the texts over when there are some. No
    // answer will be given, so it releases the callback data itself.
    Script(TesselBridge_KeymarkService_requestPersonaForPersonaIds, [](TextArray ids, PersonaMapFn, CallbackData data) {
        Calls::AskedIds = ids ? std::optional(TakeTexts(ids)) : std::nullopt;
        Helper::DisposeCallbackOnMainThread(data);
    });
    for (const auto& [ids, asked] :
         {std::pair(Set<String>{}, std::optional<std::vector<String>>()),
          std::pair(Set<String>{"a", "b"}, std::optional<std::vector<String>>({"a", "b"}))}) {
        Keymark::RequestPersonaForPersonaIds(ids, [](const auto&...) {});
        EXPECT_EQ(Calls::AskedIds, asked) << ids.Count();
    }
    // Runs the releases that the entry queued.
    StepFrames();
}

// Uses no fixture, so no engine is running. The data is an arbitrary number that must not be
// looked into, and the action is dropped: it is not run at once, and nothing is pinned.
TEST(CallbackHelperTest, WithoutARunningApplicationThereIsNoHelperAndNothingIsQueued) {
    EXPECT_FALSE(TesselBridge_CallbackHelper::Instance());
    bool ran = false;
    TesselBridge_CallbackHelper::RunOnMainThread(reinterpret_cast<CallbackData>(1), [&] { ran = true; });
    EXPECT_EQ(TesselBridge_CallbackHelper::PinnedCount(), 0);
    EXPECT_FALSE(ran);
}

TEST(MarshalUtilityTest, JsonBecomesTextsListsAndDictionaries) {
    const auto read = MarshalUtility::ConvertJsonToDictionary(ParseJson(R"({"a":[1,true,"x",{"c":0.5}],"b":null})"));
    EXPECT_EQ(PrintJson(MarshalUtility::ConvertDictionaryToJson(read)),
              R"({"a":["1","True","x",{"c":"0.5"}],"b":null})");
    // A dictionary needs an object at the top, so an array is refused.
    EXPECT_THROW(MarshalUtility::ConvertJsonToDictionary(ParseJson("[1]")), InvalidCastError);
    // Writing accepts certain types of value, and a 64-bit integer is not among them.
    EXPECT_THROW(MarshalUtility::ConvertObjectToJson(int64_t{1}), ArgumentError);
}

TEST(MarshalUtilityTest, MapsAndTextArraysCrossWithTheirOwnership) {
    using MT = MarshalType;
    // An empty dictionary crosses as a length of 0 with null pointers, and that is read back as
    // empty.
    const TesselBridge_Map none = MarshalUtility::ConvertDictionaryToMap({});
    EXPECT_TRUE(none.length == 0 && !none.keys && !none.values);
    EXPECT_TRUE(MarshalUtility::ConvertMapToDictionary(none, MT::ReturnValue).IsEmpty());

    // Added as b, then a, to show that the order of insertion is kept and not sorted.
    StringMap dictionary;
    dictionary.Add("b", "2");
    dictionary.Add("a", String());
    const auto read =
        MarshalUtility::ConvertMapToDictionary(MarshalUtility::ConvertDictionaryToMap(dictionary), MT::ReturnValue);
    std::vector<std::pair<String, String>> pairs(read.begin(), read.end());
    EXPECT_THAT(pairs, ElementsAre(std::pair<String, String>("b", "2"), std::pair<String, String>("a", "")));
    EXPECT_FALSE(read.GetOrDefault("a").IsNull()) << "a missing value reaches the module as the empty text";

    // As a callback's argument the texts stay the module's: they are still there to be freed here.
    const TesselBridge_Map lent = MarshalUtility::ConvertDictionaryToMap(dictionary);
    // The text pointers are copied out before the conversion, so freeing them below does not
    // depend on the map's arrays still being there.
    const Text keys[] = {lent.keys[0], lent.keys[1]}, values[] = {lent.values[0], lent.values[1]};
    EXPECT_EQ(MarshalUtility::ConvertMapToDictionary(lent, MT::CallbackParam).GetOrDefault("b"), "2");
    for (const Text text : {keys[0], keys[1], values[0], values[1]}) std::free(const_cast<char*>(text));

    // Swaps the second key for another "b", freeing the old text first. A key that comes twice is
    // refused here, unlike in the persona map, where the later record wins.
    TesselBridge_Map repeated = MarshalUtility::ConvertDictionaryToMap(dictionary);
    std::free(const_cast<char*>(repeated.keys[1]));
    repeated.keys[1] = MarshalUtility::StringToCoTaskMemUtf8("b");
    EXPECT_THROW(MarshalUtility::ConvertMapToDictionary(repeated, MT::ReturnValue), ArgumentError);

    EXPECT_THAT(MarshalUtility::ConvertPtrToStringArray(MarshalUtility::ConvertArrayToPtr({"x", "y"}), MT::OutParam),
                ElementsAre("x", "y"));
    // An array whose first element is already the closing null holds no texts.
    auto* headless = static_cast<TextArray>(std::calloc(2, sizeof(Text)));
    EXPECT_TRUE(MarshalUtility::ConvertPtrToStringArray(headless, MT::ReturnValue).empty());
    // An empty list crosses as a null pointer. A null text inside a list is refused, because it
    // would read as the end of the array.
    EXPECT_EQ(MarshalUtility::ConvertArrayToPtr({}), nullptr);
    EXPECT_THROW(MarshalUtility::ConvertArrayToPtr({"x", String()}), ArgumentError);
    // A null pointer with a count of 3 gives three zeroes: the count decides the size, not the
    // pointer.
    EXPECT_THAT(MarshalUtility::ConvertPtrToArray<int32_t>(3, static_cast<int32_t*>(nullptr), MT::ReturnValue),
                ElementsAre(0, 0, 0));

    // No bytes cross as length 0 and a null pointer, and they come back as no data instead of an
    // empty block.
    const TesselBridge_Data empty = MarshalUtility::ConvertDataToStruct({});
    EXPECT_TRUE(empty.length == 0 && !empty.bytes);
    EXPECT_FALSE(MarshalUtility::ConvertStructToData(empty));
}

// Numbers put into a dictionary by the game are written as numbers. It is reading from JSON that
// turns them into texts.
TEST(MarshalUtilityTest, NumbersKeepTheirKindInJson) {
    ValueMap numbers;
    numbers.Add("half", 0.5f);
    numbers.Add("two", 2);
    EXPECT_EQ(PrintJson(MarshalUtility::ConvertDictionaryToJson(numbers)), R"({"half":0.5,"two":2})");
}

// Rounds towards the past and not towards zero: 1.9 becomes 1, and -0.5 becomes -1, where cutting
// off the fraction would give 0.
TEST(MarshalUtilityTest, TimeStampsRoundDown) {
    EXPECT_EQ(MarshalUtility::DateTimeToUnixTimeStamp(MarshalUtility::UnixTimeStampToDateTime(1.9)), 1);
    EXPECT_EQ(MarshalUtility::DateTimeToUnixTimeStamp(MarshalUtility::UnixTimeStampToDateTime(-0.5)), -1);
}

// Filters are kept as texts in the order they were added: a single value as "level=5", a range
// with a colon between its ends.
TEST(GroupSearchRequestTest, FiltersAreWrittenOrRefused) {
    TesselBridge_GroupSearchRequest::AttributeFilters filters;
    filters.AddFilter("level", 5);
    filters.AddFilter("level", 0.5, 10.0);
    // The longer form says for each end whether it counts, followed by its value. An end that does
    // not count is left out, so its 0 is not written: "level=:10" and "level=5:".
    filters.AddFilter("level", false, 0, true, 10);
    filters.AddFilter("level", true, 5, false, 0);
    filters.AddFilter("rating", 2.5);
    filters.AddFilter("rating", true, 0.5, false, 0.0);
    const LogCapture log;
    // The ends must differ, so 3 to 3 is refused, as is a range where neither end counts. A
    // refusal returns false and writes its reason to the log.
    EXPECT_FALSE(filters.AddFilter("level", 3, 3));
    EXPECT_FALSE(filters.AddFilter("level", false, 1, false, 2));
    EXPECT_FALSE(filters.AddFilter("", 1));
    EXPECT_THAT(filters.QueryParamValues(),
                ElementsAre("level=5", "level=0.5:10", "level=:10", "level=5:", "rating=2.5", "rating=0.5:"));
    for (const char* reason :
         {"Attribute minValue must be less than maxValue.",
          "Attribute range filter must contain either minValue or maxValue.", "Attribute name cannot be empty."}) {
        EXPECT_TRUE(log.Contains(reason)) << reason;
    }

    // A range or a raw filter without a name is refused for its name first, and adds nothing.
    for (const auto& add : std::vector<std::function<bool()>>{[&] { return filters.AddFilter("", 3, 3); },
                                                              [&] { return filters.AddFilter(String()); }}) {
        // A capture for each call. The first call breaks two rules, a missing name and equal ends,
        // and must report the name alone.
        const LogCapture refused;
        EXPECT_FALSE(add());
        EXPECT_TRUE(refused.Contains("Attribute name cannot be empty."));
        EXPECT_FALSE(refused.Contains("Attribute minValue must be less than maxValue."));
    }
    // Still the six accepted filters: a refused one leaves nothing behind.
    EXPECT_EQ(filters.QueryParamValues().size(), 6u);
}

}  // namespace
}  // namespace Brask
