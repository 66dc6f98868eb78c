#pragma once

#include "core/engine_log.h"
#include "foundation/service_context.h"
#include "server_api/callbacks.h"

// What the request services use to make sure that nobody waits for ever.

namespace Brask {

/// A failure callback that tells the player that the network is down, as if there were none, and then runs `callback`.
RequestCallback ReportFailure(IServiceProvider& services, RequestCallback callback);

/// The callers that wait for one record. They are answered in order, once; what one throws is logged.
template <class Record>
class Waiters {
public:
    void Add(AnswerCallback<Record> onSuccess, Action onError) { m_waiters.push_back({onSuccess, onError}); }

    void Serve(const Ref<Record>& record) {
        for (const Waiter& waiter : std::exchange(m_waiters, {})) {
            CatchAndLog("a request's callback", [&] { waiter.SuccessCallback(record); });
        }
    }
    void Fail() {
        for (const Waiter& waiter : std::exchange(m_waiters, {})) {
            CatchAndLog("a request's error callback", waiter.ErrorCallback);
        }
    }

private:
    struct Waiter {
        AnswerCallback<Record> SuccessCallback;
        Action ErrorCallback;
    };

    std::vector<Waiter> m_waiters;
};

/// Sends requests that end in exactly one of two callbacks.
///
/// The HTTP layer lets go of some requests without calling back: at a pause, in maintenance, on an unreadable answer.
/// `FailDroppedRequests` notices that their handlers are gone.
class RequestWatch final : public Object {
public:
    explicit RequestWatch(IServiceProvider& services) : m_services(&services) {}

    /// Calls an HTTP operation of an endpoint with `args`.
    template <class Operation, class... Args>
    void Call(const Operation& operation, typename Operation::Callback onAnswer, Action onError, const Args&... args) {
        const auto services = m_services.Lock();
        const auto outcome = Make<Outcome>(std::move(onError));
        const auto succeed = [outcome, onAnswer](const auto& answer) {
            outcome->OnError = nullptr;
            onAnswer(answer);
        };
        const RequestCallback fail = [outcome](const Ref<Engine::HttpRequest>&) { outcome->Fail(); };
        operation(*services, args..., succeed, fail, ReportFailure(*services, fail));
        m_outcomes.push_back(outcome);
    }

    /// To be called every frame.
    void FailDroppedRequests();
    /// Stops watching. Answers that still arrive reach their callbacks.
    void Clear() { m_outcomes.clear(); }

private:
    /// Shared by the handlers of one request.
    struct Outcome final : Object {
        explicit Outcome(Action onError) : OnError(std::move(onError)) {}
        void Fail() { std::exchange(OnError, nullptr)(); }

        Action OnError;
    };

    WeakRef<IServiceProvider> m_services;
    std::vector<Ref<Outcome>> m_outcomes;
};

}  // namespace Brask
