#include "sdk_bridge/corbel/tessel_bridge_corbel_network.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_CorbelRequest::TesselBridge_CorbelRequest(const String& api, TesselBridge_HttpRequest::Method method,
                                                       const CorbelRequestPreparingCallback& callback)
    : TesselBridge_CorbelRequest(
          Call<Tessel::Handle>(TesselBridge_CorbelRequest_CorbelRequest, api, method, callback)) {}

TesselBridge_CorbelRequest::TesselBridge_CorbelRequest(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_CorbelRequest_Dispose) {}

Ref<TesselBridge_HttpRequest> TesselBridge_CorbelRequest::GetHttpRequest() const {
    return Call<Ref<TesselBridge_HttpRequest>>(TesselBridge_CorbelRequest_getHttpRequest, *this);
}

void TesselBridge_CorbelRequest::SetHttpRequest(const Ref<TesselBridge_HttpRequest>& request) {
    Call(TesselBridge_CorbelRequest_setHttpRequest, *this, Required(request, "requestWrapper"));
}

String TesselBridge_CorbelRequest::GetBaseUrl() const {
    return Call<String>(TesselBridge_CorbelRequest_getBaseUrl, *this);
}

void TesselBridge_CorbelRequest::SetBaseUrl(const String& url) {
    Call(TesselBridge_CorbelRequest_setBaseUrl, *this, url);
}

String TesselBridge_CorbelRequest::GetApi() const {
    return Call<String>(TesselBridge_CorbelRequest_getApi, *this);
}

void TesselBridge_CorbelRequest::SetApi(const String& api) {
    Call(TesselBridge_CorbelRequest_setApi, *this, api);
}

StringMap TesselBridge_CorbelRequest::GetUrlParameters() const {
    return Call<StringMap>(TesselBridge_CorbelRequest_getUrlParameters, *this);
}

void TesselBridge_CorbelRequest::SetUrlParameters(const StringMap& parameters) {
    Call(TesselBridge_CorbelRequest_setUrlParameters, *this, parameters);
}

String TesselBridge_CorbelRequest::GetJsonData() const {
    return Call<String>(TesselBridge_CorbelRequest_getJsonData, *this);
}

void TesselBridge_CorbelRequest::SetJsonData(const String& jsonData) {
    Call(TesselBridge_CorbelRequest_setJsonData, *this, jsonData);
}

TesselBridge_HttpRequest::Method TesselBridge_CorbelRequest::GetMethod() const {
    return Call<TesselBridge_HttpRequest::Method>(TesselBridge_CorbelRequest_getMethod, *this);
}

void TesselBridge_CorbelRequest::SetMethod(TesselBridge_HttpRequest::Method method) {
    Call(TesselBridge_CorbelRequest_setMethod, *this, method);
}

CorbelRequestPreparingCallback TesselBridge_CorbelRequest::GetPrepareRequestCallback() const {
    return Call<CorbelRequestPreparingCallback>(TesselBridge_CorbelRequest_getPrepareRequestCallback, *this);
}

void TesselBridge_CorbelRequest::SetPrepareRequestCallback(const CorbelRequestPreparingCallback& callback) {
    Call(TesselBridge_CorbelRequest_setPrepareRequestCallback, *this, callback);
}

void TesselBridge_CorbelRequest::Send() {
    Call(TesselBridge_CorbelRequest_send, *this);
}

TesselBridge_CorbelResponse::TesselBridge_CorbelResponse(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_CorbelResponse_Dispose) {}

Ref<TesselBridge_HttpResponse> TesselBridge_CorbelResponse::GetHttpResponse() const {
    return Call<Ref<TesselBridge_HttpResponse>>(TesselBridge_CorbelResponse_getHttpResponse, *this);
}

bool TesselBridge_CorbelResponse::IsCompleted() const {
    return Call<bool>(TesselBridge_CorbelResponse_isCompleted, *this);
}

Ref<TesselBridge_Error> TesselBridge_CorbelResponse::GetError() const {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_CorbelResponse_getError, *this);
}

