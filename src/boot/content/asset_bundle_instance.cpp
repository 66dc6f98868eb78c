/*
 * Tracks one content bundle: its file, its dependencies, the running load and the loaded bundle.
 * Loading happens elsewhere and reports in through `SetLoadingOperation` and
 * `OnAssetBundleLoaded`. `ResolveAllDepedencies` must run after the direct dependencies of every
 * reachable bundle are set, because status and priority work from its flattened list.
 */
#include "boot/content/asset_bundle_instance.h"

#include "boot/content/dlc_utility.h"
#include "engine/assets/asset_bundle.h"
#include "foundation/operation.h"

namespace Brask {
namespace {

// A downloaded copy wins over the embedded one. If neither exists, the download path is returned.
Path FindFile(const String& name) {
    const Path downloaded = DlcUtility::LocalFilePath(name);
    if (FileExists(downloaded) || !EmbeddedDLCUtility::IsAssetEmbedded(name)) return downloaded;
    return JoinInside(EmbeddedDLCUtility::EmbeddedAssetPath(), name);
}

// Skips bundles that are gone, so the result can be shorter than the input; the rest stay alive
// while the caller holds the list.
IAssetBundleInstance::List LockAll(const std::vector<WeakRef<IAssetBundleInstance>>& bundles) {
    IAssetBundleInstance::List locked;
    for (const auto& weak : bundles) {
        if (auto bundle = weak.Lock()) locked.push_back(std::move(bundle));
    }
    return locked;
}

}  // namespace

AssetBundleInstance::AssetBundleInstance(Brask::AssetBundleMetaData metaData, AssetBundleVariant variant)
    : m_metaData(std::move(metaData)),
      m_variant(std::move(variant)),
      m_file(Make<FileTracker>(FindFile(m_variant.Name), m_variant.Name, m_variant.Size)) {}

IAssetBundleInstance::List AssetBundleInstance::DirectDependencies() const {
    return LockAll(m_directDependencies);
}

void AssetBundleInstance::SetDirectDependencies(const List& dependencies) {
    // Replaces the old list but leaves the flattened one as it was until it is resolved again.
    m_directDependencies.assign(dependencies.begin(), dependencies.end());
}

IAssetBundleInstance::List AssetBundleInstance::AllDependencies() const {
    return LockAll(m_allDependencies);
}

void AssetBundleInstance::ResolveAllDepedencies() {
    m_allDependencies.clear();
    Set<Ref<IAssetBundleInstance>> met;
    for (List stack = {this}; !stack.empty();) {
        const auto bundle = stack.back();
        stack.pop_back();
        // Ends cycles and lists a shared dependency once.
        if (!met.Add(bundle)) continue;
        if (bundle.Get() != this) m_allDependencies.emplace_back(bundle);
        const List next = bundle->DirectDependencies();
        // Pushed in reverse so that the first dependency is popped first: A needing B and C, which
        // both need D, gives B, D, C.
        stack.insert(stack.end(), next.rbegin(), next.rend());
    }
}

// Reports the first dependency without a loaded bundle; with no dependencies the answer is
// `Loaded`.
AssetStatus AssetBundleInstance::CalcDependenciesStatus() const {
    for (const auto& dependency : AllDependencies()) {
        if (!dependency->AssetBundle()) return dependency->Status();
    }
    return AssetStatus::Loaded;
}

void AssetBundleInstance::SetLoadingOperation(const Ref<IOperation>& operation) {
    m_loadingOperation = operation;
}

void AssetBundleInstance::OnAssetBundleLoaded(Ref<Engine::AssetBundle> bundle) {
    m_assetBundle = std::move(bundle);
    m_loadingOperation = nullptr;
    m_updateStatsRequired = true;
}

void AssetBundleInstance::UpdatePriority(int priority, bool allowPriorityDecrease) {
    UpdateDirectPriority(priority, allowPriorityDecrease);
    // The list is already flattened, so each dependency updates only itself.
    for (const auto& dependency : AllDependencies()) dependency->UpdateDirectPriority(priority, allowPriorityDecrease);
}

void AssetBundleInstance::UpdateDirectPriority(int priority, bool allowPriorityDecrease) {
    if (const auto operation = m_loadingOperation.Lock()) operation->UpdatePriority(priority, allowPriorityDecrease);
}

void AssetBundleInstance::UpdateStats(IAssetBundleManagerStatistics& stats) {
    // While references remain the flag stays set, so the size is counted once, on a later call
    // after the last release.
    if (!m_updateStatsRequired || m_referenceCount > 0) return;
    m_updateStatsRequired = false;
    stats.IncreaseAssetMemoryGarbageHeuristic(m_variant.Size);
}

void AssetBundleInstance::Unload(bool force) {
    // A bundle kept in memory is flagged to be counted again.
    if (!force && Contains(m_metaData.Tags, AssetBundleConstants::Tags::STAY_IN_MEMORY)) {
        m_updateStatsRequired = true;
        return;
    }
    // The member is cleared before `Unload` runs, so a second call finds nothing to unload.
    if (const auto bundle = std::exchange(m_assetBundle, nullptr)) bundle->Unload();
    m_loadingOperation = nullptr;
    m_status = AssetStatus::NotLoaded;
}

void AssetBundleInstance::CleanUp(bool force) {
    if (!m_assetBundle) return;
    // Drops the count whatever it was.
    m_referenceCount = 0;
    Unload(force);
}

String AssetBundleInstance::ToString() const {
    return fmt::format("{} [{}]", m_file->FileName(), EnumName(m_status));
}

}  // namespace Brask
