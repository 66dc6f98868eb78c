#pragma once

// The framework's component on the game thread, on a scene object "__TAFEngineProxy" that is kept across scene loads.
// It drives the per-frame executors, offers the queued commands of the test to their handlers once a frame and
// hands what fails there to the test, keeps the screen awake while a test runs, and answers "_LoadLevel", "_Call",
// "_PollUntil" and "_MsgGetExternalVar".
//
//     EngineProxy::Instantiate();        // the runner does this before the first test that needs the game
//
// A scene other than "TAFEmptyScene" loads through `EngineProxy::SetLevelLoader`, which the game sets.

#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "taf/runtime_executor.h"

namespace Brask::Taf {

class EngineProxy final : public Engine::Component {
public:
    static constexpr const char* GameObjectName = "__TAFEngineProxy";
    /// Loads a scene in place of the others; calls `done` with an empty text once it is loaded, or with what failed.
    using LevelLoader = std::function<void(const String& name, std::function<void(const String& error)> done)>;

    static void Describe(Fields<EngineProxy>& fields);

    static void Instantiate();
    /// Null until `Instantiate`.
    static Ref<EngineProxy> Instance();
    static void BeforeTestStarted();
    static void AfterTestFinished();
    static void SetLevelLoader(LevelLoader loader);
    /// "TAFEmptyScene" at once, any other scene through the level loader; throws when there is none.
    static void LoadScene(const String& name, const std::function<void(const String& error)>& done);

    bool LoadLevel(const Values& args);
    bool Call(const Values& args);
    bool PollUntil(const Values& args);
    bool GetExternalVar(const Values& args);

    const std::vector<Ref<RuntimeExecutorBase>>& Executors() const { return m_executors; }

private:
    void OnWake() override;
    void OnDestroy() override;
    void OnFrame() override;
    void RegisterHandlers(bool add);

    int64_t m_prevTimestampReal = 0;
    int64_t m_prevTimestampAdjusted = 0;
    std::vector<Ref<RuntimeExecutorBase>> m_executors;
};

}  // namespace Brask::Taf
