#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// One telemetry event: a JSON object with its name under "core", then its parameters in order of adding. Every number
/// is stored with single precision. Nothing here throws: a bad parameter is left out and noted for `getError`.
class TallyEvent : public virtual Object {
public:
    static constexpr const char* TimestampFormat = "yyyy-MM-ddTHH:mm:ssZ";

    explicit TallyEvent(const String& eventName);

    // An empty value is an error.
    void addRequiredParameterAsString(const String& key, const String& value) { Require(key, value.Str()); }
    void addRequiredParameterAsUInt(const String& key, uint32_t value) { addParameterAsUInt(key, value, true); }
    void addRequiredParameterAsBool(const String& key, bool value) { addParameterAsBool(key, value, true); }
    void addRequiredParameterAsJsonNode(const String& key, const Json& node);
    void addRequiredParameterAsStringArray(const String& key, const StringList& list) { Require(key, ToJson(list)); }
    void addRequiredParameterAsStringMap(const String& key, const StringMap& map) { Require(key, ToJson(map)); }
    void addCoreParameter(const String& key, const Json& node);

    // A value that is empty, zero or false is skipped, unless the flag allows it.
    void addParameterAsString(const String& key, const String& value, bool allowEmpty = false);
    void addParameterAsUInt(const String& key, uint32_t value, bool allowZero = false);
    void addParameterAsLong(const String& key, int64_t value, bool allowZero = false);
    void addParameterAsFloat(const String& key, float value, bool allowZero = false);
    void addParameterAsBool(const String& key, bool value, bool allowFalse = false);
    void addParameterAsJsonNode(const String& key, const Json& node, bool allowNull = false);
    void addParameterAsStringMap(const String& key, const StringMap& map, bool allowEmpty = false);
    void addParameterAsStringArray(const String& key, const StringList& list, bool allowEmpty = false);
    void addParameterAsFloatArray(const String& key, const std::vector<float>& list, bool allowEmpty = false);
    /// Takes a local time.
    void addParameterAsTimestamp(const String& key, DateTime value, bool allowZero = false);

    void setStatusCode(const String& code) { addParameterAsString("status_code", code); }
    void setCritical() { addParameterAsBool("_tesselFlagCritical", true); }

    Json& getJson() { return m_eventData; }
    String getJsonString() const { return PrintJson(m_eventData); }
    /// The SDK's no-error value while the event is valid.
    Ref<TesselBridge_Error> getError() const;

protected:
    /// "" for an array or object.
    static String PlainText(const Json& node);
    /// 0 for anything but a number.
    static int64_t IntegerValue(const Json& node);

private:
    bool CheckKey(const String& key);
    bool CheckRequired(const String& key, bool isPresent);
    void Require(const String& key, const Json& value);
    void Offer(const String& key, Json value, bool isWanted);

    Json m_eventData = Json::object();
    String m_error;
};

}  // namespace Brask