ValueMap TesselBridge_CorbelResponse::GetJsonData() const {
    return Call<ValueMap>(TesselBridge_CorbelResponse_getJsonData, *this);
}

TesselBridge_CorbelNetworkConnectionHandle::TesselBridge_CorbelNetworkConnectionHandle(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_CorbelNetworkConnectionHandleWrapper_Dispose) {}

void TesselBridge_CorbelNetworkConnectionHandle::Wait() {
    Call(TesselBridge_CorbelNetworkConnectionHandle_wait, *this);
}

void TesselBridge_CorbelNetworkConnectionHandle::Cancel() {
    Call(TesselBridge_CorbelNetworkConnectionHandle_cancel, *this);
}

Ref<TesselBridge_CorbelRequest> TesselBridge_CorbelNetworkConnectionHandle::GetRequest() const {
    return Call<Ref<TesselBridge_CorbelRequest>>(TesselBridge_CorbelNetworkConnectionHandle_getRequest, *this);
}

Ref<TesselBridge_CorbelResponse> TesselBridge_CorbelNetworkConnectionHandle::GetResponse() const {
    return Call<Ref<TesselBridge_CorbelResponse>>(TesselBridge_CorbelNetworkConnectionHandle_getResponse, *this);
}

void TesselBridge_CorbelNetworkConnectionHandle::SetHeaderCallback(const CorbelNetworkConnectionCallback& callback) {
    Call(TesselBridge_CorbelNetworkConnectionHandle_setHeaderCallback, *this, callback);
}

CorbelNetworkConnectionCallback TesselBridge_CorbelNetworkConnectionHandle::GetHeaderCallback() const {
    return Call<CorbelNetworkConnectionCallback>(TesselBridge_CorbelNetworkConnectionHandle_getHeaderCallback, *this);
}

void TesselBridge_CorbelNetworkConnectionHandle::SetProgressCallback(const CorbelNetworkConnectionCallback& callback) {
    Call(TesselBridge_CorbelNetworkConnectionHandle_setProgressCallback, *this, callback);
}

CorbelNetworkConnectionCallback TesselBridge_CorbelNetworkConnectionHandle::GetProgressCallback() const {
    return Call<CorbelNetworkConnectionCallback>(TesselBridge_CorbelNetworkConnectionHandle_getProgressCallback, *this);
}

void TesselBridge_CorbelNetworkConnectionHandle::SetCompletionCallback(
    const CorbelNetworkConnectionCallback& callback) {
    Call(TesselBridge_CorbelNetworkConnectionHandle_setCompletionCallback, *this, callback);
}

CorbelNetworkConnectionCallback TesselBridge_CorbelNetworkConnectionHandle::GetCompletionCallback() const {
    return Call<CorbelNetworkConnectionCallback>(TesselBridge_CorbelNetworkConnectionHandle_getCompletionCallback,
                                                 *this);
}

Ref<TesselBridge_CorbelNetworkConnectionHandle> TesselBridge_CorbelNetwork::SendGetRequest(
    const String& baseUrl, const String& api, const StringMap& urlParameters,
    const CorbelNetworkConnectionCallback& callback) {
    return Call<Ref<TesselBridge_CorbelNetworkConnectionHandle>>(TesselBridge_CorbelNetwork_sendGetRequest, baseUrl,
                                                                 api, urlParameters, callback);
}

Ref<TesselBridge_CorbelNetworkConnectionHandle> TesselBridge_CorbelNetwork::SendPostRequest(
    const String& baseUrl, const String& api, const StringMap& urlParameters, const String& jsonPostBody,
    const CorbelNetworkConnectionCallback& callback) {
    return Call<Ref<TesselBridge_CorbelNetworkConnectionHandle>>(TesselBridge_CorbelNetwork_sendPostRequest, baseUrl,
                                                                 api, urlParameters, jsonPostBody, callback);
}

void TesselBridge_CorbelNetwork::SendRequest(const Ref<TesselBridge_CorbelRequest>& request,
                                             const CorbelNetworkConnectionCallback& callback) {
    Call(TesselBridge_CorbelNetwork_sendRequest, Required(request, "request"), callback);
}

}  // namespace Brask
