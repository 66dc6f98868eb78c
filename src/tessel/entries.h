#pragma once

#include <cstddef>
#include <cstdint>

#include "tessel/native_types.h"

namespace Brask::Tessel {

/// The names of the SDK's nine native modules.
namespace Modules {
inline constexpr Text Base = "TesselCInterface";
inline constexpr Text Base2 = "TesselCInterfaceBase2";
inline constexpr Text Tracking2 = "TesselCInterfaceTracking2";
inline constexpr Text SocialConnector = "TesselCInterfaceSocialConnector";
inline constexpr Text Messaging = "TesselCInterfaceMessaging";
inline constexpr Text Pennant = "TesselCInterfacePennant";
inline constexpr Text Friends2 = "TesselCInterfaceFriends2";
inline constexpr Text Google = "TesselCInterfaceGoogle";
inline constexpr Text Keymark2 = "TesselCInterfaceKeymark2";
}  // namespace Modules

// The callback shapes that several entries share. A final `Handle` is the error, null for success.
using HandleFn = Callback<Handle>;  ///< One object, which carries its own outcome.
using ErrorFn = Callback<Handle>;
using TextFn = Callback<Text, Handle>;
using ObjectFn = Callback<Handle, Handle>;
using ObjectTextFn = Callback<Handle, Text, Handle>;
using ObjectTextsFn = Callback<Handle, TextArray, Handle>;
using DisconnectedFn = Callback<int32_t>;
using PushFn = Callback<int32_t, Text>;
using PromotedPaymentFn = int32_t (*)(Text sku, CallbackData);
using ServerAuthCodeFn = Callback<Text, void*>;  ///< Server client id, and the token to reply with.
using PersonaFn = Callback<UnmanagedKeymarkPersona, Handle>;
using PersonaMapFn = Callback<PersonaMap, Handle>;
using ChannelListFn = Callback<HandleArray, Handle>;
using MessagesFn = Callback<Handle, HandleArray, Handle>;
using SentMessageFn = Callback<Handle, Handle, Handle>;
using ShardsFn = Callback<int32_t, int32_t, Text, TesselBridge_ShardArray, int32_t, Handle>;
using UserListFn = Callback<int32_t, int32_t, int32_t, HandleArray, Handle>;
using GroupListFn = Callback<int32_t, int32_t, HandleArray, Handle>;
using GroupUsersFn = Callback<Handle, int32_t, int32_t, TesselBridge_GroupsGroupUserArray, Handle>;
using GroupJoinFn = Callback<Handle, Text, int32_t, Handle>;
using GroupJoinOptionsFn = Callback<Handle, Bool32, Bool32, Bool32, Bool32, Handle>;
using GroupRolesFn = Callback<Handle, Text, TesselBridge_GroupsGroupRoleArray, Handle>;

enum class EntryIndex : std::size_t {
#define TESSEL_ENTRY(module, name, ...) name,
#include "tessel/entries.def"
#undef TESSEL_ENTRY
    Count
};

inline constexpr std::size_t ENTRY_COUNT = static_cast<std::size_t>(EntryIndex::Count);

/// Where to find an entry.
struct EntryName {
    EntryIndex index;
    Text module;
    Text name;
};

/// An entry with its C signature.
template <class Signature>
struct Entry : EntryName {
    using Function = Signature*;
};

/// One constant for each entry, under the entry's own name.
namespace Entries {
#define TESSEL_ENTRY(module, name, ...) \
    inline constexpr Entry<__VA_ARGS__> name{{EntryIndex::name, Modules::module, #name}};
#include "tessel/entries.def"
#undef TESSEL_ENTRY
}  // namespace Entries

}  // namespace Brask::Tessel

/// The address of the entry `name` of `module`, or null when the SDK linked into this program lacks it.
extern "C" void* Tessel_findEntry(const char* module, const char* name);
