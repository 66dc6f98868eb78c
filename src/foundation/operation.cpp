/*
 * Takes an operation from running to one final outcome and calls the handlers waiting for it.
 * Success, Failure and Cancel do nothing once it has ended; otherwise they hand over to End. A
 * handler added afterwards is called at once if the outcome suits it, and dropped if not.
 */
#include "foundation/operation.h"

namespace Brask {

void OperationBase::Success() {
    if (m_outcome == Outcome::Running) End(Outcome::Succeeded, m_onSuccessCallbacks);
}

void OperationBase::Failure(OperationErrorCode code, std::string_view message) {
    Failure(Make<OperationException>(code, message));
}

void OperationBase::Failure(Ref<OperationException> exception) {
    if (m_outcome != Outcome::Running) return;
    m_exception = exception;
    // Must be read before End, which empties the handler list.
    const bool isHandled = m_keepsUnhandledFailure || !m_onFailureCallbacks.empty();
    End(Outcome::Failed, m_onFailureCallbacks);
    if (!isHandled) throw *exception;
}

void OperationBase::Cancel() {
    if (m_outcome == Outcome::Running) End(Outcome::Cancelled, {});
}

void OperationBase::AddSuccessHandler(Action handler) {
    if (m_outcome == Outcome::Running) {
        m_onSuccessCallbacks.push_back(std::move(handler));
    } else if (m_outcome == Outcome::Succeeded) {
        handler();
    }
}

void OperationBase::AddFailureHandler(Action handler) {
    if (m_outcome == Outcome::Running) {
        m_onFailureCallbacks.push_back(std::move(handler));
    } else if (m_outcome != Outcome::Succeeded) {
        handler();
    }
}

void OperationBase::End(Outcome outcome, std::vector<Action> handlers) {
    // Keeps the operation alive until OnCleanUp, even if a handler releases the last other
    // reference.
    const Ref self(this);
    // Set before the handlers run, so one that tries to end the operation again has no effect.
    m_outcome = outcome;
    // Dropped before any is called: handlers hold their owners, which must go free even if one throws.
    m_onSuccessCallbacks.clear();
    m_onFailureCallbacks.clear();
    for (const auto& handler : handlers) handler();
    OnCleanUp();
}

}  // namespace Brask
