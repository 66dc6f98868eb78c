// Feeds arbitrary bytes to the readers of the game's HTTP answers, as the body of an answer to each kind of request:
// each may refuse the body but must never misbehave. The first byte picks the answer's record; the rest is its body.
// Seed the corpus with a few answers of the dev server.

#include "components/message_records.h"
#include "core/engine_log.h"
#include "network/http/generated_code_version.h"
#include "network/http/http_request_service.h"

using namespace Brask;

namespace {

template <class Answer>
void Read(const IHttpRequestSerializer& serializer, const Engine::HttpResponse& response) {
    try {
        const auto answer = serializer.Deserialize<Answer>(response);
        // What was read is written again as the client would log or store it.
        (void)ToJson(answer).dump();
    } catch (const Error&) {
        // Refused, as it should be.
    }
}

template <class... Records>
struct AnswerTable {
    using Reader = void (*)(const IHttpRequestSerializer&, const Engine::HttpResponse&);
    static constexpr Reader Readers[] = {&Read<Ref<Records>>...};
};

// The answers that the boot flow, the account and the game's requests read.
using Answers =
    AnswerTable<ClientConfigData, AssetManifestResponseData, ClientDataLocationResponseData, CreateSessionResultData,
                LoginResponseData, GetGalaxiesResultData, PingResponseV2Data, PlayerSummaryListData,
                PlayerNameSuggestionsData, PlayerValidationResultData, FleetOperationsResultData,
                GetChatRoomsResultData, MTXItemPurchaseResultData, PurchaseItemResultData, AllianceDetailsData,
                AllianceSummaryListData, CoalitionTreeResponseData, LeaderboardPlayerViewData, RallyCreateResultData,
                PreviewCraftBlueprintResponseData, GetPlayersFromPersonaIdsResultData>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EngineLog::SetPrinting(false);
    static const Ref<IHttpRequestSerializer> serializer = Make<JsonHttpRequestSerializer>();
    const Engine::HttpResponse response(200, AsText({data + 1, size - 1}));
    constexpr size_t count = std::size(Answers::Readers);
    if (const size_t pick = data[0] % (count + 1); pick < count) {
        Answers::Readers[pick](*serializer, response);
    } else {
        Read<GeneratedCodeVersion::VersionInfo>(*serializer, response);
    }
    return 0;
}
