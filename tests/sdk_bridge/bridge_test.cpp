#include <gmock/gmock.h>

#include "sdk_bridge/groups/tessel_bridge_group_search_request.h"
#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"
#include "sdk_bridge/messaging/tessel_bridge_messaging_channel.h"
#include "sdk_bridge/messaging/tessel_bridge_messaging_connection_service.h"
#include "sdk_bridge/native_call.h"
#include "sdk_bridge/promotions/tessel_bridge_pennant_service.h"
#include "sdk_bridge/tessel_bridge_callback_helper.h"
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
    ~BridgeTest() override {
        for (const EntryName* entry : m_replaced) NativeLibrary::Replace(*entry, nullptr);
    }

    template <class Signature>
    void Script(const Entry<Signature>& entry, typename Entry<Signature>::Function function) {
        NativeLibrary::Replace(entry, reinterpret_cast<void*>(function));
        m_replaced.push_back(&entry);
    }

private:
    std::vector<const EntryName*> m_replaced;
};

TEST_F(BridgeTest, ABatchSurvivesAThrowAndSkipsWhatIsNoLongerValid) {
    const auto newData = [] { return Helper::Instance()->MakeCallbackData(Make<Object>()); };
    const CallbackData live = newData(), invalidated = newData(), released = newData();
    String order;
    Helper::RunOnMainThread(live, [] { throw Error("boom"); });
    Helper::RunOnMainThread(invalidated, [&] { order += 'x'; });
    Helper::InvalidateCallback(invalidated);
    Helper::RunOnMainThread(released, [&] { order += 'a'; });
    Helper::DisposeCallbackOnMainThread(released);
    Helper::RunOnMainThread(released, [&] { order += 'x'; });
    Helper::RunOnMainThread(live, [&] { Helper::RunOnMainThread(live, [&] { order += 'b'; }); });

    StepFrames();
    EXPECT_EQ(order, "a");
    EXPECT_FALSE(Helper::GetData(released));
    StepFrames();
    EXPECT_EQ(order, "ab");
}

/// A frame step that waits for an answer, made before the helper, as the game's states are.
class AnswerWatcher final : public Engine::Component {
public:
    bool Answered = false;
    bool SeenInFrameStep = false;

private:
    void OnFrame() override { SeenInFrameStep = Answered; }
};

TEST_F(BridgeTest, AnAnswerReachesTheFrameStepsOfTheFrameAfterIt) {
    const auto watcher = Engine::SceneObject::Create("Watcher")->AddComponent<AnswerWatcher>();
    StepFrames();
    const CallbackData data = Helper::Instance()->MakeCallbackData(Make<Object>());
    StepFrames();
    Helper::RunOnMainThread(data, [watcher] { watcher->Answered = true; });
    StepFrames();
    EXPECT_TRUE(watcher->SeenInFrameStep) << "the answer waited for the helper's own frame step";
    Helper::DisposeCallbackOnMainThread(data);
    StepFrames();
    EXPECT_FALSE(Helper::GetData(data));
}

TEST_F(BridgeTest, ErrorsPrintTheirCausesAndAreReleasedOnce) {
    const int before = LiveHandleCount();
    const auto empty = Make<TesselBridge_Error>();
    EXPECT_FALSE(TesselBridge_Error::IsFailure(empty));
    EXPECT_EQ(empty->GetCode(), Code::NOT_A_ERROR);

    const auto error = Make<TesselBridge_Error>(Code::NOT_READY, "outer",
                                                Make<TesselBridge_Error>(Code{20003}, "inner", empty, "B"), "A");
    EXPECT_EQ(error->ToString(), "A(NOT_READY): outer Cause: B(20003): inner Cause: null");
    {
        const NativeHandle::Lease inFlight(*error);
        error->Dispose();
        EXPECT_EQ(LiveHandleCount(), before + 1);
    }
    EXPECT_EQ(LiveHandleCount(), before);
    EXPECT_THROW(error->GetCode(), ObjectDisposedError);
}

TEST_F(BridgeTest, ARefusedCallPinsAndLeaksNothing) {
    const auto ignore = [](const auto&...) {};
    EXPECT_THAT([&] { TesselBridge_KeymarkService::RequestPersonaForPersonaIds({"a"}, ignore); },
                testing::ThrowsMessage<NotSupportedError>(testing::HasSubstr("requestPersonaForPersonaIds")));
    EXPECT_THROW(TesselBridge_PennantService::RequestTriggers({"a", String()}, {{"k", "v"}}, {}, ignore),
                 ArgumentError);
    EXPECT_THROW(Make<TesselBridge_MessagingChannel>(nullptr)->SendMessage(nullptr, ignore), ArgumentError);
    EXPECT_EQ(Helper::PinnedCount(), 0);
}

