#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// The error domain of the friends module and its codes.
struct TesselBridge_Friends2Error {
    static constexpr const char* ERROR_DOMAIN = "Friends2Error";

    enum class Code : int32_t {
        NETWORK_SERVICE_NOT_READY = 100,
        IDENTITY_SERVICE_NOT_READY = 101,
        ENVIRONMENT_SERVICE_NOT_READY = 102,
        ENVIRONMENT_CONFIGURATION_MISSING = 103,
        HTTP_ERROR = 104,
        UNEXPECTED_SERVER_RESPONSE_STRUCTURE = 105,
        JSON_PARSE_ERROR = 106,
        SERVER_RESPONDED_WITH_ERROR = 107,
    };
};

/// The keys of the friend recommendations' JSON.
struct TesselBridge_FriendsRecommendationsConstants {
    static constexpr const char* RECOMMENDATIONS = "recs";
    static constexpr const char* PAGESIZE = "pageSize";
    static constexpr const char* ID = "id";
    static constexpr const char* WEIGHT = "wt";
    static constexpr const char* REASONS = "reasons";
    static constexpr const char* MUTUAL_FRIENDS = "mf";
    static constexpr const char* SHARED_GROUPS = "sg";
    static constexpr const char* PLAY_HISTORY = "play_history";
    static constexpr const char* GAME_TITLE = "game_title";
    static constexpr const char* TITLE_ID = "master_title_id";
    static constexpr const char* NO_OF_MATCHES = "no_of_matches";
    static constexpr const char* MOST_RECENT_TS = "most_recent_ts";
};

/// A friend from any of the platforms that the player is signed in to.
struct TesselBridge_TesselConsolidatedFriend {
    String displayName;
    String personaId;
    String userId;
    String extRef;
    String avatarURL;
    bool shareable = false;
    String platform;

    String ToString() const;
};

/// One user of a friend, invitation or block list.
class TesselBridge_FriendsUser final : public NativeHandle {
public:
    explicit TesselBridge_FriendsUser(Tessel::Handle handle);

    /// The user's persona id.
    String UserId() const;
    String DisplayName() const;
};

/// The player's friends, invitations, blocked users and friend recommendations.
class TesselBridge_FriendsService final : public StatelessBinding<TesselBridge_FriendsService> {
public:
    using GenericCallback = Brask::GenericCallback;
    using UserListCallback =
        Delegate<void(int32_t startIndex, int32_t count, int32_t totalCount,
                      const RefList<TesselBridge_FriendsUser>& users, const Ref<TesselBridge_Error>& error)>;
    using ConsolidatedFriendsListCallback = Delegate<void(
        const std::vector<TesselBridge_TesselConsolidatedFriend>& friends, const Ref<TesselBridge_Error>& error)>;
    using CheckFriendshipCallback = Delegate<void(bool isFriend, const Ref<TesselBridge_Error>& error)>;
    using FriendRecommendationsCallback = Delegate<void(const Json& data, const Ref<TesselBridge_Error>& error)>;

    static void FetchConsolidatedFriendList(const StringList& parameters,
                                            const ConsolidatedFriendsListCallback& callback);
    static void FetchFriendList(int32_t startIndex, int32_t count, bool withDisplayNames,
                                const UserListCallback& callback);
    static void FetchInboundInvitations(int32_t startIndex, int32_t count, bool withDisplayNames,
                                        const UserListCallback& callback);
    static void FetchOutboundInvitations(int32_t startIndex, int32_t count, bool withDisplayNames,
                                         const UserListCallback& callback);
    static void FetchBlockedUserList(int32_t startIndex, int32_t count, bool withDisplayNames,
                                     const UserListCallback& callback);
    static void CheckFriendship(const String& userId, const CheckFriendshipCallback& callback);

    static void SendInvitation(const String& userId, const GenericCallback& callback);
    static void CancelOutboundInvitation(const String& userId, const GenericCallback& callback);
    static void AcceptInvitation(const String& userId, const GenericCallback& callback);
    static void DeclineInvitation(const String& userId, const GenericCallback& callback);
    static void DeleteFriend(const String& userId, const GenericCallback& callback);
    static void BlockUser(const String& userId, const GenericCallback& callback);
    static void UnblockUser(const String& userId, const GenericCallback& callback);

    static void FetchFriendRecommendations(int32_t pageSize, const String& recommendationModel,
                                           const FriendRecommendationsCallback& callback);
    static void HideFriendRecommendation(const String& userId, const FriendRecommendationsCallback& callback);
};

}  // namespace Brask
