#pragma once

#include <cstddef>
#include <cstdint>

/// The plain C types that cross between the game's bridge and the native SDK.
///
/// All memory comes from the C allocator. Arrays, maps and byte blocks passed to an entry become the module's; text
/// arguments are only lent for the call. Everything in a result is the receiver's, bar the bytes of a
/// `TesselBridge_Data`. Of a callback's arguments the receiver owns the handles and the array blocks, while the texts
/// stay the module's.
namespace Brask::Tessel {

struct OpaqueObject;

/// A reference to a native object, released once through its family's dispose entry. Null means none.
using Handle = OpaqueObject*;
/// The caller's token for a callback, handed back with every answer and in the end to the dispose function.
using CallbackData = void*;
using Bool32 = std::int32_t;
/// NUL-terminated UTF-8. Null means none.
using Text = const char*;
/// Ended by a null element. A null array is an empty one.
using TextArray = Text*;
using HandleArray = Handle*;

/// A function that the module calls, on any thread, with results and the caller's callback data.
template <class... Results>
using Callback = void (*)(Results..., CallbackData);

/// What the SDK reports as the birth date while it holds none.
inline constexpr double UNSET_BIRTHDATE = INT32_MIN;

struct TesselBridge_Map {
    std::int32_t length;
    Text* keys;
    Text* values;
};

struct TesselBridge_Data {
    std::int32_t length;
    const std::uint8_t* bytes;
};

/// `size` records laid out back to back.
template <class Record>
struct RecordArray {
    std::int32_t size;
    Record* records;
};

// Identity

struct StatusInfoImpl {
    std::int32_t status;
    std::uint8_t hasPersonaConflict;
    std::uint8_t hasPersonaIdChanged;
    Handle error;
};

struct UnmanagedKeymarkPersona {
    Text personaId;
    Text pidId;
    Text name;
    Text displayName;
    Text nickName;
    Text namespaceName;
    Bool32 isVisible;
    Text status;
    Text statusReasonCode;
    Text privacyLevel;
    Text dateCreated;
    Text lastAuthenticated;
    Text personaProperties;  ///< JSON. Always the receiver's to free, also in a callback.
};

using UnmanagedKeymarkPersonaArray = RecordArray<UnmanagedKeymarkPersona>;

struct PersonaMap {
    std::int32_t length;
    TextArray keys;
    UnmanagedKeymarkPersona* values;
};

// Promotions

struct AssetResolution {
    std::uint32_t width;
    std::uint32_t height;
};

/// Asks a provider to load or run an action; the continuation is handed back with the provider's answer.
using ProviderFunction = void (*)(Handle action, CallbackData provider, void* continuation);

// Messaging

struct BridgeMessagingNotificationListener {
    Callback<Handle> onConnectionError;
    Callback<std::int32_t> onDisconnected;
    CallbackData data;
};

struct BridgeChannelListener {
    Callback<Handle, Handle> onMessageReceived;
    CallbackData data;
};

struct NativeWorldChatAssignRequest {
    Text worldChatName;
    std::int32_t shardIndex;
};

struct NativeWorldChatAssignResponse {
    std::int32_t remainingDailyShardSwitchCount;
    Handle channelWrapper;
    std::int32_t shardIndex;
    Text worldChatName;
};

struct NativeChatInvitation {
    Handle channelWrapper;
    Text fromUserId;
    TextArray memberArray;
};

struct MessagingConfig {
    std::int32_t remainingDailyShardSwitchCount;
    std::int32_t maxShards;
    std::int32_t maxShardSize;
    std::int32_t maxWorldNamesPerGame;
    std::int32_t maxDailyShardSwitchCount;
};

struct Shard {
    std::int32_t index;
    std::int32_t size;
};

using TesselBridge_ShardArray = RecordArray<Shard>;

struct NativeModerationRoleDetails {
    std::int32_t* roles;
    std::size_t rolesLength;
};

using TesselBridge_ModerationRoleDetailsArray = RecordArray<NativeModerationRoleDetails>;

struct NativePreference {
    Bool32 autoTranslate;
    Text language;
};

struct FetchMembersRequest {
    std::int32_t startIndex;
    std::int32_t count;
};

struct NativeFetchMembersResponse {
    std::int32_t totalMemberCount;
    std::int32_t startIndex;
    TextArray memberArray;
};

struct MutedUserImpl {
    Text userId;
    std::int32_t* mutedBy;
    std::size_t mutedByLength;
};

struct ChannelDetailsImpl {
    Handle channel;
    MutedUserImpl* mutedUsers;
    std::size_t mutedUsersLength;
};

struct StickyMessageInfoImpl {
    Handle message;
    Text stickyAuthorPersonaId;
    Text stickyAuthorDisplayName;
    Text stickyTimestamp;
};

using TesselBridge_StickyMessageInfoArray = RecordArray<StickyMessageInfoImpl>;

struct NativeBroadcastEvent {
    Text type;
    std::int64_t timestamp;
};

using TesselBridge_MessagingBroadcastEventArray = RecordArray<NativeBroadcastEvent>;

struct TesselBridge_MessagingBroadcastMessageImpl {
    Text broadcastId;
    Text senderId;
    Text status;
    TesselBridge_MessagingBroadcastEventArray events;
    std::int64_t created;
    std::int64_t updated;
};

using TesselBridge_MessagingBroadcastMessageArray = RecordArray<TesselBridge_MessagingBroadcastMessageImpl>;

struct NativePresenceUpdate {
    Text personaId;
    Text status;
    std::int64_t timestamp;
};

// Groups

struct NativeGroupSearchRequest {
    std::int32_t mode;
    Text typeId;
    Text name;
    std::uint8_t excludeFull;
    Text sortByAttributeName;
    std::uint8_t sortAscending;
    TextArray attributeFilters;
};

struct NativeGroupCreateParams {
    Text name;
    Text shortName;
    Text groupType;
    Text password;
    std::uint8_t joinOptionsProvided;
    std::uint8_t isFreeJoin;
    std::uint8_t canInviteToJoin;
    std::uint8_t isPasswordProtected;
    std::uint8_t canUserRequestMembership;
    TesselBridge_Map attributes;
};

struct NativeGroupRecommendationsRequest {
    Text groupTypeId;
    Text mode;
    Text orderBy;
    Text orderDir;
    Text recommendationModel;
};

struct TesselBridge_GroupsGroupRoleImpl {
    Text maxICanBan;
    Text maxICanKick;
    Text maxICanPromote;
    Text maxICanDemote;
    Text name;
    TextArray activities;
    std::uint8_t obsoleted;
};

using TesselBridge_GroupsGroupRoleArray = RecordArray<TesselBridge_GroupsGroupRoleImpl>;

struct TesselBridge_GroupsGroupDetailsImpl {
    std::int64_t creator;
    std::int64_t dateCreated;
    std::int64_t size;
    std::int64_t maxSize;
    std::int64_t lastAccessDate;
    Text groupTypeId;
    TesselBridge_Map attributes;
    TesselBridge_GroupsGroupRoleArray rolesArray;
    std::uint8_t hasOverriddenJoinOptions;
    std::uint8_t isFreeJoin;
    std::uint8_t canInviteToJoin;
    std::uint8_t isPasswordProtected;
    std::uint8_t canUserRequestMembership;
    Text shortName;
    Text inviteURLKey;
};

struct NativeGroupUser {
    Text userId;
    Text invitedBy;
    Text hublineId;
    std::int64_t timestamp;
    Text role;
};

using TesselBridge_GroupsGroupUserArray = RecordArray<NativeGroupUser>;

struct NativeGroupNotification {
    Text fromPersonaId;
    Text fromDisplayName;
    Text groupId;
    Text groupDisplayName;
    Text newRole;
    std::int32_t type;
};

// Friends

struct NativeFriendsNotification {
    Text fromPersonaId;
    Text fromDisplayName;
    std::int32_t type;
};

struct NativeConsolidatedFriend {
    Text displayName;
    Text personaId;
    Text userId;
    Text extRef;
    Text avatarURL;
    Bool32 shareable;
    Text platform;
};

using TesselBridge_TesselConsolidatedFriendArray = RecordArray<NativeConsolidatedFriend>;

}  // namespace Brask::Tessel
