#pragma once

#include "components/common.h"

/// Queries over a set of tags. Null counts as no tags, and keys are compared exactly.
namespace Brask::UICustomTagsDataExtension {

bool ContainsKey(const Ref<UICustomTagsData>& tagData, const String& key);
bool ContainsKey(const Ref<UICustomTagsData>& tagData, const String& key, UITagType type);
bool ContainsMatchingTagAndKey(const Ref<UICustomTagsData>& tagData, UITagType tagType, const String& tagKey);
bool ContainsTagType(const Ref<UICustomTagsData>& tagData, UITagType tagType);
/// The keys of that type, in order, repeats included.
std::vector<String> GetTagsForType(const Ref<UICustomTagsData>& tagData, UITagType tagType);

}  // namespace Brask::UICustomTagsDataExtension
