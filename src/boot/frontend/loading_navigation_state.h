#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"

namespace Brask {

class FetchDataPackageManifestOperation;
class IDataPackagesService;

/// Loads the scene content of one screen.
class IStateAssetLoader : public virtual Object {
public:
    virtual void BeginLoading() = 0;
    virtual void Unload() = 0;
    /// True once the content is loaded.
    virtual bool Update(float deltaTime) = 0;
};

/// The base of the states that load a screen: frees unused assets, runs the screen's loader, brings the definitions up
/// to date if the graph asks for that, and then calls `OnLoadComplete`. After a failure it raises an error and stays.
class LoadingNavigationState : public HierarchicalNavigationState {
public:
    static void Describe(Fields<LoadingNavigationState>& fields);

    /// After loading, reload the definitions when a changed package is waiting.
    bool CanDynamicReloadData = false;
    /// Before that, ask the server whether a package has changed.
    bool FetchDataPackageManifest = false;

protected:
    /// Without a loader, the state does nothing.
    virtual Ref<IStateAssetLoader> FetchStateAssetLoader() = 0;
    virtual void OnLoadComplete() = 0;

    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;
    void Finish();

private:
    enum class Stage {
        Nothing,
        StartUnloadUnusedAssets,
        WaitForStateAssetLoader,
        FetchingDataPackageManifest,
        DownloadingDefinitions,
        LoadingDefinitions,
    };

    void FetchManifest();
    void ReloadOrFinish();
    void WaitForDefinitions();

    Ref<IStateAssetLoader> m_stateAssetLoader;
    WeakRef<IDataPackagesService> m_dataPackagesService;
    Ref<FetchDataPackageManifestOperation> m_fetch;
    Stage m_loadingState = Stage::Nothing;
    Subscriptions m_whileEntered;
};

}  // namespace Brask
