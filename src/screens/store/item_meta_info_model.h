#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/timer_models.h"

namespace Brask {

class IServiceContext;
class ITimeProvider;

/// When one stack of an item expires, as texts and as a timer. Times are seconds.
class ItemExpirationMetaInfoModel final : public NamedModelCollection {
public:
    ItemExpirationMetaInfoModel(String modelName, Ref<ITimeProvider> timeProvider);

    void UpdateExpirationTime(int64_t expiresAt, int64_t duration, int64_t now);
    void UpdateExpirationTime(int64_t expiresAt, int64_t now);
    /// An expiry time of 0 or less changes nothing.
    void UpdateExpirationTime(int64_t now);

    bool IsExpired() const { return m_isExpired->AsBool(); }
    const Ref<BoundedTimerModel>& Timer() const { return m_expiresAtAsNumber; }

private:
    Ref<ITimeProvider> m_timeProvider;
    Ref<BoolModel> m_isExpired = Add<BoolModel>("IsExpired", false);
    Ref<StringModel> m_expiresAt = Add<StringModel>("ExpiresAt", "");
    Ref<StringModel> m_expiresIn = Add<StringModel>("ExpiresIn", "");
    Ref<BoundedTimerModel> m_expiresAtAsNumber = Add<BoundedTimerModel>("ExpiresAtAsNumber");
};

/// When an item was granted and last seen, whether it counts as new, and when each of its stacks expires. Times are
/// seconds.
class ItemMetaInfoModel final : public NamedModelCollection {
public:
    ItemMetaInfoModel(IServiceContext& services, String modelName);

    void UpdateTimes(int64_t now, int64_t grantedAt, int64_t seenAt, const std::vector<int64_t>& expiresAt,
                     int64_t expireDuration);
    /// Keeps the expiry duration of the last full update.
    void UpdateTimes(int64_t now, int64_t grantedAt, int64_t seenAt, const std::vector<int64_t>& expiresAt);
    /// Refreshes only the expiry texts.
    void UpdateTimes(int64_t now);

    static bool DetermineIfGranted(int64_t grantedAt) { return grantedAt > 0; }
    /// An item never seen is new, also when it was never granted.
    static bool DetermineIfNew(int64_t seenAt, int64_t grantedAt) { return seenAt <= 0 || seenAt < grantedAt; }
    bool IsNew() const { return m_isNew->AsBool(); }
    const Ref<ListModelCollection>& ExpirationInfo() const { return m_expirationInfo; }

private:
    void UpdateGrantedAndSeen(int64_t grantedAt, int64_t seenAt);
    Ref<ModelBase> NewExpiry(int index, bool withDuration);

    Ref<ITimeProvider> m_timeProvider;
    int64_t m_now = 0;
    int64_t m_expireDuration = 0;
    std::vector<int64_t> m_expiresAt;
    Ref<LongModel> m_grantedAtAsNumber = Add<LongModel>("GrantedAtAsNumber", 0);
    Ref<LongModel> m_seenAtAsNumber = Add<LongModel>("SeenAtAsNumber", 0);
    Ref<BoolModel> m_isGranted = Add<BoolModel>("IsGranted", false);
    Ref<BoolModel> m_isNew = Add<BoolModel>("IsNew", false);
    Ref<StringModel> m_grantedAt = Add<StringModel>("GrantedAt", "");
    Ref<StringModel> m_seenAt = Add<StringModel>("SeenAt", "");
    Ref<ListModelCollection> m_expirationInfo = Add<ListModelCollection>("ExpirationInfo", true);
};

}  // namespace Brask
