#include <atomic>
#include <thread>

#include "components/messages/alliances.h"
#include "components/messages/fleets.h"
#include "components/messages/jobs.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/ui/i_localization_service.h"
#include "engine/net/http.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/entity/framework_data.h"
#include "network/http/net_stats.h"
#include "network/messages/message_parser.h"
#include "network/stomp/stomp_utils.h"
#include "network/stomp/web_socket_connection.h"
#include "network/stomp/websocket_service.h"
#include "network/view/entity_update_parser.h"
#include "network/view/init_view_service_operation.h"
#include "network/view/view_service.h"
#include "network_fixture.h"
#include "processors/tasks/special_project_processors.h"
#include "schema/messages/alliances_generated.h"
#include "schema/messages/envelope_generated.h"
#include "schema/messages/fleets_generated.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/requests/subscriptions_service.h"

namespace Brask {

namespace {

namespace Tables = Generated::FlatBufferData;
using testing::ElementsAre;
using testing::IsEmpty;

template <class Build>
std::string Record(MessageTypes type, Build build) {
    flatbuffers::FlatBufferBuilder builder;
    builder.Finish(build(builder));
    Bytes stream;
    AppendRecord(stream, type, {builder.GetBufferPointer(), builder.GetSize()});
    return std::string(AsText(stream));
}

std::string Cargo(const char* id) {
    return Record(MessageTypes::Cargo, [&](auto& builder) {
        return Tables::CreateCargo(builder, Tables::CreateMessageTemplateDirect(builder, id, "fleet"), 9, 1);
    });
}

std::string Activity(const char* id, int64_t messageId,
                     Tables::FleetActivityFB activity = Tables::FleetActivityFB::Idle) {
    return Record(MessageTypes::FleetActivitySummary, [&](auto& builder) {
        return Tables::CreateFleetActivitySummary(builder, Tables::CreateMessageTemplateDirect(builder, id, "fleet"),
                                                  {}, activity, messageId);
    });
}

std::string AllianceUpdate(const char* id, int64_t messageId, const char* name) {
    return Record(MessageTypes::AllianceSubscription, [&](auto& builder) {
        return Tables::CreateAllianceSubscription(builder, Tables::CreateMessageTemplateDirect(builder, id, "alliance"),
                                                  Tables::CreateAllianceSummaryDirect(builder, name), 0, messageId);
    });
}

/// Keeps the lines sent to the server's client log.
class ClientLogLines final : public IClientLoggerService {
public:
    void Log(LogLevel logLevel, OperationErrorCode errorCode, const String& errorString) override {
        Lines.push_back(fmt::format("{} {} {}", EnumName(logLevel), EnumName(errorCode), errorString));
    }
    void Log(LogLevel, const Ref<ErrorInfo>&) override {}
    void Log(const Ref<ClientLoggerRequestData>&) override {}

    std::vector<std::string> Lines;
};

std::string CargoRemoval(const char* id) {
    return Record(MessageTypes::RemoveUpdateMessage, [&](auto& builder) {
        return Tables::CreateRemoveUpdateMessageDirect(builder, id, static_cast<int>(MessageTypes::Cargo));
    });
}

/// The whole push channel over a real socket, whose far end the test plays.
class ViewServiceTest : public NetworkFixture {
protected:
    ViewServiceTest() {
        m_server.Invoke([this] { m_server.Routes().AddSocket("/websocket", SocketHandlers()); });
        m_services->Register<ISubscriptionsService>(Make<SubscriptionsService>(*m_services));
        m_services->Register<IViewService, IViewServiceBasic>(m_views);
        m_network->WebsocketServiceAdded(m_services->Register<IWebsocketService>(m_socket));
        m_network->LoggedInStatusChanged(true);
    }
    ~ViewServiceTest() override { m_server.Stop(); }

    void Connect() {
        const auto operation = Make<InitViewServiceOperation>(*m_views);
        ASSERT_TRUE(Await([&] { return operation->Succeeded(); }));
        EXPECT_THAT(TakeFrames(), ElementsAre("CONNECT"));
    }
    void GoOffline() {
        m_refusal = 500;
        m_server.Invoke([&] { m_session->Drop(); });
        ASSERT_TRUE(Await([&] { return !m_socket->HasWebsocketConnection(); }));
    }
    /// Lets time pass too, since a socket that failed more than once waits before it tries again.
    /// Closes the open socket in good order, from the server's side.
    void CloseFromServer(uint16_t code, std::string reason) {
        m_server.Invoke([&] { m_session->Close(code, std::move(reason)); });
    }
    /// Cuts the open socket, as a server that closes it does, and waits until the client has heard of it. It waits on
    /// the news rather than on the socket's state: the first close, and the first after a healthy connection, is
    /// retried at once, so the client may be on its new socket before a frame has shown it without one.
    void Cut() {
        bool heard = false;
        const Action stop = m_socket->OnWebsocketDisconnected.Subscribe([&] { heard = true; });
        m_server.Invoke([&] {
            m_serverHolds = false;
            m_session->Drop();
        });
        const bool closed = Await([&] { return heard; });
        stop();
        ASSERT_TRUE(closed);
    }
    void GoOnline() {
        m_refusal = 0;
        ASSERT_TRUE(PumpUntil([&] {
            Clock::Step(0.5);
            StepFrames(1, 0);
            return m_socket->HasWebsocketConnection();
        }));
    }

    /// The command and id or destination of everything that the client has sent since the last call.
    std::vector<std::string> TakeFrames() {
        StepFrames(2, 0);
        m_socket->StompSend({{"destination", "mark"}}, "");
        std::vector<std::string> frames;
        EXPECT_TRUE(Await([&] {
            m_server.Invoke([&] {
                if (Contains(m_frames, "SEND mark")) frames.swap(m_frames);
            });
            return !frames.empty();
        }));
        std::erase(frames, "SEND mark");
        return frames;
    }

    /// The frames that the server has received since the last call, once there are `count` of them, without sending
    /// anything.
    std::vector<std::string> AwaitFrames(size_t count) {
        std::vector<std::string> frames;
        EXPECT_TRUE(Await([&] {
            m_server.Invoke([&] {
                if (m_frames.size() >= count) frames.swap(m_frames);
            });
            return !frames.empty();
        }));
        return frames;
    }

