#include "foundation/automation/taf_brask.h"

#include "core/clock.h"
#include "core/containers.h"
#include "core/global.h"

namespace Brask {
namespace {

std::vector<LoadingPredicates::Listener>& Predicates() {
    return Global<std::vector<LoadingPredicates::Listener>, TAFBrask>::Get();
}

String& PreviousNavState() {
    return Global<String, TAFBrask::Timeout>::Get();
}

}  // namespace

void LoadingPredicates::Add(Listener predicate) const {
    Predicates().push_back(std::move(predicate));
}

void LoadingPredicates::Remove(const Listener& predicate) const {
    RemoveFirst(Predicates(), predicate);
}

Action LoadingPredicates::Subscribe(Listener predicate) const {
    Add(predicate);
    return [predicate] { TAFBrask::IsLoadingInProgress.Remove(predicate); };
}

bool TAFBrask::IsLoadingInProgressGame() {
    return std::ranges::any_of(Predicates(), [](const auto& isLoading) { return isLoading(); });
}

void TAFBrask::Timeout::UpdateTimer() {
    m_endTime = Clock::UtcNow() + m_duration;
}

bool TAFBrask::Timeout::IsTimerFinished() {
    if (m_endTime == DateTime::MinValue()) {
        UpdateTimer();
        return false;
    }
    return Clock::UtcNow() >= m_endTime;
}

bool TAFBrask::TAFWaitUntilLoadingCompleted(Timeout& timeout) {
    if (IsLoadingInProgressGame()) {
        timeout.UpdateTimer();
        return false;
    }
    return timeout.IsTimerFinished();
}

void TAFBrask::BeforeTestStarted() {
    PreviousNavState() = "";
    OnWaitUntilLoadingCompleted.Add(&TAFWaitUntilLoadingCompleted);
}

void TAFBrask::RespondNavStateEnter(const String& stateName) {
    if (PreviousNavState() != stateName) PreviousNavState() = stateName;
}

const String& TAFBrask::PreviousNavStateName() {
    return PreviousNavState();
}

}  // namespace Brask
