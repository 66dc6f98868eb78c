#pragma once

#include <memory>
#include <optional>

#include "core/fields.h"

namespace Brask {

/// One step of a key as configured: a sub-model's name or a list position.
struct UIDataKeySegment {
    bool Empty() const { return !IsInArray && Name.IsNullOrEmpty(); }
    bool operator==(const UIDataKeySegment&) const = default;

    String Name = "";
    bool IsInArray = false;
    int InitialIndex = 0;
};

/// A resolved key, as lookups walk it: "a.b[3].c" is the chain a, b, position 3, c.
struct UIDataKey {
    UIDataKey() = default;
    explicit UIDataKey(String name) : Name(std::move(name)) {}
    explicit UIDataKey(int index) : Index(index) {}
    explicit UIDataKey(std::span<const UIDataKeySegment> segments);

    /// The plain parser, which gives "*" no meaning. A bad index gives no key.
    static std::optional<UIDataKey> CreateDataKey(std::string_view dataKeyString);
    static const UIDataKey& GetEndKey(const UIDataKey& dataKey);
    String ToString() const;

    String Name = "";
    /// When set, this node is a list position and has no name.
    std::optional<int> Index;
    std::shared_ptr<const UIDataKey> SubKey;
};

/// A key as a binder holds it. A relative one ("*.Name") continues the prefix that its container supplies. Content
/// writes it as text.
class UIDataKeyRoot {
public:
    UIDataKeyRoot() = default;
    explicit UIDataKeyRoot(std::vector<UIDataKeySegment> segments) : m_segments(std::move(segments)) {}
    static UIDataKeyRoot FromNames(const std::vector<String>& subkeyNames);
    /// Nothing for text without a segment, or with an index that is too large.
    static std::optional<UIDataKeyRoot> GetDataKeyFromString(std::string_view dataKeyString);

    const std::vector<UIDataKeySegment>& Segments() const { return m_segments; }
    int NumSegments() const { return CountOf(m_segments); }
    bool Empty() const { return !m_prefix && (m_segments.empty() || m_segments.front().Empty()); }
    /// The position of the last list segment of its own, or 0.
    int GetLastArrayIndex() const;
    /// Compares the own segments only.
    bool IsSameKeyAs(const UIDataKeyRoot& other) const { return m_segments == other.m_segments; }

    /// Takes the prefix's own segments, which must be complete.
    void SetRelativeKeyPrefix(const std::optional<UIDataKeyRoot>& prefix);
    /// The prefix and then the own segments.
    const UIDataKey& GetFullKey() const;
    bool HasIndexedSegments() const;
    /// Changes the list position at that place of the full key; false when there is none.
    bool UpdateSegmentIndex(int segmentIndex, int indexValue);
    void Clear() { *this = {}; }

    /// The own segments of both, as an absolute key.
    UIDataKeyRoot operator+(const UIDataKeyRoot& other) const;
    String ToString() const { return GetFullKey().ToString(); }

    bool IsRelative = false;

private:
    std::vector<UIDataKeySegment> FullSegments() const;

    std::vector<UIDataKeySegment> m_segments;
    std::optional<std::vector<UIDataKeySegment>> m_prefix;
    mutable std::optional<UIDataKey> m_fullKey;
};

void ReadJson(const Json& json, UIDataKeyRoot& key);
void WriteJson(Json& json, const UIDataKeyRoot& key);

}  // namespace Brask
