#include "components/instances/sector_position_data.h"

namespace Generated::DataComponents {

bool SectorPositionData::operator==(const SectorPositionData& other) const {
    constexpr float tolerance = 0.001f;
    return Sector == other.Sector && std::abs(Position.x - other.Position.x) < tolerance &&
           std::abs(Position.y - other.Position.y) < tolerance;
}

bool SectorPositionData::AreEqual(const Ref<SectorPositionData>& left, const Ref<SectorPositionData>& right) {
    return left && right ? *left == *right : !left && !right;
}

bool SectorPositionData::Equals(const Object& other) const {
    const auto* position = dynamic_cast<const SectorPositionData*>(&other);
    return position && (position == this || *this == *position);
}

int32_t SectorPositionData::GetHashCode() const {
    // Equal positions may lie on either side of any grid line, so the coordinates cannot take part.
    return Brask::WrappingMultiply(Sector.GetHashCode(), 397);
}

}  // namespace Generated::DataComponents
