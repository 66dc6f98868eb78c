/*
 * Keeps one global list of loading predicates and tells whether any of them answers true.
 */
#include "devtools/scenarios/taf_brask.h"

#include "core/containers.h"
#include "core/global.h"

namespace Brask {
namespace {

// LoadingPredicates has no data of its own, which is why its const methods can change the list.
std::vector<LoadingPredicates::Listener>& Predicates() {
    return Global<std::vector<LoadingPredicates::Listener>, TAFBrask>::Get();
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

// An empty list gives false.
bool TAFBrask::IsLoadingInProgressGame() {
    return std::ranges::any_of(Predicates(), [](const auto& isLoading) { return isLoading(); });
}

}  // namespace Brask
