/*
 * Judges player and alliance names by UTF-16 length and by a full match against a pattern, both
 * taken from the shared constants. When those settings are absent, built-in bounds and patterns
 * apply instead, so a name still gets an answer.
 */
#include "services/game/platform/name_validation_service.h"

#include "components/definitions/constants.h"
#include "core/numbers.h"
#include "core/pattern.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {
namespace {

bool IsValid(std::string_view name, int minLength, int maxLength, std::string_view pattern) {
    const int length = ToInt(Utf16Length(name));
    // Both bounds are inclusive: with 3 and 12, names of 3 and of 12 units pass this part.
    return length >= minLength && length <= maxLength && Pattern(pattern).IsFullMatch(name);
}

}  // namespace

bool NameValidationService::IsPlayerNameValid(std::string_view name) const {
    const auto limits = m_constants->NameLimitationsSettings();
    if (!limits) return IsValid(name, 3, 12, "^[a-zA-Z0-9_]+$");
    return IsValid(name, limits->PlayerNameMinLength, limits->PlayerNameMaxLength, limits->PlayerNameRegexPattern);
}

bool NameValidationService::IsAllianceNameValid(std::string_view name) const {
    const auto limits = m_constants->NameLimitationsSettings();
    const NameLengths lengths = AllianceNameLengths();
    return IsValid(name, lengths.Min, lengths.Max, limits ? limits->AllianceNameRegexPattern.View() : "^[A-Z0-9_]+$");
}

NameLengths NameValidationService::AllianceNameLengths() const {
    const auto limits = m_constants->NameLimitationsSettings();
    // Without settings an alliance name must have exactly 4 units: "ABCD" fits, "ABC" does not.
    if (!limits) return {4, 4};
    return {limits->AllianceNameMinLength, limits->AllianceNameMaxLength};
}

}  // namespace Brask
