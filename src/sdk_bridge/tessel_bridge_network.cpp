#include "sdk_bridge/tessel_bridge_network.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_HttpRequest::TesselBridge_HttpRequest(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_HttpRequest_Dispose) {}

Ref<TesselBridge_HttpRequest> TesselBridge_HttpRequest::RequestWithUrl(const String& url) {
    return Call<Ref<TesselBridge_HttpRequest>>(TesselBridge_HttpRequest_requestWithUrl, url);
}

String TesselBridge_HttpRequest::GetUrl() const {
    return Call<String>(TesselBridge_HttpRequest_getUrl, *this);
}

TesselBridge_HttpRequest::Method TesselBridge_HttpRequest::GetMethod() const {
    return Call<Method>(TesselBridge_HttpRequest_getMethod, *this);
}

void TesselBridge_HttpRequest::SetMethod(Method method) {
    Call(TesselBridge_HttpRequest_setMethod, *this, method);
}

std::optional<Bytes> TesselBridge_HttpRequest::GetData() const {
    return Call<std::optional<Bytes>>(TesselBridge_HttpRequest_getData, *this);
}

void TesselBridge_HttpRequest::SetData(const Bytes& data) {
    Call(TesselBridge_HttpRequest_setData, *this, data);
}

StringMap TesselBridge_HttpRequest::GetHeaders() const {
    return Call<StringMap>(TesselBridge_HttpRequest_getHeaders, *this);
}

void TesselBridge_HttpRequest::SetHeaders(const StringMap& headers) {
    Call(TesselBridge_HttpRequest_setHeaders, *this, headers);
}

double TesselBridge_HttpRequest::GetTimeout() const {
    return Call<double>(TesselBridge_HttpRequest_getTimeout, *this);
}

void TesselBridge_HttpRequest::SetTimeout(double timeout) {
    Call(TesselBridge_HttpRequest_setTimeout, *this, timeout);
}

String TesselBridge_HttpRequest::GetTargetFilePath() const {
    return Call<String>(TesselBridge_HttpRequest_getTargetFilePath, *this);
}

void TesselBridge_HttpRequest::SetTargetFilePath(const String& targetFilePath) {
    Call(TesselBridge_HttpRequest_setTargetFilePath, *this, targetFilePath);
}

bool TesselBridge_HttpRequest::GetRunInBackground() const {
    return Call<bool>(TesselBridge_HttpRequest_getRunInBackground, *this);
}

void TesselBridge_HttpRequest::SetRunInBackground(bool runInBackground) {
    Call(TesselBridge_HttpRequest_setRunInBackground, *this, runInBackground);
}

TesselBridge_HttpResponse::TesselBridge_HttpResponse(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_HttpResponse_Dispose) {}

bool TesselBridge_HttpResponse::IsCompleted() const {
    return Call<bool>(TesselBridge_HttpResponse_isCompleted, *this);
}

String TesselBridge_HttpResponse::GetUrl() const {
    return Call<String>(TesselBridge_HttpResponse_getUrl, *this);
}

int32_t TesselBridge_HttpResponse::GetStatusCode() const {
    return Call<int32_t>(TesselBridge_HttpResponse_getStatusCode, *this);
}

StringMap TesselBridge_HttpResponse::GetHeaders() const {
    return Call<StringMap>(TesselBridge_HttpResponse_getHeaders, *this);
}

int64_t TesselBridge_HttpResponse::GetExpectedContentLength() const {
    return Call<int64_t>(TesselBridge_HttpResponse_getExpectedContentLength, *this);
}

int64_t TesselBridge_HttpResponse::GetDownloadedContentLength() const {
    return Call<int64_t>(TesselBridge_HttpResponse_getDownloadedContentLength, *this);
}

double TesselBridge_HttpResponse::GetLastModified() const {
    return Call<double>(TesselBridge_HttpResponse_getLastModified, *this);
}

std::optional<Bytes> TesselBridge_HttpResponse::GetData() const {
    return Call<std::optional<Bytes>>(TesselBridge_HttpResponse_getData, *this);
}

