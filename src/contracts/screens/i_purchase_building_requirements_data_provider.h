#pragma once

#include "components/forward.h"
#include "core/object.h"

namespace Brask {

class BuildingDefinition;

/// The requirement panel of one building that the player may buy; its navigation state hands it the building.
class IPurchaseBuildingRequirementsDataProvider : public virtual Object {
public:
    virtual const Ref<Brask::BuildingDefinition>& BuildingDefinition() const = 0;
    virtual void SetBuildingDefinition(const Ref<Brask::BuildingDefinition>& definition) = 0;
    virtual const Ref<Brask::BuildingSlotData>& BuildingSlotData() const = 0;
    virtual void SetBuildingSlotData(const Ref<Brask::BuildingSlotData>& slotData) = 0;
};

}  // namespace Brask
