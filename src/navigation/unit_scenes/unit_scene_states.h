#pragma once

#include "boot/frontend/loading_navigation_state.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "core/enum.h"

namespace Brask {

class IAssetBundleManager;
class ILocalPlayerService;
class IViewService;
class LoadSceneOperation;

/// Loads the full-screen scene of the base where ships are built or scrapped, as the player's faction names it. The
/// scene stays inactive until the player's own data is there.
class UnitSceneStateAssetLoader final : public IStateAssetLoader {
public:
    BRASK_NESTED_ENUM(UnitScene, TrainUnits, DestroyUnits);

    UnitSceneStateAssetLoader(IServiceContext& services, UnitScene scene);

    void BeginLoading() override;
    bool Update(float deltaTime) override;
    void Unload() override;

    const Ref<Brask::LoadSceneOperation>& LoadSceneOperation() const { return m_loadSceneOperation; }
    const String& SceneName() const { return m_sceneName; }

private:
    Ref<Brask::LoadSceneOperation> m_loadSceneOperation;
    WeakRef<IServiceContext> m_services;
    Ref<IAssetBundleManager> m_assetBundleManager;
    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<IViewService> m_viewService;
    String m_sceneName;
};

/// Shows a server's refusal that came as an update with details; false for any other error.
bool ShowUnitSceneError(IServiceContext& services, const Ref<ErrorInfo>& info);

/// The root of a unit scene: it owns the scene's loader from its entry to its leave.
class UnitSceneNavState : public HierarchicalNavigationState {
public:
    const Ref<Brask::UnitSceneStateAssetLoader>& UnitSceneStateAssetLoader() const { return m_assetLoader; }
    bool OnError(const Ref<ErrorInfo>& info) override { return ShowUnitSceneError(Services(), info); }

protected:
    virtual Brask::UnitSceneStateAssetLoader::UnitScene Scene() const = 0;

private:
    void OnEnter() override;
    void OnLeave() override;

    Ref<Brask::UnitSceneStateAssetLoader> m_assetLoader;
};

class TrainUnitsNavState final : public UnitSceneNavState {
public:
    static void Describe(Fields<TrainUnitsNavState>& fields);

private:
    Brask::UnitSceneStateAssetLoader::UnitScene Scene() const override {
        return Brask::UnitSceneStateAssetLoader::UnitScene::TrainUnits;
    }
};

class DestroyUnitsNavState final : public UnitSceneNavState {
public:
    static void Describe(Fields<DestroyUnitsNavState>& fields);

private:
    Brask::UnitSceneStateAssetLoader::UnitScene Scene() const override {
        return Brask::UnitSceneStateAssetLoader::UnitScene::DestroyUnits;
    }
};

/// Runs the nearest unit scene root's loader.
class UnitSceneLoadingState final : public LoadingNavigationState {
public:
    static void Describe(Fields<UnitSceneLoadingState>& fields);

private:
    void OnEnter() override;
    void OnLeave() override;
    Ref<IStateAssetLoader> FetchStateAssetLoader() override { return m_assetLoader; }
    void OnLoadComplete() override { DoTransition("advance"); }

    Ref<Brask::UnitSceneStateAssetLoader> m_assetLoader;
};

/// The loaded unit scene: the loading screen that led here lifts.
class UnitSceneActiveNavState : public HierarchicalNavigationState {
public:
    bool OnError(const Ref<ErrorInfo>& info) override { return ShowUnitSceneError(Services(), info); }

protected:
    virtual TransitionId LoadingRequest() const = 0;

private:
    void OnEnter() override;
};

class TrainUnitsActiveNavState final : public UnitSceneActiveNavState {
public:
    static void Describe(Fields<TrainUnitsActiveNavState>& fields);

private:
    TransitionId LoadingRequest() const override;
};

class DestroyUnitsActiveNavState final : public UnitSceneActiveNavState {
public:
    static void Describe(Fields<DestroyUnitsActiveNavState>& fields);

private:
    TransitionId LoadingRequest() const override;
};

}  // namespace Brask
