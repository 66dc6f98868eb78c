#pragma once

#include "core/object.h"

namespace Brask {

class BraskLocalizationManager;
class DefinitionDatabase;
class ServiceContext;

/// Loads the starter definitions into `database` and registers what most models read over them: the frame loop, the
/// definitions, the entity store, the faction configurations and a localization, which it returns for the test's own
/// texts.
Ref<BraskLocalizationManager> RegisterStarterServices(ServiceContext& services,
                                                      const Ref<DefinitionDatabase>& database);

}  // namespace Brask
