#pragma once

#include "boot/frontend/loading_navigation_state.h"

namespace Brask {

class CombatCinematicsConfig;
class CombatRoundEventDescription;
class CombatState;
class FactionCombatState;
class IAssetBundleManager;
class IAssetHandle;
class PanoramaCinematicsManager;
class CinematicsDebugNavState;

/// Loads the combat cinematics configuration that the shared constants name, for the cinematics debug states.
class CinematicsDebugStateAssetLoader final : public IStateAssetLoader {
public:
    CinematicsDebugStateAssetLoader(IServiceContext& services, const Ref<CinematicsDebugNavState>& navState);

    void BeginLoading() override;
    void Unload() override;
    /// True once the configuration is loaded and handed to the panorama; while the request has failed it reports the
    /// error on every call.
    bool Update(float deltaTime) override;

    bool ConfigsLoaded() const;
    /// Null until it is loaded.
    Ref<Brask::CombatCinematicsConfig> CombatCinematicsConfig() const;
    void OnPanoLoad() { m_panoIsLoaded = true; }

private:
    Ref<IAssetHandle> m_combatConfigHandle;
    Ref<IAssetBundleManager> m_bundleManager;
    WeakRef<IServiceContext> m_services;
    WeakRef<CinematicsDebugNavState> m_navState;
    bool m_panoStartedLoading = false;
    bool m_panoIsLoaded = false;
};

/// The root of a branch for looking at combat cinematics outside a battle: it loads the configuration, then shows what
/// was loaded. The dev build opens it with the launch parameter "DevScreen CinematicsDebug".
class CinematicsDebugNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<CinematicsDebugNavState>& fields);

    /// Made on entering, for the loading state below.
    const Ref<CinematicsDebugStateAssetLoader>& AssetLoader() const { return m_assetLoader; }
    /// The branch plays no panorama: there is no space node to set one in.
    Ref<PanoramaCinematicsManager> PanoManager() const { return nullptr; }
    void InitActivityView() {}
    /// None: the branch has no scene rules of its own.
    Ref<Object> GetCinematicSceneRule() const { return nullptr; }

private:
    void OnEnter() override;
    void OnLeave() override;

    Ref<CinematicsDebugStateAssetLoader> m_assetLoader;
};

class CinematicsDebugLoadingNavState final : public LoadingNavigationState {
public:
    static void Describe(Fields<CinematicsDebugLoadingNavState>& fields);

private:
    void OnEnter() override;
    Ref<IStateAssetLoader> FetchStateAssetLoader() override;
    void OnLoadComplete() override;

    WeakRef<CinematicsDebugNavState> m_rootState;
};

/// Shows the loaded configuration (its panel is scene content).
class CinematicsDebugActiveNavState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<CinematicsDebugActiveNavState>& fields);

    Ref<CombatRoundEventDescription> GetEventDescription() const;
    Ref<CombatState> GetCombatState() const;
    Ref<FactionCombatState> GetFactionCombatState(const String& faction) const;
    void FireEvent() {}

private:
    void OnEnter() override;
};

}  // namespace Brask
