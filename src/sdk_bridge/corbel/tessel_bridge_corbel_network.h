#pragma once

#include "sdk_bridge/tessel_bridge_network.h"

namespace Brask {

class TesselBridge_CorbelRequest;
class TesselBridge_CorbelNetworkConnectionHandle;
using CorbelRequestPreparingCallback = Delegate<void(const Ref<TesselBridge_CorbelRequest>& request)>;
using CorbelNetworkConnectionCallback =
    Delegate<void(const Ref<TesselBridge_CorbelNetworkConnectionHandle>& connection)>;

/// A request to the server platform. Its preparing callback may still change it, on the main thread, and send it.
class TesselBridge_CorbelRequest final : public NativeHandle {
public:
    explicit TesselBridge_CorbelRequest(Tessel::Handle handle);

    TesselBridge_CorbelRequest(const String& api, TesselBridge_HttpRequest::Method method,
                               const CorbelRequestPreparingCallback& callback);

    Ref<TesselBridge_HttpRequest> GetHttpRequest() const;
    void SetHttpRequest(const Ref<TesselBridge_HttpRequest>& request);
    String GetBaseUrl() const;
    void SetBaseUrl(const String& url);
    String GetApi() const;
    void SetApi(const String& api);
    StringMap GetUrlParameters() const;
    void SetUrlParameters(const StringMap& parameters);
    String GetJsonData() const;
    void SetJsonData(const String& jsonData);
    TesselBridge_HttpRequest::Method GetMethod() const;
    void SetMethod(TesselBridge_HttpRequest::Method method);
    CorbelRequestPreparingCallback GetPrepareRequestCallback() const;
    void SetPrepareRequestCallback(const CorbelRequestPreparingCallback& callback);
    void Send();
};

/// The server platform's answer.
class TesselBridge_CorbelResponse final : public NativeHandle {
public:
    explicit TesselBridge_CorbelResponse(Tessel::Handle handle);

    Ref<TesselBridge_HttpResponse> GetHttpResponse() const;
    bool IsCompleted() const;
    Ref<TesselBridge_Error> GetError() const;
    /// Throws when the answer is JSON but not an object.
    ValueMap GetJsonData() const;
};

/// A started server-platform request.
class TesselBridge_CorbelNetworkConnectionHandle final : public NativeHandle {
public:
    explicit TesselBridge_CorbelNetworkConnectionHandle(Tessel::Handle handle);

    void Wait();
    void Cancel();
    Ref<TesselBridge_CorbelRequest> GetRequest() const;
    Ref<TesselBridge_CorbelResponse> GetResponse() const;

    void SetHeaderCallback(const CorbelNetworkConnectionCallback& callback);
    CorbelNetworkConnectionCallback GetHeaderCallback() const;
    void SetProgressCallback(const CorbelNetworkConnectionCallback& callback);
    CorbelNetworkConnectionCallback GetProgressCallback() const;
    void SetCompletionCallback(const CorbelNetworkConnectionCallback& callback);
    CorbelNetworkConnectionCallback GetCompletionCallback() const;
};

/// Sends requests to the server platform on the game's behalf.
class TesselBridge_CorbelNetwork final : public StatelessBinding<TesselBridge_CorbelNetwork> {
public:
    static Ref<TesselBridge_CorbelNetworkConnectionHandle> SendGetRequest(
        const String& baseUrl, const String& api, const StringMap& urlParameters,
        const CorbelNetworkConnectionCallback& callback);
    static Ref<TesselBridge_CorbelNetworkConnectionHandle> SendPostRequest(
        const String& baseUrl, const String& api, const StringMap& urlParameters, const String& jsonPostBody,
        const CorbelNetworkConnectionCallback& callback);
    static void SendRequest(const Ref<TesselBridge_CorbelRequest>& request,
                            const CorbelNetworkConnectionCallback& callback);
};

}  // namespace Brask
