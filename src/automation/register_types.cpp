/*
 * Wires the game into the test framework at type registration: message exchange, scene loader,
 * test suites, measurement blocks and a hook before each test. Most of it hands over callbacks
 * that the framework calls later, so little runs here at once. With `BRASK_WITHOUT_TAF` defined,
 * `RegisterAutomationTypes` does nothing.
 */
#include "automation/register_types.h"

#include "automation/game_side_handlers.h"
#include "automation/performance/brask_perf_monitor.h"
#include "automation/suites/brask_self_tests.h"
#include "automation/suites/commander_menu_tests.h"
#include "automation/suites/essential_suite.h"
#include "automation/suites/fleets_stress_test.h"
#include "automation/suites/lin_alg_utils_tests.h"
#include "automation/suites/performance_suite.h"
#include "automation/suites/smoke_suite.h"
#include "core/global.h"
#include "core/type_registry.h"
#include "engine/assets/resources.h"
#include "engine/scene/scene.h"
#include "foundation/automation/taf_brask.h"
#include "taf/engine_proxy.h"
#include "taf/global_settings.h"
#include "taf/taf_core.h"

namespace Brask {

void ConnectAutomationToFramework() {
    // The game's automation points reach the framework only through these three functions, so they
    // need not depend on `TAFCore` themselves.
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
    // The game's scenes load in place of the others, inside the call.
    Taf::EngineProxy::SetLevelLoader([](const String& name, std::function<void(const String& error)> done) {
        // A scene that can't be found or loaded is passed on as text instead of an exception. Only
        // `Error` and types derived from it are caught; others leave the loader without `done`
        // being called.
        try {
            Engine::Scenes::Load(Engine::Resources::FindScene(name.View()), Engine::LoadSceneMode::Single);
        } catch (const Error& error) {
            return done(error.what());
        }
        // Stands outside the `try`, so an `Error` thrown by `done` itself isn't taken for a failed
        // load and reported through a second call.
        done("");
    });
    Taf::TestRegistry::AddSuite<Automation::Essential>();
    Taf::TestRegistry::AddSuite<Automation::FleetsStressTest>();
    Taf::TestRegistry::AddSuite<Automation::Performance>();
    Taf::TestRegistry::AddSuite<Automation::Smoke>();
    Taf::TestRegistry::AddSuite<Automation::BraskSelfTests>();
    Taf::TestRegistry::AddSuite<Automation::UiStressTests>();
    Taf::TestRegistry::AddSuite<Automation::LinAlgUtilsTests>();
    Taf::TestRegistry::AddSuite<Automation::CommanderExpertiseTest>();
    Taf::TestRegistry::AddSuite<Automation::BackButtonTest>();
    Taf::TestRegistry::AddSuite<Automation::CommanderAcademyMenuTest>();
    // The game's measurement blocks run beside the framework's, once per process however often types register.
    if (bool& added = Global<bool, Automation::BraskPerfMonitor>::Get(); !added) {
        // The executor list only grows, so without this flag a second registration would add a
        // second monitor, and both would handle the same commands.
        added = true;
        Taf::GlobalSettings::Instance().CustomRuntimeExecutors.push_back([] {
            auto monitor = Make<Automation::BraskPerfMonitor>();
            // Handlers are registered as the monitor is created, so it takes commands from then
            // until its `Destroy`.
            monitor->RegisterHandlers();
            return monitor;
        });
    }
    // An assignment, not an addition: registering again replaces the callback, so it needs no
    // flag.
    Taf::GlobalSettings::Instance().BeforeTestStartedCallback = [](const Taf::TestInfo&) {
        Automation::GameSideHandlers::BeforeTestStarted();
    };
#endif
}

}  // namespace Brask
