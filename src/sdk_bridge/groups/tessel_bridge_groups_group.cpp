#include "sdk_bridge/groups/tessel_bridge_groups_group.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

template <>
struct Marshaller<TesselBridge_GroupsGroupRole> {
    static TesselBridge_GroupsGroupRole From(const Tessel::TesselBridge_GroupsGroupRoleImpl& native, MarshalType type) {
        const NativeReader read{type};
        return {read(native.maxICanBan),    read(native.maxICanKick), read(native.maxICanPromote),
                read(native.maxICanDemote), read(native.name),        FromNative<StringList>(native.activities, type),
                native.obsoleted != 0};
    }

    static Tessel::TesselBridge_GroupsGroupRoleImpl To(const TesselBridge_GroupsGroupRole& role) {
        return {Lend(role.maxICanBan),
                Lend(role.maxICanKick),
                Lend(role.maxICanPromote),
                Lend(role.maxICanDemote),
                Lend(role.name),
                MarshalUtility::ConvertArrayToPtr(role.activities),
                role.obsoleted};
    }
};

template <>
struct Marshaller<TesselBridge_GroupsGroupUser> {
    static TesselBridge_GroupsGroupUser From(const Tessel::NativeGroupUser& native, MarshalType type) {
        const NativeReader read{type};
        return {read(native.userId), read(native.invitedBy), read(native.hublineId), native.timestamp,
                read(native.role)};
    }
};

template <>
struct Marshaller<TesselBridge_GroupsGroupDetails> {
    static TesselBridge_GroupsGroupDetails From(const Tessel::TesselBridge_GroupsGroupDetailsImpl& native,
                                                MarshalType type) {
        const NativeReader read{type};
        TesselBridge_GroupsGroupDetails details{
            .creator = native.creator,
            .dateCreated = native.dateCreated,
            .size = native.size,
            .maxSize = native.maxSize,
            .lastAccessDate = native.lastAccessDate,
            .groupTypeId = read(native.groupTypeId),
            .attributes = {},
            .roles = FromNative<std::vector<TesselBridge_GroupsGroupRole>>(native.rolesArray, type),
            .hasOverridenJoinOptions = native.hasOverriddenJoinOptions != 0,
            .isFreeJoin = native.isFreeJoin != 0,
            .canInviteToJoin = native.canInviteToJoin != 0,
            .isPasswordProtected = native.isPasswordProtected != 0,
            .canUserRequestMembership = native.canUserRequestMembership != 0,
            .shortName = read(native.shortName),
            .inviteURLKey = read(native.inviteURLKey),
        };
        // Last, because a bad map throws, and by now everything else has been released.
        details.attributes = FromNative<StringMap>(native.attributes, type);
        return details;
    }
};

namespace {

/// The SDK reports the join options as four separate flags.
Delegate<void(const Ref<TesselBridge_GroupsGroup>&, bool, bool, bool, bool, const Ref<TesselBridge_Error>&)> FromFlags(
    const GroupJoinOptionsCallback& callback) {
    return [callback](const Ref<TesselBridge_GroupsGroup>& group, bool isFreeJoin, bool canInviteUser,
                      bool isPwdProtected, bool canUserRequestMembership, const Ref<TesselBridge_Error>& error) {
        callback(group, {isFreeJoin, canInviteUser, isPwdProtected, canUserRequestMembership}, error);
    };
}

}  // namespace

TesselBridge_GroupsGroup::TesselBridge_GroupsGroup(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_GroupsGroup_Dispose) {}

String TesselBridge_GroupsGroup::GetGroupId() const {
    return Call<String>(TesselBridge_Group_getGroupId, *this);
}

String TesselBridge_GroupsGroup::GetGroupName() const {
    return Call<String>(TesselBridge_Group_getGroupName, *this);
}

String TesselBridge_GroupsGroup::GetRole() const {
    return Call<String>(TesselBridge_Group_getRole, *this);
}

void TesselBridge_GroupsGroup::FetchDetails(const GroupDetailsCallback& callback) {
    Call(TesselBridge_Group_fetchDetails, *this, callback);
}

void TesselBridge_GroupsGroup::Remove(const GenericCallback& callback) {
    Call(TesselBridge_Group_remove, *this, callback);
}

void TesselBridge_GroupsGroup::FetchMembers(int32_t startIndex, int32_t count, const GroupUserListCallback& callback) {
    Call(TesselBridge_Group_fetchMembers, *this, startIndex, count, callback);
}

void TesselBridge_GroupsGroup::FetchMembersWithDetails(int32_t startIndex, int32_t count,
                                                       const GroupDetailsUserListCallback& callback) {
    Call(TesselBridge_Group_fetchMembersWithDetails, *this, startIndex, count, callback);
}

void TesselBridge_GroupsGroup::Join(const String& password, const String& inviteUrlKey,
                                    const GroupJoinCallback& callback) {
    Call(TesselBridge_Group_join, *this, password, inviteUrlKey, callback);
}

void TesselBridge_GroupsGroup::Leave(const GroupUserCallback& callback) {
    Call(TesselBridge_Group_leave, *this, callback);
}

void TesselBridge_GroupsGroup::AddUser(const String& userId, const String& password,
                                       const GroupJoinCallback& callback) {
    Call(TesselBridge_Group_addUser, *this, userId, password, callback);
}

void TesselBridge_GroupsGroup::RemoveUser(const String& userId, const GroupUserCallback& callback) {
    Call(TesselBridge_Group_removeUser, *this, userId, callback);
}

void TesselBridge_GroupsGroup::InviteUser(const String& userId, const GroupUserCallback& callback) {
    Call(TesselBridge_Group_inviteUser, *this, userId, callback);
}

