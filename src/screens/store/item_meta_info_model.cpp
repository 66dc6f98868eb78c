/*
 * Turns raw grant, seen and expiry times into bindable numbers, clock texts, flags and one timer
 * entry per expiry. The longer updates first settle the granted and seen values, then store the
 * expiry list and current time in members, and finally bring the list of entries in line. The
 * callbacks that refresh or create entries read those members, so they must be set before
 * SetRange. Shorter overloads reuse what an earlier update stored.
 */
#include "screens/store/item_meta_info_model.h"

#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"

namespace Brask {

namespace {

// The clock renders 32-bit seconds.
String TimeText(const ITimeProvider& clock, int64_t seconds) {
    return clock.TimeString(ToInt(seconds));
}

}  // namespace

ItemExpirationMetaInfoModel::ItemExpirationMetaInfoModel(String modelName, Ref<ITimeProvider> timeProvider)
    : NamedModelCollection(std::move(modelName)), m_timeProvider(std::move(timeProvider)) {}

void ItemExpirationMetaInfoModel::UpdateExpirationTime(int64_t expiresAt, int64_t duration, int64_t now) {
    // The timer is rewritten only when its end or duration differs. This has to come before the
    // text refresh, which reads the end time back from the timer.
    if (m_expiresAtAsNumber->EndTimestamp() != expiresAt || m_expiresAtAsNumber->Duration() != duration) {
        m_expiresAtAsNumber->SetByEndTimeAndDuration(expiresAt, duration);
    }
    UpdateExpirationTime(now);
}

void ItemExpirationMetaInfoModel::UpdateExpirationTime(int64_t expiresAt, int64_t now) {
    if (m_expiresAtAsNumber->EndTimestamp() != expiresAt) {
        m_expiresAtAsNumber->SetByEndTimeAndDuration(expiresAt, m_expiresAtAsNumber->Duration());
    }
    UpdateExpirationTime(now);
}

void ItemExpirationMetaInfoModel::UpdateExpirationTime(int64_t now) {
    const int64_t end = m_expiresAtAsNumber->EndTimestamp();
    if (end <= 0) return;
    // Time left never drops below 0: an end of 1000 leaves 60 at 940, and 0 at both 1000 and 1010,
    // which counts as expired.
    const int64_t left = std::max<int64_t>(0, WrappingSubtract(end, now));
    m_expiresAt->SetValue(TimeText(*m_timeProvider, end));
    m_expiresIn->SetValue(TimeText(*m_timeProvider, left));
    if (m_isExpired->AsBool() != (left == 0)) m_isExpired->SetValue(left == 0);
}

ItemMetaInfoModel::ItemMetaInfoModel(IServiceContext& services, String modelName)
    : NamedModelCollection(std::move(modelName)), m_timeProvider(services.GetProvider<ITimeProvider>()) {}

void ItemMetaInfoModel::UpdateGrantedAndSeen(int64_t grantedAt, int64_t seenAt) {
    // Each text is formatted again only when SetValue returns true for its number.
    if (m_grantedAtAsNumber->SetValue(grantedAt)) m_grantedAt->SetValue(TimeText(*m_timeProvider, grantedAt));
    if (m_isGranted->AsBool() != DetermineIfGranted(grantedAt)) m_isGranted->SetValue(DetermineIfGranted(grantedAt));
    if (m_seenAtAsNumber->SetValue(seenAt)) m_seenAt->SetValue(TimeText(*m_timeProvider, seenAt));
    // Seen at 50 and granted at 80 counts as new again; seen at 80 does not.
    const bool isNew = DetermineIfNew(seenAt, grantedAt);
    if (m_isNew->AsBool() != isNew) m_isNew->SetValue(isNew);
}

Ref<ModelBase> ItemMetaInfoModel::NewExpiry(int index, bool withDuration) {
    auto expiry = Make<ItemExpirationMetaInfoModel>("Expiry", m_timeProvider);
    const int64_t expiresAt = At(m_expiresAt, index);
    // A new entry has no earlier duration to keep, so the stored one can be passed along.
    if (withDuration) {
        expiry->UpdateExpirationTime(expiresAt, m_expireDuration, m_now);
    } else {
        expiry->UpdateExpirationTime(expiresAt, m_now);
    }
    return expiry;
}

void ItemMetaInfoModel::UpdateTimes(int64_t now, int64_t grantedAt, int64_t seenAt,
                                    const std::vector<int64_t>& expiresAt, int64_t expireDuration) {
    UpdateGrantedAndSeen(grantedAt, seenAt);
    m_expiresAt = expiresAt;
    m_now = now;
    m_expireDuration = expireDuration;
    m_expirationInfo->SetRange<ItemExpirationMetaInfoModel>(
        CountOf(m_expiresAt),
        [&](const Ref<ItemExpirationMetaInfoModel>& entry, int i) {
            entry->UpdateExpirationTime(At(m_expiresAt, i), m_expireDuration, m_now);
        },
        [&](int i) { return NewExpiry(i, true); });
}

void ItemMetaInfoModel::UpdateTimes(int64_t now, int64_t grantedAt, int64_t seenAt,
                                    const std::vector<int64_t>& expiresAt) {
    UpdateGrantedAndSeen(grantedAt, seenAt);
    // m_expireDuration is left as it was, so entries created below get the one from the last full
    // update.
    m_expiresAt = expiresAt;
    m_now = now;
    m_expirationInfo->SetRange<ItemExpirationMetaInfoModel>(
        CountOf(m_expiresAt),
        [&](const Ref<ItemExpirationMetaInfoModel>& entry, int i) {
            entry->UpdateExpirationTime(At(m_expiresAt, i), m_now);
        },
        [&](int i) { return NewExpiry(i, true); });
}

void ItemMetaInfoModel::UpdateTimes(int64_t now) {
    // The stored expiry list is unchanged, so existing entries only recompute their texts and
    // expired flag against the new time.
    m_now = now;
    m_expirationInfo->SetRange<ItemExpirationMetaInfoModel>(
        CountOf(m_expiresAt),
        [&](const Ref<ItemExpirationMetaInfoModel>& entry, int) { entry->UpdateExpirationTime(m_now); },
        [&](int i) { return NewExpiry(i, true); });
}

}  // namespace Brask
