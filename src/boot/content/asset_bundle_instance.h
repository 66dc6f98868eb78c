#pragma once

#include "boot/content/asset_manifest.h"
#include "boot/content/download/file_tracker.h"
#include "contracts/boot/i_asset_handle.h"

namespace Brask {

namespace Engine {
class AssetBundle;
}

class IOperation;

/// Where bundles report memory that could be won back.
class IAssetBundleManagerStatistics : public virtual Object {
public:
    virtual void IncreaseAssetMemoryGarbageHeuristic(int64_t value) = 0;
};

/// The chosen variant of one bundle: its file, whether it is open, and how many loads need it. Bundles may depend on
/// each other in circles, so the manifest instance owns them all and they know each other weakly.
class IAssetBundleInstance : public virtual Object {
public:
    using List = std::vector<Ref<IAssetBundleInstance>>;

    virtual const AssetBundleVariant& Variant() const = 0;
    virtual const Brask::AssetBundleMetaData& AssetBundleMetaData() const = 0;
    virtual Ref<IFileTracker> File() const = 0;
    /// Null unless it is open.
    virtual Ref<Engine::AssetBundle> AssetBundle() const = 0;
    virtual AssetStatus Status() const = 0;
    virtual void SetStatus(AssetStatus status) = 0;

    virtual List DirectDependencies() const = 0;
    virtual void SetDirectDependencies(const List& dependencies) = 0;
    /// Depth first, each once, and never the bundle itself.
    virtual List AllDependencies() const = 0;
    virtual void ResolveAllDepedencies() = 0;
    /// The status of the first dependency that is not open, or else `Loaded`.
    virtual AssetStatus CalcDependenciesStatus() const = 0;

    virtual int ReferenceCount() const = 0;
    virtual void IncreaseRefCount() = 0;
    virtual void DecreaseRefCount() = 0;

    virtual void SetLoadingOperation(const Ref<IOperation>& operation) = 0;
    virtual void OnAssetBundleLoaded(Ref<Engine::AssetBundle> bundle) = 0;
    /// Of its own load and those of its dependencies.
    virtual void UpdatePriority(int priority, bool allowPriorityDecrease) = 0;
    virtual void UpdateDirectPriority(int priority, bool allowPriorityDecrease) = 0;

    /// Reports its size once after loading, as soon as nothing needs it.
    virtual void UpdateStats(IAssetBundleManagerStatistics& stats) = 0;
    /// What was loaded from it lives on. A bundle that is tagged to stay in memory yields only to force.
    virtual void Unload(bool force) = 0;
    /// For an open bundle: drops all references, and unloads.
    virtual void CleanUp(bool force) = 0;
};

class AssetBundleInstance final : public IAssetBundleInstance {
public:
    /// Throws `ArgumentError` for a file name that would leave the content folder.
    AssetBundleInstance(Brask::AssetBundleMetaData metaData, AssetBundleVariant variant);

    const AssetBundleVariant& Variant() const override { return m_variant; }
    const Brask::AssetBundleMetaData& AssetBundleMetaData() const override { return m_metaData; }
    Ref<IFileTracker> File() const override { return m_file; }
    Ref<Engine::AssetBundle> AssetBundle() const override { return m_assetBundle; }
    AssetStatus Status() const override { return m_status; }
    void SetStatus(AssetStatus status) override { m_status = status; }

    List DirectDependencies() const override;
    void SetDirectDependencies(const List& dependencies) override;
    List AllDependencies() const override;
    void ResolveAllDepedencies() override;
    AssetStatus CalcDependenciesStatus() const override;

    int ReferenceCount() const override { return m_referenceCount; }
    void IncreaseRefCount() override { ++m_referenceCount; }
    void DecreaseRefCount() override { --m_referenceCount; }

    void SetLoadingOperation(const Ref<IOperation>& operation) override;
    void OnAssetBundleLoaded(Ref<Engine::AssetBundle> bundle) override;
    void UpdatePriority(int priority, bool allowPriorityDecrease) override;
    void UpdateDirectPriority(int priority, bool allowPriorityDecrease) override;

    void UpdateStats(IAssetBundleManagerStatistics& stats) override;
    void Unload(bool force) override;
    void CleanUp(bool force) override;
    String ToString() const override;

private:
    Brask::AssetBundleMetaData m_metaData;
    AssetBundleVariant m_variant;
    Ref<IFileTracker> m_file;
    AssetStatus m_status = AssetStatus::NotLoaded;
    Ref<Engine::AssetBundle> m_assetBundle;
    WeakRef<IOperation> m_loadingOperation;
    bool m_updateStatsRequired = false;
    int m_referenceCount = 0;
    std::vector<WeakRef<IAssetBundleInstance>> m_directDependencies;
    std::vector<WeakRef<IAssetBundleInstance>> m_allDependencies;
};

}  // namespace Brask
