#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <typeindex>

#include "core/files.h"
#include "tessel/reply.h"

namespace Brask::Engine {
class MainThreadQueue;
}

namespace Brask::Tessel {

/// How an HTTP request ended.
struct HttpAnswer {
    int Status = 0;  ///< 0 when no answer arrived, which `Error` explains.
    String Body = {};
    Failure Error = {};
};

/// One run of the desktop stand-in for the SDK: its services, and the worker thread from which they call back. It
/// starts with the first entry that needs it and ends at quit; the next such entry starts another.
///
/// One lock guards it all. Entries hold it through a `Session` and the worker holds it for each task, so services are
/// written as if there were one thread.
class Runtime {
public:
    using Task = std::function<void()>;

    /// Access to the runtime for the length of an entry.
    class Session {
    public:
        enum class Mode { Start, OnlyIfRunning };

        explicit Session(Mode mode = Mode::Start);
        ~Session();

        explicit operator bool() const { return m_runtime != nullptr; }
        Runtime* operator->() const { return m_runtime; }

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        Runtime* m_runtime = nullptr;
    };

    Runtime();
    ~Runtime();

    /// Joins the worker and lets go of every callback. What was not answered yet never will be.
    static void Quit();

    /// Made on first use, from a `Runtime&`.
    template <class Service>
    Service& Get() {
        for (const auto& [type, service] : m_services) {
            if (type == typeid(Service)) return *static_cast<Service*>(service.get());
        }
        auto service = std::make_shared<Service>(*this);
        m_services.emplace_back(typeid(Service), service);
        return *service;
    }

    /// Runs `task` on the worker. Tasks without a delay run in order.
    void Post(Task task, std::chrono::milliseconds delay = {});
    /// A GET, or with a body a POST of JSON. `done` runs on the worker, once, however the request ends.
    void Fetch(String url, String body, std::function<void(const HttpAnswer&)> done);
    /// Invalidates a removed listener's data as the entry returns.
    void Retire(std::shared_ptr<HeldData> data) { m_retired.push_back(std::move(data)); }

    /// Where the stand-in keeps its files.
    const Path& Folder() const { return m_folder; }

private:
    static void Send(Handle ticket, const String& url, const String& body);
    static void OnFetched(Handle ticket, HttpAnswer answer);
    void Work();

    Path m_folder;
    std::shared_ptr<Engine::MainThreadQueue> m_mainThread;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> m_services;
    std::multimap<std::chrono::steady_clock::time_point, Task> m_tasks;
    Map<Handle, std::function<void(const HttpAnswer&)>> m_fetches;
    std::vector<std::shared_ptr<HeldData>> m_retired;
    std::condition_variable_any m_wake;
    std::thread m_worker;
    bool m_isQuitting = false;
};

/// The listeners of one kind of event, by the token that the game removes them with.
template <class... Results>
class Listeners {
public:
    explicit Listeners(Runtime& runtime) : m_runtime(runtime) {}

    Handle Add(Reply<Results...> listener) {
        const Handle token = NewToken();
        m_listeners.Add(token, std::move(listener));
        return token;
    }

    /// The listener hears nothing more, not even what it has been told but not yet run.
    void Remove(Handle token) {
        if (const auto* listener = m_listeners.Find(token)) m_runtime.Retire(listener->Data());
        m_listeners.Remove(token);
    }

    const Map<Handle, Reply<Results...>>& ByToken() const { return m_listeners; }
    std::vector<Reply<Results...>> All() const { return m_listeners.Values(); }

private:
    Runtime& m_runtime;
    Map<Handle, Reply<Results...>> m_listeners;
};

}  // namespace Brask::Tessel
