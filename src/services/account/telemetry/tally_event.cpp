#include "services/account/telemetry/tally_event.h"

#include "core/numbers.h"

namespace Brask {
namespace {

Json Number(float value) {
    const bool isWhole = std::trunc(value) == value && std::abs(value) < 1e18f;
    return isWhole ? Json(static_cast<int64_t>(value)) : ToJson(value);
}

}  // namespace

TallyEvent::TallyEvent(const String& eventName) {
    if (eventName.IsNullOrEmpty()) {
        m_error = "Invalid event name.\n";
    } else {
        m_eventData["core"]["en"] = eventName;
    }
}

void TallyEvent::addRequiredParameterAsJsonNode(const String& key, const Json& node) {
    if (CheckRequired(key, !node.is_null())) m_eventData[key.Str()] = node;
}

void TallyEvent::addCoreParameter(const String& key, const Json& node) {
    if (CheckRequired(key, !node.is_null())) m_eventData["core"][key.Str()] = node;
}

void TallyEvent::addParameterAsString(const String& key, const String& value, bool allowEmpty) {
    Offer(key, value.Str(), allowEmpty || !value.IsNullOrEmpty());
}

void TallyEvent::addParameterAsUInt(const String& key, uint32_t value, bool allowZero) {
    addParameterAsFloat(key, static_cast<float>(value), allowZero);
}

void TallyEvent::addParameterAsLong(const String& key, int64_t value, bool allowZero) {
    addParameterAsFloat(key, static_cast<float>(value), allowZero);
}

void TallyEvent::addParameterAsFloat(const String& key, float value, bool allowZero) {
    Offer(key, Number(value), allowZero || value != 0);
}

void TallyEvent::addParameterAsBool(const String& key, bool value, bool allowFalse) {
    Offer(key, value, allowFalse || value);
}

void TallyEvent::addParameterAsJsonNode(const String& key, const Json& node, bool allowNull) {
    Offer(key, node, allowNull || !node.is_null());
}

void TallyEvent::addParameterAsStringMap(const String& key, const StringMap& map, bool allowEmpty) {
    Offer(key, ToJson(map), allowEmpty || map.Count() > 0);
}

void TallyEvent::addParameterAsStringArray(const String& key, const StringList& list, bool allowEmpty) {
    Offer(key, ToJson(list), allowEmpty || !list.empty());
}

void TallyEvent::addParameterAsFloatArray(const String& key, const std::vector<float>& list, bool allowEmpty) {
    Json numbers = Json::array();
    for (const float value : list) numbers.push_back(Number(value));
    Offer(key, std::move(numbers), allowEmpty || !list.empty());
}

void TallyEvent::addParameterAsTimestamp(const String& key, DateTime value, bool allowZero) {
    const bool isZero = value == DateTime();
    Offer(key, (isZero ? value : value.ToUniversalTime()).ToString(TimestampFormat), allowZero || !isZero);
}

Ref<TesselBridge_Error> TallyEvent::getError() const {
    if (m_error.IsNullOrEmpty()) return Make<TesselBridge_Error>();
    return Make<TesselBridge_Error>(TesselBridge_Error::Code::INVALID_ARGUMENT, m_error);
}

String TallyEvent::PlainText(const Json& node) {
    if (node.is_string()) return node.get<String>();
    return node.is_number() || node.is_boolean() ? PrintJson(node) : "";
}

int64_t TallyEvent::IntegerValue(const Json& node) {
    return node.is_number() ? ToLong(node.get<double>()) : 0;
}

bool TallyEvent::CheckKey(const String& key) {
    if (key.IsNullOrEmpty()) m_error += "Null/empty key\n";
    return !key.IsNullOrEmpty();
}

bool TallyEvent::CheckRequired(const String& key, bool isPresent) {
    if (!CheckKey(key)) return false;
    if (!isPresent) m_error += fmt::format("Null/empty value for key {}\n", key);
    return isPresent;
}

void TallyEvent::Require(const String& key, const Json& value) {
    if (CheckRequired(key, !value.empty() && value != "")) m_eventData[key.Str()] = value;
}

void TallyEvent::Offer(const String& key, Json value, bool isWanted) {
    if (CheckKey(key) && isWanted) m_eventData[key.Str()] = std::move(value);
}

}  // namespace Brask
