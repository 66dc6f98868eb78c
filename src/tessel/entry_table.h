#pragma once

#include <array>

#include "core/engine_log.h"
#include "tessel/entries.h"
#include "tessel/runtime.h"

namespace Brask::Tessel {

/// The entries that the stand-in provides. Each is written as a lambda without captures, which this turns into the C
/// function of the entry's signature:
///
/// - A `String` result is copied for the caller, and an object (a `Failure` too) gets a new handle.
/// - What the lambda throws is logged; an entry that returns a `Failure` also reports it.
class EntryTable {
public:
    /// An entry that needs no running stand-in. The lambda takes the entry's arguments.
    template <class Result, class... Arguments, class Body>
    void Add(const Entry<Result(Arguments...)>& entry, Body) {
        Store(entry,
              [](Arguments... arguments) noexcept { return Guarded<Result>([&] { return Body()(arguments...); }); });
    }

    /// An entry of a service, which the lambda takes first.
    template <class Service, class Result, class... Arguments, class Body>
    void AddFor(const Entry<Result(Arguments...)>& entry, Body) {
        Add(entry, [](Arguments... arguments) { return Body()(Runtime::Session()->Get<Service>(), arguments...); });
    }

    /// The same for an entry that only ends something, and so must not start the stand-in again after it has quit.
    template <class Service, class... Arguments, class Body>
    void AddEnding(const Entry<void(Arguments...)>& entry, Body) {
        Add(entry, [](Arguments... arguments) {
            if (const Runtime::Session session{Runtime::Session::Mode::OnlyIfRunning}) {
                Body()(session->Get<Service>(), arguments...);
            }
        });
    }

    /// Reads one member of the object behind a handle. Any other handle reads as a default object.
    template <auto Member, class Result>
    void AddGetter(const Entry<Result(Handle)>& entry) {
        Add(entry, [](Handle handle) { return Read(handle, Member); });
    }

    void AddDispose(const Entry<void(Handle)>& entry) {
        Add(entry, [](Handle handle) { Release(handle); });
    }

    void* Find(std::string_view module, std::string_view name) const;

private:
    struct Row {
        const EntryName* Entry = nullptr;
        void* Function = nullptr;
    };

    template <class Signature>
    void Store(const Entry<Signature>& entry, typename Entry<Signature>::Function function) {
        m_rows[static_cast<size_t>(entry.index)] = {&entry, reinterpret_cast<void*>(function)};
    }

    template <class Value, class Class>
    static Value Read(Handle handle, Value Class::* member) {
        const auto object = Resolve(handle).As<Class>();
        return *(object ? object : Make<Class>()).*member;
    }

    template <class Result, class Work>
    static Result Guarded(Work work) {
        using Value = decltype(work());
        try {
            if constexpr (std::is_same_v<Value, String>) {
                return CopyText(work());
            } else if constexpr (IsRef<Value>) {
                return Publish(work());
            } else if constexpr (std::is_same_v<Value, std::vector<Ref<Object>>>) {
                return PublishAll(work());
            } else {
                return static_cast<Result>(work());
            }
        } catch (const std::exception& error) {
            EngineLog::Exception(error, "SDK entry");
            if constexpr (std::is_same_v<Value, Failure>) return Publish(Fail(SdkError::Unexpected, error.what()));
            return Result();
        }
    }

    std::array<Row, ENTRY_COUNT> m_rows;
};

// Each lies with the service that it is about.
void AddBaseEntries(EntryTable& table);
void AddEnvironmentEntries(EntryTable& table);
void AddNetworkEntries(EntryTable& table);
void AddNotificationEntries(EntryTable& table);
void AddIdentityEntries(EntryTable& table);
void AddUnavailableEntries(EntryTable& table);
void AddTrackingEntries(EntryTable& table);
void AddStoreEntries(EntryTable& table);
void AddPromotionEntries(EntryTable& table);
void AddMessagingEntries(EntryTable& table);
void AddFriendsEntries(EntryTable& table);

}  // namespace Brask::Tessel
