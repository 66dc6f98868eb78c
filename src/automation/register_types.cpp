#include "automation/register_types.h"

#include "core/type_registry.h"
#include "foundation/automation/taf_brask.h"
#include "taf/global_settings.h"
#include "taf/taf_core.h"

namespace Brask {

void ConnectAutomationToFramework() {
    AutomationExchange::Install({
        .Register = [](const String& name,
                       const AutomationHandler& handler) { Taf::TAFCore::RegisterMessage(name, handler); },
        .Unregister = [](const String& name,
                         const AutomationHandler& handler) { Taf::TAFCore::UnregisterMessage(name, handler); },
        .Answer = [](const String& name, Values args) { Taf::TAFCore::Respond(name, std::move(args)); },
    });
}

void RegisterAutomationTypes([[maybe_unused]] TypeRegistry& types) {
#ifndef BRASK_WITHOUT_TAF
    ConnectAutomationToFramework();
    Taf::GlobalSettings::Get().BeforeTestStartedCallback = [](const Taf::TestInfo&) { TAFBrask::BeforeTestStarted(); };
#endif
}

}  // namespace Brask
