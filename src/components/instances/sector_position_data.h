#pragma once

#include "components/vocabulary.h"

namespace Generated::FlatBufferData {
struct SectorPosition;
}

namespace Generated::DataComponents {

/// A position in a sector, optionally at a space node. It is the one record that compares by value: positions in one
/// sector are equal when they lie within 0.001 of each other on both axes, whatever their nodes.
class SectorPositionData final : public Object {
public:
    static Ref<SectorPositionData> FromTable(const FlatBufferData::SectorPosition* table);
    static void Describe(Fields<SectorPositionData>& fields);
    String WriteToString() const;

    bool operator==(const SectorPositionData& other) const;
    /// The same for references, whose own `==` compares identity. Null equals only null.
    static bool AreEqual(const Ref<SectorPositionData>& left, const Ref<SectorPositionData>& right);
    bool Equals(const Object& other) const override;
    int32_t GetHashCode() const;

    /// The position in the world: (x, 0, y).
    Vector3 ToVector3() const { return {Position.x, 0.0f, Position.y}; }
    operator Vector3() const { return ToVector3(); }

    RuntimeEntityRef Sector;
    Vector2 Position{};
    RuntimeEntityRef Node;
};

}  // namespace Generated::DataComponents
