/*
 * Converts colours between float channels, hex text and JSON. Parse turns a name into its hex form
 * and reads that, and returns nothing for text it can't read. ReadJson passes strings to Parse,
 * reads objects and arrays itself, and throws on a colour it can't read. WriteJson writes the
 * object form, which ReadJson takes back.
 */
#include "engine/math/color.h"

#include <charconv>
#include <utility>

#include "core/json.h"

namespace Brask::Engine {
namespace {

constexpr std::pair<std::string_view, std::string_view> NamedColors[] = {
    {"white", "#FFF"},     {"black", "#000"},     {"clear", "#0000"},    {"gray", "#808080"},
    {"grey", "#808080"},   {"red", "#F00"},       {"green", "#008000"},  {"lime", "#0F0"},
    {"blue", "#00F"},      {"yellow", "#FF0"},    {"cyan", "#0FF"},      {"magenta", "#F0F"},
    {"orange", "#FFA500"}, {"purple", "#800080"}, {"silver", "#C0C0C0"}, {"brown", "#A52A2A"},
};

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
    for (const auto& [name, hex] : NamedColors) {
        if (text == name) return Parse(hex);
    }
    if (!text.starts_with('#')) return std::nullopt;
    text.remove_prefix(1);
    if (text.size() != 3 && text.size() != 4 && text.size() != 6 && text.size() != 8) return std::nullopt;

    // Short forms have one digit a channel, divided by 15 so that F reaches 1 as FF does: "#F80"
    // gives 1, 0.533 and 0.
    const size_t digits = text.size() <= 4 ? 1 : 2;
    // Alpha stays at 1 when the text has only three channels.
    Vector4 channels(1);
    for (int i = 0; !text.empty(); ++i, text.remove_prefix(digits)) {
        unsigned value = 0;
        const char* end = text.data() + digits;
        // Stopping short of the end means a character that is no hex digit: "1G" stops after the
        // 1.
        if (std::from_chars(text.data(), end, value, 16).ptr != end) return std::nullopt;
        channels[i] = static_cast<float>(value) / (digits == 1 ? 15.0f : 255.0f);
    }
    return FromVector(channels);
}

std::string Color::ToHex(bool withAlpha) const {
    const Color32 bytes(*this);
    // Color32 clamps and rounds each channel, so 0.5 becomes 128 and prints as 80, and 1.2 prints
    // as FF.
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", bytes.R, bytes.G, bytes.B, bytes.A).substr(0, withAlpha ? 8 : 6);
}

void ReadJson(const Json& json, Color& color) {
    if (json.is_string()) {
        const auto parsed = Color::Parse(json.get_ref<const std::string&>());
        if (!parsed) throw JsonError(fmt::format("{} is not a colour", PrintJson(json)));
        color = *parsed;
    } else if (json.is_object()) {
        const auto channel = [&](const char* name, float fallback) {
            // An object with only "g" set to 1 reads as opaque green.
            return json.contains(name) ? FromJson<float>(json[name]) : fallback;
        };
        color = {channel("r", 0), channel("g", 0), channel("b", 0), channel("a", 1)};
    } else {
        const auto channels = FromJson<std::vector<float>>(json);
        if (channels.size() != 3 && channels.size() != 4) throw JsonError("A colour has three or four channels");
        color = {channels[0], channels[1], channels[2], channels.size() == 4 ? channels[3] : 1};
    }
}

void WriteJson(Json& json, const Color& color) {
    json = {{"r", color.R}, {"g", color.G}, {"b", color.B}, {"a", color.A}};
}

}  // namespace Brask::Engine
