#include "screens/register_types.h"

#include "screens/alliance/register_types.h"
#include "screens/fleet/register_types.h"
#include "screens/profile/register_types.h"
#include "screens/world/register_types.h"

namespace Brask {

void RegisterScreenTypes() {
    RegisterWorldScreenTypes();
    RegisterFleetScreenTypes();
    RegisterAllianceScreenTypes();
    RegisterProfileScreenTypes();
}

}  // namespace Brask