    /// Sends a frame, and waits until the client has received it, without running a frame.
    void Deliver(const char* subscription, const std::string& body, const std::string& headers = "") {
        bool arrived = false;
        const Action stop = m_socket->OnTextWebsocketMessageReceived.Subscribe([&](const String&) { arrived = true; });
        // A socket that the client gave up on just as the server opened it takes the frame and drops it: the frame
        // goes again on the socket that the server holds by then.
        for (int tries = 0; tries < 10 && !arrived; ++tries) {
            m_server.Invoke([&] {
                m_session->SendBinary(fmt::format("MESSAGE\n{}subscription:{}\n{}:0.0.0\ncontent-length:{}\n\n{}",
                                                  headers, subscription, VersionHeader, body.size(), body));
                m_session->SendText("mark");
            });
            (void)PumpUntil([&] { return arrived; }, std::chrono::seconds(2));
        }
        EXPECT_TRUE(arrived);
        stop();
    }
    /// Sends a frame written out whole, without the headers that `Deliver` adds, and waits until the client has
    /// received it, without running a frame.
    void DeliverWhole(const std::string& frame) {
        bool arrived = false;
        const Action stop = m_socket->OnTextWebsocketMessageReceived.Subscribe([&](const String&) { arrived = true; });
        m_server.Invoke([&] {
            m_session->SendBinary(frame);
            m_session->SendText("mark");
        });
        EXPECT_TRUE(PumpUntil([&] { return arrived; }));
        stop();
    }
    /// Sends a text frame, and waits until the client has received it, without running a frame.
    void DeliverText(const std::string& text) {
        bool arrived = false;
        const Action stop = m_socket->OnTextWebsocketMessageReceived.Subscribe([&](const String&) { arrived = true; });
        m_server.Invoke([&] { m_session->SendText(text); });
        EXPECT_TRUE(PumpUntil([&] { return arrived; }));
        stop();
    }
    void Push(const char* subscription, const std::string& body, const std::string& headers = "") {
        Deliver(subscription, body, headers);
        StepFrames(2, 0);
        m_services->EntityManager()->Update();
    }

    Ref<RuntimeEntity> Entity(const char* id) const { return m_services->EntityManager()->GetEntity(EntityId(id)); }
    std::vector<WebSocketErrorType> ErrorTypes() const {
        std::vector<WebSocketErrorType> types;
        for (const auto& error : Errors()) types.push_back(error.As<WebsocketErrorInfo>()->WebSocketInfo->ErrorType);
        return types;
    }

    Ref<ViewService> m_views = Make<ViewService>(Make<EntityUpdateParser>(m_services->EntityManager()), *m_services);
    Ref<WebsocketService> m_socket = Make<WebsocketService>(*m_services, [weak = WeakRef(m_services)] {
        if (const auto services = weak.Lock()) Generated::Endpoint::PlayerEndpoint::PingSession(*services);
    });
    /// The status with which upgrades are refused, or 0.
    std::atomic<int> m_refusal = 0;
    std::atomic<int> m_upgrades = 0;
    /// Whether the server holds a socket that it opened since the last cut. The client may already be on its way
    /// back when it sees a cut, so this, not a count taken then, tells whether the server holds its new socket.
    std::atomic<bool> m_serverHolds = false;

private:
    DevServer::SocketHandlers SocketHandlers() {
        return {
            .Refuse =
                [this](const auto&) {
                    ++m_upgrades;
                    const int status = m_refusal;
                    return status ? std::optional(DevServer::Response::Text("", status)) : std::nullopt;
                },
            .OnOpen =
                [this](const auto& session) {
                    m_session = session;
                    m_serverHolds = true;
                },
            .OnMessage =
                [this](const auto&, const std::string& data, bool) {
                    String command;
                    StompUtils::Headers headers;
                    StompUtils::ParseHeaders(AsBytes(data), StompUtils::ParseOperationType(AsBytes(data), 0, command),
                                             headers);
                    m_frames.push_back(
                        Trim(command + " " + headers.GetOrDefault("id", headers.GetOrDefault("destination"))).Str());
                },
            .OnClosed =
                [this](const auto& session, uint16_t) {
                    if (session == m_session) m_serverHolds = false;
                },
        };
    }

    DevServer::SocketHandlers::Session m_session;
    std::vector<std::string> m_frames;
};

TEST_F(ViewServiceTest, TheFirstSubscriptionPrecedesConnectAndIsEstablishedOnce) {
    int established = 0;
    m_views->Init([&] { m_views->SubscribeToConfirmationChannel("p1", [&] { ++established; }); });
    GoOnline();
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE confirmation", "CONNECT"));
    Push("confirmation", "", "subscription-confirmation:confirmation\n");
    Push("confirmation", "", "subscription-confirmation:confirmation\n");
    EXPECT_EQ(established, 1);
}

TEST_F(ViewServiceTest, DataStaysWhileAnyViewDeliversIt) {
    Connect();
    m_views->SubscribeToGalaxy();
    m_views->EnterSectorView("s1");
    Push("galaxy", Cargo("shared"));
    Push("s1", Cargo("shared") + Activity("shared", 1) + Cargo("local"));
    Push("nobody", Cargo("stray"));
    Push("s1", Cargo("local"));  // Delivered again by the same view, which still counts once.
    Push("s1", CargoRemoval("shared") + CargoRemoval("unknown"));
    EXPECT_TRUE(Entity("shared")->ContainsData<CargoData>());
    EXPECT_FALSE(Entity("stray") || Entity("unknown"));

    m_views->UnsubscribeSector();
    Push("galaxy", "");
    EXPECT_FALSE(Entity("local"));
    EXPECT_FALSE(Entity("shared")->ContainsData<FleetActivitySummaryData>());
    Push("galaxy", CargoRemoval("shared"));
    EXPECT_FALSE(Entity("shared")->ContainsData<CargoData>());

    // In one frame the later record wins.
    Push("galaxy", CargoRemoval("shared") + Cargo("shared") + CargoRemoval("fresh") + Cargo("fresh"));
    EXPECT_TRUE(Entity("shared")->ContainsData<CargoData>());
    EXPECT_TRUE(Entity("fresh")->ContainsData<CargoData>());
    Push("galaxy", Cargo("shared") + CargoRemoval("shared"));
    EXPECT_FALSE(Entity("shared")->ContainsData<CargoData>());
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(ViewServiceTest, AReconnectResubscribesSweepsAndSendsWhatWasHeld) {
    Connect();
    // The player's projects are the owner's to subscribe again, at the player's next update.
    const auto entities = m_services->EntityManager();
    const auto projects = Make<PlayerSpecialProjectsProcessor>(*m_services);
    projects->Initialize();
    entities->AddProcessor(projects);
    const auto player = [&] {
        auto update = Make<PlayerSpecialProjectUpdateData>();
        update->SpecialProjects.push_back(Make<PlayerSpecialProjectData>());
        update->SpecialProjects[0]->SpecialProjectId = RuntimeEntityRef(EntityId("project"));
        update->SpecialProjects[0]->IsActive = true;
        entities->UpdateEntityData(EntityId("me"), {}, {update});
        entities->Update();
    };
    player();
    m_views->EnterSectorView("s1");
    m_views->SubscribeToSpaceNode("node");
    Push("s1", Cargo("kept") + Cargo("deleted"));
    Push("node", Cargo("node"));
    Push("project", Cargo("project"));
    EXPECT_TRUE(Entity("node")->ContainsData<SubscriptionViewData>());
    TakeFrames();

    GoOffline();
    m_views->StompSend("/held", "{}", "Held");
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::RECONNECT_WEBSOCKET));
    GoOnline();
    EXPECT_THAT(TakeFrames(), ElementsAre("UNSUBSCRIBE project", "UNSUBSCRIBE s1", "UNSUBSCRIBE node", "SUBSCRIBE s1",
                                          "CONNECT", "SEND /held"));
    EXPECT_FALSE(m_views->IsEntitySubscriptionReady(EntityId("node")));
    EXPECT_TRUE(m_views->IsClosingSubscriptions());

