#include "sdk_bridge/marshal_utility.h"

#include <cstring>

#include "core/engine_log.h"
#include "core/json.h"

namespace Brask {
namespace {

template <class T>
T* Allocate(size_t count) {
    auto* block = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!block) throw std::bad_alloc();
    return block;
}

Tessel::Text CopyText(const String& text) {
    char* copy = Allocate<char>(text.Size() + 1);
    std::memcpy(copy, text.CStr(), text.Size());
    return copy;
}

void RequireText(const String& text) {
    if (text.IsNull()) throw ArgumentError("A null text cannot be handed to the SDK.");
}

}  // namespace

Tessel::Text MarshalUtility::StringToCoTaskMemUtf8(const String& text) {
    RequireText(text);
    return CopyText(text);
}

Tessel::TesselBridge_Map MarshalUtility::ConvertDictionaryToMap(const StringMap& dictionary) {
    if (dictionary.IsEmpty()) return {};
    Tessel::TesselBridge_Map map{0, Allocate<Tessel::Text>(dictionary.size()),
                                 Allocate<Tessel::Text>(dictionary.size())};
    for (const auto& [key, value] : dictionary) {
        map.keys[map.length] = CopyText(key);
        map.values[map.length++] = CopyText(value);
    }
    return map;
}

Tessel::TextArray MarshalUtility::ConvertArrayToPtr(const StringList& texts) {
    if (texts.empty()) return nullptr;
    std::ranges::for_each(texts, RequireText);
    auto* array = Allocate<Tessel::Text>(texts.size() + 1);
    std::ranges::transform(texts, array, CopyText);
    return array;
}

Tessel::TesselBridge_Data MarshalUtility::ConvertDataToStruct(ByteSpan data) {
    if (data.empty()) return {};
    auto* bytes = Allocate<uint8_t>(data.size());
    std::ranges::copy(data, bytes);
    return {CountOf(data), bytes};
}

String MarshalUtility::ConvertPtrToString(Tessel::Text text, MarshalType type) {
    String copy(text);
    if (type != MarshalType::CallbackParam) std::free(const_cast<char*>(text));
    return copy;
}

StringMap MarshalUtility::ConvertMapToDictionary(const Tessel::TesselBridge_Map& map, MarshalType type) {
    if (map.length <= 0) return {};
    std::vector<std::pair<String, String>> pairs;
    for (int32_t i = 0; i < map.length; ++i) {
        pairs.emplace_back(ConvertPtrToString(map.keys[i], type), ConvertPtrToString(map.values[i], type));
    }
    std::free(map.keys);
    std::free(map.values);

    StringMap dictionary;
    for (auto& [key, value] : pairs) {
        if (key.IsNull()) throw ArgumentError("A map from the SDK lacks a key.");
        dictionary.Add(std::move(key), std::move(value));
    }
    return dictionary;
}

StringList MarshalUtility::ConvertPtrToStringArray(Tessel::TextArray texts, MarshalType type) {
    StringList result;
    for (size_t i = 0; texts && texts[i]; ++i) result.push_back(ConvertPtrToString(texts[i], type));
    std::free(texts);
    return result;
}

std::optional<Bytes> MarshalUtility::ConvertStructToData(const Tessel::TesselBridge_Data& data) {
    if (!data.bytes) return std::nullopt;
    return Bytes(data.bytes, data.bytes + std::max(data.length, 0));
}

Json MarshalUtility::ParseJson(const String& text) {
    if (text.IsNullOrEmpty()) return {};
    if (auto json = TryParseJson(text)) return *std::move(json);
    EngineLog::Warning("The SDK sent a text that is not JSON.");
    return {};
}

String MarshalUtility::ScalarText(const Json& json) {
    if (json.is_string()) return json.get<std::string>();
    if (json.is_number()) return Value(json.get<double>()).ToString();
    if (json.is_boolean()) return Value(json.get<bool>()).ToString();
    return {};
}

Value MarshalUtility::ConvertJsonToObject(const Json& json) {
    if (json.is_array()) return Value::From(ConvertJsonToList(json));
    if (json.is_object()) return Value::From(ConvertJsonToDictionary(json));
    return ScalarText(json);
}

Values MarshalUtility::ConvertJsonToList(const Json& array) {
    if (!array.is_null() && !array.is_array()) throw InvalidCastError("The JSON is not an array.");
    Values list;
    for (const Json& element : array) list.push_back(ConvertJsonToObject(element));
    return list;
}

ValueMap MarshalUtility::ConvertJsonToDictionary(const Json& object) {
    if (!object.is_null() && !object.is_object()) throw InvalidCastError("The JSON is not an object.");
    ValueMap dictionary;
    for (const auto& [key, member] : object.items()) dictionary.Add(key, ConvertJsonToObject(member));
    return dictionary;
}

Json MarshalUtility::ConvertObjectToJson(const Value& value) {
    if (const auto list = value.AsObject<Boxed<Values>>()) return ConvertListToJson(list->Content);
    if (const auto dictionary = value.AsObject<Boxed<ValueMap>>()) return ConvertDictionaryToJson(dictionary->Content);
    switch (value.GetKind()) {
        case Value::Kind::Null: return {};
        case Value::Kind::Int: return value.As<int32_t>();
        case Value::Kind::Bool: return value.As<bool>();
        case Value::Kind::Text: return value.As<String>().Str();
        case Value::Kind::Float:
        case Value::Kind::Double: return value.ToDouble();
        default: throw ArgumentError("Unknown value in dictionary: " + value.ToString().Str());
    }
}

Json MarshalUtility::ConvertListToJson(const Values& list) {
    Json array = Json::array();
    for (const Value& element : list) array.push_back(ConvertObjectToJson(element));
    return array;
}

Json MarshalUtility::ConvertDictionaryToJson(const ValueMap& dictionary) {
    Json object = Json::object();
    for (const auto& [key, value] : dictionary) object[key.Str()] = ConvertObjectToJson(value);
    return object;
}

DateTime MarshalUtility::UnixTimeStampToDateTime(double seconds) {
    return DateTime::FromUnixSeconds(seconds).ToLocalTime();
}

double MarshalUtility::DateTimeToUnixTimeStamp(DateTime localTime) {
    // The epoch is a whole second, so dropping the fraction first rounds down on both sides of it.
    const int64_t ticks = localTime.ToUniversalTime().Ticks();
    return static_cast<double>(DateTime(ticks - ticks % TimeSpan::TicksPerSecond).ToUnixSeconds());
}

}  // namespace Brask