Ref<TesselBridge_Error> TesselBridge_HttpResponse::GetError() const {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_HttpResponse_getError, *this);
}

TesselBridge_NetworkConnectionHandle::TesselBridge_NetworkConnectionHandle(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_NetworkConnectionHandleWrapper_Dispose) {}

void TesselBridge_NetworkConnectionHandle::Wait() {
    Call(TesselBridge_NetworkConnectionHandle_wait, *this);
}

void TesselBridge_NetworkConnectionHandle::Cancel() {
    Call(TesselBridge_NetworkConnectionHandle_cancel, *this);
}

Ref<TesselBridge_HttpRequest> TesselBridge_NetworkConnectionHandle::GetRequest() const {
    return Call<Ref<TesselBridge_HttpRequest>>(TesselBridge_NetworkConnectionHandle_getRequest, *this);
}

Ref<TesselBridge_HttpResponse> TesselBridge_NetworkConnectionHandle::GetResponse() const {
    return Call<Ref<TesselBridge_HttpResponse>>(TesselBridge_NetworkConnectionHandle_getResponse, *this);
}

void TesselBridge_NetworkConnectionHandle::SetHeaderCallback(const NetworkConnectionCallback& callback) {
    Call(TesselBridge_NetworkConnectionHandle_setHeaderCallback, *this, callback);
}

NetworkConnectionCallback TesselBridge_NetworkConnectionHandle::GetHeaderCallback() const {
    return Call<NetworkConnectionCallback>(TesselBridge_NetworkConnectionHandle_getHeaderCallback, *this);
}

void TesselBridge_NetworkConnectionHandle::SetProgressCallback(const NetworkConnectionCallback& callback) {
    Call(TesselBridge_NetworkConnectionHandle_setProgressCallback, *this, callback);
}

NetworkConnectionCallback TesselBridge_NetworkConnectionHandle::GetProgressCallback() const {
    return Call<NetworkConnectionCallback>(TesselBridge_NetworkConnectionHandle_getProgressCallback, *this);
}

void TesselBridge_NetworkConnectionHandle::SetCompletionCallback(const NetworkConnectionCallback& callback) {
    Call(TesselBridge_NetworkConnectionHandle_setCompletionCallback, *this, callback);
}

NetworkConnectionCallback TesselBridge_NetworkConnectionHandle::GetCompletionCallback() const {
    return Call<NetworkConnectionCallback>(TesselBridge_NetworkConnectionHandle_getCompletionCallback, *this);
}

Ref<TesselBridge_NetworkConnectionHandle> TesselBridge_Network::SendGetRequest(
    const String& url, const NetworkConnectionCallback& callback) {
    return Call<Ref<TesselBridge_NetworkConnectionHandle>>(TesselBridge_Network_sendGetRequest, url, callback);
}

Ref<TesselBridge_NetworkConnectionHandle> TesselBridge_Network::SendPostRequest(
    const String& url, const Bytes& data, const NetworkConnectionCallback& callback) {
    return Call<Ref<TesselBridge_NetworkConnectionHandle>>(TesselBridge_Network_sendPostRequest, url, data, callback);
}

Ref<TesselBridge_NetworkConnectionHandle> TesselBridge_Network::SendRequest(
    const Ref<TesselBridge_HttpRequest>& request, const NetworkConnectionCallback& callback) {
    return Call<Ref<TesselBridge_NetworkConnectionHandle>>(TesselBridge_Network_sendRequest,
                                                           Required(request, "request"), callback);
}

void TesselBridge_Network::ForceRedetectNetworkStatus() {
    Call(TesselBridge_Network_forceRedetectNetworkStatus);
}

TesselBridge_Network::TesselBridge_Network_Status TesselBridge_Network::GetNetworkStatus() {
    return Call<TesselBridge_Network_Status>(TesselBridge_Network_getNetworkStatus);
}

bool TesselBridge_Network::IsNetworkWifi() {
    return Call<bool>(TesselBridge_Network_isNetworkWifi);
}

}  // namespace Brask