    Push("s1", Cargo("kept"));
    EXPECT_TRUE(Entity("kept"));
    EXPECT_FALSE(Entity("deleted") || Entity("node") || Entity("project"));
    EXPECT_THAT(m_transitions->Open.ToVector(), IsEmpty());
    player();
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE project"));
    EXPECT_THAT(Errors(), IsEmpty());
}

// A node selected on the map and its own view hold one subscription: the selection's leaving, which comes a frame
// after the view opened, keeps the view's data and its readiness until the view leaves too.
TEST_F(ViewServiceTest, AViewOfAnEntityStaysUntilItsLastHolderLeaves) {
    Connect();
    m_views->SubscribeToSpaceNode("node");
    Push("node", Cargo("node"));
    m_views->SubscribeToSpaceNode("node");
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE node")) << "one subscription for both";

    m_views->UnsubscribeToSpaceNode("node", true);
    EXPECT_TRUE(m_views->IsEntitySubscriptionReady(EntityId("node")));
    EXPECT_TRUE(Entity("node")->ContainsData<SubscriptionViewData>());
    EXPECT_THAT(TakeFrames(), IsEmpty());

    m_views->UnsubscribeToSpaceNode("node", true);
    EXPECT_FALSE(m_views->IsEntitySubscriptionReady(EntityId("node")));
    EXPECT_THAT(TakeFrames(), ElementsAre("UNSUBSCRIBE node"));
    // Held again, it is asked for again and ready with its next message.
    m_views->SubscribeToSpaceNode("node");
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE node"));
    Push("node", Cargo("node"));
    EXPECT_TRUE(m_views->IsEntitySubscriptionReady(EntityId("node")));
    EXPECT_THAT(Errors(), IsEmpty());
}

// Each pair of id and session is asked for by its first holder and let go by its last; when the push channel goes, the
// server hears that every pair that it ever recorded ends, in the order recorded.
TEST_F(ViewServiceTest, APushSubscriptionEndsWithItsLastHolderAndEveryRecordedOneWithTheChannel) {
    Connect();
    for (const char* id : {"a", "a", "b"}) m_socket->StompSubscribe(id, String("/") + id);
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE a", "SUBSCRIBE b"));
    m_socket->StompUnsubscribe("a");
    m_socket->StompUnsubscribe("c");
    EXPECT_THAT(TakeFrames(), IsEmpty());
    m_socket->StompUnsubscribe("b");
    m_socket->StompUnsubscribe("b");
    EXPECT_THAT(TakeFrames(), ElementsAre("UNSUBSCRIBE b"));

    m_socket->Dispose();
    EXPECT_THAT(AwaitFrames(2), ElementsAre("UNSUBSCRIBE a", "UNSUBSCRIBE b"));
}

// The galaxy and each sector's governance summary end with their last holder; every other view is held once, and
// only some of the views that are left sweep the store.
TEST_F(ViewServiceTest, OnlyTheGalaxyAndTheGovernanceSummariesCountTheirHolders) {
    Connect();
    for (int holder = 0; holder < 2; ++holder) {
        m_views->SubscribeToGalaxy();
        m_views->SubscribeToSectorGovernanceSummary("s1");
        m_views->SubscribeToSectorOverview(holder == 0 ? "s1" : "s2");
    }
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE galaxy", "SUBSCRIBE sector_governance_s1_", "SUBSCRIBE overview"));

    m_views->UnsubscribeToGalaxy();
    m_views->UnsubscribeToSectorGovernanceSummary("s1");
    m_views->UnsubscribeToSectorGovernanceSummary("s2");
    EXPECT_THAT(TakeFrames(), IsEmpty());
    EXPECT_TRUE(m_views->IsGalaxySubscribed());
    m_views->UnsubscribeToGalaxy();
    m_views->UnsubscribeSectorOverview();
    EXPECT_FALSE(m_views->IsClosingSubscriptions()) << "neither the galaxy nor the overview sweeps";
    m_views->UnsubscribeToSectorGovernanceSummary("s1");
    EXPECT_TRUE(m_views->IsClosingSubscriptions());
    EXPECT_THAT(TakeFrames(),
                ElementsAre("UNSUBSCRIBE galaxy", "UNSUBSCRIBE overview", "UNSUBSCRIBE sector_governance_s1_"));
    EXPECT_FALSE(m_views->IsGalaxySubscribed());

    // A leave too many counts for nothing: the next holder's view ends with its own leaving.
    m_views->UnsubscribeToGalaxy();
    m_views->UnsubscribeToSectorGovernanceSummary("s1");
    m_views->SubscribeToGalaxy();
    m_views->SubscribeToSectorGovernanceSummary("s1");
    m_views->UnsubscribeToGalaxy();
    m_views->UnsubscribeToSectorGovernanceSummary("s1");
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE galaxy", "SUBSCRIBE sector_governance_s1_", "UNSUBSCRIBE galaxy",
                                          "UNSUBSCRIBE sector_governance_s1_"));

    // Leaving every view forgets its holders too.
    m_views->SubscribeToGalaxy();
    m_views->SubscribeToGalaxy();
    m_views->UnsubscribeAll();
    EXPECT_FALSE(m_views->IsGalaxySubscribed());
    EXPECT_TRUE(m_views->IsClosingSubscriptions());
    m_views->SubscribeToGalaxy();
    m_views->UnsubscribeToGalaxy();
    EXPECT_THAT(TakeFrames(),
                ElementsAre("SUBSCRIBE galaxy", "UNSUBSCRIBE galaxy", "SUBSCRIBE galaxy", "UNSUBSCRIBE galaxy"));
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(ViewServiceTest, EnteringASectorLeavesTheLastAndAnAsteroidFieldIsSubscribedOnlyInsideOne) {
    Connect();
    m_views->SubscribeAsteroidField("ast");
    m_views->EnterSectorView("s1");
    m_views->EnterSectorView("s1");
    m_views->SubscribeAsteroidField("ast");
    m_views->SubscribeAsteroidField("ast");
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE s1", "SUBSCRIBE ast"));
    EXPECT_FALSE(m_views->IsClosingSubscriptions());

    m_views->EnterSectorView("s2");
    EXPECT_EQ(m_views->SubscribedSectorId(), "s2");
    EXPECT_TRUE(m_views->IsClosingSubscriptions());
    EXPECT_THAT(TakeFrames(), ElementsAre("UNSUBSCRIBE s1", "SUBSCRIBE s2"));

    m_views->UnsubscribeSector();
    m_views->UnsubscribeSector();
    m_views->UnsubscribeAsteroidField("ast");
    m_views->UnsubscribeAsteroidField("ast");
    EXPECT_TRUE(m_views->SubscribedSectorId().IsNull());
    EXPECT_THAT(TakeFrames(), ElementsAre("UNSUBSCRIBE s2", "UNSUBSCRIBE ast"));
    EXPECT_THAT(Errors(), IsEmpty());
}