void TesselBridge_GroupsGroup::InviteUsers(const StringList& userIds, const GroupUserBatchCallback& callback) {
    Call(TesselBridge_Group_inviteUsers, *this, userIds, callback);
}

void TesselBridge_GroupsGroup::FetchInvitations(int32_t startIndex, int32_t count,
                                                const GroupUserListCallback& callback) {
    Call(TesselBridge_Group_fetchInvitations, *this, startIndex, count, callback);
}

void TesselBridge_GroupsGroup::CancelInvitation(const String& userId, const GroupUserCallback& callback) {
    Call(TesselBridge_Group_cancelInvitation, *this, userId, callback);
}

void TesselBridge_GroupsGroup::FetchJoinRequests(int32_t startIndex, int32_t count,
                                                 const GroupUserListCallback& callback) {
    Call(TesselBridge_Group_fetchJoinRequests, *this, startIndex, count, callback);
}

void TesselBridge_GroupsGroup::ApproveJoinRequest(const String& userId, const GroupUserCallback& callback) {
    Call(TesselBridge_Group_approveJoinRequest, *this, userId, callback);
}

void TesselBridge_GroupsGroup::DenyJoinRequest(const String& userId, const GroupUserCallback& callback) {
    Call(TesselBridge_Group_denyJoinRequest, *this, userId, callback);
}

void TesselBridge_GroupsGroup::CancelJoinRequest(const GroupUserCallback& callback) {
    Call(TesselBridge_Group_cancelJoinRequest, *this, callback);
}

void TesselBridge_GroupsGroup::FetchBannedUsers(int32_t startIndex, int32_t count,
                                                const GroupUserListCallback& callback) {
    Call(TesselBridge_Group_fetchBannedUsers, *this, startIndex, count, callback);
}

void TesselBridge_GroupsGroup::BanUser(const String& userId, const GroupUserCallback& callback) {
    Call(TesselBridge_Group_banUser, *this, userId, callback);
}

void TesselBridge_GroupsGroup::UnbanUser(const String& userId, const GroupUserCallback& callback) {
    Call(TesselBridge_Group_unbanUser, *this, userId, callback);
}

void TesselBridge_GroupsGroup::SetAttribute(const String& key, const String& value, const GenericCallback& callback) {
    Call(TesselBridge_Group_setAttribute, *this, key, value, callback);
}

void TesselBridge_GroupsGroup::SetAttributes(const StringMap& attributes, const GenericCallback& callback) {
    Call(TesselBridge_Group_setAttributes, *this, attributes, callback);
}

void TesselBridge_GroupsGroup::UpdateName(const String& name, const GenericCallback& callback) {
    Call(TesselBridge_Group_updateName, *this, name, callback);
}

void TesselBridge_GroupsGroup::UpdateShortName(const String& shortName, const GenericCallback& callback) {
    Call(TesselBridge_Group_updateShortName, *this, shortName, callback);
}

void TesselBridge_GroupsGroup::UpdatePassword(const String& password, const GenericCallback& callback) {
    Call(TesselBridge_Group_updatePassword, *this, password, callback);
}

void TesselBridge_GroupsGroup::FetchJoinOptions(const GroupJoinOptionsCallback& callback) {
    Call(TesselBridge_Group_fetchJoinOptions, *this, FromFlags(callback));
}

void TesselBridge_GroupsGroup::UpdateJoinOptions(bool isFreeJoin, bool canInviteToJoin, bool isPasswordProtected,
                                                 bool canUserRequestMembership, const GenericCallback& callback) {
    Call(TesselBridge_Group_updateJoinOptions, *this, isFreeJoin, canInviteToJoin, isPasswordProtected,
         canUserRequestMembership, callback);
}

void TesselBridge_GroupsGroup::GenerateJoinURL(const GroupJoinURLCallback& callback) {
    Call(TesselBridge_Group_generateJoinURL, *this, callback);
}

void TesselBridge_GroupsGroup::FetchJoinURL(const GroupJoinURLCallback& callback) {
    Call(TesselBridge_Group_fetchJoinURL, *this, callback);
}

void TesselBridge_GroupsGroup::FetchRoles(const GroupRolesCallback& callback) {
    Call(TesselBridge_Group_fetchRoles, *this, callback);
}

void TesselBridge_GroupsGroup::UpdateDefaultRole(const String& defaultRole, const GenericCallback& callback) {
    Call(TesselBridge_Group_updateDefaultRole, *this, defaultRole, callback);
}

void TesselBridge_GroupsGroup::AddRole(const TesselBridge_GroupsGroupRole& role, const String& afterRoleName,
                                       const GenericCallback& callback) {
    Call(TesselBridge_Group_addRole, *this, role, afterRoleName, callback);
}

void TesselBridge_GroupsGroup::UpdateRole(const TesselBridge_GroupsGroupRole& role, const GenericCallback& callback) {
    Call(TesselBridge_Group_updateRole, *this, role, callback);
}

void TesselBridge_GroupsGroup::UpdateUserRole(const String& userId, const String& role,
                                              const GenericCallback& callback) {
    Call(TesselBridge_Group_updateUserRole, *this, userId, role, /*allowDemotion=*/false, callback);
}

void TesselBridge_GroupsGroup::UpdateUserRole(const String& userId, const String& role, bool allowDemotion,
                                              const GenericCallback& callback) {
    Call(TesselBridge_Group_updateUserRole, *this, userId, role, allowDemotion, callback);
}

TesselBridge_GroupsGroupDetails TesselBridge_GroupsDetailedGroup::GetDetails() const {
    return Call<TesselBridge_GroupsGroupDetails>(TesselBridge_DetailedGroup_getDetails, *this);
}

}  // namespace Brask
