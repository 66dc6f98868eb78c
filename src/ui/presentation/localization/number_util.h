#pragma once

#include "core/string.h"

namespace Brask {

class ILocalizationManager;

/// Shortens large numbers to thousands, millions or billions, in the current language.
namespace NumberUtil {

/// At most two decimals; keeps the sign.
String ToKNotation(float number, const ILocalizationManager& locService);

// These fit a number into so many digits. Zero and negative numbers give "0".
String TruncateTo4Digits(double contribution, const ILocalizationManager& locService);
String TruncateTo7Digits(double contribution, const ILocalizationManager& locService);
String TruncateTo9Digits(double contribution, const ILocalizationManager& locService);

}  // namespace NumberUtil
}  // namespace Brask
