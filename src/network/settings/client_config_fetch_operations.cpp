#include "network/settings/client_config_fetch_operations.h"

#include "components/messages/client_config.h"
#include "engine/net/http.h"
#include "foundation/service_context.h"
#include "network/http/i_http_request_serializer.h"
#include "network/http/i_http_request_service.h"

namespace Brask {
namespace {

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
        const bool isRead = response && response->IsSuccess() && serializer->TryDeserialize(*response, record);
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
