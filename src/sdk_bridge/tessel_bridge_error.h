#pragma once

#include "sdk_bridge/native_handle.h"

namespace Brask {

/// The outcome of an SDK operation. Success is an absent error, one that `IsNull`, or the code `NOT_A_ERROR`.
class TesselBridge_Error final : public NativeHandle {
public:
    BRASK_NESTED_ENUM(Code, UNKNOWN = 0, SYSTEM_UNEXPECTED = 100, NOT_READY = 101, UNSUPPORTED = 102,
                      NOT_AVAILABLE = 103, NOT_IMPLEMENTED = 104, INVALID_ARGUMENT = 300, MISSING_CALLBACK = 301,
                      NETWORK_UNSUPPORTED_CONNECTION_TYPE = 1001, NETWORK_NO_CONNECTION = 1002,
                      NETWORK_UNREACHABLE = 1003, NETWORK_OVERSIZE_DATA = 1004, NETWORK_OPERATION_CANCELLED = 1005,
                      NETWORK_INVALID_SERVER_RESPONSE = 1006, NETWORK_TIMEOUT = 1007, NETWORK_CONNECTION_ERROR = 1010,
                      CORBEL_SERVER_FULL = 2001, CORBEL_GET_DIRECTION_TIMED_OUT = 2002,
                      CORBEL_GET_KIVO_DEVICE_ID_FAILURE = 2003, CORBEL_VALIDATE_KIVO_DEVICE_ID_FAILURE = 2004,
                      CORBEL_GET_ANONYMOUS_ID_FAILURE = 2005, CORBEL_ENVIRONMENT_UPDATE_FAILURE = 2006,
                      CORBEL_PURCHASE_VERIFICATION_FAILURE = 2007, CORBEL_GET_NONCE_FAILURE = 2008,
                      NOT_A_ERROR = -2147483648);

    /// Takes `handle` over. Without one the error is empty and reads as success.
    explicit TesselBridge_Error(Tessel::Handle handle = nullptr);
    TesselBridge_Error(Code code, const String& reason);
    TesselBridge_Error(Code code, const String& reason, const Ref<TesselBridge_Error>& cause);
    TesselBridge_Error(Code code, const String& reason, const Ref<TesselBridge_Error>& cause, const String& domain);

    /// Whether `error` reports a failure, by the convention above.
    static bool IsFailure(const Ref<TesselBridge_Error>& error);

    bool IsNull() const;
    Code GetCode() const;
    String GetReason() const;
    String GetDomain() const;
    Ref<TesselBridge_Error> GetCause() const;

    /// Domain, code and reason, followed by the whole chain of causes.
    String ToString() const override;
};

/// The completion of an operation that has no result but its outcome.
using GenericCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;

}  // namespace Brask
