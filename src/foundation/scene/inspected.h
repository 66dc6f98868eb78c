#pragma once

#include "engine/scene/component.h"

namespace Brask {

// The bases of authored components and settings assets. All content is read through field tables, so they need nothing
// of their own.
using InspectedBehaviour = Engine::Component;
using InspectedSettingsAsset = Engine::Asset;

}  // namespace Brask
