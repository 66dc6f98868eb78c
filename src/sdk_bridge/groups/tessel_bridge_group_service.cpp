#include "sdk_bridge/groups/tessel_bridge_group_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

template <>
struct Marshaller<TesselBridge_GroupSearchRequest> {
    static Tessel::NativeGroupSearchRequest To(const TesselBridge_GroupSearchRequest& request) {
        return {static_cast<int32_t>(request.mode),
                Lend(request.typeId),
                Lend(request.partialName),
                request.excludeFull,
                Lend(request.sortByAttributeName),
                request.sortAscending,
                MarshalUtility::ConvertArrayToPtr(request.attributeFilters.QueryParamValues())};
    }
};

template <>
struct Marshaller<TesselBridge_GroupCreateParams> {
    static Tessel::NativeGroupCreateParams To(const TesselBridge_GroupCreateParams& params) {
        const auto& options = params.JoinOptions();
        return {Lend(params.name),
                Lend(params.shortName),
                Lend(params.groupType),
                Lend(params.password),
                params.HasJoinOptions(),
                options.isFreeJoin,
                options.canInviteToJoin,
                options.isPasswordProtected,
                options.canUserRequestMembership,
                MarshalUtility::ConvertDictionaryToMap(params.Attributes)};
    }
};

template <>
struct Marshaller<TesselBridge_GroupRecommendationsRequest> {
    static Tessel::NativeGroupRecommendationsRequest To(const TesselBridge_GroupRecommendationsRequest& request) {
        return {Lend(request.groupTypeId), Lend(request.mode), Lend(request.orderBy), Lend(request.orderDir),
                Lend(request.recommendationModel)};
    }
};

void TesselBridge_GroupService::FetchGroupById(const String& groupId, const GroupDetailsCallback& callback) {
    Call(TesselBridge_GroupService_fetchGroupById, groupId, callback);
}

void TesselBridge_GroupService::FetchUserGroups(int32_t startIndex, int32_t count, const GroupListCallback& callback) {
    Call(TesselBridge_GroupService_fetchUserGroups, String(""), startIndex, count, callback);
}

void TesselBridge_GroupService::FetchUserGroups(const String& typeId, int32_t startIndex, int32_t count,
                                                const GroupListCallback& callback) {
    Call(TesselBridge_GroupService_fetchUserGroups, typeId, startIndex, count, callback);
}

void TesselBridge_GroupService::FetchUserInvitations(int32_t startIndex, int32_t count,
                                                     const DetailedGroupListCallback& callback) {
    Call(TesselBridge_GroupService_fetchUserInvitations, startIndex, count, callback);
}

void TesselBridge_GroupService::FetchUserJoinRequests(int32_t startIndex, int32_t count,
                                                      const DetailedGroupListCallback& callback) {
    Call(TesselBridge_GroupService_fetchUserJoinRequests, startIndex, count, callback);
}

void TesselBridge_GroupService::SearchGroup(const TesselBridge_GroupSearchRequest& request, int32_t startIndex,
                                            int32_t count, const DetailedGroupListCallback& callback) {
    Call(TesselBridge_GroupService_searchGroup, request, startIndex, count, callback);
}

void TesselBridge_GroupService::CreateGroup(const String& name, const String& shortName, const String& typeId,
                                            const String& password, const GroupCreationCallback& callback) {
    Call(TesselBridge_GroupService_createGroup, name, shortName, typeId, password, callback);
}

void TesselBridge_GroupService::CreateGroup(const TesselBridge_GroupCreateParams& createParams,
                                            const GroupCreationCallback& callback) {
    Call(TesselBridge_GroupService_createGroupWithParams, createParams, callback);
}

void TesselBridge_GroupService::FetchGroupRecommendations(const TesselBridge_GroupRecommendationsRequest& request,
                                                          const GroupRecommendationsCallback& callback) {
    Call(TesselBridge_GroupService_fetchGroupRecommendations, request, callback);
}

void TesselBridge_GroupService::HideGroupRecommendation(const String& groupId,
                                                        const GroupRecommendationsCallback& callback) {
    Call(TesselBridge_GroupService_hideGroupRecommendation, groupId, callback);
}

}  // namespace Brask
