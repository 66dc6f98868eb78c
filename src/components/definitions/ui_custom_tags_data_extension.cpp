/*
 * Answers questions about a set of tags by scanning its elements from the front; nothing is
 * indexed or kept between calls. The queries all rest on TagsOf, which turns a null set into an
 * empty range, so none needs a null check of its own.
 */
#include "components/definitions/ui_custom_tags_data_extension.h"

namespace Brask::UICustomTagsDataExtension {
namespace {

// A view, not a copy: it holds only as long as the tag set does.
std::span<const Ref<UITagElementData>> TagsOf(const Ref<UICustomTagsData>& tagData) {
    if (!tagData) return {};
    return tagData->TagElements;
}

}  // namespace

bool ContainsKey(const Ref<UICustomTagsData>& tagData, const String& key) {
    return std::ranges::any_of(TagsOf(tagData), [&](const auto& tag) { return tag->Key.IsIdentical(key); });
}

bool ContainsKey(const Ref<UICustomTagsData>& tagData, const String& key, UITagType type) {
    // One tag must match both: with k1 under type A and k2 under type B, asking for k1 under B
    // gives false.
    return std::ranges::any_of(TagsOf(tagData),
                               [&](const auto& tag) { return tag->Type == type && tag->Key.IsIdentical(key); });
}

bool ContainsMatchingTagAndKey(const Ref<UICustomTagsData>& tagData, UITagType tagType, const String& tagKey) {
    return ContainsKey(tagData, tagKey, tagType);
}

bool ContainsTagType(const Ref<UICustomTagsData>& tagData, UITagType tagType) {
    return std::ranges::any_of(TagsOf(tagData), [&](const auto& tag) { return tag->Type == tagType; });
}

std::vector<String> GetTagsForType(const Ref<UICustomTagsData>& tagData, UITagType tagType) {
    std::vector<String> keys;
    for (const auto& tag : TagsOf(tagData)) {
        if (tag->Type == tagType) keys.push_back(tag->Key);
    }
    return keys;
}

}  // namespace Brask::UICustomTagsDataExtension
