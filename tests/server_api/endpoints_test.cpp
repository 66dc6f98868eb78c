/*
 * Pins the exact text that the endpoint operations put on the wire, and which callback a request
 * ends in. Check picks an overload by the type of the operation, builds its arguments from the
 * parameter types and calls it; handlers on the server's thread turn what arrives into text lines,
 * and TakeSent brings those back to the test's thread for the comparison. The tests after the long
 * list cover what samples cannot show: null arguments, escaping, raw frames and failures. The last
 * test swaps the server for the recording transport of ServerApiFixture, where each ending can be
 * triggered by index.
 */
#include "components/messages/jobs.h"
#include "components/messages/session.h"
#include "core/error.h"
#include "devserver/game_backend.h"
#include "devserver/platform_backend.h"
#include "network/http/http_request_utils.h"
#include "network/network_fixture.h"
#include "network/stomp/websocket_service.h"
#include "network/view/entity_update_parser.h"
#include "network/view/view_service.h"
#include "server_api/endpoints/alliance_endpoint.h"
#include "server_api/endpoints/asset_manifest_endpoint.h"
#include "server_api/endpoints/chat_endpoint.h"
#include "server_api/endpoints/client_data_location_endpoint.h"
#include "server_api/endpoints/client_logger_endpoint.h"
#include "server_api/endpoints/coalition_endpoint.h"
#include "server_api/endpoints/faction_endpoint.h"
#include "server_api/endpoints/faction_leadership_endpoint.h"
#include "server_api/endpoints/fleet_endpoint.h"
#include "server_api/endpoints/galaxy_endpoint.h"
#include "server_api/endpoints/governorship_endpoint.h"
#include "server_api/endpoints/mtx_endpoint.h"
#include "server_api/endpoints/operations_endpoint.h"
#include "server_api/endpoints/ping_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/player_mail_endpoint.h"
#include "server_api/endpoints/rally_endpoint.h"
#include "server_api/endpoints/sector_endpoint.h"
#include "server_api/endpoints/space_node_endpoint.h"
#include "server_api/endpoints/special_project_endpoint.h"
#include "server_api/endpoints/universe_endpoint.h"
#include "server_api/requests/player_requests.h"
#include "server_api_fixture.h"
#include "support/game/definition_packages.h"

namespace Brask {
namespace {

using namespace Generated::Endpoint;

/// Calls operations with sample arguments, and compares what leaves with a line of the form
/// "VERB path + body -> answer" or "COMMAND id destination + body". Texts are "a", "b" and "c" by position.
///
/// Requests go through the real request service, and frames through the real view service and socket, to the dev
/// server on loopback, whose push broker checks the session of the socket and of every frame.
class EndpointTest : public NetworkFixture {
protected:
    // The order matters: the content folder is filled before the game backend is given it, the
    // player is created while the backend still answers requests itself, and the recording
    // handlers go in before the socket opens. Failures are reported with EXPECT because fatal
    // assertions return from the function, which a constructor does not allow.
    EndpointTest() {
        // Static, so the definitions are packed once per process and reused by the fixture of each
        // later test.
        static const Bytes package = PackStarterDefinitions();
        WriteDefinitionsForServer(DataFolder() / "content", package);
        m_game.emplace(DataFolder() / "game", DataFolder() / "content", m_platform);
        // Routes are changed on the server's own thread through Invoke, as the server is already
        // running.
        m_server.Invoke([&] { m_game->Mount(m_server.Routes()); });
        Ref<SessionData> session;
        // The callback fills a local by reference, so the constructor has to wait below until it
        // has run. The session is needed before the socket connects, since the CONNECT frame
        // carries its id.
        PlayerRequests::getInstance()->CreatePlayer(*m_services, "Kestrel", "", "secret", "", "en_US", "", "",
                                                    "Dominion", [&](const auto& result) { session = result->Session; });
        EXPECT_TRUE(Await([&] { return session != nullptr; }));
        m_auth->SetCurrentSession(session);

        // Takes over the HTTP requests from the game backend. It runs on the server's thread, like
        // the other code that touches m_requests and m_answer.
        Route("/*", [this](const DevServer::Request& request) {
            const bool isHeartbeat = !request.HasHeader("Authorization");
            // A request without an Authorization header is answered but not recorded. Otherwise a
            // heartbeat that happens to fall into a check would be counted as a second request of
            // the operation under test.
            if (isHeartbeat) return DevServer::Response::Json(R"({"Available": true})");
            m_requests.push_back(Describe(request));
            return DevServer::Response::Json(m_answer);
        });
        m_server.Invoke([&] {
            // Works on a copy of the broker's handlers and replaces one of them. The lambda's
            // capture copies the old OnMessage before the assignment happens, so next is the
            // broker's own handler and not the wrapper itself.
            auto broker = m_game->Broker().Handlers();
            broker.OnMessage = [this, next = broker.OnMessage](const auto& socket, const std::string& data,
                                                               bool isText) {
                m_frames.push_back(data);
                // CONNECT belongs to opening the socket and not to an operation, so it stays out
                // of m_requests. It is still kept in m_frames for the test of the raw frames.
                if (!data.starts_with("CONNECT")) m_requests.push_back(DescribeFrame(data));
                // The frame goes on to the broker after it is recorded, so the session check still
                // takes place.
                next(socket, data, isText);
            };
            m_server.Routes().AddSocket("/websocket", broker);
        });
        // Both services are registered before the login status changes and before Init, so
        // whatever looks them up from then on finds these instances.
        m_services->Register<IWebsocketService>(m_socket);
        m_services->Register<IViewService, IViewServiceBasic>(m_views);
        NetworkController::Instance()->WebsocketServiceAdded(m_socket);
        m_network->LoggedInStatusChanged(true);
        bool isOpen = false;
        m_views->Init([&] { isOpen = true; });
        // Tests start with an open socket; a frame sent in a test therefore follows the CONNECT
        // frame.
        EXPECT_TRUE(Await([&] { return isOpen; }));
    }
    // The client side closes first, while the server can still take part. The server has to stop
    // here and not later in the base class: its handlers hold this and write to m_requests and
    // m_frames, which are destroyed before the base destructor runs.
    ~EndpointTest() override {
        m_views->Dispose();
        m_socket->Disconnect();
        m_server.Stop();
    }

    /// The session's id, as every frame carries it.
    std::string SessionId() const { return std::string(std::string_view(m_auth->CurrentSession()->Id)); }

    /// The frames that reached the server, as they were sent.
    std::vector<std::string> TakeFrames() {
        // The swap hands over the frames and leaves m_frames empty, so two calls do not return the
        // same frame twice. Returning the local right away relies on Invoke finishing its work
        // before it returns.
        std::vector<std::string> frames;
        m_server.Invoke([&] { frames.swap(m_frames); });
        return frames;
    }

