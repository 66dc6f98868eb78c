/*
 * Opens, closes and tracks views through actions that were bound when the view was requested. A
 * record is made on subscribing, becomes ready at the first message, and outlives a lost socket so
 * that Reconnect can run the same actions again. Failures during an action reach the view through
 * the shared failure event, which its listener joins just for the length of that call. Closing a
 * view also lowers the counts that it holds on entities, leaving entries at 0 for a later sweep to
 * find.
 */
#include "network/view/subscription_details.h"

#include <algorithm>

#include "core/global.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/unique_int_generator.h"
#include "network/view/subscription_count_data.h"
#include "network/view/view_service_debug.h"

namespace Brask {

namespace {

struct ViewSerials {
    UniqueIntGenerator Next;
};

}  // namespace

int SubscriptionEntry::NextSerial() {
    return Global<ViewSerials>::Get().Next.Next();
}

SubscriptionDetails::SubscriptionDetails(IServiceContext& services, IViewService::OperationFailedEvent& operationFailed)
    : m_services(&services), m_operationFailed(operationFailed) {}

bool SubscriptionDetails::IsSubscriptionReady(std::string_view id) const {
    const auto entry = GetEntry(id);
    return entry && entry->IsReady;
}

bool SubscriptionDetails::AllSubscriptionsReady() const {
    return std::all_of(m_subscriptionDetails.begin(), m_subscriptionDetails.end(),
                       [](const auto& each) { return each.second->IsReady; });
}

// The record is added before the action runs, so the view is already known during the call. A
// socket that is down raises the failure event instead of throwing: the result is still true, and
// the record waits for Reconnect.
bool SubscriptionDetails::Subscribe(const String& descriptor, const String& id, SubscriptionActions actions) {
    if (IsSubscribed(id)) return false;
    const auto entry = Make<SubscriptionEntry>();
    entry->SubscriptionId = id;
    entry->Descriptor = descriptor;
    entry->Actions = std::move(actions);
    m_subscriptionDetails.Add(id, entry);
    try {
        Subscribe(*entry);
    } catch (const ArgumentError&) {
        // No frame can carry it, so it would fail every reconnect as well.
        m_subscriptionDetails.Remove(id);
        throw;
    }
    return true;
}

void SubscriptionDetails::Reconnect() {
    for (const auto& entry : m_subscriptionDetails.Values()) Subscribe(*entry);
}

void SubscriptionDetails::Unsubscribe(const String& id) {
    const auto entry = GetEntry(id);
    if (!entry) return;
    Unsubscribe(*entry);
    m_subscriptionDetails.Remove(id);
}

// Without removal the records stay, closed and marked ready, for Reconnect to open again.
void SubscriptionDetails::UnsubscribeAll(bool removeSubscriptions) {
    for (const auto& entry : m_subscriptionDetails.Values()) Unsubscribe(*entry);
    if (removeSubscriptions) ClearAll();
}

std::vector<String> SubscriptionDetails::RemoveSubscriptionsOfType(std::string_view descriptor) {
    std::vector<String> ids;
    // The ids are gathered first, since removing from the map inside this loop would disturb the
    // iteration.
    for (const auto& [id, entry] : m_subscriptionDetails) {
        if (entry->Descriptor == descriptor) ids.push_back(id);
    }
    for (const String& id : ids) m_subscriptionDetails.Remove(id);
    return ids;
}

void SubscriptionDetails::OnMessageReceived(std::string_view id) {
    if (const auto entry = GetEntry(id)) entry->IsReady = true;
    OnConfirmationMessageReceived(id);
}

void SubscriptionDetails::OnConfirmationMessageReceived(std::string_view id) {
    const auto entry = GetEntry(id);
    if (!entry) return;
    // The flag is set before the callback runs and is not reset on resubscribing, so later
    // messages and reconnects skip it.
    if (!std::exchange(entry->InitialSubscriptionCallbackCalled, true)) entry->Actions.OnSubscriptionEstablished();
    ViewServiceDebug::Instance().OnMessageReceived(entry->Descriptor, entry->SubscriptionId, nullptr);
}

void SubscriptionDetails::Subscribe(SubscriptionEntry& entry) {
    entry.IsReady = false;
    CallWithFailedCallback(entry, entry.Actions.Subscribe);
    // The view's parameters are bound into its actions, so the sink hears of none.
    ViewServiceDebug::Instance().OnSubscribe(entry.Descriptor, entry.SubscriptionId, {});
}

void SubscriptionDetails::Unsubscribe(SubscriptionEntry& entry) {
    CallWithFailedCallback(entry, entry.Actions.Unsubscribe);
    ReleaseCounts(entry);
    // A closed record awaits no message; left unready, it would hold up AllSubscriptionsReady.
    entry.IsReady = true;
    ViewServiceDebug::Instance().OnUnsubscribe(entry.Descriptor, entry.SubscriptionId, {});
}

void SubscriptionDetails::CallWithFailedCallback(const SubscriptionEntry& entry,
                                                 const Delegate<void(const String&)>& operation) {
    const Action unregister = m_operationFailed.Subscribe(entry.Actions.OnSubscriptionOperationFailed);
    try {
        operation(entry.SubscriptionId);
    } catch (...) {
        unregister();
        throw;
    }
    unregister();
}

// A view is unsubscribed seldom, and its entities are those that hold its counts.
void SubscriptionDetails::ReleaseCounts(SubscriptionEntry& entry) {
    const auto entities = m_services->EntityManager();
    const auto isOfView = [&](const ViewDataType& each) { return each.View == entry.Serial; };
    for (const auto& entity : entities->GetEntitiesWithData<SubscriptionCountData>()) {
        // Checked through Current first, so that entities without a count of this view are not
        // modified.
        if (!std::ranges::any_of(entity->Current<SubscriptionCountData>()->ViewCounts, isOfView)) continue;
        const auto counts = entity->Modify<SubscriptionCountData>();
        auto& held = counts->ViewCounts;
        for (const ViewDataType* each = held.begin(); each != held.end();) {
            if (!isOfView(*each)) {
                ++each;
                continue;
            }
            // The entry stays even at 0. With counts {7: 2, 9: 1} and a view that holds both, {7:
            // 1, 9: 0} remains, and the sweep can then drop type 9 alone.
            if (int* count = counts->SubscriptionCounts.Find(each->TypeId)) --*count;
            // Erasing moves the next element into this place, so the pointer does not advance.
            held.erase(each);
        }
    }
    entry.EntityCount = 0;
}

}  // namespace Brask