TEST_F(BridgeTest, AnAnswerThatCannotBeConvertedIsDroppedWithAllItsHandles) {
    Script(TesselBridge_MessagingMessage_getType, [](Handle) { return 6; });
    Script(TesselBridge_MessagingChannel_fetchMessageHistory, [](Handle, int32_t, MessagesFn done, CallbackData data) {
        const auto any = Make<Object>();
        done(Publish(any), PublishAll({any, any}), Publish(any), data);
    });
    const int before = LiveHandleCount();
    const LogCapture log;
    Make<TesselBridge_MessagingChannel>(nullptr)->FetchMessageHistory(2, [](const auto&...) { ADD_FAILURE(); });
    StepFrames();
    EXPECT_TRUE(log.Contains("Got unknown message type: 6"));
    EXPECT_EQ(LiveHandleCount(), before);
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
    EXPECT_EQ(Calls::Answers[0], Calls::Answers[1]);

    std::vector<TesselBridge_MessagingService::DisconnectionReason> reasons;
    const auto listener = Service::AddDisconnectedListener([&](auto reason) { reasons.push_back(reason); });
    Calls::Disconnected(3, Calls::DisconnectedData);
    Calls::Disconnected(1, Calls::DisconnectedData);
    StepFrames();
    EXPECT_THAT(reasons, ElementsAre(TesselBridge_MessagingService::DisconnectionReason::CONNECTION_ERROR,
                                     TesselBridge_MessagingService::DisconnectionReason::APP_SUSPENDED));
    Service::RemoveDisconnectedListener(listener);
    Service::RemoveDisconnectedListener(listener);
    listener->listener = nullptr;
    Service::RemoveDisconnectedListener(listener);
    EXPECT_THAT(Calls::Removed, ElementsAre(reinterpret_cast<Handle>(0x40), reinterpret_cast<Handle>(0x40), nullptr));
}

TEST_F(BridgeTest, APersonaMapKeepsTheLastRecordOfAKey) {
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
    ASSERT_EQ(personas.Count(), 1);
    EXPECT_EQ(personas.At("a").name, "second");
    EXPECT_TRUE(personas.At("a").isVisible);
    EXPECT_TRUE(personas.At("a").ToString().EndsWith(R"(Persona Properties: {"x":1})"));
}

TEST(MarshalUtilityTest, JsonBecomesTextsListsAndDictionaries) {
    const auto read = MarshalUtility::ConvertJsonToDictionary(ParseJson(R"({"a":[1,true,"x",{"c":0.5}],"b":null})"));
    EXPECT_EQ(PrintJson(MarshalUtility::ConvertDictionaryToJson(read)),
              R"({"a":["1","True","x",{"c":"0.5"}],"b":null})");
    EXPECT_THROW(MarshalUtility::ConvertJsonToDictionary(ParseJson("[1]")), InvalidCastError);
    EXPECT_THROW(MarshalUtility::ConvertObjectToJson(int64_t{1}), ArgumentError);
}

TEST(MarshalUtilityTest, TimeStampsRoundDown) {
    EXPECT_EQ(MarshalUtility::DateTimeToUnixTimeStamp(MarshalUtility::UnixTimeStampToDateTime(1.9)), 1);
    EXPECT_EQ(MarshalUtility::DateTimeToUnixTimeStamp(MarshalUtility::UnixTimeStampToDateTime(-0.5)), -1);
}

TEST(GroupSearchRequestTest, FiltersAreWrittenOrRefused) {
    TesselBridge_GroupSearchRequest::AttributeFilters filters;
    filters.AddFilter("level", 5);
    filters.AddFilter("level", 0.5, 10.0);
    filters.AddFilter("level", false, 0, true, 10);
    EXPECT_FALSE(filters.AddFilter("level", 3, 3));
    EXPECT_FALSE(filters.AddFilter("level", false, 1, false, 2));
    EXPECT_FALSE(filters.AddFilter("", 1));
    EXPECT_THAT(filters.QueryParamValues(), ElementsAre("level=5", "level=0.5:10", "level=:10"));
}

}  // namespace
}  // namespace Brask