    // Checks an operation that is answered. The text compared is what was sent followed by what
    // the callback received: for GetPlayerJourney, "GET /player/journey/a" from TakeSent and " ->
    // PlayerJourneyData" from Name.
    template <class Answer, class... Args>
    void Check(const Rest<Answer(Args...)>& operation, std::string_view expected) {
        m_server.Invoke([&] {
            // The answer has to suit the type that the operation reads: a JSON string for an
            // entity reference, an empty object for a record. A void operation gets text that is
            // not JSON, so it passes only if an unreadable body does not stop its callback.
            m_answer = std::is_same_v<Answer, RuntimeEntityRef> ? R"("f1")" : std::is_void_v<Answer> ? "no JSON" : "{}";
        });
        // Shared with the callback because the assertion below may leave this method before the
        // answer comes; a late callback then still writes to a living string.
        const auto answer = std::make_shared<String>();
        // A null string means that no answer has come yet. A void operation calls back with no
        // values, and the fold then yields just its starting string, which is not null and so ends
        // the wait as well.
        const auto callback = [answer](const auto&... value) { *answer = (String("") + ... + Name(value)); };
        CallWithSamples<Args...>([&](const auto&... args) { operation(*m_services, args..., callback); });
        ASSERT_TRUE(Await([&] { return !answer->IsNull(); })) << expected;
        // The server records a request before it answers it, so once the callback has run the line
        // is there to be taken.
        EXPECT_EQ(TakeSent() + *answer, expected);
    }
    // A frame sent this way has no answer and takes no callback, so the wait inside TakeSent is
    // the whole synchronisation.
    template <class... Args>
    void Check(const Send<Args...>& operation, std::string_view expected) {
        CallWithSamples<Args...>([&](const auto&... args) { operation(*m_services, args...); });
        EXPECT_EQ(TakeSent(), expected);
    }
    // The subscription id is passed apart from the samples. The letters therefore still start at
    // "a" for the first argument of the destination.
    template <class... Args>
    void Check(const Subscribe<Args...>& operation, std::string_view expected) {
        CallWithSamples<Args...>([&](const auto&... args) { operation(*m_services, "id", args...); });
        EXPECT_EQ(TakeSent(), expected);
    }
    // Needs no samples: the id alone names the subscription to end.
    void Check(const Unsubscribe& operation, std::string_view expected) {
        operation(*m_services, "id");
        EXPECT_EQ(TakeSent(), expected);
    }

    /// The one request or frame since the last call. A body that is the sample record shows as its class.
    String TakeSent() {
        // Returns a text in the failing cases too, so that a mismatch is shown by the caller's
        // comparison next to the line it expected.
        std::vector<RecordingTransport::Sent> log;
        EXPECT_TRUE(Await([&] {
            m_server.Invoke([&] {
                // Stops swapping once something was taken, so a request that arrives later stays
                // in m_requests. It then turns up in the next call, as a wrong line or as "2 were
                // sent".
                if (log.empty()) log.swap(m_requests);
            });
            return !log.empty();
        }));
        // Reached with 0 when the wait ran out, and with 2 or more when an operation sent too
        // much.
        if (log.size() != 1) return fmt::format("{} were sent", log.size());
        if (log[0].Body.IsNull()) return log[0].Line;
        // Both sides were printed by PrintJson with the same style, so equal text means an equal
        // record. Any other body is shown in full, as the plain "b" of DebugSendMessage is.
        const bool isSample = log[0].Body == m_recordJson;
        return log[0].Line + " + " + (isSample ? m_recordName : log[0].Body);
    }

    // Declared before m_game, which is constructed with it, so that it is destroyed after m_game.
    DevServer::PlatformBackend m_platform{DataFolder() / "platform", nullptr};
    // Optional because it can be built only in the constructor's body, after the definitions have
    // been written to disk.
    std::optional<DevServer::GameBackend> m_game;
    const Ref<WebsocketService> m_socket = Make<WebsocketService>(*m_services, nullptr);
    const Ref<ViewService> m_views =
        Make<ViewService>(Make<EntityUpdateParser>(m_services->EntityManager()), *m_services);

private:
    // Reduces an HTTP request to its method, target, selected headers and body.
    static RecordingTransport::Sent Describe(const DevServer::Request& request) {
        String line = request.Method + " " + request.Target;
        for (const auto& [name, value] : request.Headers) {
            // Only the two headers that LoginToKivoAccount fills from its arguments are shown. The
            // remaining ones accompany other requests too and would clutter each expected line.
            if (name == "tessel_token" || name == "false") line += fmt::format(" {}:{}", name, value);
        }
        const bool isJson = request.Header("Content-Type") == "application/json";
        // Parsing and printing again removes differences in white space, so the body can be
        // compared with the printed sample. A body of another content type counts as none.
        return {line, isJson ? PrintJson(ParseJson(request.Body)) : String()};
    }
    /// A frame by its command, "id", "destination" and body.
    static RecordingTransport::Sent DescribeFrame(std::string_view frame) {
        const size_t headersEnd = frame.find("\n\n");
        std::string_view headers = frame.substr(0, headersEnd);
        // Finds a header's value by searching for the name with a line break before it and a colon
        // behind it, so "id" cannot match inside a longer name or a value. A missing header gives
        // an empty text.
        const auto header = [&](std::string_view name) -> std::string {
            const std::string line = fmt::format("\n{}:", name);
            const size_t start = headers.find(line);
            if (start == headers.npos) return "";
            // The last header has no line break after it, as the id of an UNSUBSCRIBE frame shows.
            // The end is then npos, the length computed below is larger than the rest, and substr
            // cuts it to what is there.
            const size_t end = headers.find('\n', start + 1);
            return std::string(headers.substr(start + line.size(), end - start - line.size()));
        };
        String line = std::string(headers.substr(0, headers.find('\n')));
        // The order is fixed here and does not follow the frame. A header that is absent is
        // skipped, which gives "UNSUBSCRIBE id" without a destination and "SEND
        // /brask/player/ping" without an id.
        for (const char* name : {"id", "destination"}) {
            if (const std::string value = header(name); !value.empty()) line += " " + value;
        }
        std::string_view body = frame.substr(std::min(headersEnd + 2, frame.size()));
        // A STOMP frame ends in a NUL byte, which is not part of the JSON. Without this cut a
        // frame with no body would seem to have one, and the parser would be given the NUL.
        body = body.substr(0, body.rfind('\0'));
        return {line, body.empty() ? String() : PrintJson(ParseJson(body))};
    }

