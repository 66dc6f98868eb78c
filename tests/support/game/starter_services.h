#pragma once

#include "core/object.h"
#include "ui/presentation/localization/binary_loc_file_serializer.h"

namespace Brask {

class BraskLocalizationManager;
class DefinitionDatabase;
class IServiceContext;
class ServiceContext;

/// Loads the starter definitions into `database` and registers what most models read over them: the frame loop, the
/// definitions, the entity store, the faction configurations and a localization, which it returns for the test's own
/// texts.
Ref<BraskLocalizationManager> RegisterStarterServices(ServiceContext& services,
                                                      const Ref<DefinitionDatabase>& database);

/// Adds the test's own texts to the localization that `services` holds, each replacing what its id had.
void AddTexts(IServiceContext& services, const TextsById& texts);

}  // namespace Brask
