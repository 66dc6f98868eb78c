#pragma once

#include "core/format.h"
#include "core/json.h"
#include "sdk_bridge/native_callback.h"
#include "sdk_bridge/native_handle.h"
#include "sdk_bridge/native_library.h"

// `Call`, with which every binding is written, and the marshalling of the types that they share. A family's own records
// get a `Marshaller` in its .cpp. For the bridge's .cpp files only.

namespace Brask {

/// A text that the module may read until the entry returns.
inline Tessel::Text Lend(const String& text) {
    return text.IsNull() ? nullptr : text.CStr();
}

/// Reads the texts of one native record.
struct NativeReader {
    MarshalType type;

    String operator()(Tessel::Text text) const { return MarshalUtility::ConvertPtrToString(text, type); }
};

/// Throws `ArgumentError`, naming the parameter, for an absent wrapper.
template <class T>
T& Required(const Ref<T>& wrapper, std::string_view parameter) {
    if (!wrapper) throw ArgumentError(fmt::format("Value cannot be null: {}", parameter));
    return *wrapper;
}

template <>
struct Marshaller<String> {
    static constexpr auto From = MarshalUtility::ConvertPtrToString;
    static constexpr auto To = Lend;
};

template <>
struct Marshaller<StringMap> {
    static constexpr auto From = MarshalUtility::ConvertMapToDictionary;
    static constexpr auto To = MarshalUtility::ConvertDictionaryToMap;
};

template <>
struct Marshaller<StringList> {
    static constexpr auto From = MarshalUtility::ConvertPtrToStringArray;
    static constexpr auto To = MarshalUtility::ConvertArrayToPtr;
};

template <>
struct Marshaller<Set<String>> {
    static Set<String> From(Tessel::TextArray texts, MarshalType type) {
        Set<String> set;
        for (String& text : FromNative<StringList>(texts, type)) set.Add(std::move(text));
        return set;
    }
    static Tessel::TextArray To(const Set<String>& set) { return MarshalUtility::ConvertArrayToPtr(set.ToVector()); }
};

template <>
struct Marshaller<Bytes> {
    static constexpr auto To = MarshalUtility::ConvertDataToStruct;
};

template <>
struct Marshaller<std::optional<Bytes>> {
    static auto From(const Tessel::TesselBridge_Data& data, MarshalType) {
        return MarshalUtility::ConvertStructToData(data);
    }
};

template <>
struct Marshaller<DateTime> {
    static constexpr auto To = MarshalUtility::DateTimeToUnixTimeStamp;
};

template <>
struct Marshaller<Json> {
    static Json From(Tessel::Text text, MarshalType type) {
        return MarshalUtility::ParseJson(FromNative<String>(text, type));
    }
};

template <>
struct Marshaller<ValueMap> {
    static ValueMap From(Tessel::Text text, MarshalType type) {
        return MarshalUtility::ConvertJsonToDictionary(FromNative<Json>(text, type));
    }
};

template <class T>
struct Marshaller<std::vector<T>> {
    static std::vector<T> From(Tessel::HandleArray handles, MarshalType type) {
        return MarshalUtility::ConvertPtrToArray<T>(handles, type);
    }
    template <class Record>
    static std::vector<T> From(const Tessel::RecordArray<Record>& array, MarshalType type) {
        return MarshalUtility::ConvertPtrToArray<T>(array.size, array.records, type);
    }
};

/// Every handle becomes a new wrapper or listener holder, a null one too.
template <class T>
struct Marshaller<Ref<T>> {
    static Ref<T> From(Tessel::Handle handle, MarshalType) {
        if constexpr (std::is_base_of_v<ListenerHandle, T>) {
            auto holder = Make<T>();
            holder->listener = handle;
            return holder;
        } else {
            return Make<T>(handle);
        }
    }
};

/// A callback that the module kept comes back as its callback data.
template <class Signature>
struct Marshaller<Delegate<Signature>> {
    static Delegate<Signature> From(Tessel::CallbackData data, MarshalType) {
        const auto pinned = Pin::TargetOf(data).CastTo<PinnedCallback<Delegate<Signature>>>();
        return pinned ? pinned->Get() : nullptr;
    }
};

namespace Detail {

/// One argument of a call, in two steps: constructing it may refuse the call, and `Lower` gives the entry's arguments,
/// allocating what becomes the module's. So a refused call leaks nothing.
template <class T>
class NativeArgument {
public:
    explicit NativeArgument(const T& value) : m_value(value) {
        if constexpr (std::is_same_v<T, StringList> || std::is_same_v<T, Set<String>>) {
            if (std::ranges::any_of(value, &String::IsNull)) throw ArgumentError("A list for the SDK lacks a text.");
        }
    }

    auto Lower() const {
        if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T>) {
            return std::tuple(static_cast<int32_t>(m_value));
        } else if constexpr (std::is_same_v<T, Pin>) {
            return std::tuple(m_value.Data());
        } else if constexpr (std::is_trivial_v<T>) {
            return std::tuple(m_value);
        } else {
            return std::tuple(Marshaller<T>::To(m_value));
        }
    }

private:
    const T& m_value;
};

template <std::derived_from<NativeHandle> Wrapper>
class NativeArgument<Wrapper> {
public:
    explicit NativeArgument(const Wrapper& wrapper) : m_lease(wrapper) {}
    auto Lower() const { return std::tuple(m_lease.Get()); }

private:
    NativeHandle::Lease m_lease;
};

/// A callback is two arguments: its bridge function and its callback data.
template <class Signature>
class NativeArgument<Delegate<Signature>> {
public:
    explicit NativeArgument(const Delegate<Signature>& callback) : m_pin(Pinned::For(callback)) {}
    auto Lower() const { return std::tuple(BridgeFunction<&Pinned::Invoke>(), m_pin.Data()); }

private:
    using Pinned = PinnedCallback<Delegate<Signature>>;

    Pin m_pin;
};

template <class Result, class Function, class... Arguments>
Result CallFunction(Function* function, const Arguments&... arguments) {
    const auto native = std::tuple_cat(arguments.Lower()...);
    if constexpr (std::is_void_v<Result>) {
        static_assert(std::is_void_v<decltype(std::apply(function, native))>, "The entry's result would leak");
        std::apply(function, native);
    } else {
        return FromNative<Result>(std::apply(function, native), MarshalType::ReturnValue);
    }
}

}  // namespace Detail

/// Calls an entry with the game's values, and converts its result. Wrappers cannot be released during the call.
template <class Result = void, class Signature, class... Arguments>
Result Call(const Tessel::Entry<Signature>& entry, const Arguments&... arguments) {
    return Detail::CallFunction<Result>(NativeLibrary::Find(entry), Detail::NativeArgument<Arguments>(arguments)...);
}

/// Hands a listener to its remove entry, unless it is absent or has been removed already.
inline void RemoveListener(const Tessel::Entry<void(Tessel::Handle)>& entry, const Ref<ListenerHandle>& holder) {
    if (holder && holder->listener) {
        Call(entry, holder->listener);
        holder->listener = nullptr;
    }
}

}  // namespace Brask