// The two channels carry no data: each is ready, and its established action runs, at its own confirmation. Any other
// view's confirmation only establishes it; a view is ready from its first message, also one in a text frame.
TEST_F(ViewServiceTest, AChannelIsReadyAtItsConfirmationAndAViewAtItsFirstMessage) {
    int established = 0;
    Connect();
    m_views->SubscribeToErrorChannel("p1", [&] { ++established; });
    m_views->SubscribeToGalaxy();
    m_views->SubscribeToPlayer("p1");
    m_views->UnsubscribeToOperations();
    Push("confirmation", "", "subscription-confirmation:errors\n");
    Push("confirmation", "", "subscription-confirmation:errors\n");
    Push("confirmation", Cargo("unapplied"), "subscription-confirmation:galaxy\n");
    EXPECT_EQ(established, 1);
    EXPECT_FALSE(m_views->IsGalaxyViewReady());
    EXPECT_FALSE(Entity("unapplied"));

    DeliverText("MESSAGE\nsubscription:galaxy\n\n");
    DeliverText("subscription:p1\n\n");
    DeliverText("MESSAGE\nsubscription:p1");
    StepFrames(2, 0);
    EXPECT_TRUE(m_views->IsGalaxyViewReady());
    EXPECT_FALSE(m_views->IsPlayerReady("p1")) << "a header at the start of the text, or one without its line end";
    EXPECT_TRUE(m_views->IsClosingSubscriptions()) << "the sweep waits for every view";
    DeliverText("MESSAGE\nsubscription:p1\n");
    StepFrames(2, 0);
    EXPECT_TRUE(m_views->IsPlayerReady("p1"));
    EXPECT_FALSE(m_views->IsClosingSubscriptions());
    EXPECT_THAT(Errors(), IsEmpty());
}

// A server's error on a view goes to the view's failure action, or without one to the error handler, and is never
// applied; a view asked for while the socket is down waits under the loading screen, or is reported without one.
TEST_F(ViewServiceTest, AViewsFailuresGoToItsFailureActionOrAreReported) {
    using enum WebSocketErrorType;
    Connect();
    m_views->EnterSectorView("s1");
    m_views->SubscribeAsteroidField("ast");
    m_views->SubscribeToPlayer("p1");
    const std::string refusal = Record(MessageTypes::ErrorMessage,
                                       [](auto& builder) { return Tables::CreateErrorMessageDirect(builder, "no"); });
    Push("ast", Cargo("lost") + refusal);
    Push("p1", refusal);
    Push("nobody", refusal);
    EXPECT_THAT(ErrorTypes(), ElementsAre(FailedToConnect, ErrorMessage, ErrorMessage));
    EXPECT_EQ(At(Errors(), 0)->Description,
              "Tried to SUBSCRIBE when websocket was not connected. Identifier: AsteroidField");
    EXPECT_FALSE(Entity("lost"));
    EXPECT_FALSE(m_views->IsPlayerReady("p1"));
    TakeFrames();

    GoOffline();
    m_views->SubscribeToGalaxy();
    EXPECT_TRUE(m_transitions->Open.Contains(TransitionId::RECONNECT_WEBSOCKET));
    m_views->SubscribeToPlayer("p2");
    EXPECT_THAT(ErrorTypes(), ElementsAre(FailedToConnect, ErrorMessage, ErrorMessage, FailedToConnect));
    EXPECT_EQ(At(Errors(), 3)->Description,
              "Tried to SUBSCRIBE when websocket was not connected. Identifier: SubscribeToPlayer");
    GoOnline();
    const auto frames = TakeFrames();
    EXPECT_TRUE(Contains(frames, "SUBSCRIBE galaxy") && Contains(frames, "SUBSCRIBE p2"));
    EXPECT_FALSE(m_transitions->Open.Contains(TransitionId::RECONNECT_WEBSOCKET));
}

// A session whose id holds a line break never goes into the socket's headers: the connection is reported as failed
// and no socket opens.
TEST_F(ViewServiceTest, ASessionThatNoHeaderCanCarryIsReportedAsAFailedConnection) {
    m_auth->SetCurrentSession(Session("a\nb"));
    const auto operation = Make<InitViewServiceOperation>(*m_views);
    ASSERT_TRUE(Await([&] { return !Errors().empty(); }));
    EXPECT_EQ(ErrorTypes().front(), WebSocketErrorType::FailedToConnect);
    EXPECT_THAT(Errors().front()->Description.Str(), testing::StartsWith("Error establishing websocket connection. "));
    EXPECT_FALSE(m_socket->HasWebsocketConnection());
}

