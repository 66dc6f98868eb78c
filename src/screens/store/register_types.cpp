#include "screens/store/register_types.h"

#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterStoreScreenTypes() {}

}  // namespace Brask
