#pragma once

#include <memory>
#include <vector>

#include "core/containers.h"
#include "core/object.h"
#include "tessel/native_types.h"

// The stand-in's side of what crosses the boundary. Any thread, whether or not the stand-in is running.

namespace Brask::Tessel {

/// A new reference to `object`, which must not change from now on. Handles are serial numbers, so one that was
/// released is harmless.
Handle Publish(Ref<Object> object);
/// Null for a handle that is null or released.
Ref<Object> Resolve(Handle handle);
void Release(Handle handle);
/// The handles that have not been released.
int LiveHandleCount();
/// A value that no other handle has or had, for what is only ever handed back: listeners and continuations.
Handle NewToken();

// What the caller frees. A null `String` gives a null text, and an empty list a null array.
Text CopyText(const String& text);
TextArray CopyTexts(const std::vector<String>& texts);
TesselBridge_Map CopyMap(const Map<String, String>& map);
/// For a callback: the caller frees the array only, and `texts` must outlive the call.
TextArray LendTexts(const std::vector<String>& texts);
HandleArray PublishAll(const std::vector<Ref<Object>>& objects);

// What the caller handed over; these free it.
std::vector<String> TakeTexts(TextArray texts);
Map<String, String> TakeMap(const TesselBridge_Map& map);

/// What is behind an error handle.
struct ErrorObject final : Object {
    static constexpr int32_t NOT_A_ERROR = INT32_MIN;

    ErrorObject() = default;
    ErrorObject(String domain, int32_t code, String reason, Ref<ErrorObject> cause = nullptr)
        : Domain(std::move(domain)), Code(code), Reason(std::move(reason)), Cause(std::move(cause)) {}

    String Domain = "";
    int32_t Code = NOT_A_ERROR;
    String Reason = "";
    Ref<ErrorObject> Cause;
};

/// The outcome of an operation; null is success, and publishes as the null handle.
using Failure = Ref<ErrorObject>;

/// The codes of the SDK's own error domain that the stand-in reports.
enum class SdkError {
    Unexpected = 100,
    NotAvailable = 103,
    InvalidArgument = 300,
    ConnectionError = 1010,
};

Failure Fail(SdkError code, String reason);

}  // namespace Brask::Tessel
