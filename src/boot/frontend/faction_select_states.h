#pragma once

#include "boot/frontend/loading_navigation_state.h"

namespace Brask {

namespace Engine {
class Animator;
}

class LoadSceneOperation;

/// Loads the scene in which the player picks a faction. A failure is raised as an error, and the load never ends.
class FactionSelectSceneStateAssetLoader final : public IStateAssetLoader {
public:
    static constexpr const char* FACTION_SELECT_SCENE = "FTUE_Faction_scn";

    explicit FactionSelectSceneStateAssetLoader(IServiceContext& services);

    void BeginLoading() override;
    bool Update(float deltaTime) override;
    void Unload() override;

private:
    WeakRef<IServiceContext> m_services;
    Ref<LoadSceneOperation> m_loadSceneOperation;
};

/// Shows the server's objections, such as to a name, in a message box.
class FactionSelectStateBase : public HierarchicalNavigationState {
public:
    bool OnError(const Ref<ErrorInfo>& info) override;
};

/// Encloses the loading and the active state; the scene stays until it is left.
class FactionSelectNavState final : public FactionSelectStateBase {
public:
    const Ref<FactionSelectSceneStateAssetLoader>& AssetLoader() const { return m_assetLoader; }

private:
    void OnEnter() override;
    void OnLeave() override;

    Ref<FactionSelectSceneStateAssetLoader> m_assetLoader;
};

/// Runs the enclosing state's loader.
class FactionSelectLoadingState final : public LoadingNavigationState {
private:
    Ref<IStateAssetLoader> FetchStateAssetLoader() override;
    void OnLoadComplete() override { DoTransition("advance"); }
};

/// Takes the loading screen down.
class FactionSelectActiveNavState final : public FactionSelectStateBase {
private:
    void OnEnter() override;
};

/// Lets the introduction's screen drive the scene's animations.
class FactionSelectSceneBehaviour final : public Engine::Component {
public:
    static void Describe(Fields<FactionSelectSceneBehaviour>& fields);
    /// Null unless one has started and is still there.
    static Ref<FactionSelectSceneBehaviour> Instance();

    void SetAnimatorParameter(const String& triggerName, int triggerValue);

    std::vector<Ref<Engine::Animator>> Animators;

private:
    void OnStart() override;
};

}  // namespace Brask