    // Names the answer by the class that the callback received, so an operation bound to the wrong
    // record type fails even though "{}" would suit either.
    template <class T>
    static String Name(const Ref<T>& record) {
        return record ? String(" -> ") + TypeName<T>() : " -> null";
    }
    // An entity reference is no Ref, so it has its own overload. It must not be empty, which shows
    // that the id in the answer was read.
    static String Name(const RuntimeEntityRef& entity) {
        return entity.IsEmpty() ? " -> null" : " -> RuntimeEntityRef";
    }

    // The braces around the samples matter: an initializer list is evaluated from left to right,
    // while the order of function arguments is unspecified. The letters would otherwise not be
    // sure to match the positions of the parameters.
    template <class... Args, class Call>
    void CallWithSamples(Call call) {
        m_position = 0;
        std::apply(call, std::tuple<Args...>{Sample<Args>()...});
    }
    // Picks a value by type. Each parameter uses up a position even if it shows no letter: for a
    // text, an int and a text the samples are "a", -7 and "c", as in
    // /spacenode/a/fleetPowerLeaderboard/-7/c. Swapped arguments therefore show in the path.
    template <class T>
    T Sample() {
        // The branches for records and numbers do not read the letter, but the counter has to
        // advance for them as well.
        [[maybe_unused]] const char letter = static_cast<char>('a' + m_position++);
        if constexpr (IsRef<T>) {
            const auto record = Make<typename T::Element>();
            // Remembered for TakeSent, which has no access to the arguments. The JSON is that of a
            // record with its default values.
            m_recordName = TypeName<typename T::Element>();
            m_recordJson = PrintJson(ToJson(record));
            return record;
        } else if constexpr (std::is_constructible_v<T, std::string>) {
            return T(std::string(1, letter));
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool>) {
            // A negative number shows that the sign survives. As a bool, -7 becomes true, which
            // the mailbox paths write as "True".
            return static_cast<T>(-7);
        } else {
            // Five billion does not fit into 32 bits, so a value narrowed on its way into a path
            // or body would come out different.
            return T(int64_t{5'000'000'000});
        }
    }

    // These belong to the server's thread.
    std::vector<RecordingTransport::Sent> m_requests;
    // Unlike m_requests this holds the frames unshortened, with CONNECT among them.
    std::vector<std::string> m_frames;
    // Set by Check before each answered operation. Tests that call an operation directly get the
    // empty object.
    std::string m_answer = "{}";

    // Position of the next sample within the current call; CallWithSamples sets it back to 0.
    int m_position = 0;
    // Name and printed JSON of the record sampled last. They stay in place when a later operation
    // has no record.
    String m_recordName;
    String m_recordJson;
};

// All operations share one connection and run one after another, so a surplus request of one is
// found by the check after it. A line without an arrow belongs to a frame, or to a request whose
// answer carries no value.
TEST_F(EndpointTest, EveryOperationSpeaksTheServersProtocol) {
    Check(PlayerEndpoint::SubscribeToPlayer, "SUBSCRIBE id /brask/player/a");
    Check(PlayerEndpoint::UnsubscribeFromPlayer, "UNSUBSCRIBE id");
    Check(PlayerEndpoint::SubscribeToCommander, "SUBSCRIBE id /brask/player/commander/a");
    Check(PlayerEndpoint::UnsubscribeFromCommander, "UNSUBSCRIBE id");
    Check(PlayerEndpoint::SubscribeToFleetPreview, "SUBSCRIBE id /brask/player/commander/a/destination/b");
    Check(PlayerEndpoint::UnsubscribeFromFleetPreview, "UNSUBSCRIBE id");
    // The record is the single argument here, and the answer is of a different class, so both
    // names are pinned.
    Check(PlayerEndpoint::CreatePlayerFromKivoAccount,
          "POST /player/kivo + CreateAccountRequestData -> CreateSessionResultData");
    Check(PlayerEndpoint::ValidatePlayerIdentifier, "GET /player/a/validate -> PlayerValidationResultData");
    // Has neither a body nor a value in its answer, so the line ends with the path.
    Check(PlayerEndpoint::OnPlayerLoggedIn, "POST /player/onPlayerLoggedIn");
    Check(PlayerEndpoint::PingSession, "SEND /brask/player/ping");
    // The body is a bare number and not a record, so it appears as it is.
    Check(PlayerEndpoint::UpdatePlayerSettings, "POST /player/settings + 5000000000");
    Check(PlayerEndpoint::GetSuggestedDisplayNames, "GET /player/suggestedNames/a -> PlayerNameSuggestionsData");
    Check(PlayerEndpoint::GetIdsFromPersonaIds,
          "POST /player/idsFromPersonaIds + GetIdsFromPersonaIdsRequestData -> GetIdsFromPersonaIdsResultData");
    Check(PlayerEndpoint::GetPlayersFromPersonaIds,
          "POST /player/getPlayersFromPersonaIds + GetPlayersFromPersonaIdsRequestData -> "
          "GetPlayersFromPersonaIdsResultData");
    Check(PlayerEndpoint::GetPersonaIdFromPlayerId, "GET /player/personaId/a -> GetPersonaIdFromPlayerIdResponseData");
    Check(PlayerEndpoint::GetHQLevelForPersonaId, "GET /player/hqlevel/a -> GetHQLevelForPersonaIdResponseData");
    // The same request record travels in two ways: as a frame, which brings no answer back through
    // this call, and below as a POST whose callback receives the list.
    Check(PlayerEndpoint::GetPlayerSummaries, "SEND /brask/player/summaries + GetPlayerSummariesRequestData");
    Check(PlayerEndpoint::GetPlayerSummariesV2,
          "POST /player/summariesV2 + GetPlayerSummariesRequestData -> PlayerSummaryListData");
    Check(PlayerEndpoint::GetPlayerMetricsSummary, "GET /player/playerMetricsSummary/a -> PlayerMetricsSummaryData");
    Check(PlayerEndpoint::GetPlayerJourney, "GET /player/journey/a -> PlayerJourneyData");
    // The arguments sit in the middle of the path, with the fixed part last.
    Check(PlayerEndpoint::GetSLEPrizeTrackContribution,
          "GET /player/a/b/sleprizetrackcontribution -> SLEPrizeTrackContributionData");
    Check(PlayerEndpoint::CreateBuilding, "SEND /brask/player/building/create + CreateBuildingRequestData");
    Check(PlayerEndpoint::UpgradeBuilding, "SEND /brask/player/building/upgrade + UpgradeBuildingRequestData");
    Check(PlayerEndpoint::RushBuildingUpgrade,
          "SEND /brask/player/building/upgrade/rush + RushUpgradeBuildingRequestData");
    Check(PlayerEndpoint::DeleteBuilding, "SEND /brask/player/building/delete + DeleteBuildingRequestData");
    Check(PlayerEndpoint::MoveBuilding, "SEND /brask/player/building/move + MoveBuildingRequestData");
    Check(PlayerEndpoint::TrainUnit, "SEND /brask/player/unit/train + TrainUnitRequestData");
    Check(PlayerEndpoint::CancelUnitTraining, "SEND /brask/player/unit/cancel + CancelTrainUnitRequestData");
    Check(PlayerEndpoint::RushUnitTraining, "SEND /brask/player/unit/rush + RushTrainUnitRequestData");
    Check(PlayerEndpoint::DestroyUnits,
          "POST /player/unit/destroy + DestroyUnitsRequestData -> DestroyUnitsResultData");
    Check(PlayerEndpoint::RecruitCommander, "SEND /brask/player/commander/recruit + RecruitCommanderRequestData");
    // Three texts in a row: the letters prove that commander, expertise and node are not mixed up.
    Check(PlayerEndpoint::ApplyCommanderSkillPoint,
          "SEND /brask/player/commander/a/expertise/b/node/c/applySkillPoint");
    Check(PlayerEndpoint::ResetCommanderExpertise, "SEND /brask/player/commander/a/expertise/b/reset");
    // A POST without a body; both ids are in the path.
    Check(PlayerEndpoint::EquipMod, "POST /player/commander/a/mods/b/equip -> ModEquipResultData");
    Check(PlayerEndpoint::UnequipMod, "POST /player/commander/a/mods/b/unequip -> ModUnequipResultData");
    Check(PlayerEndpoint::StartOperation, "SEND /brask/player/operations/start + StartOperationRequestData");
    Check(PlayerEndpoint::CompleteOperation, "SEND /brask/player/operations/complete + CompleteOperationRequestData");
    Check(PlayerEndpoint::RushOperation, "SEND /brask/player/operations/rush + RushOperationRequestData");
    Check(PlayerEndpoint::CompleteTask, "SEND /brask/player/tasks/complete + CompleteTaskRequestData");
    Check(PlayerEndpoint::StartResearchingItem, "SEND /brask/player/research/start + ResearchRequestData");
    Check(PlayerEndpoint::RushBuildingResearchItem, "SEND /brask/player/research/rush + RushResearchRequestData");
    // The slash at the end belongs to the destination and is compared like the rest.
    Check(PlayerEndpoint::RecordEvent, "SEND /brask/player/eventHistory/record/ + RecordPlayerHistoryEventRequestData");
    Check(PlayerEndpoint::SpecialProjectDialogViewed, "SEND /brask/player/specialproject/a/dialogViewed");
    Check(PlayerEndpoint::UseConsumable,
          "POST /player/useConsumable + UseConsumableRequestData -> UseConsumableResultData");
    // The quantity is an int in the path, and its minus sign is not escaped.
    Check(PlayerEndpoint::PurchaseItem, "POST /player/purchaseItem/a/quantity/-7 -> PurchaseItemResultData");
    // The amount is wider than 32 bits and reaches the path in plain digits, without an exponent
    // or separators.
    Check(PlayerEndpoint::GetTimeOfGeneratedResourceCount,
          "GET /player/inventory/a/timeOfAmount/5000000000 -> NullableDateLongData");
    // Sends a record but expects no value back, so the unreadable answer has to be accepted.
    Check(PlayerEndpoint::UpdatePlayerInventoryMetaInfo,
          "POST /player/inventory/updateMetaInfo + ItemMetaInfoSummaryData");
    // The text goes into the path and the record into the body. The letter is "a", so the text is
    // the first of the two arguments.
    Check(PlayerEndpoint::CraftUnitModification,
          "POST /player/craft/a + BlueprintIngredientListData -> CraftBlueprintResultData");
    Check(PlayerEndpoint::PreviewCraftRarities,
          "POST /player/craft/preview/a + BlueprintIngredientListData -> PreviewCraftBlueprintResponseData");
    Check(PlayerEndpoint::SwitchFaction, "SEND /brask/player/switchFaction/a");
    Check(PlayerEndpoint::GetRecommendedBaseRelocationTargets,
          "GET /player/baseRelocationTargets -> RecommendedRelocationTargetsResultData");
    Check(PlayerEndpoint::GetRecommendedBaseRelocationTargetsAtTier,
          "GET /player/baseRelocationTargetsAtTier/-7 -> RecommendedRelocationTargetsResultData");
    Check(PlayerEndpoint::RemoveRemoteDeployment, "POST /player/removeRemoteDeployment");

    Check(PlayerMailEndpoint::SubscribeToPlayerMail, "SUBSCRIBE id /brask/mailbox/a");
    Check(PlayerMailEndpoint::UnsubscribeFromPlayerMail, "UNSUBSCRIBE id");
    Check(PlayerMailEndpoint::DeleteMail, "SEND /brask/mailbox/delete/a");
    // A bool is written with a capital letter, so the comparison would reject "true".
    Check(PlayerMailEndpoint::MarkRead, "SEND /brask/mailbox/read/a/True");
    Check(PlayerMailEndpoint::MarkSaved, "SEND /brask/mailbox/saved/a/True");
    Check(PlayerMailEndpoint::MarkReceived, "SEND /brask/mailbox/received/a/True");
    Check(PlayerMailEndpoint::ClaimGifts, "POST /mailbox/claimGifts/a");
    // A text sent as the body becomes a JSON string, hence the quotes; a raw b would not parse on
    // arrival.
    Check(PlayerMailEndpoint::DebugSendMessage, "POST /mailbox/a + \"b\"");

    Check(AssetManifestEndpoint::GetAssetManifest,
          "GET /assetmanifest/getassetmanifest/a/b/c -> AssetManifestResponseData");

    Check(ClientDataLocationEndpoint::GetClientDataLocation,
          "GET /clientdatalocation/getclientdatalocation -> ClientDataLocationResponseData");

    // The same record can be logged over the socket or over HTTP. The destination and the path
    // differ in the last word and in the /brask prefix, which frames carry and requests do not.
    Check(ClientLoggerEndpoint::LogMessageSocket,
          "SEND /brask/clientlogger/logmessagesocket + ClientLoggerRequestData");
    Check(ClientLoggerEndpoint::LogMessageREST, "POST /clientlogger/logmessagerest + ClientLoggerRequestData");

    Check(MTXEndpoint::CompletePurchase,
          "POST /mtx/completePurchase + MTXItemPurchaseRequestData -> MTXItemPurchaseResultData");

    Check(UniverseEndpoint::GetGalaxies, "GET /universe/getGalaxies -> GetGalaxiesResultData");

    Check(PingEndpoint::Ping, "GET /ping/session -> PingResponseData");
    Check(PingEndpoint::PingV2, "POST /ping/sessionV2 + PingRequestData -> PingResponseV2Data");

    // A subscription without arguments: the destination ends at the fixed part, and only the id
    // comes from the caller.
    Check(GalaxyEndpoint::SubscribeToGalaxy, "SUBSCRIBE id /brask/galaxy");
    Check(GalaxyEndpoint::UnsubscribeFromGalaxy, "UNSUBSCRIBE id");

    Check(FactionEndpoint::SubscribeToFaction, "SUBSCRIBE id /brask/faction/a");
    Check(FactionEndpoint::UnsubscribeFromFaction, "UNSUBSCRIBE id");

    Check(OperationsEndpoint::SubscribeToOperation, "SUBSCRIBE id /brask/operations/a");
    Check(OperationsEndpoint::UnsubscribeFromOperation, "UNSUBSCRIBE id");

    Check(AllianceEndpoint::SubscribeToAlliance, "SUBSCRIBE id /brask/alliance/a");
    Check(AllianceEndpoint::UnsubscribeFromAlliance, "UNSUBSCRIBE id");
    // The version comes before the argument, so the alliance id stays last in both forms.
    Check(AllianceEndpoint::SubscribeToAllianceV2, "SUBSCRIBE id /brask/alliance/v2/a");
    Check(AllianceEndpoint::UnsubscribeFromAllianceV2, "UNSUBSCRIBE id");
    Check(AllianceEndpoint::CreateAlliance,
          "PUT /alliance/create + CreateAllianceRequestData -> AllianceCreationResultData");
    Check(AllianceEndpoint::CreateAllianceV2,
          "PUT /alliance/v2/create + CreateAllianceRequestData -> AllianceCreationResultData");
    Check(AllianceEndpoint::JoinAlliance, "PUT /alliance/join/a -> AllianceJoinResultData");
    // The first form is a frame without an answer, the second a PUT that returns a result record.
    // Code that needs to know how leaving ended has to use the second.
    Check(AllianceEndpoint::LeaveAlliance, "SEND /brask/alliance/leave");
    Check(AllianceEndpoint::LeaveAllianceV2, "PUT /alliance/v2/leave -> AllianceLeaveResultData");
    Check(AllianceEndpoint::KickFromAlliance, "SEND /brask/alliance/kick");
    Check(AllianceEndpoint::KickFromAllianceV2, "PUT /alliance/v2/kick/a -> AllianceKickResultData");
    Check(AllianceEndpoint::Promote, "PUT /alliance/promote/a -> AlliancePromoteResultData");
    Check(AllianceEndpoint::DisbandAlliance, "SEND /brask/alliance/disband");
    Check(AllianceEndpoint::DisbandAllianceV2, "PUT /alliance/v2/disband -> AllianceDisbandResultData");
    // A GET with a JSON body, as are the two list queries below. The client must not drop the body
    // for this verb, or the expected record would be missing.
    Check(AllianceEndpoint::UpdateAlliance,
          "GET /alliance/updateAlliance/a + UpdateAllianceRequestData -> UpdateAllianceResultData");
    Check(AllianceEndpoint::GetAllianceDetails, "GET /alliance/details/a -> AllianceDetailsData");
    Check(AllianceEndpoint::GetAllianceDetailsList,
          "GET /alliance/detailsList + AllianceIdListData -> AllianceDetailsListData");
    Check(AllianceEndpoint::GetAllianceSummary, "GET /alliance/summary/a -> AllianceSummaryData");
    Check(AllianceEndpoint::GetAllianceSummaryList,
          "GET /alliance/summaryList + AllianceIdListData -> AllianceSummaryListData");
    Check(AllianceEndpoint::GetRecommendedAlliancesList,
          "GET /alliance/recommended/-7 -> RecommendedAlliancesListData");
    Check(AllianceEndpoint::SendResourceGift,
          "PUT /alliance/gift/send/a + SendResourceGiftRequestData -> ResourceGiftSendResultData");
    Check(AllianceEndpoint::GetResourceGiftETA, "GET /alliance/gift/eta/a -> ResourceGiftETAResultData");
    // The path ends in a slash after the fixed word, and so does the one for pledge applications.
    Check(AllianceEndpoint::SubmitAllianceApplication,
          "PUT /alliance/applications/a/submit/ -> SubmitAllianceApplicationResultData");
    // Without an id the path stands for all applications; with an id appended, further below, it
    // stands for one. Both forms answer with the same record.
    Check(AllianceEndpoint::ApproveAllAllianceApplications,
          "PUT /alliance/applications/approve -> AllianceApplicationReviewResultData");
    Check(AllianceEndpoint::DeclineAllAllianceApplications,
          "PUT /alliance/applications/decline -> AllianceApplicationReviewResultData");
    Check(AllianceEndpoint::ApproveAllianceApplication,
          "PUT /alliance/applications/approve/a -> AllianceApplicationReviewResultData");
    Check(AllianceEndpoint::DeclineAllianceApplication,
          "PUT /alliance/applications/decline/a -> AllianceApplicationReviewResultData");
    // The text takes position 0 and the int position 1, which gives a/-7.
    Check(AllianceEndpoint::GetAllianceApplications,
          "GET /alliance/applications/a/-7 -> AllianceMembershipApplicationsViewData");
    Check(AllianceEndpoint::DebugChangeMembershipStatus,
          "PUT /alliance/debug/playerId/a/membershipStatus/b -> AllianceChangeMembershipStatusResultData");

    Check(CoalitionEndpoint::Pledge, "POST /coalition/pledge/a -> AlliancePledgeResultData");
    Check(CoalitionEndpoint::Withdraw, "POST /coalition/withdraw -> AlliancePledgeResultData");
    Check(CoalitionEndpoint::KickFromCoalition, "POST /coalition/kick/a -> AlliancePledgeResultData");
    Check(CoalitionEndpoint::SubmitPledgeApplication,
          "PUT /coalition/applications/a/submit/ -> SubmitCoalitionApplicationResultData");
    Check(CoalitionEndpoint::ApprovePledgeApplication,
          "PUT /coalition/applications/approve/a -> CoalitionApplicationReviewResultData");
    Check(CoalitionEndpoint::DeclinePledgeApplication,
          "PUT /coalition/applications/decline/a -> CoalitionApplicationReviewResultData");
    Check(CoalitionEndpoint::GetPledgeApplications,
          "GET /coalition/applications/a/-7 -> CoalitionApplicationsViewData");
    // These come in pairs: the player's form takes no argument, the alliance's form takes the id,
    // and "details" is appended last in both.
    Check(CoalitionEndpoint::GetCoalition, "GET /coalition/player -> CoalitionTreeResponseData");
    Check(CoalitionEndpoint::GetAllianceCoalition, "GET /coalition/alliance/a -> CoalitionTreeResponseData");
    Check(CoalitionEndpoint::GetCoalitionDetails, "GET /coalition/player/details -> CoalitionTreeResponseData");
    Check(CoalitionEndpoint::GetAllianceCoalitionDetails,
          "GET /coalition/alliance/a/details -> CoalitionTreeResponseData");
    Check(CoalitionEndpoint::GetSLEContribution,
          "GET /coalition/slecontribution/a/b -> CoalitionSLEContributionResponseData");
    // Three ids alternate with fixed words, so an argument in the wrong place would change the
    // letters.
    Check(CoalitionEndpoint::GetAlliancesCoalitionSectorLeaderBoard,
          "GET /coalition/allianceId/a/sector/b/event/c -> CoalitionLeaderBoardViewData");
    Check(CoalitionEndpoint::DebugChangeMembershipStatus,
          "PUT /coalition/debug/playerId/a/membershipStatus/b -> CoalitionChangeMembershipStatusResultData");

    Check(SectorEndpoint::SubscribeToSector, "SUBSCRIBE id /brask/sector/a");
    Check(SectorEndpoint::UnsubscribeFromSector, "UNSUBSCRIBE id");
    // The sector id comes before the last word here, but at the end for the governance summary
    // below.
    Check(SectorEndpoint::SubscribeToSectorOverview, "SUBSCRIBE id /brask/sector/a/overview");
    Check(SectorEndpoint::UnsubscribeFromSectorOverview, "UNSUBSCRIBE id");
    Check(SectorEndpoint::SubscribeToSectorGovernanceSummary, "SUBSCRIBE id /brask/sector/governanceSummary/a");
    Check(SectorEndpoint::UnsubscribeFromSectorGovernanceSummary, "UNSUBSCRIBE id");
    // Both ids take part in the destination, the sector first and the field second.
    Check(SectorEndpoint::SubscribeToAsteroidField, "SUBSCRIBE id /brask/sector/a/asteroidField/b");
    Check(SectorEndpoint::UnsubscribeFromAsteroidField, "UNSUBSCRIBE id");
    Check(SectorEndpoint::AppointPlanetaryGovernor,
          "PUT /sector/a/governor/appoint/b/c -> AppointPlanetaryGovernorResultData");
    Check(SectorEndpoint::KickPlanetaryGovernor, "PUT /sector/governor/kick/a -> KickPlanetaryGovernorResultData");
    Check(SectorEndpoint::ListPlanetaryGovernorCandidates,
          "GET /sector/a/governor/candidates/-7 -> LeaderBoardAllianceViewData");
    Check(SectorEndpoint::ListPlanetaryGovernorCandidatesFromCoalition,
          "GET /sector/a/governor/coalitioncandidates -> LeaderBoardAllianceViewData");
    Check(SectorEndpoint::GetPlayerConflictContribution,
          "GET /sector/a/playerConflictContribution/b -> PlayerContributionData");
    Check(SectorEndpoint::GetPlayerConflictPhaseContribution,
          "GET /sector/a/playerConflictPhaseContribution/b -> PlayerContributionData");
    Check(SectorEndpoint::GetPlayerSLEContribution,
          "GET /sector/a/playerSLEContribution/b/c -> PlayerContributionData");
    // Sector, event and limit are positions 0, 1 and 2; the last is an int and shows as -7 where
    // "c" would stand.
    Check(SectorEndpoint::FetchSectorConflictEventTotalLeaderboard,
          "GET /sector/a/conflictTotalLeaderboard/b/-7 -> SectorLeaderboardData");
    Check(SectorEndpoint::FetchSectorConflictEventPhaseLeaderboard,
          "GET /sector/a/conflictPhaseLeaderboard/b/-7 -> SectorLeaderboardData");
    Check(SectorEndpoint::FetchSectorLeadershipEventLeaderboard,
          "GET /sector/a/SectorLeadshipLeaderboard/b/-7 -> SectorLeaderboardData");
    Check(SectorEndpoint::GetPVEFleetStats, "GET /sector/a/pve/getFleetStats -> SectorPveOverviewData");
    // Both changes to the fleets are POSTs without a body or a value in the answer.
    Check(SectorEndpoint::UpdatePVEFleetCount, "POST /sector/a/pve/updateFleetCount");
    Check(SectorEndpoint::RemoveAllPVEFleets, "POST /sector/a/pve/removeAllFleets");
    Check(SectorEndpoint::DebugKickPlanetaryGovernor,
          "PUT /sector/debug/governor/kick/a/b -> KickPlanetaryGovernorResultData");

    Check(RallyEndpoint::CreateRally, "PUT /rally/create/a/b/c -> RallyCreateResultData");
    Check(RallyEndpoint::CreateRallyWithNewFleet,
          "PUT /rally/createWithNewFleet/a/b + FleetCreateParamsData -> RallyCreateResultData");
    // Both ways of joining share the start of the path. An existing fleet is a second segment,
    // while a new one is described by a record in the body and leaves the path one segment
    // shorter.
    Check(RallyEndpoint::JoinRally, "PUT /rally/join/a/b -> RallyJoinResultData");
    Check(RallyEndpoint::JoinRallyWithNewFleet, "PUT /rally/join/a + FleetCreateParamsData -> RallyJoinResultData");
    Check(RallyEndpoint::LaunchRally, "PUT /rally/launch/a -> RallyLaunchResultData");
    Check(RallyEndpoint::CancelRally, "PUT /rally/cancel/a -> RallyCancelResultData");
    Check(RallyEndpoint::GetRallyFleetDetails,
          "POST /rally/getRallyFleetDetails + GetFleetUnitStacksParamData -> UnitStackListData");
    // A mixed signature: two texts and a 64-bit number, all in the path of a GET.
    Check(RallyEndpoint::GetRallyTravelETA, "GET /rally/getEtaToRally/a/b/5000000000 -> ETAToRallyResultData");

    Check(SpaceNodeEndpoint::SubscribeToSpaceNodeDetail, "SUBSCRIBE id /brask/spacenode/a");
    Check(SpaceNodeEndpoint::UnsubscribeFromSpaceNodeDetail, "UNSUBSCRIBE id");
    // The second form adds one more text to the same path. It shows as "c" because the int before
    // it has used up position 1.
    Check(SpaceNodeEndpoint::GetFleetPowerLeaderboards,
          "GET /spacenode/a/fleetPowerLeaderboard/-7 -> LeaderBoardFleetPowerViewMapData");
    Check(SpaceNodeEndpoint::GetFleetPowerLeaderboard,
          "GET /spacenode/a/fleetPowerLeaderboard/-7/c -> LeaderBoardFleetPowerViewData");

    Check(SpecialProjectEndpoint::SubscribeToSpecialProject, "SUBSCRIBE id /brask/specialproject/a");
    Check(SpecialProjectEndpoint::UnsubscribeFromSpecialProject, "UNSUBSCRIBE id");
    Check(SpecialProjectEndpoint::FetchSpecialProjectLeaderboard,
          "GET /specialproject/a/SpecialProjectLeaderboard/-7 -> LeaderboardPlayerViewData");

    // Answered with the JSON string "f1", which has to become an entity reference that is not
    // empty. The V2 form below answers with a result record.
    Check(FleetEndpoint::LaunchFleet, "PUT /fleet/launch/a + FleetCreateParamsData -> RuntimeEntityRef");
    // These four PUTs give their callback no value, while the V2 forms of sending and redirecting
    // are POSTs with a result.
    Check(FleetEndpoint::SendFleet, "PUT /fleet/send/a/b");
    Check(FleetEndpoint::RushFleet, "PUT /fleet/rush/a");
    Check(FleetEndpoint::RecallFleet, "PUT /fleet/recall/a");
    Check(FleetEndpoint::RedirectFleet, "PUT /fleet/redirect/a/b");
    Check(FleetEndpoint::LaunchFleetV2, "PUT /fleet/v2/launch/a + FleetCreateParamsData -> FleetOperationsResultData");
    Check(FleetEndpoint::SendFleetV2, "POST /fleet/v2/send/a/b -> FleetOperationsResultData");
    Check(FleetEndpoint::RedirectFleetV2, "POST /fleet/v2/redirect/a/b -> FleetOperationsResultData");

    Check(ChatEndpoint::GetChatRooms, "GET /chat/rooms -> GetChatRoomsResultData");
    // Although it creates a room, this goes out as a GET with the other player's id in the path.
    Check(ChatEndpoint::Create1on1ChatRoom, "GET /chat/customChatRoom/a -> Create1on1ChatResultData");
    Check(ChatEndpoint::LeaveChatRoom, "SEND /brask/chat/leave/a");
    Check(ChatEndpoint::SawChatRoom, "SEND /brask/chat/saw/a");
    Check(ChatEndpoint::MutePlayer, "PUT /chat/mute/a -> MutePlayerResultData");
    Check(ChatEndpoint::UnmutePlayer, "PUT /chat/unmute/a -> MutePlayerResultData");

    Check(FactionLeadershipEndpoint::GetLeaderboard,
          "GET /factionLeadership/leaderboard/-7 -> LeaderBoardAllianceViewData");
    // The fixed word comes before the number, so this path differs from the general leaderboard by
    // a whole segment.
    Check(FactionLeadershipEndpoint::GetUnalignedLeaderboard,
          "GET /factionLeadership/leaderboard/unaligned/-7 -> LeaderboardPlayerViewData");
    Check(FactionLeadershipEndpoint::GetBreakdown,
          "GET /factionLeadership/leaderboard/breakdown/a -> FactionLeadershipEntryBreakdownData");

    Check(GovernorshipEndpoint::Accept, "PUT /governorship/accept/a -> GovernorshipReplyResultData");
    Check(GovernorshipEndpoint::Decline, "PUT /governorship/decline/a -> GovernorshipReplyResultData");
}

TEST_F(EndpointTest, QueriesAndHeadersLeaveOutNullArguments) {
    // The first text would be the query's token. As it is null, the question mark is left out too,
    // and the two remaining texts travel as headers.
    PlayerEndpoint::LoginToKivoAccount(*m_services, nullptr, "secret", "true");
    EXPECT_EQ(TakeSent(), "POST /player/login/kivo tessel_token:secret false:true");
    // The reverse case: the query is present and neither header is sent, not even with an empty
    // value.
    PlayerEndpoint::LoginToKivoAccount(*m_services, "t", nullptr, nullptr);
    EXPECT_EQ(TakeSent(), "POST /player/login/kivo?token=t");
    // One argument goes into the path and the other into the query, where the negative amount
    // keeps its sign.
    SectorEndpoint::DebugAddContribution(*m_services, "s1", -500);
    EXPECT_EQ(TakeSent(), "POST /sector/s1/debug/contribute?amount=-500");
}

TEST_F(EndpointTest, AnArgumentCannotChooseThePath) {
    // The slash becomes %2f, so the leading dots stay within a single segment. A space becomes a
    // plus and a real plus becomes %2b, which keeps the two apart. The accented letter is escaped
    // as its two UTF-8 bytes, c3 and a9, and the hex digits are lower case.
    PlayerEndpoint::ValidatePlayerIdentifier(*m_services, "../a b\\é+{x}%@?#\n-._~()*!");
    EXPECT_EQ(TakeSent(), "GET /player/..%2fa+b%5c%c3%a9%2b%7bx%7d%25%40%3f%23%0a-._~()*%21/validate");

    // Escaping leaves dots alone, so a lone "." or ".." would be read as a step within the path.
    // These are refused, as is a null text, which would leave a segment out.
    for (const String& refused : {String("."), String(".."), String()}) {
        EXPECT_THROW(PlayerEndpoint::ValidatePlayerIdentifier(*m_services, refused), ArgumentError);
    }
    // The rule holds for the destination of a frame too, and a null record is refused in the same
    // way as a null text.
    EXPECT_THROW(PlayerMailEndpoint::DeleteMail(*m_services, nullptr), ArgumentError);
    EXPECT_THROW(PlayerEndpoint::CreateBuilding(*m_services, nullptr), ArgumentError);
    // Serves as a marker: had one of the refused calls sent something, it would be found here in
    // place of the ping or along with it.
    PlayerEndpoint::PingSession(*m_services);
    EXPECT_EQ(TakeSent(), "SEND /brask/player/ping") << "and nothing before it";
}

TEST_F(EndpointTest, FramesCarryTheSessionAndVersionsInOrder) {
    GalaxyEndpoint::SubscribeToGalaxy(*m_services, "galaxy");
    GalaxyEndpoint::UnsubscribeFromGalaxy(*m_services, "galaxy");
    PlayerEndpoint::PingSession(*m_services);
    PlayerEndpoint::SwitchFaction(*m_services, "Dominion");
    const auto record = Make<CompleteTaskRequestData>();
    PlayerEndpoint::CompleteTask(*m_services, record);
    // Collected over several polls, because TakeFrames empties the server's list each time and the
    // frames may arrive in groups.
    std::vector<std::string> frames;
    ASSERT_TRUE(Await([&] {
        std::ranges::move(TakeFrames(), std::back_inserter(frames));
        // CONNECT from the constructor plus the five operations above make six.
        return frames.size() >= 6;
    }));

    // Subscriptions and sends carry both versions; CONNECT and UNSUBSCRIBE do not.
    const std::string versions = fmt::format("client-version:{}\ndata-version:{}\n",
                                             std::string_view(GameVersionManager::CurrentVersion().ToString()),
                                             std::string_view(BraskClientConfig::Instance().DataHash()));
    // Sends add the platform and the compliance value after the versions, in this order.
    const std::string sendHeaders = versions + "device-platform:android\ncoppa-compliant:" +
                                    std::string(std::string_view(HTTPRequestUtils::CoppaCompliance())) + "\n";
    // Frames carry the indented style, unlike the compact text that Check compares. The size of
    // this string is also the content-length, which counts bytes.
    const std::string body(std::string_view(PrintJson(ToJson(record), JsonStyle::Indented)));
    const std::string session = SessionId();
    // The comparison is byte for byte, header order included: a subscription starts with
    // Authorization, a send with its destination. The closing NUL is added as a char, since one
    // inside a literal would end the text early.
    const std::vector<std::string> expected = {
        "CONNECT\nAuthorization:" + session + "\naccept-version:1.2\ndevice-platform:android\n\n" + '\0',
        "SUBSCRIBE\nAuthorization:" + session + "\nid:galaxy\ndestination:/brask/galaxy\n" + versions + "\n" + '\0',
        "UNSUBSCRIBE\nAuthorization:" + session + "\nid:galaxy\n\n" + '\0',
        "SEND\ndestination:/brask/player/ping\nAuthorization:" + session + "\n" + sendHeaders + "\n" + '\0',
        "SEND\ndestination:/brask/player/switchFaction/Dominion\nAuthorization:" + session + "\n" + sendHeaders + "\n" +
            '\0',
        "SEND\ndestination:/brask/player/tasks/complete\nAuthorization:" + session + "\n" + sendHeaders +
            "content-type:application/json;charset=UTF-8\ncontent-length:" + std::to_string(body.size()) + "\n\n" +
            body + '\0',
    };
    EXPECT_EQ(frames, expected);
    EXPECT_TRUE(m_socket->HasWebsocketConnection()) << "the server accepted the session of every frame";
}

TEST_F(EndpointTest, ARequestThatTheNetworkLetsGoOfEndsInItsErrorCallback) {
    // Three ways to fail: the service is unavailable, the session is not accepted, and an answer
    // arrives that is not JSON. All three have to end in the error callback.
    Route("/player/journey/maintenance", [](const auto&) { return DevServer::Response::Text("", 503); });
    Route("/player/journey/refused", [](const auto&) { return DevServer::Response::Text("", 401); });
    Route("/player/journey/unreadable", [](const auto&) { return DevServer::Response::Text("<html>"); });
    std::vector<String> answered;
    std::vector<String> refused;
    // The id is captured by value because the callbacks run after this lambda has returned. The
    // two lists are captured by reference and outlive the waits below.
    const auto ask = [&](const char* id) {
        PlayerEndpoint::GetPlayerJourney(
            *m_services, id, [&, id](const auto&) { answered.push_back(id); },
            [&, id](const auto& request) {
                // In the error callback the request tests as false.
                EXPECT_FALSE(request);
                refused.push_back(id);
            });
    };
    for (const char* id : {"maintenance", "refused", "unreadable"}) ask(id);
    ASSERT_TRUE(Await([&] { return refused.size() == 3; }));

    // A pause lets go of what waits for the network.
    Engine::Device::Status().SetNetwork({.Wifi = false});
    // A frame passes so that the lost network can be noticed before the next request is made.
    StepFrames();
    ask("queued");
    ApplicationManager::Instance()->OnPause.Raise(true);
    ApplicationManager::Instance()->OnPause.Raise(false);
    // The network is back before the wait, and the request still has to end as refused and not be
    // sent late.
    Engine::Device::Status().SetNetwork({});
    ASSERT_TRUE(Await([&] { return refused.size() == 4; }));

    // A line break in a header value is refused by an exception. The error callback must not run
    // in addition, so its text is missing from the list at the end.
    EXPECT_THROW(PlayerEndpoint::LoginToKivoAccount(*m_services, "t", "a\nb", "false", nullptr,
                                                    [&](const auto&) { refused.push_back("refused header"); }),
                 ArgumentError);
    // Shows that requests still get through after the pause and the exception.
    ask("answered");
    ASSERT_TRUE(Await([&] { return answered.size() == 1; }));
    // A few more frames give a callback that runs twice or too late the chance to show up in the
    // lists.
    StepFrames(3, 0);
    // The first three were under way at the same time, so their order is not fixed, but each id
    // may appear just once.
    EXPECT_THAT(refused, testing::UnorderedElementsAre("maintenance", "refused", "unreadable", "queued"));
    EXPECT_THAT(answered, testing::ElementsAre("answered"));
}

using EndpointCallbackTest = ServerApiFixture;

TEST_F(EndpointCallbackTest, EachEndingReachesItsOwnCallback) {
    String heard = "";
    for (int i = 0; i < 3; ++i) {
        // The three callbacks are for an answer, a refusal and a request that got no answer, in
        // this order.
        PingEndpoint::Ping(
            *m_services, [&](const auto& answer) { heard += answer->Available ? "up " : "down "; },
            [&](const auto&) { heard += "refused "; }, [&](const auto&) { heard += "failed "; });
    }
    m_net->Answer(0, R"({"Available": true})");
    m_net->Refuse(1);
    m_net->TimeOut(2);
    EXPECT_EQ(heard, "up refused failed ");
    // The caller handled the missing answer itself, so the general report of a lost network is not
    // raised.
    EXPECT_EQ(m_net->NetworkDownCount, 0);

    // The same three requests without callbacks, at indices 3, 4 and 5 of the log.
    for (int i = 0; i < 3; ++i) PingEndpoint::Ping(*m_services);
    // The answer is parsed although nobody listens for it, and the parser's exception passes
    // through Answer to the test.
    EXPECT_THROW(m_net->Answer(3, "<html>"), JsonError);
    EXPECT_TRUE(m_net->Log[4].OnError) << "or an error page would be read as the answer";
    m_net->TimeOut(5);
    // With no callback for a missing answer, the timeout counts as the network being down.
    EXPECT_EQ(m_net->NetworkDownCount, 1);
}

}  // namespace
}  // namespace Brask
