// The SDK's HTTP client, as far as a plain GET needs it.

#include "tessel/entry_table.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

/// A connection at one moment; it is also its own response.
struct Connection final : Object {
    String Url;
    bool IsCompleted = false;
    int32_t StatusCode = 0;
    String Body;
    Failure Error;
};

Ref<Connection> SendGet(const String& url, const Reply<Handle>& reply) {
    const auto started = Make<Connection>();
    started->Url = url;
    Runtime::Session()->Fetch(url, nullptr, [url, reply](const HttpAnswer& answer) {
        const auto finished = Make<Connection>();
        finished->Url = url;
        finished->IsCompleted = true;
        finished->StatusCode = answer.Status;
        finished->Body = answer.Body;
        finished->Error = answer.Error;
        reply(Publish(finished));
    });
    return started;
}

/// The bytes last as long as the handle.
TesselBridge_Data BodyOf(Handle response) {
    const auto connection = Resolve(response).As<Connection>();
    if (!connection || connection->Body.IsNull()) return {};
    const ByteSpan body = AsBytes(connection->Body);
    return {CountOf(body), body.data()};
}

}  // namespace

void AddNetworkEntries(EntryTable& table) {
    table.Add(TesselBridge_Network_sendGetRequest,
              [](Text url, HandleFn done, CallbackData data) { return SendGet(url, {done, data}); });
    table.Add(TesselBridge_NetworkConnectionHandle_getResponse, [](Handle connection) { return Resolve(connection); });
    table.AddDispose(TesselBridge_NetworkConnectionHandleWrapper_Dispose);

    table.AddGetter<&Connection::Url>(TesselBridge_HttpResponse_getUrl);
    table.AddGetter<&Connection::IsCompleted>(TesselBridge_HttpResponse_isCompleted);
    table.AddGetter<&Connection::StatusCode>(TesselBridge_HttpResponse_getStatusCode);
    table.AddGetter<&Connection::Error>(TesselBridge_HttpResponse_getError);
    table.Add(TesselBridge_HttpResponse_getData, [](Handle response) { return BodyOf(response); });
    table.AddDispose(TesselBridge_HttpResponse_Dispose);
}

}  // namespace Brask::Tessel
