#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

class TesselBridge_GroupsGroup;
class TesselBridge_GroupsDetailedGroup;

enum class TesselBridge_JoinResult : int32_t { JOINED, PENDING_APPROVAL, ERROR };

/// The ways in which a group may be joined.
struct TesselBridge_GroupJoinOptions {
    bool isFreeJoin = false;
    bool canInviteToJoin = false;
    bool isPasswordProtected = false;
    bool canUserRequestMembership = false;
};

/// A rank within a group, with the highest ranks on which it may act.
struct TesselBridge_GroupsGroupRole {
    String maxICanBan;
    String maxICanKick;
    String maxICanPromote;
    String maxICanDemote;
    String name;
    StringList activities;
    bool obsoleted = false;
};

/// A member, invitee, applicant or banned user of a group. Users are told apart by their id alone.
struct TesselBridge_GroupsGroupUser {
    String userId;
    String invitedBy;
    String hublineId;
    int64_t timestamp = 0;
    String role;

    bool operator==(const TesselBridge_GroupsGroupUser& other) const { return userId == other.userId; }
};

/// Everything the SDK knows of a group apart from its members.
struct TesselBridge_GroupsGroupDetails {
    int64_t creator = 0;
    int64_t dateCreated = 0;
    int64_t size = 0;
    int64_t maxSize = 0;
    int64_t lastAccessDate = 0;
    String groupTypeId;
    StringMap attributes;
    std::vector<TesselBridge_GroupsGroupRole> roles;
    bool hasOverridenJoinOptions = false;
    bool isFreeJoin = false;
    bool canInviteToJoin = false;
    bool isPasswordProtected = false;
    bool canUserRequestMembership = false;
    String shortName;
    String inviteURLKey;
};

using GroupDetailsCallback =
    Delegate<void(const Ref<TesselBridge_GroupsDetailedGroup>& group, const Ref<TesselBridge_Error>& error)>;
using GroupJoinOptionsCallback =
    Delegate<void(const Ref<TesselBridge_GroupsGroup>& group, const TesselBridge_GroupJoinOptions& joinOptions,
                  const Ref<TesselBridge_Error>& error)>;
using GroupUserCallback = Delegate<void(const Ref<TesselBridge_GroupsGroup>& group, const String& userId,
                                        const Ref<TesselBridge_Error>& error)>;
using GroupUserBatchCallback = Delegate<void(const Ref<TesselBridge_GroupsGroup>& group, const StringList& userIds,
                                             const Ref<TesselBridge_Error>& error)>;
using GroupJoinCallback = Delegate<void(const Ref<TesselBridge_GroupsGroup>& group, const String& userId,
                                        TesselBridge_JoinResult result, const Ref<TesselBridge_Error>& error)>;
using GroupUserListCallback =
    Delegate<void(const Ref<TesselBridge_GroupsGroup>& group, int32_t startIndex, int32_t count,
                  const std::vector<TesselBridge_GroupsGroupUser>& users, const Ref<TesselBridge_Error>& error)>;
using GroupDetailsUserListCallback =
    Delegate<void(const Ref<TesselBridge_GroupsDetailedGroup>& group, int32_t startIndex, int32_t count,
                  const std::vector<TesselBridge_GroupsGroupUser>& users, const Ref<TesselBridge_Error>& error)>;
using GroupJoinURLCallback =
    Delegate<void(const Ref<TesselBridge_GroupsGroup>& group, const String& url, const Ref<TesselBridge_Error>& error)>;
using GroupRolesCallback =
    Delegate<void(const Ref<TesselBridge_GroupsGroup>& group, const String& defaultRole,
                  const std::vector<TesselBridge_GroupsGroupRole>& roles, const Ref<TesselBridge_Error>& error)>;

/// A named group of players. Every callback brings a new object, also for the same group.
class TesselBridge_GroupsGroup : public NativeHandle {
public:
    explicit TesselBridge_GroupsGroup(Tessel::Handle handle);

    String GetGroupId() const;
    String GetGroupName() const;
    String GetRole() const;
    void FetchDetails(const GroupDetailsCallback& callback);
    void Remove(const GenericCallback& callback);

    void FetchMembers(int32_t startIndex, int32_t count, const GroupUserListCallback& callback);
    void FetchMembersWithDetails(int32_t startIndex, int32_t count, const GroupDetailsUserListCallback& callback);
    void Join(const String& password, const String& inviteUrlKey, const GroupJoinCallback& callback);
    void Leave(const GroupUserCallback& callback);
    void AddUser(const String& userId, const String& password, const GroupJoinCallback& callback);
    void RemoveUser(const String& userId, const GroupUserCallback& callback);

    void InviteUser(const String& userId, const GroupUserCallback& callback);
    void InviteUsers(const StringList& userIds, const GroupUserBatchCallback& callback);
    void FetchInvitations(int32_t startIndex, int32_t count, const GroupUserListCallback& callback);
    void CancelInvitation(const String& userId, const GroupUserCallback& callback);

    void FetchJoinRequests(int32_t startIndex, int32_t count, const GroupUserListCallback& callback);
    void ApproveJoinRequest(const String& userId, const GroupUserCallback& callback);
    void DenyJoinRequest(const String& userId, const GroupUserCallback& callback);
    void CancelJoinRequest(const GroupUserCallback& callback);

    void FetchBannedUsers(int32_t startIndex, int32_t count, const GroupUserListCallback& callback);
    void BanUser(const String& userId, const GroupUserCallback& callback);
    void UnbanUser(const String& userId, const GroupUserCallback& callback);

    void SetAttribute(const String& key, const String& value, const GenericCallback& callback);
    void SetAttributes(const StringMap& attributes, const GenericCallback& callback);
    void UpdateName(const String& name, const GenericCallback& callback);
    void UpdateShortName(const String& shortName, const GenericCallback& callback);
    void UpdatePassword(const String& password, const GenericCallback& callback);

    void FetchJoinOptions(const GroupJoinOptionsCallback& callback);
    void UpdateJoinOptions(bool isFreeJoin, bool canInviteToJoin, bool isPasswordProtected,
                           bool canUserRequestMembership, const GenericCallback& callback);
    void GenerateJoinURL(const GroupJoinURLCallback& callback);
    void FetchJoinURL(const GroupJoinURLCallback& callback);

    void FetchRoles(const GroupRolesCallback& callback);
    void UpdateDefaultRole(const String& defaultRole, const GenericCallback& callback);
    void AddRole(const TesselBridge_GroupsGroupRole& role, const String& afterRoleName,
                 const GenericCallback& callback);
    void UpdateRole(const TesselBridge_GroupsGroupRole& role, const GenericCallback& callback);
    void UpdateUserRole(const String& userId, const String& role, const GenericCallback& callback);
    void UpdateUserRole(const String& userId, const String& role, bool allowDemotion, const GenericCallback& callback);
};

/// A group that was fetched together with its details.
class TesselBridge_GroupsDetailedGroup final : public TesselBridge_GroupsGroup {
public:
    using TesselBridge_GroupsGroup::TesselBridge_GroupsGroup;

    TesselBridge_GroupsGroupDetails GetDetails() const;
};

}  // namespace Brask
