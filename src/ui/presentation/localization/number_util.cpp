/*
 * Shortens numbers by dividing them by a unit and adding that unit's translated suffix. Each
 * function tests its thresholds from the largest down, so the first match picks the unit and the
 * number of decimals. The truncating functions stop at a fixed largest value and write small
 * numbers in full.
 */
#include "ui/presentation/localization/number_util.h"

#include "contracts/ui/i_localization_manager.h"
#include "core/numbers.h"

namespace Brask {
namespace {

struct Unit {
    double Size;
    std::string_view SuffixId;
};

constexpr Unit Thousand{1e3, "txt_count_thousand"};
constexpr Unit Million{1e6, "txt_count_million"};
constexpr Unit Billion{1e9, "txt_count_billion"};

String WithSuffix(const Value& number, std::string_view pattern, const Unit& unit, const ILocalizationManager& loc) {
    return FormatValue(number, pattern, loc.CurrentCultureInfo()) + loc.Translate(unit.SuffixId);
}

/// The value in a unit, cut off after so many decimals, so that it never shows more than there is.
String CutOff(double value, const Unit& unit, int decimals, const ILocalizationManager& loc) {
    // Indexed by the number of decimals, which must therefore be 0 to 2.
    static constexpr std::string_view Patterns[] = {"#,0", "#,0.0", "#,0.00"};
    const double scale = std::pow(10.0, decimals);
    // 1,239,999 in millions with two decimals: divided by 10,000 and floored it is 123, which
    // gives 1.23. Plain rounding would show 1.24.
    return WithSuffix(std::floor(value / (unit.Size / scale)) / scale, Patterns[decimals], unit, loc);
}

String InFull(double value, const ILocalizationManager& loc) {
    // NaN fails this comparison, as it does every threshold above, and so also gives "0".
    return value > 0 ? FormatValue(value, "#,0", loc.CurrentCultureInfo()) : "0";
}

}  // namespace

String NumberUtil::ToKNotation(float number, const ILocalizationManager& locService) {
    for (const Unit& unit : {Million, Thousand}) {
        const auto size = static_cast<float>(unit.Size);
        // The absolute value picks the unit and the signed one is shown: -2,500,000 becomes -2.5
        // with the suffix for millions. There is no step for billions, so 5e9 shows as 5000
        // millions.
        if (std::abs(number) >= size) return WithSuffix(number / size, "0.##", unit, locService);
    }
    return FormatValue(number, "0.##", locService.CurrentCultureInfo());
}

String NumberUtil::TruncateTo4Digits(double contribution, const ILocalizationManager& locService) {
    // From here on the display stays at 999.9 billions.
    if (contribution >= 1e12) return WithSuffix(999.9, "#,#.0", Billion, locService);
    // One decimal for 100.0 to 999.9 and two for 1.00 to 99.99 keep the result within four digits.
    // The same pair of steps follows for millions.
    if (contribution >= 1e11) return CutOff(contribution, Billion, 1, locService);
    if (contribution >= 1e9) return CutOff(contribution, Billion, 2, locService);
    if (contribution >= 1e8) return CutOff(contribution, Million, 1, locService);
    if (contribution >= 1e6) return CutOff(contribution, Million, 2, locService);
    if (contribution >= 1e5) return CutOff(contribution, Thousand, 1, locService);
    if (contribution >= 1e4) return WithSuffix(contribution / Thousand.Size, "#,0.00", Thousand, locService);
    return InFull(contribution, locService);
}

String NumberUtil::TruncateTo7Digits(double contribution, const ILocalizationManager& locService) {
    if (contribution >= 1e15) return WithSuffix(999999.9, "#,#.0", Billion, locService);
    if (contribution >= 1e12) return CutOff(contribution, Billion, 1, locService);
    if (contribution >= 1e9) return CutOff(contribution, Million, 1, locService);
    // 1,234,567 becomes 1,234.5 thousands. Smaller values have at most seven digits and need no
    // unit.
    if (contribution >= 1e6) return CutOff(contribution, Thousand, 1, locService);
    return InFull(contribution, locService);
}

String NumberUtil::TruncateTo9Digits(double contribution, const ILocalizationManager& locService) {
    // 1e15 is 1,000,000,000 millions, one digit too many, so the display stops just below.
    if (contribution >= 1e15) return WithSuffix(999'999'999, "#,0", Million, locService);
    if (contribution >= 1e9) return CutOff(contribution, Million, 0, locService);
    return InFull(contribution, locService);
}

}  // namespace Brask
