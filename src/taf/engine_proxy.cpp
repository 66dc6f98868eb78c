/*
 * Connects a test run to the running game through one component that stays across scene loads.
 * OnWake creates the executors and registers the message handlers; OnFrame then updates the
 * executors and lets TAFCore run what is queued, turning an exception from that into a failed
 * answer. The test hooks find the component through a shared weak reference, so BeforeTestStarted
 * has no effect until Instantiate has run. OnDestroy takes the registrations back.
 */
#include "taf/engine_proxy.h"
#include "core/format.h"

#include "core/global.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "taf/aux_msg_handler.h"
#include "taf/fps_meter.h"
#include "taf/global_settings.h"
#include "taf/taf.h"
#include "taf/test_runner.h"

namespace Brask::Taf {
namespace {

struct ProxyState {
    // Weak, so this state does not keep the proxy alive; the loader beside it can be set before a
    // proxy exists and outlasts one.
    WeakRef<EngineProxy> Proxy;
    EngineProxy::LevelLoader Loader;
};

ProxyState& State() {
    return Global<ProxyState, EngineProxy>::Get();
}

/// The empty scene, in place of every other: what each test that needs the game starts from.
void LoadEmptyScene() {
    auto empty = Engine::Scenes::Create(TestRunner::EmptyScene);
    Engine::Scenes::SetActive(empty);
    for (const auto& scene : Engine::Scenes::Loaded()) {
        // Compares the scene itself, not its name, so an earlier empty scene is unloaded as well.
        // The new one is created and activated first, which leaves a scene loaded throughout.
        if (scene != empty) Engine::Scenes::Unload(scene);
    }
}

}  // namespace

void EngineProxy::Describe(Fields<EngineProxy>& fields) {
    fields.Base<Component>();
}

// Can be called repeatedly: a live proxy is kept, and one found on the object of that name is
// adopted. If that object lacks the component, a new object is made beside it.
void EngineProxy::Instantiate() {
    auto& state = State();
    if (state.Proxy.Lock()) return;
    if (auto existing = Engine::SceneObject::Find(GameObjectName)) {
        if (auto proxy = existing->GetComponent<EngineProxy>()) {
            state.Proxy = proxy;
            return;
        }
    }
    auto object = Engine::SceneObject::Create(GameObjectName);
    // Without this, LoadEmptyScene would take the proxy away with the scene it was created in.
    object->KeepAcrossSceneLoads();
    state.Proxy = object->AddComponent<EngineProxy>();
}

Ref<EngineProxy> EngineProxy::Instance() {
    return State().Proxy.Lock();
}

void EngineProxy::SetLevelLoader(LevelLoader loader) {
    State().Loader = std::move(loader);
}

void EngineProxy::OnWake() {
    auto handlers = Make<AuxMsgHandler>(Ref<Engine::Component>(this));
    handlers->Register();
    m_executors.push_back(handlers);
    auto meter = Make<FPSMeter>();
    TAFCore::RegisterMessage(TAF::MsgStartPerformanceMonitor, Bind(meter, &FPSMeter::StartPerformanceMonitor),
                             "StartPerformanceMonitor");
    TAFCore::RegisterMessage(TAF::MsgStopPerformanceMonitor, Bind(meter, &FPSMeter::StopPerformanceMonitor),
                             "StopPerformanceMonitor");
    TAFCore::RegisterMessage(TAF::MsgReportPerformanceMonitor, Bind(meter, &FPSMeter::ReportPerformanceMonitor),
                             "ReportPerformanceMonitor");
    m_executors.push_back(meter);
    for (const auto& make : GlobalSettings::Instance().CustomRuntimeExecutors) m_executors.push_back(make());
    RegisterHandlers(true);
}

// Handlers are unregistered before Destroy, so no command reaches an executor already torn down.
// An executor of another kind gets only the Destroy call.
void EngineProxy::OnDestroy() {
    RegisterHandlers(false);
    for (const auto& executor : m_executors) {
        if (auto handlers = executor.As<AuxMsgHandler>()) handlers->Unregister();
        if (auto meter = executor.As<FPSMeter>()) {
            TAFCore::UnregisterMessage(TAF::MsgStartPerformanceMonitor, Bind(meter, &FPSMeter::StartPerformanceMonitor),
                                       "StartPerformanceMonitor");
            TAFCore::UnregisterMessage(TAF::MsgStopPerformanceMonitor, Bind(meter, &FPSMeter::StopPerformanceMonitor),
                                       "StopPerformanceMonitor");
            TAFCore::UnregisterMessage(TAF::MsgReportPerformanceMonitor,
                                       Bind(meter, &FPSMeter::ReportPerformanceMonitor), "ReportPerformanceMonitor");
        }
        executor->Destroy();
    }
}

void EngineProxy::RegisterHandlers(bool add) {
    const std::pair<const char*, MessageHandler> handlers[] = {
        {"LoadLevel", Bind(this, &EngineProxy::LoadLevel)},
        {"Call", Bind(this, &EngineProxy::Call)},
        {"PollUntil", Bind(this, &EngineProxy::PollUntil)},
        {"GetExternalVar", Bind(this, &EngineProxy::GetExternalVar)},
    };
    // Paired with the handlers above by index, so both lists must keep the same order and length.
    const String messages[] = {TAF::MsgLoadLevel, TAF::MsgCall, TAF::MsgPollUntil, TAF::MsgGetExternalVar};
    const String description = "( " + FullTypeName(typeid(*this)).Str() + " )";
    for (size_t i = 0; i < std::size(messages); ++i) {
        const auto& [method, handler] = handlers[i];
        if (add) {
            TAFCore::RegisterMessage(messages[i], handler, method + description.Str());
        } else {
            TAFCore::UnregisterMessage(messages[i], handler, method + description.Str());
        }
    }
}

void EngineProxy::BeforeTestStarted() {
    auto proxy = Instance();
    if (!proxy) return;
    Engine::Screen::SetSleepTimeout(Engine::Screen::NeverSleep);
    int64_t now = TimestampTicks();
    // Restarts both marks, so the first frame of a test does not count the time since the previous
    // one.
    proxy->m_prevTimestampReal = proxy->m_prevTimestampAdjusted = now;
    for (const auto& executor : proxy->m_executors) executor->BeforeTestStarted();
}

void EngineProxy::AfterTestFinished() {
    if (auto proxy = Instance()) {
        for (const auto& executor : proxy->m_executors) executor->AfterTestFinished();
    }
    // Outside the test for a proxy, so the system timeout returns even if the proxy went away
    // during the test.
    Engine::Screen::SetSleepTimeout(Engine::Screen::SystemSleepTimeout);
}

void EngineProxy::OnFrame() {
    int64_t now = TimestampTicks();
    // The second difference is the full time since the last frame; the first leaves out the
    // executors' own work. If a frame starts at 100 and the executors take 5, the marks become 100
    // and 105, and a frame at 120 passes 15 and 20.
    for (const auto& executor : m_executors) executor->Update(now - m_prevTimestampAdjusted, now - m_prevTimestampReal);
    m_prevTimestampReal = now;
    m_prevTimestampAdjusted = TimestampTicks();
    // The game side of the exchange: what fails here fails the waiting command.
    try {
        TAFCore::UpdateFromEngineThread();
    } catch (...) {
        // What was queued either way, for whoever reads why the test stopped.
        TAFCore::LogInfo(TAFCore::FormatDebugInfo());
        TAFCore::RespondFail(std::current_exception());
    }
}

bool EngineProxy::LoadLevel(const Values& args) {
    String name = args.at(0).As<String>();
    // Copies the name, since a loader may call this after LoadLevel has returned. A null or empty
    // error means that the scene loaded.
    auto answer = [name](const String& error) {
        if (error.IsNullOrEmpty()) {
            TAFCore::Respond(TAF::MsgLoadLevel, {name});
        } else {
            TAFCore::RespondFail(Format("Loading the scene {0} failed: {1}", name, error));
        }
    };
    LoadScene(name, answer);
    return true;
}

void EngineProxy::LoadScene(const String& name, const std::function<void(const String& error)>& done) {
    if (name == TestRunner::EmptyScene) {
        LoadEmptyScene();
        done("");
    } else if (auto& loader = State().Loader) {
        loader(name, done);
    } else {
        // The game's automation sets the loader as it registers; a build without it loads no scene by name.
        throw InvalidOperationError(Format("No level loader can load the scene {0}", name).Str());
    }
}

bool EngineProxy::Call(const Values& args) {
    auto call = args.at(0).AsObject<GameCall>();
    // A predicate is turned away because its false means "not yet", which PollUntil handles.
    if (!call || call->CallKind() == GameCall::Kind::Predicate)
        throw InvalidCastError("\"_Call\" takes an action or a function");
    Value result = call->Run();
    if (call->CallKind() == GameCall::Kind::Function) {
        // A function that returns 5 answers with the call and 5, an action with the call alone.
        TAFCore::Respond(TAF::MsgCall, {args.at(0), result});
    } else {
        TAFCore::Respond(TAF::MsgCall, {args.at(0)});
    }
    return true;
}

bool EngineProxy::PollUntil(const Values& args) {
    auto call = args.at(0).AsObject<GameCall>();
    if (!call || call->CallKind() != GameCall::Kind::Predicate)
        throw InvalidCastError("\"_PollUntil\" takes a predicate");
    // False leaves the command unanswered for a later try, so the predicate may run many times. If
    // it turns true on the third try, two calls return false and the third answers.
    if (!call->Run().As<bool>()) return false;
    TAFCore::Respond(TAF::MsgPollUntil, {args.at(0)});
    return true;
}

bool EngineProxy::GetExternalVar(const Values& args) {
    String key = args.at(0).As<String>();
    TAFCore::Respond(TAF::MsgGetExternalVar, {key, Engine::Device::LaunchParameters().Get(key.View())});
    return true;
}

}  // namespace Brask::Taf
