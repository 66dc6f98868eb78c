#include "tessel/notification_center.h"

#include "core/json.h"
#include "tessel/entry_table.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

Json DescribeFailure(const Failure& failure) {
    if (!failure) return {};
    return {{"code", failure->Code},
            {"reason", failure->Reason},
            {"domain", failure->Domain},
            {"cause", DescribeFailure(failure->Cause)}};
}

}  // namespace

void NotificationCenter::PostResult(String name, const Failure& failure) {
    Json payload{{"result", failure ? "0" : "1"}};
    if (failure) payload["error"] = DescribeFailure(failure);
    m_runtime.Post([this, name = std::move(name), payload = PrintJson(payload)] {
        for (const auto& [token, listener] : m_listeners.ByToken()) {
            const auto* names = m_names.Find(token);
            if (names && names->Contains(name)) listener(name.CStr(), payload.CStr());
        }
    });
}

void NotificationCenter::DisposeListener(Handle listener) {
    Unregister(listener);
    m_listeners.Remove(listener);
}

void AddNotificationEntries(EntryTable& table) {
    using Center = NotificationCenter;
    table.AddFor<Center>(
        TesselBridge_NotificationListener_NotificationListener,
        [](Center& center, auto listener, CallbackData data) { return center.CreateListener({listener, data}); });
    table.AddFor<Center>(TesselBridge_NotificationCenter_registerListener,
                         [](Center& center, Text name, Handle listener) { center.Register(name, listener); });
    table.AddEnding<Center>(TesselBridge_NotificationCenter_unregisterListener,
                            [](Center& center, Handle listener) { center.Unregister(listener); });
    table.AddEnding<Center>(TesselBridge_NotificationListener_Dispose,
                            [](Center& center, Handle listener) { center.DisposeListener(listener); });
}

}  // namespace Brask::Tessel