// Started on a socket that is already open, the service calls back at once, and the next socket to open is a
// reconnect, which asks for its views again.
// The error and confirmation channels asked for while the socket is down are each reported once, and never sent.
TEST_F(ViewServiceTest, AChannelAskedForWhileTheSocketIsDownIsReportedAndNotSent) {
    Connect();
    GoOffline();
    const auto subscriptions = m_services->GetProvider<ISubscriptionsService>();
    const struct {
        std::function<void()> Ask;
        const char* Description;
    } cases[] = {
        {[&] { subscriptions->SubscribeToErrorChannel("errors", "p1"); },
         "Tried to SUBSCRIBE when websocket was not connected. Identifier: SubscribeToErrorChannel"},
        {[&] { subscriptions->SubscribeToConfirmationChannel("confirmed"); },
         "Tried to SUBSCRIBE when websocket was not connected. Identifier: SubscribeToConfirmationChannel"},
        {[&] { subscriptions->UnsubscribeFromErrorChannel("errors"); },
         "Tried to UNSUBSCRIBE when websocket was not connected. Identifier: UnsubscribeFromErrorChannel"},
        {[&] { subscriptions->UnsubscribeFromConfirmationChannel("confirmed"); },
         "Tried to UNSUBSCRIBE when websocket was not connected. Identifier: UnsubscribeFromConfirmationChannel"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Description);
        const size_t before = Errors().size();
        each.Ask();
        StepFrames(2, 0);
        ASSERT_EQ(Errors().size(), before + 1);
        EXPECT_EQ(ErrorTypes().back(), WebSocketErrorType::FailedToConnect);
        EXPECT_EQ(Errors().back()->Description, each.Description);
    }
    GoOnline();
    for (const auto& frame : TakeFrames()) {
        EXPECT_FALSE(frame.ends_with(" errors") || frame.ends_with(" confirmed")) << frame;
    }
}

// What goes over the socket counts as its traffic, each frame by its size.
TEST_F(ViewServiceTest, TheSocketsTrafficIsCountedAsItsOwn) {
    const auto& socket = NetStats::Items()[NetStats::Websocket];
    Connect();
    const uint32_t sent = socket.Uploaded, received = socket.Downloaded;
    EXPECT_GE(sent, std::string("CONNECT\n").size());
    m_socket->StompSend({{"destination", "/counted"}}, "12345");
    EXPECT_GE(socket.Uploaded, sent + 5);
    const std::string body = Cargo("counted");
    Deliver("galaxy", body);
    EXPECT_GE(socket.Downloaded, received + body.size());
    EXPECT_LT(socket.Downloaded, received + body.size() + 200) << "the frame and its headers only";
    const uint32_t beforeText = socket.Downloaded;
    DeliverText("twelve chars");
    EXPECT_EQ(socket.Downloaded, beforeText + 12);
}

/// Opens whenever it is asked to, and counts the opens.
class OpeningHandler final : public IWebsocketCallbackHandler {
public:
    bool IsReady() const override { return true; }
    bool IsInitialized() const override { return true; }
    void OnOpen(WebSocketConnection&) override { ++Opened; }
    void OnMessageReceived(const Bytes&) override {}
    void OnTextMessageReceived(const String&) override {}
    void OnClosed(uint16_t, const String&) override {}

    int Opened = 0;
};

// A connection sends nothing while it is down, and is let go of as the HTTP client quits.
TEST_F(ViewServiceTest, AConnectionSendsNothingWhileDownAndEndsAtTheQuit) {
    ASSERT_TRUE(Await([&] { return m_network->DataAllowed(); }));
    const auto handler = Make<OpeningHandler>();
    const auto connection = Make<WebSocketConnection>(*m_services, *handler, nullptr);
    const Bytes frame = {'S', 'E', 'N', 'D'};
    EXPECT_THAT([&] { connection->SendMessage(frame); },
                testing::ThrowsMessage<InvalidOperationError>("Trying to send websocket message, but not connected"));

    connection->Connect();
    ASSERT_TRUE(Await([&] { return handler->Opened == 1; }));
    EXPECT_TRUE(connection->IsConnected());

    ASSERT_TRUE(Engine::HttpSettings::Instance().OnBeforeQuit);
    EXPECT_TRUE(Engine::HttpSettings::Instance().OnBeforeQuit());
    EXPECT_TRUE(connection->IsDisposed());
    EXPECT_FALSE(connection->IsConnected());
}

TEST_F(ViewServiceTest, AServiceStartedOnAnOpenSocketTakesTheNextOpenForAReconnect) {
    m_socket->RequestConnection();
    ASSERT_TRUE(Await([&] { return m_socket->HasWebsocketConnection(); }));
    int started = 0;
    m_views->Init([&] {
        ++started;
        m_views->SubscribeToGalaxy();
    });
    EXPECT_EQ(started, 1);
    EXPECT_THAT(TakeFrames(), ElementsAre("CONNECT", "SUBSCRIBE galaxy"));
    Cut();
    GoOnline();
    EXPECT_THAT(TakeFrames(), ElementsAre("UNSUBSCRIBE galaxy", "SUBSCRIBE galaxy", "CONNECT"));
    EXPECT_EQ(started, 1);
}

