#include "network/settings/client_config_fetch_operations.h"

#include "components/messages/client_config.h"
#include "core/json.h"
#include "engine/net/http.h"
#include "foundation/service_context.h"
#include "network/http/i_http_request_serializer.h"
#include "network/http/i_http_request_service.h"

namespace Brask {
namespace {

/// Reads the body by the serializer's rules: it fits whole or not at all.
template <class Record>
bool Read(const IHttpRequestSerializer& serializer, const Engine::HttpResponse& response, Record& record) {
    return serializer.TryDeserialize(response, record);
}

/// The configuration is read member by member: one that is missing or does not fit its field keeps the field's initial
/// value and the others are still taken, so that a server a field ahead or behind still configures the client.
bool Read(const IHttpRequestSerializer&, const Engine::HttpResponse& response, Ref<ClientConfigData>& record) {
    const auto json = TryParseJson(response.DataAsText());
    if (!json || !json->is_object()) return false;
    ReadContext lenient;
    lenient.SkipMismatches = true;
    try {
        record = FromJson<Ref<ClientConfigData>>(*json, std::move(lenient));
    } catch (const FormatError&) {
        record = nullptr;
    }
    return record != nullptr;
}

/// Gets a JSON record, and ends the operation: after `store` has taken the record, or with the failure text.
template <class Record>
void Fetch(IServiceContext& services, const String& path, Ref<OperationBase> operation, const char* failureText,
           Delegate<bool(const Record&)> store) {
    const auto fail = [operation, failureText](const auto&...) {
        operation->Failure(OperationErrorCode::Network, failureText);
    };
    const auto read = [=, serializer = services.GetProvider<IHttpRequestSerializer>()](
                          const Ref<Engine::HttpRequest>&, const Ref<Engine::HttpResponse>& response) {
        Record record;
        const bool isRead = response && response->IsSuccess() && Read(*serializer, *response, record);
        isRead&& store(record) ? operation->Success() : fail();
    };
    services.GetProvider<IHTTPRequestService>()->SendRequest(path, Engine::HttpMethod::Get, {}, {}, read, fail, fail);
}

}  // namespace

FetchClientConfigOperation::FetchClientConfigOperation(IServiceContext& services) : m_services(&services) {}

void FetchClientConfigOperation::Start() {
    using Record = decltype(ClientConfigData);
    Fetch<Record>(*m_services.Lock(), "config/client/", this, "Failed to retreive Client Config",
                  [self = Ref(this)](const Record& record) {
                      self->ClientConfigData = record;
                      return record != nullptr;
                  });
}

FetchCodeVersionOperation::FetchCodeVersionOperation(IServiceContext& services) : m_services(&services) {}

void FetchCodeVersionOperation::Start() {
    using VersionInfo = GeneratedCodeVersion::VersionInfo;
    Fetch<VersionInfo>(*m_services.Lock(), "config/generatedCodeVersion/", this, "Failed to fetch Code Version",
                       [self = Ref(this)](const VersionInfo& version) {
                           self->CodeVersion = version;
                           return true;
                       });
}

}  // namespace Brask
