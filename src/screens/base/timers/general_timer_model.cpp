/*
 * Orders two entries by a chain of criteria, where a later one counts only if the earlier ones
 * tie.
 */
#include "screens/base/timers/general_timer_model.h"

namespace Brask {

int GeneralTimerModelComparer::Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const {
    if (!y) return -1;
    if (!x) return 1;
    const auto a = x->Cast<IGeneralTimerModel>();
    const auto b = y->Cast<IGeneralTimerModel>();
    if (!b) return -1;
    if (!a) return 1;
    if (a->IsIdle() != b->IsIdle()) return a->IsIdle() ? -1 : 1;
    if (a->IsIdle()) return Brask::Compare(static_cast<int>(a->TimerCategory()), static_cast<int>(b->TimerCategory()));
    // Example: a busy entry with a free finish that ends at 9000 goes before one without that ends
    // at 5000.
    if (a->IsFreeRushAvailable() != b->IsFreeRushAvailable()) return a->IsFreeRushAvailable() ? -1 : 1;
    return Brask::Compare(a->ExpiryTimestamp(), b->ExpiryTimestamp());
}

}  // namespace Brask
