#pragma once

#include <optional>

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// A request of the SDK's HTTP client.
class TesselBridge_HttpRequest final : public NativeHandle {
public:
    explicit TesselBridge_HttpRequest(Tessel::Handle handle);

    enum class Method : int32_t { HTTP_GET, HTTP_HEAD, HTTP_POST, HTTP_PUT };

    static Ref<TesselBridge_HttpRequest> RequestWithUrl(const String& url);

    String GetUrl() const;
    Method GetMethod() const;
    void SetMethod(Method method);
    std::optional<Bytes> GetData() const;
    void SetData(const Bytes& data);
    StringMap GetHeaders() const;
    void SetHeaders(const StringMap& headers);
    double GetTimeout() const;
    void SetTimeout(double timeout);
    String GetTargetFilePath() const;
    void SetTargetFilePath(const String& targetFilePath);
    bool GetRunInBackground() const;
    void SetRunInBackground(bool runInBackground);
};

/// The answer, or the failure, of an SDK HTTP connection.
class TesselBridge_HttpResponse final : public NativeHandle {
public:
    explicit TesselBridge_HttpResponse(Tessel::Handle handle);

    bool IsCompleted() const;
    String GetUrl() const;
    int32_t GetStatusCode() const;
    StringMap GetHeaders() const;
    int64_t GetExpectedContentLength() const;
    int64_t GetDownloadedContentLength() const;
    double GetLastModified() const;
    std::optional<Bytes> GetData() const;
    Ref<TesselBridge_Error> GetError() const;
};

class TesselBridge_NetworkConnectionHandle;
using NetworkConnectionCallback = Delegate<void(const Ref<TesselBridge_NetworkConnectionHandle>& connection)>;

/// A started request. Dropping it neither cancels the request nor suppresses its callback.
class TesselBridge_NetworkConnectionHandle final : public NativeHandle {
public:
    explicit TesselBridge_NetworkConnectionHandle(Tessel::Handle handle);

    void Wait();
    void Cancel();
    Ref<TesselBridge_HttpRequest> GetRequest() const;
    Ref<TesselBridge_HttpResponse> GetResponse() const;

    void SetHeaderCallback(const NetworkConnectionCallback& callback);
    NetworkConnectionCallback GetHeaderCallback() const;
    void SetProgressCallback(const NetworkConnectionCallback& callback);
    NetworkConnectionCallback GetProgressCallback() const;
    void SetCompletionCallback(const NetworkConnectionCallback& callback);
    NetworkConnectionCallback GetCompletionCallback() const;
};

/// The SDK's plain HTTP client. A send calls back once, when its connection has finished, however it ended.
class TesselBridge_Network final : public StatelessBinding<TesselBridge_Network> {
public:
    enum TesselBridge_Network_Status { STATUS_UNKNOWN, STATUS_NONE, STATUS_DEAD, STATUS_OK };

    static Ref<TesselBridge_NetworkConnectionHandle> SendGetRequest(const String& url,
                                                                    const NetworkConnectionCallback& callback);
    static Ref<TesselBridge_NetworkConnectionHandle> SendPostRequest(const String& url, const Bytes& data,
                                                                     const NetworkConnectionCallback& callback);
    static Ref<TesselBridge_NetworkConnectionHandle> SendRequest(const Ref<TesselBridge_HttpRequest>& request,
                                                                 const NetworkConnectionCallback& callback);

    static void ForceRedetectNetworkStatus();
    static TesselBridge_Network_Status GetNetworkStatus();
    static bool IsNetworkWifi();
};

}  // namespace Brask