TEST_F(ViewServiceTest, ASocketThatKeepsBeingRefusedBacksOffUpToTheRetryInterval) {
    Connect();
    const int before = m_upgrades;
    GoOffline();
    // A minute of frames, 20 a second, each after a refusal has had time to arrive: without a back-off each frame
    // after a refusal would try again.
    for (int frame = 0; frame < 1200; ++frame) {
        Clock::Step(0.05);
        StepFrames(1, 0);
        if (frame % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int tries = m_upgrades - before;
    EXPECT_GE(tries, 4);
    EXPECT_LE(tries, 16) << "at most one try in ten seconds once the wait has grown";
    GoOnline();
}

// Each connection opens, gets its view's answer and is cut a second and a half later: before the back-off each one
// counted as a success, and the client reconnected at once, refetching its views each time.
TEST_F(ViewServiceTest, ConnectionsThatKeepClosingSoonAfterOpeningBackOffUntilOneStaysUpHalfAMinute) {
    Connect();
    m_views->EnterSectorView("s1");
    Push("s1", Cargo("kept"));
    const int before = m_upgrades;
    const auto run = [&](double seconds, double cutAfter) {
        double openFor = 0;
        for (double passed = 0; passed < seconds; passed += 0.05) {
            Clock::Step(0.05);
            StepFrames(1, 0);
            if (!m_socket->HasWebsocketConnection()) {
                openFor = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (openFor == 0) {
                // The view is answered, once the server holds the new socket.
                ASSERT_TRUE(Await([&] { return m_serverHolds.load(); }));
                Push("s1", Cargo("kept"));
            }
            if ((openFor += 0.05) < cutAfter) continue;
            Cut();
            openFor = 0;  // The next socket counts from its own open, should the client be on it already.
        }
    };
    Cut();
    run(60, 1.5);
    EXPECT_LE(m_upgrades - before, 16) << "at most one try in ten seconds once the wait has grown";

    // One that stays up half a minute, with its view answered, is healthy: after it, a cut is retried at once.
    GoOnline();
    Push("s1", Cargo("kept"));
    run(31, 1000);
    const int upgrades = m_upgrades;
    Cut();
    EXPECT_TRUE(PumpUntil([&] {
        StepFrames(1, 0);
        return m_upgrades > upgrades;
    })) << "without waiting";
    EXPECT_THAT(Errors(), IsEmpty());
}

// A server that refuses every upgrade is as good as unreachable: after 100 s the player is told so, once.
TEST_F(ViewServiceTest, UpgradesRefusedForAHundredSecondsShowThatTheServerCouldNotBeReached) {
    Connect();
    GoOffline();
    const auto stepFor = [&](double seconds) {
        for (double passed = 0; passed < seconds; passed += 0.25) {
            Clock::Step(0.25);
            StepFrames(1, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    stepFor(95);
    EXPECT_THAT(Errors(), IsEmpty());
    stepFor(25);
    ASSERT_TRUE(PumpUntil([&] { return !Errors().empty(); }));
    EXPECT_THAT(ErrorTypes(), ElementsAre(WebSocketErrorType::FailedToConnect));
    // "The game server could not be reached."
    EXPECT_EQ(Errors().front()->Description,
              m_services->GetProvider<ILocalizationService>()->Translate("txt_error_auth_service"));
    stepFor(60);
    EXPECT_EQ(Errors().size(), 1u);
    GoOnline();
}

TEST_F(ViewServiceTest, ASocketClosedForAnEndedSessionTellsThePlayerAndIsNotOpenedAgain) {
    Connect();
    const int upgrades = m_upgrades;
    CloseFromServer(WebsocketService::SessionEndedCode, "The session has ended.");
    ASSERT_TRUE(Await([&] { return !m_socket->HasWebsocketConnection(); }));
    ASSERT_TRUE(PumpUntil([&] { return !Errors().empty(); }));
    EXPECT_THAT(ErrorTypes(), ElementsAre(WebSocketErrorType::FailedToConnect));
    // "Your session has ended, perhaps because this account signed in on another device. ..."
    EXPECT_EQ(Errors().front()->Description,
              m_services->GetProvider<ILocalizationService>()->Translate("txt_err_session_ended"));
    for (int frame = 0; frame < 100; ++frame) {
        Clock::Step(0.5);
        StepFrames(1, 0);
    }
    EXPECT_EQ(m_upgrades, upgrades);
}

TEST_F(ViewServiceTest, ASectorLeftWhileOfflineCanBeEnteredAgain) {
    Connect();
    m_views->EnterSectorView("s1");
    TakeFrames();
    GoOffline();
    m_views->UnsubscribeSector();
    GoOnline();
    m_views->EnterSectorView("s1");
    EXPECT_THAT(TakeFrames(), ElementsAre("CONNECT", "SUBSCRIBE s1"));
    Push("s1", "");
    EXPECT_TRUE(m_views->IsSectorViewReady("s1"));
}

TEST_F(ViewServiceTest, AViewThatNoFrameCanCarryIsReportedAndLeavesNoRecord) {
    Connect();
    m_views->EnterSectorView("s\n1");
    m_views->SubscribeToSectorGovernanceSummary("s\r1");
    EXPECT_THAT(ErrorTypes(),
                ElementsAre(WebSocketErrorType::FailedToSubscribe, WebSocketErrorType::FailedToSubscribe));
    EXPECT_EQ(At(Errors(), 0)->Description, "Error while subscribing to /brask/sector");
    EXPECT_EQ(At(Errors(), 1)->Description, "Error while subscribing to sector governance summary");
    m_views->EnterSectorView("s1");
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE s1"));
}

TEST_F(ViewServiceTest, NothingOfASessionRunsInTheNext) {
    Connect();
    m_views->SubscribeToGalaxy();
    Push("galaxy", Activity("fleet", 7));
    Push("galaxy", Activity("fleet", 5));
    EXPECT_EQ(Entity("fleet")->Current<FleetActivitySummaryData>()->MessageId, 7);
    Deliver("galaxy", Cargo("stale"));
    m_socket->Disconnect();
    m_views->StompSend("/held", "{}", "Held");
    m_views->ExitAllViews();

    m_views->Init([&] { m_views->SubscribeToGalaxy(); });
    GoOnline();
    EXPECT_THAT(TakeFrames(), ElementsAre("SUBSCRIBE galaxy", "SUBSCRIBE galaxy", "CONNECT"));
    Push("galaxy", Activity("fleet", 1));
    EXPECT_EQ(Entity("fleet")->Current<FleetActivitySummaryData>()->MessageId, 1);
    EXPECT_FALSE(Entity("stale"));
}

TEST_F(ViewServiceTest, AFleetsActivityOlderThanTheLastAcceptedOrWithoutItsNumberIsDroppedAndAnEqualOneApplies) {
    Connect();
    m_views->SubscribeToGalaxy();
    const auto activity = [&]() -> std::optional<FleetActivity> {
        const auto fleet = Entity("fleet");
        const auto data = fleet ? fleet->Current<FleetActivitySummaryData>() : nullptr;
        return data ? std::optional(data->CurrentActivity) : std::nullopt;
    };
    Push("galaxy", Activity("fleet", UnsetLong, Tables::FleetActivityFB::Moving));
    EXPECT_EQ(activity(), std::nullopt) << "the first, without its number";
    Push("galaxy", Activity("fleet", 4, Tables::FleetActivityFB::Moving));
    Push("galaxy", Activity("fleet", 4, Tables::FleetActivityFB::Mining));
    EXPECT_EQ(activity(), FleetActivity::Mining) << "an equal number";
    Push("galaxy", Activity("fleet", 3, Tables::FleetActivityFB::Combat));
    EXPECT_EQ(activity(), FleetActivity::Mining) << "an older one";
}

// Each alliance keeps its own count: an update older than the last applied one is dropped and told to the server's
// log, and an equal one applies.
TEST_F(ViewServiceTest, AnAllianceUpdateOlderThanTheLastAcceptedIsDroppedAndLogged) {
    const auto logger = m_services->Register<IClientLoggerService>(Make<ClientLogLines>());
    Connect();
    m_views->SubscribeToGalaxy();
    const auto name = [&](const char* id) -> std::string {
        const auto alliance = Entity(id);
        const auto data = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
        return data && data->Summary ? data->Summary->Name.Str() : "none";
    };
    Push("galaxy", AllianceUpdate("alliance", 7, "seventh"));
    Push("galaxy", AllianceUpdate("alliance", 5, "fifth"));
    EXPECT_EQ(name("alliance"), "seventh");
    EXPECT_THAT(logger->Lines, ElementsAre("ERROR Network AllianceSubscriptionData recieved out of order"));
    Push("galaxy", AllianceUpdate("other", 5, "another's fifth"));
    EXPECT_EQ(name("other"), "another's fifth");
    Push("galaxy", AllianceUpdate("alliance", 7, "seventh again"));
    EXPECT_EQ(name("alliance"), "seventh again");
    EXPECT_EQ(logger->Lines.size(), 1u);
}

// A frame that does not say which client versions the server takes is refused, and the server's log hears of it.
TEST_F(ViewServiceTest, AFrameWithoutTheMinimumVersionIsRefused) {
    Connect();
    m_views->SubscribeToGalaxy();
    const std::string body = Cargo("lost");
    DeliverWhole(fmt::format("MESSAGE\nsubscription:galaxy\ncontent-length:{}\n\n{}", body.size(), body));
    StepFrames(2, 0);
    m_services->EntityManager()->Update();
    ASSERT_THAT(ErrorTypes(), ElementsAre(WebSocketErrorType::ErrorMessage));
    EXPECT_EQ(Errors()[0]->Description,
              m_services->GetProvider<ILocalizationService>()->Translate("txt_unable_to_read_minimum_version"));
    EXPECT_TRUE(Errors()[0]->LogToServer());
    EXPECT_FALSE(Entity("lost"));
}

TEST_F(ViewServiceTest, EachBadFrameGivesItsOwnErrorAndTheNextApplies) {
    using enum WebSocketErrorType;
    Connect();
    m_views->SubscribeToGalaxy();
    Push("galaxy", Cargo("lost"), "server.maintenance:true\n");
    Push("galaxy", Cargo("lost"), fmt::format("{}:99.0\n", VersionHeader));
    Push("galaxy", Cargo("lost"), fmt::format("{}:junk\n", VersionHeader));
    Push("galaxy", Cargo("lost"), "content-length:99999\n");
    Push("galaxy", Cargo("lost") + Cargo("cut").substr(0, 20));
    Push("galaxy", Cargo("lost") + std::string("\0\0\0\0\0\x7B", 6));
    Push("galaxy", Cargo("lost") + Record(MessageTypes::ErrorMessage, [](auto& builder) {
                       return Tables::CreateErrorMessageDirect(builder, "no");
                   }));
    Push("galaxy", Cargo("fleet"));
    EXPECT_THAT(ErrorTypes(), ElementsAre(MaintenanceMode, MinimumVersionNotMet, FailedToParseMessage,
                                          FailedToParseMessage, ErrorMessage));
    // A frame that cannot be read names the type of the record that failed, or its number outside the table.
    EXPECT_EQ(At(Errors(), 2)->Description, "An exception was thrown while parsing websocket message: Cargo");
    EXPECT_EQ(At(Errors(), 3)->Description, "An exception was thrown while parsing websocket message: 123");
    EXPECT_FALSE(Entity("lost"));
    EXPECT_TRUE(Entity("fleet"));
    EXPECT_TRUE(m_socket->HasWebsocketConnection()) << "a frame that cannot be read closes nothing";
}

TEST_F(ViewServiceTest, OnlyTheExactMaintenanceWordAndAMinimumAboveTheRunningVersionStopAFrame) {
    using enum WebSocketErrorType;
    Connect();
    m_views->SubscribeToGalaxy();
    const VersionNumber running = GameVersionManager::CurrentVersion();
    const struct {
        std::string Headers;
        bool Applies;
    } cases[] = {
        {"server.maintenance:True\n", true},
        {"server.maintenance:TRUE\n", true},
        {"server.maintenance:yes\n", true},
        {fmt::format("{}:{}\n", VersionHeader, running.ToString()), true},
        {fmt::format("{}:{}.{}.{}\n", VersionHeader, running.Major(), running.Minor(), running.Point() + 1), false},
        {fmt::format("{}:{}.{}.{}\n", VersionHeader, running.Major(), running.Minor(),
                     std::max(0, running.Point() - 1)),
         true},
    };
    int id = 0;
    for (const auto& each : cases) {
        const std::string fleet = fmt::format("fleet-{}", id++);
        Push("galaxy", Cargo(fleet.c_str()), each.Headers);
        EXPECT_EQ(Entity(fleet.c_str()) != nullptr, each.Applies) << each.Headers;
    }
    EXPECT_THAT(ErrorTypes(), ElementsAre(MinimumVersionNotMet));
}

TEST_F(ViewServiceTest, APushThatCannotBeReadIsLoggedAndDropped) {
    std::vector<std::string> warnings;
    EngineLog::AddListener([&](const String& message, LogType type) {
        if (type == LogType::Warning) warnings.push_back(message.Str());
    });
    Connect();
    m_views->SubscribeToGalaxy();
    Push("galaxy", Cargo("lost"), "content-length:99999\n");
    Push("galaxy", Cargo("fleet"));
    EXPECT_FALSE(Entity("lost"));
    EXPECT_TRUE(Entity("fleet"));
    EXPECT_TRUE(std::ranges::any_of(
        warnings, [](const std::string& each) { return each.starts_with("Dropped a pushed frame"); }));
}

TEST_F(ViewServiceTest, AViewThatNeverDeliversEndsTheSweepWithAnError) {
    BraskClientConfig::Instance().GetConfigData()->ViewServiceTimeoutSec = 5;
    Connect();
    ASSERT_TRUE(Await([] { return Engine::HttpClient::Instance().PendingCount() == 0; }));
    StepFrames(2);
    m_views->EnterSectorView("s1");
    m_views->EnterSectorView("s2");
    StepSeconds(6, 0.1);
    EXPECT_FALSE(m_views->IsClosingSubscriptions());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0]->ErrorPriority, ErrorPriority::ViewService);
}

TEST_F(ViewServiceTest, AnUpgradeRefusedWith401IsReported) {
    m_refusal = 401;
    m_views->Init(nullptr);
    ASSERT_TRUE(Await([&] { return !Errors().empty(); }));
    EXPECT_THAT(ErrorTypes(), ElementsAre(WebSocketErrorType::FailedToConnect));
}

TEST_F(ViewServiceTest, ALongWithdrawalOfPermissionCoversTheGameUntilTheSocketIsBack) {
    Connect();
    m_network->LoggedInStatusChanged(false);
    EXPECT_EQ(m_socket->Latency(), -1);
    StepFrames(1, 14);
    EXPECT_THAT(m_transitions->Open.ToVector(), IsEmpty());
    StepFrames(1, 2);
    EXPECT_THAT(m_transitions->Open.ToVector(), ElementsAre(TransitionId::VIEW_SERVICE_LOADING));
    m_network->LoggedInStatusChanged(true);
    GoOnline();
    EXPECT_THAT(m_transitions->Open.ToVector(), IsEmpty());
}

TEST_F(ViewServiceTest, APushDoesNotShortenAPendingPingsDeadline) {
    Connect();
    ASSERT_TRUE(Await([] { return Engine::HttpClient::Instance().PendingCount() == 0; }));
    Route("/ping/sessionV2", [](const auto&) { return DevServer::Response{.InjectedFault = DevServer::Fault::Stall}; });
    StepFrames(1, 30);
    Push("galaxy", "");
    StepFrames(1, 29);
    EXPECT_TRUE(m_network->DataAllowed());
    StepFrames(1, 1);
    EXPECT_FALSE(m_network->DataAllowed());
}

// Traffic on the socket shows the server is there, so it puts off the next ping, but never past the longest gap; a
// pause stops the pings, and the return sends one at once.
TEST_F(ViewServiceTest, SocketTrafficPutsOffThePingUpToItsLongestGapAndAPauseStopsIt) {
    Connect();
    auto pings = std::make_shared<std::atomic<int>>(0);
    Route("/ping/sessionV2", [pings](const auto&) {
        ++*pings;
        return DevServer::Response::Json(
            fmt::format(R"({{"Available": true, "ServerUTCTime": {}}})", Clock::UtcNow().ToUnixMilliseconds()));
    });
    const auto settled = [] { return Engine::HttpClient::Instance().PendingCount() == 0; };
    ASSERT_TRUE(Await(settled));
    StepFrames(1, 30);
    ASSERT_TRUE(Await([&] { return *pings == 1 && settled(); }));

    StepFrames(1, 20);
    Push("galaxy", "");
    StepFrames(1, 10);
    ASSERT_TRUE(Await(settled));
    EXPECT_EQ(*pings, 1) << "put off by the push";
    StepFrames(1, 20);
    ASSERT_TRUE(Await([&] { return *pings == 2 && settled(); })) << "thirty seconds after the push";

    for (int second = 10; second < 300; second += 10) {
        StepFrames(1, 10);
        Push("galaxy", "");
    }
    ASSERT_TRUE(Await(settled));
    EXPECT_EQ(*pings, 2) << "a push every ten seconds";
    StepFrames(1, 10);
    ASSERT_TRUE(Await([&] { return *pings == 3 && settled(); })) << "the longest gap is kept";

    ApplicationManager::Instance()->OnPause.Raise(true);
    StepFrames(1, 600);
    ASSERT_TRUE(Await(settled));
    EXPECT_EQ(*pings, 3) << "none while paused";
    ApplicationManager::Instance()->OnPause.Raise(false);
    StepFrames(1, 0);
    EXPECT_TRUE(Await([&] { return *pings == 4; })) << "one at the return";
}

TEST_F(ViewServiceTest, AnIdlePlayerIsAskedBeforeTheSessionIsPinged) {
    BraskClientConfig::Instance().GetConfigData()->UserSessionHeartbeatIntervalSec = 10;
    Connect();
    StepFrames(1, 10);
    ASSERT_TRUE(m_popups->IsAnyPopupActive()) << "the question whether the player is still there";
    EXPECT_EQ(m_popups->Front().Title.Text.Str(), "txt_dlg_session_is_about_to_expire_header");
    m_popups->Press(0);
    EXPECT_THAT(TakeFrames(), ElementsAre("SEND /brask/player/ping"));

    StepFrames(1, 5);
    Click({1, 1});
    StepFrames(1, 5);
    EXPECT_THAT(TakeFrames(), ElementsAre("SEND /brask/player/ping"));
    EXPECT_FALSE(m_popups->IsAnyPopupActive());
}

TEST_F(ViewServiceTest, EachFrameSentPutsOffTheSessionsNextPing) {
    BraskClientConfig::Instance().GetConfigData()->UserSessionHeartbeatIntervalSec = 10;
    Connect();
    StepFrames(1, 6);
    TakeFrames();
    StepFrames(1, 6);
    EXPECT_FALSE(m_popups->IsAnyPopupActive());
    StepFrames(1, 4);
    EXPECT_TRUE(m_popups->IsAnyPopupActive());
}

TEST_F(ViewServiceTest, ASessionHeartbeatOfZeroNeitherPingsNorAsks) {
    BraskClientConfig::Instance().GetConfigData()->UserSessionHeartbeatIntervalSec = 0;
    Connect();
    StepFrames(1, 1000);
    EXPECT_FALSE(m_popups->IsAnyPopupActive());
    EXPECT_THAT(TakeFrames(), IsEmpty());
}

// The question would otherwise stay over whatever screen follows, such as a forced update.
TEST_F(ViewServiceTest, TheIdleQuestionEndsWithTheSession) {
    BraskClientConfig::Instance().GetConfigData()->UserSessionHeartbeatIntervalSec = 10;
    Connect();
    StepFrames(1, 10);
    ASSERT_TRUE(m_popups->IsAnyPopupActive());
    m_socket->Disconnect();
    EXPECT_FALSE(m_popups->IsAnyPopupActive());
    StepFrames(1, 20);
    EXPECT_FALSE(m_popups->IsAnyPopupActive()) << "nothing asks for a session that has ended";

    m_views->Init(nullptr);
    GoOnline();
    TakeFrames();
    StepFrames(1, 10);
    ASSERT_TRUE(m_popups->IsAnyPopupActive()) << "the next session asks";
    EXPECT_EQ(m_popups->Front().Title.Text.Str(), "txt_dlg_session_is_about_to_expire_header");
}

// A pause withdraws the socket's permission before anything else hears of it, so the disconnect that follows takes the
// question down, and the socket that opens on the return starts the interval again.
TEST_F(ViewServiceTest, GoingToTheBackgroundAndBackClosesTheIdleQuestionAndRestartsTheInterval) {
    BraskClientConfig::Instance().GetConfigData()->UserSessionHeartbeatIntervalSec = 10;
    Connect();
    StepFrames(1, 10);
    ASSERT_TRUE(m_popups->IsAnyPopupActive());

    ApplicationManager::Instance()->OnPause.Raise(true);
    StepFrames(1, 0);
    EXPECT_FALSE(m_popups->IsAnyPopupActive()) << "the question closes in the background";
    StepFrames(1, 30);
    EXPECT_FALSE(m_popups->IsAnyPopupActive()) << "nothing asks while the game is away";

    ApplicationManager::Instance()->OnPause.Raise(false);
    GoOnline();
    TakeFrames();
    StepFrames(1, 9);
    EXPECT_FALSE(m_popups->IsAnyPopupActive()) << "the interval starts again on the return";
    StepFrames(1, 1);
    ASSERT_TRUE(m_popups->IsAnyPopupActive()) << "the interval ran out";
    EXPECT_EQ(m_popups->Front().Title.Text.Str(), "txt_dlg_session_is_about_to_expire_header");
}

}  // namespace

}  // namespace Brask
