#pragma once

#include <cstdlib>
#include <exception>
#include <optional>

#include "core/date_time.h"
#include "sdk_bridge/bridge_types.h"

namespace Brask {

/// The game's form of a native value. Whatever in it is the receiver's is taken over or freed, also when this throws.
template <class T, class Native>
T FromNative(const Native& native, MarshalType type) {
    if constexpr (std::is_same_v<T, Native>) {
        return native;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        static_assert(std::is_same_v<T, bool> || sizeof(T) == sizeof(Native), "The entry has another number type");
        return static_cast<T>(native);
    } else {
        return Marshaller<T>::From(native, type);
    }
}

/// Converts a run of native values that each own something. One that fails must not keep the others from being
/// released, so the first failure is held back until `Finish`.
class NativeBatch {
public:
    explicit NativeBatch(MarshalType type) : m_type(type) {}

    template <class T, class Native>
    T Take(const Native& native) {
        try {
            return FromNative<T>(native, m_type);
        } catch (const std::exception&) {
            if (!m_failure) m_failure = std::current_exception();
            return T();
        }
    }

    void Finish() const {
        if (m_failure) std::rethrow_exception(m_failure);
    }

private:
    MarshalType m_type;
    std::exception_ptr m_failure;
};

/// Conversions between the SDK's memory layouts and the game's types. tessel/native_types.h says who owns what.
class MarshalUtility {
public:
    using MarshalType = Brask::MarshalType;

    MarshalUtility() = delete;

    // Towards the module, which owns the result. A null text throws `ArgumentError`, except as a map's value.
    static Tessel::Text StringToCoTaskMemUtf8(const String& text);
    static Tessel::TesselBridge_Map ConvertDictionaryToMap(const StringMap& dictionary);
    static Tessel::TextArray ConvertArrayToPtr(const StringList& texts);
    static Tessel::TesselBridge_Data ConvertDataToStruct(ByteSpan data);

    // From the module.
    static String ConvertPtrToString(Tessel::Text text, MarshalType type);
    /// Throws `ArgumentError` for a missing or repeated key.
    static StringMap ConvertMapToDictionary(const Tessel::TesselBridge_Map& map, MarshalType type);
    static StringList ConvertPtrToStringArray(Tessel::TextArray texts, MarshalType type);
    static std::optional<Bytes> ConvertStructToData(const Tessel::TesselBridge_Data& data);

    /// `count` records, or as many default ones when there is no array.
    template <class T, class Native>
    static std::vector<T> ConvertPtrToArray(std::integral auto count, Native* records, MarshalType type) {
        std::vector<T> result(count > 0 ? static_cast<size_t>(count) : 0);
        if (!records) return result;
        NativeBatch batch(type);
        for (size_t i = 0; i < result.size(); ++i) result[i] = batch.Take<T>(records[i]);
        std::free(records);
        batch.Finish();
        return result;
    }

    /// An array of handles or texts, up to its null element.
    template <class T, class Pointer>
    static std::vector<T> ConvertPtrToArray(Pointer* elements, MarshalType type) {
        size_t count = 0;
        while (elements && elements[count]) ++count;
        return ConvertPtrToArray<T>(count, elements, type);
    }

    /// Null for an empty text, and for one that is not JSON, which is logged: the answer it came with still counts.
    static Json ParseJson(const String& text);
    /// A string's characters, a number's general form, "True" or "False"; no text for anything else.
    static String ScalarText(const Json& json);

    static Value ConvertJsonToObject(const Json& json);
    /// These two take null for empty, and throw `InvalidCastError` for JSON of any other kind.
    static Values ConvertJsonToList(const Json& array);
    static ValueMap ConvertJsonToDictionary(const Json& object);
    /// Throws `ArgumentError` for a kind of value that has no JSON form here, such as a 64-bit integer.
    static Json ConvertObjectToJson(const Value& value);
    static Json ConvertListToJson(const Values& list);
    static Json ConvertDictionaryToJson(const ValueMap& dictionary);

    static DateTime UnixTimeStampToDateTime(double seconds);
    /// Whole seconds, rounded down.
    static double DateTimeToUnixTimeStamp(DateTime localTime);
};

}  // namespace Brask
