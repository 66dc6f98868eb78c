/*
 * Turns key texts into segments, and segments into the linked UIDataKey chain that lookups walk.
 * UIDataKeyRoot holds the editable segments, with an optional prefix for relative keys, and builds
 * its full key on demand. That key is cached, so a change to the prefix or to a segment has to
 * reset it.
 */
#include "foundation/binding/ui_data_key.h"

#include "core/json.h"
#include "core/numbers.h"
#include "core/pattern.h"

namespace Brask {

// Each level takes one segment and hands on the rest: "a.b[2]" becomes a, then b, then index 2. No
// segments give an empty key.
UIDataKey::UIDataKey(std::span<const UIDataKeySegment> segments) {
    if (segments.empty()) return;
    if (segments.front().IsInArray) {
        // A negative index counts as 0 here, though the segment itself keeps it.
        Index = std::max(segments.front().InitialIndex, 0);
    } else {
        Name = segments.front().Name;
    }
    if (segments.size() > 1) SubKey = std::make_shared<UIDataKey>(segments.subspan(1));
}

namespace {

// Keys are walked by recursion, and some come from links and texts.
constexpr size_t MaxParts = 64;

UIDataKeySegment Position(int index) {
    return {.IsInArray = true, .InitialIndex = index};
}

}  // namespace

std::optional<UIDataKey> UIDataKey::CreateDataKey(std::string_view dataKeyString) {
    std::vector<UIDataKeySegment> segments;
    const auto parts = Split(dataKeyString, ".");
    // Limits the dotted parts. Each can give a name and an index, so a key has at most 128 levels.
    if (parts.size() > MaxParts) return std::nullopt;
    for (const String& part : parts) {
        const auto pieces = Split(part, "[");
        segments.push_back({pieces[0]});
        if (pieces.size() != 2) continue;
        // For "slots[3]" the second piece is "3]", and dropping its last character leaves "3".
        const auto index = TryParseInt(pieces[1].View().substr(0, pieces[1].Size() - 1));
        if (!index || *index < 0) return std::nullopt;
        segments.push_back(Position(*index));
    }
    return UIDataKey(segments);
}

// The result refers into the chain of `dataKey` and is valid only as long as that lives.
const UIDataKey& UIDataKey::GetEndKey(const UIDataKey& dataKey) {
    return dataKey.SubKey ? GetEndKey(*dataKey.SubKey) : dataKey;
}

String UIDataKey::ToString() const {
    const String text = Index ? String(fmt::format("[{}]", *Index)) : Name;
    // An index follows without a dot, as in "a.b[2].c".
    return SubKey ? text + (SubKey->Index ? "" : ".") + SubKey->ToString() : text;
}

UIDataKeyRoot UIDataKeyRoot::FromNames(const std::vector<String>& subkeyNames) {
    UIDataKeyRoot root;
    for (const String& name : subkeyNames) root.m_segments.push_back({name});
    return root;
}

std::optional<UIDataKeyRoot> UIDataKeyRoot::GetDataKeyFromString(std::string_view dataKeyString) {
    static const Pattern indexed(R"((.*)\[([0-9]*)\])");
    const auto parts = Split(dataKeyString, ".");
    if (parts.size() > MaxParts) return std::nullopt;
    UIDataKeyRoot root;
    root.IsRelative = parts.front() == "*";
    for (const String& part : std::span(parts).subspan(root.IsRelative ? 1 : 0)) {
        const auto matches = part.Contains("[") ? indexed.FindAll(part) : std::vector<Pattern::Match>();
        // A bracketed part that does not fit the pattern, such as "a[x]", stays a plain name.
        if (matches.size() != 1) {
            root.m_segments.push_back({part});
            continue;
        }
        // The leading zero makes "[]" read as index 0, while "[12]" still gives 12.
        const auto index = TryParseInt("0" + matches[0].Groups[2]);
        if (!index) return std::nullopt;
        root.m_segments.push_back({matches[0].Groups[1]});
        root.m_segments.push_back(Position(*index));
    }
    return root.m_segments.empty() ? std::nullopt : std::optional(root);
}

int UIDataKeyRoot::GetLastArrayIndex() const {
    auto found = std::find_if(m_segments.rbegin(), m_segments.rend(), std::mem_fn(&UIDataKeySegment::IsInArray));
    return found == m_segments.rend() ? 0 : found->InitialIndex;
}

void UIDataKeyRoot::SetRelativeKeyPrefix(const std::optional<UIDataKeyRoot>& prefix) {
    // Copies the prefix's own segments; a prefix that it has itself is not taken over.
    m_prefix = prefix ? std::optional(prefix->m_segments) : std::nullopt;
    m_fullKey.reset();
}

std::vector<UIDataKeySegment> UIDataKeyRoot::FullSegments() const {
    auto segments = m_prefix.value_or(std::vector<UIDataKeySegment>());
    // Own segments that begin with an empty one count only behind a prefix.
    if (!m_segments.empty() && (!segments.empty() || !m_segments.front().Empty())) {
        segments.insert(segments.end(), m_segments.begin(), m_segments.end());
    }
    return segments;
}

const UIDataKey& UIDataKeyRoot::GetFullKey() const {
    if (!m_fullKey) m_fullKey.emplace(FullSegments());
    return *m_fullKey;
}

bool UIDataKeyRoot::HasIndexedSegments() const {
    return std::ranges::any_of(FullSegments(), &UIDataKeySegment::IsInArray);
}

bool UIDataKeyRoot::UpdateSegmentIndex(int segmentIndex, int indexValue) {
    const int prefixSize = m_prefix ? CountOf(*m_prefix) : 0;
    if (segmentIndex < 0 || segmentIndex >= prefixSize + NumSegments()) return false;
    // Indices run through the prefix first: after a prefix of 2 segments, 3 means own segment 1.
    // Only the copy of the prefix is changed.
    auto& segment = segmentIndex < prefixSize ? (*m_prefix)[segmentIndex] : m_segments[segmentIndex - prefixSize];
    if (!segment.IsInArray) return false;
    segment.InitialIndex = indexValue;
    m_fullKey.reset();
    return true;
}

UIDataKeyRoot UIDataKeyRoot::operator+(const UIDataKeyRoot& other) const {
    UIDataKeyRoot sum(m_segments);
    sum.m_segments.insert(sum.m_segments.end(), other.m_segments.begin(), other.m_segments.end());
    return sum;
}

void ReadJson(const Json& json, UIDataKeyRoot& key) {
    const auto text = FromJson<String>(json);
    key.Clear();
    // Tested before parsing, because the parser returns nothing for "*" alone, which leaves no
    // segments.
    if (text == "*") {
        key.IsRelative = true;  // The container's own model.
    } else if (!text.IsNullOrEmpty()) {
        const auto parsed = UIDataKeyRoot::GetDataKeyFromString(text);
        if (!parsed) throw JsonError(fmt::format("'{}' is not a data key.", text));
        key = *parsed;
    }
}

void WriteJson(Json& json, const UIDataKeyRoot& key) {
    // The prefix is not written, only the key's own segments.
    const String own = UIDataKey(key.Segments()).ToString();
    json = !key.IsRelative ? own : own.IsNullOrEmpty() ? String("*") : "*." + own;
}

}  // namespace Brask
