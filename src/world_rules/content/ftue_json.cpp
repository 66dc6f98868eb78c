/*
 * Converts sets of texts to and from JSON lists, element by element and in the set's order.
 */
#include "world_rules/content/ftue_json.h"

#include "core/json.h"

namespace Brask {

void ReadJson(const Json& json, Set<String>& value) {
    value.Clear();
    // Null gives an empty set, while another value that is not a list throws.
    if (Detail::IsNull(json)) return;
    if (!json.is_array()) throw JsonError("A set of texts must be a list");
    for (const auto& element : json) {
        String text;
        ReadJson(element, text);
        value.Add(std::move(text));
    }
}

void WriteJson(Json& json, const Set<String>& value) {
    json = Json::array();
    for (const auto& text : value) {
        Json element;
        WriteJson(element, text);
        json.push_back(std::move(element));
    }
}

}  // namespace Brask
