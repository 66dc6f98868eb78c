#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "core/object.h"
#include "core/string.h"

namespace Brask {

class IServiceContext;

/// Carries out the scripted steps that tutorial pages (and the first session's tasks) list: navigation, input locks,
/// camera moves to a building, UI actions and commander recruiting.
class TutorialActionHelpers {
public:
    using Parameters = Map<String, String>;
    using Triggers = std::vector<Ref<TaskFtueTriggerData>>;

    TutorialActionHelpers() = delete;

    /// In order. A trigger of an unknown kind throws, after those before it have run.
    static void ResolveTriggers(IServiceContext& services, const Triggers& triggers);
    static void ResolveTrigger(IServiceContext& services, const Ref<TaskFtueTriggerData>& trigger);

    /// Requests "transition" when "state" is "global" or names the base navspace's current state.
    static void ResolveNavigate(IServiceContext& services, const Parameters& parameters);
    /// Both nest: each "enableInput" undoes one "disableInput".
    static void ResolveDisableInput(IServiceContext& services);
    static void ResolveEnableInput(IServiceContext& services);
    /// "target" "selected" opens the building of "buildingType"; "moveTo" moves the base camera over it.
    static void ResolveGotoBuilding(IServiceContext& services, const Parameters& parameters);
    /// Raises "action" on the model at "dataKey", or globally without one; only in "requiredState", when given.
    static void ResolveTriggerAction(IServiceContext& services, const Parameters& parameters);
    static void ResolveRecruitCommander(IServiceContext& services, const Parameters& parameters);

    /// A required parameter; its absence is a content error.
    static const String& Required(const Parameters& parameters, std::string_view name);
};

}  // namespace Brask
