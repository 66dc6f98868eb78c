#include "tessel/native_objects.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Brask::Tessel {
namespace {

struct HandleTable {
    std::mutex Lock;
    Map<Handle, Ref<Object>> Objects;
};

HandleTable& Handles() {
    static auto* table = new HandleTable();  // Never destroyed: wrappers may outlive every global.
    return *table;
}

/// The elements' conversions, followed by a null.
template <class Pointer, class Elements, class Convert>
Pointer* NullTerminated(const Elements& elements, Convert convert) {
    if (elements.empty()) return nullptr;
    auto* array = static_cast<Pointer*>(std::calloc(elements.size() + 1, sizeof(Pointer)));
    if (!array) throw std::bad_alloc();
    std::ranges::transform(elements, array, convert);
    return array;
}

String TakeText(Text text) {
    String copy(text);
    std::free(const_cast<char*>(text));
    return copy;
}

}  // namespace

Handle NewToken() {
    static constinit std::atomic<uintptr_t> lastSerial = 0;
    return reinterpret_cast<Handle>(++lastSerial);
}

Handle Publish(Ref<Object> object) {
    if (!object) return nullptr;
    const Handle handle = NewToken();
    std::scoped_lock lock(Handles().Lock);
    Handles().Objects.Add(handle, std::move(object));
    return handle;
}

Ref<Object> Resolve(Handle handle) {
    std::scoped_lock lock(Handles().Lock);
    return Handles().Objects.GetOrDefault(handle);
}

void Release(Handle handle) {
    std::scoped_lock lock(Handles().Lock);
    Handles().Objects.Remove(handle);
}

int LiveHandleCount() {
    std::scoped_lock lock(Handles().Lock);
    return Handles().Objects.Count();
}

Text CopyText(const String& text) {
    return text.IsNull() ? nullptr : strdup(text.CStr());
}

TextArray CopyTexts(const std::vector<String>& texts) {
    return NullTerminated<Text>(texts, CopyText);
}

TesselBridge_Map CopyMap(const Map<String, String>& map) {
    return {map.Count(), CopyTexts(map.Keys()), CopyTexts(map.Values())};
}

TextArray LendTexts(const std::vector<String>& texts) {
    return NullTerminated<Text>(texts, &String::CStr);
}

HandleArray PublishAll(const std::vector<Ref<Object>>& objects) {
    return NullTerminated<Handle>(objects, Publish);
}

std::vector<String> TakeTexts(TextArray texts) {
    std::vector<String> taken;
    for (size_t i = 0; texts && texts[i]; ++i) taken.push_back(TakeText(texts[i]));
    std::free(texts);
    return taken;
}

Map<String, String> TakeMap(const TesselBridge_Map& map) {
    Map<String, String> taken;
    for (int32_t i = 0; i < map.length; ++i) taken.Set(TakeText(map.keys[i]), TakeText(map.values[i]));
    std::free(map.keys);
    std::free(map.values);
    return taken;
}

Failure Fail(SdkError code, String reason) {
    return Make<ErrorObject>("com.kivo.tessel", static_cast<int32_t>(code), std::move(reason));
}

}  // namespace Brask::Tessel
