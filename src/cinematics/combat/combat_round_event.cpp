/*
 * Registers the fields of round events and descriptions by name, and puts descriptions in order.
 * CompareTo settles identity and null before it reads any field, then stops at the first field
 * that differs. Two small helpers reduce the field comparisons they handle to -1, 0 or 1.
 */
#include "cinematics/combat/combat_round_event.h"

#include <compare>

namespace Brask {

namespace {

int Order(auto left, auto right) {
    const auto order = left <=> right;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

/// Ordinal, a null text before any other.
int CompareText(const String& left, const String& right) {
    // With a null on either side only presence is compared: null against a text is Order(false,
    // true), so -1, and two nulls give 0.
    if (left.IsNull() || right.IsNull()) return Order(!left.IsNull(), !right.IsNull());
    // Only the sign of compare is kept, as its size carries no meaning: -5 becomes -1.
    return Order(std::string_view(left).compare(std::string_view(right)), 0);
}

}  // namespace

void CombatRoundEventDescription::Describe(Fields<CombatRoundEventDescription>& fields) {
    fields.Add("SubjectAmount", &CombatRoundEventDescription::SubjectAmount)
        .Add("SubjectTemplate", &CombatRoundEventDescription::SubjectTemplate)
        .Add("OtherTemplate", &CombatRoundEventDescription::OtherTemplate)
        .Add("Verb", &CombatRoundEventDescription::Verb)
        .Add("SubjectFaction", &CombatRoundEventDescription::SubjectFaction)
        .Add("OtherFaction", &CombatRoundEventDescription::OtherFaction)
        .Add("Weight", &CombatRoundEventDescription::Weight);
}

int CombatRoundEventDescription::CompareTo(const CombatRoundEventDescription* other) const {
    if (other == this) return 0;
    if (!other) return 1;
    if (const auto order = std::partial_order(SubjectAmount, other->SubjectAmount); order != 0) return order < 0 ? -1 : 1;
    if (Verb != other->Verb) return Order(Verb, other->Verb);
    for (const auto& [left, right] : {std::pair{&SubjectTemplate, &other->SubjectTemplate},
                                      std::pair{&OtherTemplate, &other->OtherTemplate},
                                      std::pair{&SubjectFaction, &other->SubjectFaction},
                                      std::pair{&OtherFaction, &other->OtherFaction}}) {
        if (const int order = CompareText(*left, *right)) return order;
    }
    return 0;
}

// PreviousState and ResultingState are not registered as fields.
void CombatRoundEvent::Describe(Fields<CombatRoundEvent>& fields) {
    fields.Add("Time", &CombatRoundEvent::Time).Add("Description", &CombatRoundEvent::Description);
}

}  // namespace Brask
