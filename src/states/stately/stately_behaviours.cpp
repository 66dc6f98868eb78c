/*
 * Supplies small behaviours for state graphs, a record of navigation, and a component that runs
 * one graph by itself. The behaviours act through the hooks that their state calls: one holds its
 * state in loading until a deadline, another logs entering and leaving. The history listens to the
 * navigator's four events and stores them in order. The runner makes the manager, connects the
 * history, starts the graph and then drives it from its frame hook.
 */
#include "states/stately/stately_behaviours.h"

#include "core/engine_log.h"
#include "core/format.h"
#include "engine/scene/time.h"
#include "foundation/property_block.h"
#include "states/stately/stately_state.h"

namespace Brask {

void StatelyAutoTransition::Describe(Fields<StatelyAutoTransition>& fields) {
    fields.Base<StatelyBehaviour>().Add("TransitionName", &StatelyAutoTransition::TransitionName);
}

void StatelyDelayedLoader::Describe(Fields<StatelyDelayedLoader>& fields) {
    fields.Base<StatelyBehaviour>().Add("TimeToLoad", &StatelyDelayedLoader::TimeToLoad);
}

// The base call injects the graph's properties. The deadline is set anew at each loading: started
// at real time 12 with TimeToLoad 5, the state waits until the clock has passed 17.
void StatelyDelayedLoader::OnStateStartLoading() {
    StatelyBehaviour::OnStateStartLoading();
    TimeToBeDoneLoading = Engine::Time::RealTime() + TimeToLoad;
}

bool StatelyDelayedLoader::IsDoneLoading() {
    return Engine::Time::RealTime() > TimeToBeDoneLoading;
}

void StatelyNamePrinter::Describe(Fields<StatelyNamePrinter>& fields) {
    fields.Base<StatelyBehaviour>()
        .Add("PlayerName", &StatelyNamePrinter::PlayerName)
        .Add("PlayerId", &StatelyNamePrinter::PlayerId)
        .Inject("player.name", &StatelyNamePrinter::PlayerName)
        .Inject("player.id", &StatelyNamePrinter::PlayerId);
}

void StatelyNamePrinter::OnStateEnter() {
    EngineLog::Info("Entered: " + Name() + " " + PlayerName + " " + PlayerId);
}

void StatelyNamePrinter::OnStateLeave() {
    EngineLog::Info("Leave: " + Name());
}

String StatelyHistoryEvent::ToString() const {
    return Format("{0} - {1}", State->Name(), Type);
}

// Each recorded event holds a reference to its state, and the list grows until Clear.
StatelyNavigationHistory::StatelyNavigationHistory(StatelyNavigator& navigator) {
    using enum StatelyHistoryType;
    navigator.StateStartLoading.Add(Bind(this, &StatelyNavigationHistory::Record<StartLoading>));
    navigator.StateEntered.Add(Bind(this, &StatelyNavigationHistory::Record<Entered>));
    navigator.StateStartUnloading.Add(Bind(this, &StatelyNavigationHistory::Record<StartUnloading>));
    navigator.StateUnloaded.Add(Bind(this, &StatelyNavigationHistory::Record<Unloaded>));
}

String StatelyNavigationHistory::Print() const {
    String text = "";
    for (const auto& event : m_events) text += event.ToString() + '\n';
    return text;
}

void StateMachineRunner::Describe(Fields<StateMachineRunner>& fields) {
    fields.Base<Component>()
        .Add("RootState", &StateMachineRunner::RootState)
        .Add("PropertyBlock", &StateMachineRunner::PropertyBlock);
}

void StateMachineRunner::OnStart() {
    Manager = Make<StatelyManager>();
    // The history must subscribe before Initialize, which begins to load the root at once; made
    // later, it would miss the first events.
    History = Make<StatelyNavigationHistory>(Manager->Navigator());
    auto context = Make<StatelyContext>(Make<Brask::PropertyBlock>());
    Manager->Initialize(RootState, context);
    if (PropertyBlock) context->PropertyBlock->Apply(*PropertyBlock);
}

void StateMachineRunner::OnFrame() {
    Manager->StateUpdate(Engine::Time::DeltaTime());
}

}  // namespace Brask
