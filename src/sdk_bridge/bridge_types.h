#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/containers.h"
#include "core/delegate.h"
#include "core/value.h"
#include "tessel/native_types.h"

// The bridge to the native SDK. Each family of entries is a class `TesselBridge_<Family>` whose operations make one
// native call each. Unless it says otherwise, an operation is called on the main thread and its callback runs there, in
// a later frame. An entry that the SDK lacks throws `NotSupportedError`. A null `Json` stands for "no JSON", and every
// `DateTime` is in local time.

namespace Brask {

using Json = nlohmann::ordered_json;
using StringList = std::vector<String>;
using StringMap = Map<String, String>;
/// A JSON object as the game reads it. A value is null, a text, a `Values` or another `ValueMap`.
using ValueMap = Map<String, Value>;
template <class T>
using RefList = std::vector<Ref<T>>;

/// Where a native value came from, which decides who owns the texts in it.
enum class MarshalType : int32_t {
    ReturnValue,    ///< The receiver owns everything.
    CallbackParam,  ///< The texts stay the module's.
    OutParam,       ///< As `ReturnValue`.
};

/// How a `T` crosses the boundary: `static T From(native, MarshalType)` and `static native To(const T&)`.
template <class T>
struct Marshaller;

/// A family of entries. Its state lives in the SDK, so its operations are static and any instance serves.
template <class Family>
class StatelessBinding : public Object {
public:
    static Ref<Family> GetComponent() { return Make<Family>(); }
};

/// The SDK's token for a listener that was added. Dropping it does not remove the listener.
struct ListenerHandle : Object {
    Tessel::Handle listener = nullptr;  ///< Null once removed.
};

}  // namespace Brask
