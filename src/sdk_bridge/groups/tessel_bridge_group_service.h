#pragma once

#include "sdk_bridge/groups/tessel_bridge_group_search_request.h"
#include "sdk_bridge/groups/tessel_bridge_groups_group.h"

namespace Brask {

/// The error domain of the SDK's own group failures and its codes.
struct TesselBridge_GroupError {
    static constexpr const char* ERROR_DOMAIN = "GroupError";

    enum class Code : int32_t {
        OBSOLETE_GROUP = 100,
        NETWORK_SERVICE_NOT_READY = 101,
        IDENTITY_SERVICE_NOT_READY = 102,
        ENVIRONMENT_SERVICE_NOT_READY = 103,
        ENVIRONMENT_CONFIGURATION_MISSING = 104,
        UNEXPECTED_SERVER_RESPONSE_STRUCTURE = 105,
        JSON_PARSE_ERROR = 106,
        ROLE_DOESNT_EXIST = 107,
        GROUP_DOESNT_EXIST = 108,
    };
};

/// The error domain of the group server's refusals, whose codes are the server's.
struct TesselBridge_GroupServerError {
    static constexpr const char* ERROR_DOMAIN = "GroupServerError";
};

/// The texts of a recommendation request and the keys of its answer.
struct TesselBridge_GroupRecommendationsConstants {
    static constexpr const char* MODE_ALL = "ALL";
    static constexpr const char* MODE_FREE_JOIN_ONLY = "FREE_JOIN_ONLY";
    static constexpr const char* MODE_CAN_REQUEST_MEMBERSHIP = "CAN_REQUEST_MEMBERSHIP";
    static constexpr const char* ORDER_BY_CAPACITY = "capacity";
    static constexpr const char* ORDER_DIR_ASCENDING = "asc";
    static constexpr const char* ORDER_DIR_DESCENDING = "desc";
    static constexpr const char* RECOMMENDATIONS = "recs";
    static constexpr const char* USER_ID_TYPE = "uid_type";
    static constexpr const char* MORE_RECOMMENDATIONS = "more_recs";
    static constexpr const char* RECOMMENDATION_ID = "rec_id";
    static constexpr const char* TRACKING_URL = "tracking_url";
    static constexpr const char* PAGESIZE = "pageSize";
    static constexpr const char* GROUP_ID = "groupguid";
    static constexpr const char* GROUP_NAME = "name";
    static constexpr const char* GROUP_SHORT_NAME = "shortName";
    static constexpr const char* MAX_SIZE = "maxSize";
    static constexpr const char* AVAILABLE_SIZE = "availableSize";
    static constexpr const char* WEIGHT = "wt";
    static constexpr const char* REASONS = "reasons";
    static constexpr const char* FRIENDS = "friends";
    static constexpr const char* PLAY_HISTORY = "play_history";
    static constexpr const char* FRIEND_ID = "friendId";
    static constexpr const char* PLATFORM = "platform";
    static constexpr const char* PLAYER_ID = "playerId";
    static constexpr const char* GAME_TITLE = "game_title";
    static constexpr const char* TITLE_ID = "master_title_id";
    static constexpr const char* NO_OF_MATCHES = "no_of_matches";
    static constexpr const char* MOST_RECENT_TS = "most_recent_ts";
};

/// Which groups to recommend, and in what order.
struct TesselBridge_GroupRecommendationsRequest {
    String groupTypeId;
    String mode;
    String orderBy;
    String orderDir;
    String recommendationModel;
};

/// A group to create. Without join options it gets those of its type.
class TesselBridge_GroupCreateParams {
public:
    String name;
    String shortName;
    String groupType;
    String password;
    StringMap Attributes;

    bool HasJoinOptions() const { return m_joinOptionsSet; }
    const TesselBridge_GroupJoinOptions& JoinOptions() const { return m_joinOptions; }

    void SetJoinOptions(const TesselBridge_GroupJoinOptions& options) {
        m_joinOptions = options;
        m_joinOptionsSet = true;
    }

private:
    bool m_joinOptionsSet = false;
    TesselBridge_GroupJoinOptions m_joinOptions;
};

/// Finds, creates and recommends groups.
class TesselBridge_GroupService final : public StatelessBinding<TesselBridge_GroupService> {
public:
    using GroupListCallback =
        Delegate<void(int32_t startIndex, int32_t count, const RefList<TesselBridge_GroupsGroup>& groups,
                      const Ref<TesselBridge_Error>& error)>;
    using DetailedGroupListCallback =
        Delegate<void(int32_t startIndex, int32_t count, const RefList<TesselBridge_GroupsDetailedGroup>& groups,
                      const Ref<TesselBridge_Error>& error)>;
    using GroupCreationCallback =
        Delegate<void(const Ref<TesselBridge_GroupsGroup>& group, const Ref<TesselBridge_Error>& error)>;
    using GroupRecommendationsCallback = Delegate<void(const Json& data, const Ref<TesselBridge_Error>& error)>;

    static void FetchGroupById(const String& groupId, const GroupDetailsCallback& callback);
    static void FetchUserGroups(int32_t startIndex, int32_t count, const GroupListCallback& callback);
    static void FetchUserGroups(const String& typeId, int32_t startIndex, int32_t count,
                                const GroupListCallback& callback);
    static void FetchUserInvitations(int32_t startIndex, int32_t count, const DetailedGroupListCallback& callback);
    static void FetchUserJoinRequests(int32_t startIndex, int32_t count, const DetailedGroupListCallback& callback);
    static void SearchGroup(const TesselBridge_GroupSearchRequest& request, int32_t startIndex, int32_t count,
                            const DetailedGroupListCallback& callback);

    static void CreateGroup(const String& name, const String& shortName, const String& typeId, const String& password,
                            const GroupCreationCallback& callback);
    static void CreateGroup(const TesselBridge_GroupCreateParams& createParams, const GroupCreationCallback& callback);

    static void FetchGroupRecommendations(const TesselBridge_GroupRecommendationsRequest& request,
                                          const GroupRecommendationsCallback& callback);
    static void HideGroupRecommendation(const String& groupId, const GroupRecommendationsCallback& callback);
};

}  // namespace Brask
