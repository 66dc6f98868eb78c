#pragma once

#include <optional>

#include "core/containers.h"
#include "core/error.h"
#include "core/format.h"
#include "core/numbers.h"
#include "core/string.h"

namespace Brask::FTUEScriptParameters {

/// A parameter that the script must give; a missing one is a script error.
inline const String& Require(const Map<String, String>& parameters, std::string_view key) {
    const String* value = parameters.Find(String(key));
    if (!value) throw KeyNotFoundError(Format("The script step lacks the parameter \"{0}\"", String(key)).Str());
    return *value;
}

inline std::optional<String> Find(const Map<String, String>& parameters, std::string_view key) {
    const String* value = parameters.Find(String(key));
    if (!value) return std::nullopt;
    return *value;
}

/// Faction-keyed parameters come in pairs: "insurgent" + suffix for the faction "Insurgency", "dominion" + suffix for
/// every other one.
inline String FactionKey(std::string_view faction, std::string_view suffix) {
    return String(faction == "Insurgency" ? "insurgent" : "dominion") + String(suffix);
}

inline const String& FactionValue(std::string_view faction, const Map<String, String>& parameters,
                                  std::string_view suffix) {
    return Require(parameters, FactionKey(faction, suffix).View());
}

inline std::optional<String> FindFactionValue(std::string_view faction, const Map<String, String>& parameters,
                                              std::string_view suffix) {
    return Find(parameters, FactionKey(faction, suffix).View());
}

// Numbers in the script are read the same way everywhere, whatever the device's language: invariant, throwing
// `FormatError` for a text that is not a number.
inline int32_t RequireInt(const Map<String, String>& parameters, std::string_view key) {
    return ParseInt(Require(parameters, key).View());
}
inline int64_t RequireLong(const Map<String, String>& parameters, std::string_view key) {
    return ParseLong(Require(parameters, key).View());
}

}  // namespace Brask::FTUEScriptParameters
