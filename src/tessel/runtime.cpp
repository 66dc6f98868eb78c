#include "tessel/runtime.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/net/http.h"
#include "engine/platform/main_thread_queue.h"

namespace Brask::Tessel {
namespace {

constexpr double REQUEST_TIMEOUT_SECONDS = 15;

std::recursive_mutex runtimeLock;
Runtime* running = nullptr;

/// Ends a run that was never told to quit, when the process's state is torn down.
struct QuitAtTearDown {
    ~QuitAtTearDown() { Runtime::Quit(); }
};

}  // namespace

Runtime::Session::Session(Mode mode) {
    if (mode == Mode::Start) Global<QuitAtTearDown>::Get();
    m_lock = std::unique_lock(runtimeLock);
    if (!running && mode == Mode::Start) running = new Runtime();
    m_runtime = running;
}

Runtime::Session::~Session() {
    if (!m_runtime) return;
    // Invalidating waits for the game's running callbacks, which may be calling an entry: do it without the lock.
    const auto retired = std::exchange(m_runtime->m_retired, {});
    m_lock.unlock();
    for (const auto& data : retired) data->Invalidate();
}

Runtime::Runtime() : m_folder(DataFolder() / "tessel"), m_mainThread(Engine::MainThreadQueue::Instance()) {}

Runtime::~Runtime() {
    m_tasks.clear();
    m_fetches.Clear();
    while (!m_services.empty()) m_services.pop_back();  // A service may use those that were made before it.
}

void Runtime::Quit() {
    std::unique_lock lock(runtimeLock);
    if (!running || std::exchange(running->m_isQuitting, true)) return;
    running->m_wake.notify_one();
    std::thread worker = std::move(running->m_worker);
    lock.unlock();
    if (worker.joinable()) worker.join();
    lock.lock();
    delete std::exchange(running, nullptr);
}

void Runtime::Post(Task task, std::chrono::milliseconds delay) {
    if (m_isQuitting) return;
    m_tasks.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
    if (!m_worker.joinable()) m_worker = std::thread(&Runtime::Work, this);
    m_wake.notify_one();
}

void Runtime::Work() {
    std::unique_lock lock(runtimeLock);
    while (!m_isQuitting) {
        if (m_tasks.empty()) {
            m_wake.wait(lock);
        } else if (const auto due = m_tasks.begin()->first; due > std::chrono::steady_clock::now()) {
            m_wake.wait_until(lock, due);
        } else {
            CatchAndLog("SDK worker", m_tasks.extract(m_tasks.begin()).mapped());
        }
    }
}

// The engine's HTTP client belongs to the main thread. It is only handed a ticket, so a request that outlives its run
// finds nothing to call.
void Runtime::Fetch(String url, String body, std::function<void(const HttpAnswer&)> done) {
    const Handle ticket = NewToken();
    m_fetches.Add(ticket, std::move(done));
    m_mainThread->Post([ticket, url = std::move(url), body = std::move(body)] { Send(ticket, url, body); });
}

void Runtime::Send(Handle ticket, const String& url, const String& body) {
    using namespace Engine;
    const auto onEnded = [ticket](const Ref<HttpRequest>& request, const Ref<HttpResponse>& response) {
        OnFetched(ticket, response ? HttpAnswer{response->StatusCode, response->DataAsText()}
                                   : HttpAnswer{.Error = Fail(SdkError::ConnectionError, request->ErrorMessage())});
    };
    try {
        const auto request = Make<HttpRequest>(url, body.IsNull() ? HttpMethod::Get : HttpMethod::Post, onEnded);
        request->Timeout = TimeSpan::FromSeconds(REQUEST_TIMEOUT_SECONDS);
        if (!body.IsNull()) {
            request->SetHeader("Content-Type", "application/json");
            request->RawData.emplace(body.Str().begin(), body.Str().end());
        }
        request->Send();
    } catch (const Error& error) {
        OnFetched(ticket, {.Error = Fail(SdkError::ConnectionError, error.Message())});
    }
}

void Runtime::OnFetched(Handle ticket, HttpAnswer answer) {
    const Session session(Session::Mode::OnlyIfRunning);
    if (auto* done = session ? session->m_fetches.Find(ticket) : nullptr) {
        session->Post([done = std::move(*done), answer = std::move(answer)] { done(answer); });
        session->m_fetches.Remove(ticket);
    }
}

}  // namespace Brask::Tessel
