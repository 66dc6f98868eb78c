#include "sdk_bridge/tessel_bridge_error.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_Error::TesselBridge_Error(Tessel::Handle handle) : NativeHandle(handle, TesselBridge_Error_Dispose) {}

bool TesselBridge_Error::IsNull() const {
    return Call<bool>(TesselBridge_Error_isNull, *this);
}

TesselBridge_Error::Code TesselBridge_Error::GetCode() const {
    return Call<Code>(TesselBridge_Error_getCode, *this);
}

String TesselBridge_Error::GetReason() const {
    return Call<String>(TesselBridge_Error_getReason, *this);
}

String TesselBridge_Error::GetDomain() const {
    return Call<String>(TesselBridge_Error_getDomain, *this);
}

Ref<TesselBridge_Error> TesselBridge_Error::GetCause() const {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_Error_getCause, *this);
}

TesselBridge_Error::TesselBridge_Error(Code code, const String& reason)
    : TesselBridge_Error(Call<Tessel::Handle>(TesselBridge_Error_Error, code, reason)) {}

TesselBridge_Error::TesselBridge_Error(Code code, const String& reason, const Ref<TesselBridge_Error>& cause)
    : TesselBridge_Error(
          Call<Tessel::Handle>(TesselBridge_Error_ErrorWithCause, code, reason, Required(cause, "cause"))) {}

TesselBridge_Error::TesselBridge_Error(Code code, const String& reason, const Ref<TesselBridge_Error>& cause,
                                       const String& domain)
    : TesselBridge_Error(
          Call<Tessel::Handle>(TesselBridge_Error_ErrorWithDomain, code, reason, Required(cause, "cause"), domain)) {}

bool TesselBridge_Error::IsFailure(const Ref<TesselBridge_Error>& error) {
    return error && !error->IsNull() && error->GetCode() != Code::NOT_A_ERROR;
}

String TesselBridge_Error::ToString() const {
    const auto cause = GetCause();
    return fmt::format("{}({}): {} Cause: {}", GetDomain(), EnumName(GetCode()), GetReason(),
                       cause->IsNull() ? String("null") : cause->ToString());
}

}  // namespace Brask
