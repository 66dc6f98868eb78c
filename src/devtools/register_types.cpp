/*
 * Registers the developer tools' components, navigation states and demo data providers in a single
 * call.
 */
#include "devtools/register_types.h"

#include "core/type_registry.h"
#include "devtools/authoring/sector_authoring.h"
#include "devtools/bootstrap/dev_bootstrap_controller.h"
#include "devtools/cinematics_debug/cinematics_debug_states.h"
#include "devtools/dev_tools_controller.h"
#include "devtools/screens/demo_data_providers.h"
#include "devtools/tools/perf_metrics.h"

namespace Brask {

// The lists are written out by hand, so a new type that is to be found through the registry needs
// its own entry here.
void RegisterDevToolsTypes(TypeRegistry& types) {
    types.Add<DevToolsController, DevBootstrapController>();
    types.Add<PerfMetricsHUD::PerfMetricsComponent, PerfMetricsHUD::DebugTextComponent,
              PerfMetricsHUD::PerfMetricsInstantiator>();
    types.Add<CinematicsDebugNavState, CinematicsDebugLoadingNavState, CinematicsDebugActiveNavState>();
    // The data providers go into a table of their own, so this call changes more than the registry
    // passed in.
    DataProviderFactories::Add<ListsDemoDataProvider, Demo3DMenuDataProvider, NotificationListDemoDataProvider>();
    types
        .Add<EditableSector, EditableSpaceNode, EditableAsteroidField, EditableAsteroidFieldShape, EditableNPCSpawnArea,
             Unrotater, Blocking_Root, Blocking_Planet, Blocking_POI, Blocking_Asteroid, Blocking_Decoration,
             Blocking_NPCSpawnArea, EditableSkillTree, EditableSkillNode, SkillNodeReqLineController>();
}

}  // namespace Brask
