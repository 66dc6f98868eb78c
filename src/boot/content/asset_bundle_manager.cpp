/*
 * Turns requests for named assets, scenes and tagged bundles into load operations and advances
 * them once per `Update`. A request looks up its listing in the manifest, takes a handle on it and
 * starts an operation only if the object is not loaded, loading or still in memory. Held handles,
 * unfinished operations and bundle reference counts together tell whether anything is in use. When
 * nothing is, and the garbage estimate has reached its limit, `Update` closes the idle bundles and
 * starts the engine's sweep for unused assets. While that sweep runs, no operation advances. Calls
 * that search for bundles need a manifest, so `Initialize` must come first.
 */
#include "boot/content/asset_bundle_manager.h"

#include "boot/content/asset_handles.h"
#include "boot/content/asset_listing_instance.h"
#include "boot/content/asset_manifest.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/content_errors.h"
#include "boot/content/download/download.h"
#include "boot/content/download/file_tracker.h"
#include "boot/content/operations/load_asset_bundle_operation.h"
#include "boot/content/operations/load_asset_operation.h"
#include "boot/content/operations/load_scene_operation.h"
#include "contracts/boot/i_asset_handle.h"
#include "contracts/boot/i_downloader.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "core/format.h"
#include "engine/assets/resources.h"
#include "engine/scene/scene.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/device/memory_utils.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/pooling/archetype_object_pool.h"
#include "foundation/pooling/asset_bundle_manager_events.h"
#include "network/errors/i_error_handler_service.h"
#include "server_api/endpoints/operation.h"

namespace Brask {

void AssetBundleManager::Initialize(const Ref<IApplicationManager>& application, const Ref<IDownloader>& downloader,
                                    const String& dlcLocation,
                                    const Ref<Brask::AssetManifestInstance>& assetManifestInstance,
                                    const Ref<IErrorHandlerService>& errorHandlerService) {
    // Ends the work on the previous manifest while the old fields still describe it. Without this,
    // a second call would subscribe `Update` twice and mix bundles of two manifests.
    CleanUp();
    m_downloader = downloader;
    m_dlcLocation = dlcLocation;
    m_assetManifestInstance = assetManifestInstance;
    m_errorHandlerService = errorHandlerService;
    m_subscriptions.Add(application->OnUpdate, Bind(this, &AssetBundleManager::Update));
    m_subscriptions.Add(TAFBrask::IsLoadingInProgress, Bind(this, &AssetBundleManager::IsLoadingInProgress));
    m_subscriptions.Add(MemoryUtils::Subscribe(Bind(this, &AssetBundleManager::OnLowMemory)));
    // `UnloadUnusedBundles` raises this event before it closes a bundle, so the pool is purged
    // ahead of the sweep.
    m_subscriptions.Add(AssetBundleManagerEvents::UnloadCachedAssets(), &ArchetypeObjectPool::PurgePool);
}

void AssetBundleManager::CleanUp() {
    // The manifest doubles as the mark of an initialized manager. It is reset last, so a repeated
    // call ends here.
    if (!m_assetManifestInstance) return;
    m_subscriptions.Clear();
    // The list is emptied before the loop, so a callback that runs during a cancel cannot change
    // what is being iterated. Operations that are not an `OperationBase` are dropped without a
    // cancel.
    for (const auto& operation : std::exchange(m_loadOperations, {})) {
        if (const auto cancellable = operation.As<OperationBase>()) cancellable->Cancel();
    }
    // Their callbacks own whoever waits for them, and will never be called.
    for (const auto& handle : std::exchange(m_handles, {})) {
        // The holder does not know that the handle has ended and will still give it back.
        // `ReleaseAssetHandle` then finds it here and accepts it instead of throwing.
        m_retiredHandles.Add(handle);
        AssetHandleFactory::ReleaseAssetHandle(handle);
    }
    // Forced, so that bundles tagged to stay in memory close as well.
    for (const auto& [name, bundle] : m_assetManifestInstance->AssetBundles) bundle->CleanUp(true);
    m_loadedAssetBundles.Clear();
    m_delayedUnloadScenes.clear();
    m_assetManifestInstance = nullptr;
}

// Without a manifest, lookups get an empty map and simply find nothing. It is static because the
// caller receives a reference.
const Map<String, Ref<AssetListingInstance>>& AssetBundleManager::Assets() const {
    static const Map<String, Ref<AssetListingInstance>> none;
    return m_assetManifestInstance ? m_assetManifestInstance->Assets : none;
}

bool AssetBundleManager::IsAssetAccessible(std::string_view assetName) const {
    return Assets().Contains(assetName);
}

// Matches only at the start of a name: "ui/" finds "ui/button" but not "hud/ui/button".
std::vector<String> AssetBundleManager::FindAssets(std::string_view partialName) const {
    auto names = Assets().Keys();
    std::erase_if(names, [&](const String& name) { return !name.StartsWith(partialName); });
    return names;
}

std::vector<Ref<AssetListingInstance>> AssetBundleManager::FindAssetsWithTags(const std::vector<String>& tagSet) const {
    auto listings = Assets().Values();
    std::erase_if(listings, [&](const auto& listing) { return !MatchAnyTags(listing->MetaData().Tags, tagSet); });
    return listings;
}

// Reads the manifest directly rather than through `Assets`, so there must be one.
IAssetBundleInstance::List AssetBundleManager::FindBundlesWithTags(const std::vector<String>& tagSet) const {
    auto bundles = m_assetManifestInstance->AssetBundles.Values();
    std::erase_if(bundles, [&](const auto& each) { return !MatchAnyTags(each->AssetBundleMetaData().Tags, tagSet); });
    return bundles;
}

// Being in the list is what gets an operation updated. The failure callback holds the manager
// weakly, so an operation that outlives it neither keeps it alive nor calls into it. A failure
// without an exception is not reported.
template <class T>
Ref<T> AssetBundleManager::Run(Ref<T> operation) {
    m_loadOperations.push_back(operation);
    return operation->OnFailure([self = WeakRef(this)](const Ref<T>&, const Ref<OperationException>& exception) {
        if (self && exception) self->OnFailureImpl(exception);
    });
}

void AssetBundleManager::OnFailureImpl(const Ref<OperationException>& exception) {
    RaiseDlcError(m_errorHandlerService.Lock(), exception, "Failed to Load Asset Bundle: " + exception->Message());
}

Ref<IAssetHandle> AssetBundleManager::RequestAssetOfType(const String& assetName, const ReferenceType& type,
                                                         int priority) {
    const auto listing = Assets().GetOrDefault(assetName);
    if (!listing) {
        RaiseDlcError(m_errorHandlerService.Lock(), OperationErrorCode::AssetDbCorrupted,
                      fmt::format("The requested asset (\"{}\") does not exist in the manifest", assetName));
        // This handle is not entered in `m_handles`; `ReleaseAssetHandle` recognizes it by its
        // type.
        return Make<ErrorAssetHandle>(assetName);
    }

    // The handle takes its reference on construction, so the listing already counts as needed when
    // it is revived or loaded below.
    auto handle = AssetHandleFactory::CreateAssetHandle(listing);
    m_handles.Add(handle);
    // A load under way is only made more urgent, never less, and a loaded listing needs nothing.
    // Otherwise `Revive` first tries to take back an object that outlived its last handle, which
    // saves a new operation.
    if (listing->Status() == AssetStatus::Loading) {
        listing->UpdatePriority(priority, false);
    } else if (listing->Status() != AssetStatus::Loaded && !listing->Revive()) {
        Run(LoadAssetOperation::Create(*this, listing, type, priority));
    }
    return handle;
}

AssetHandles AssetBundleManager::LoadAllAssetsFromBundlesWithBundleName(const std::vector<String>& bundles) {
    IAssetBundleInstance::List found;
    for (const String& name : bundles) {
        // Names that the manifest lacks are skipped without an error.
        if (const auto* bundle = m_assetManifestInstance->AssetBundles.Find(name)) found.push_back(*bundle);
    }
    return LoadAllAssetsFrom(found);
}

AssetHandles AssetBundleManager::LoadAllAssetsFromBundlesWithTags(const std::vector<String>& tagSet) {
    return LoadAllAssetsFrom(FindBundlesWithTags(tagSet));
}

// Walks the listings rather than the bundles, so a bundle that is given twice still yields one
// handle per asset: three assets give three handles, not six. The caller has to release each of
// them.
AssetHandles AssetBundleManager::LoadAllAssetsFrom(const IAssetBundleInstance::List& bundles) {
    AssetHandles handles;
    for (const auto& listing : Assets().Values()) {
        if (Contains(bundles, listing->BundleInstance())) handles.push_back(RequestAsset(listing->Name()));
    }
    return handles;
}

void AssetBundleManager::LoadAllPlaceholderAssets() {
    for (const auto& listing : Assets().Values()) {
        if (listing->PlaceholderName().IsNullOrEmpty()) continue;
        // The placeholder is looked up as an asset of the same manifest, so it must be listed
        // there under its own name.
        listing->PreloadPlaceholder(*this, *Assets().At(listing->PlaceholderName()), m_errorHandlerService.Lock());
    }
}

void AssetBundleManager::ReleaseAssetHandle(const Ref<IAssetHandle>& handle) {
    // The argument may refer to the very element that `Remove` erases, so a copy keeps the handle
    // alive until the end.
    const Ref<IAssetHandle> held = handle;
    if (m_handles.Remove(held)) return AssetHandleFactory::ReleaseAssetHandle(held);
    // Neither kind holds a reference any more: error handles never had one, and `CleanUp` has
    // already released the retired ones. Anything else, such as a handle released twice, is an
    // error of the caller.
    if (held.Is<ErrorAssetHandle>() || m_retiredHandles.Remove(held)) return;
    throw InvalidOperationError("Releasing invalid handle to AssetListingInstance");
}

// An unknown scene is reported and then thrown, whereas an unknown asset yields an error handle.
// Callers must expect the exception.
Ref<LoadSceneOperation> AssetBundleManager::LoadScene(const String& scene, const LoadSceneParams& loadSceneParams,
                                                      int priority) {
    if (const auto listing = Assets().GetOrDefault(scene)) {
        return Run(LoadSceneOperation::Create(*this, listing, loadSceneParams, priority));
    }
    const auto message = fmt::format("The requested scene asset (\"{}\") does not exist in the manifest", scene);
    RaiseDlcError(m_errorHandlerService.Lock(), OperationErrorCode::AssetDbCorrupted, message);
    throw AssetNotFoundException(message);
}

void AssetBundleManager::UnloadScene(const String& sceneName) {
    if (const auto scene = Engine::Scenes::Find(sceneName)) {
        // Enters the list without `Run`, so a failure is not reported from here. Until it
        // finishes, the unload counts as loading in progress and holds off the closing of bundles.
        m_loadOperations.push_back(Make<SceneUnloadOperation>(Engine::Scenes::UnloadAsync(scene)));
    }
}

// Fetches files only: no bundle is opened and no reference taken. Dependencies are requested too,
// but the returned list holds just the tagged bundles.
IAssetBundleInstance::List AssetBundleManager::DownloadBundlesWithTags(const std::vector<String>& tagSet,
                                                                       DownloadPriority priority) {
    auto bundles = FindBundlesWithTags(tagSet);
    for (const auto& bundle : bundles) {
        RequestBundleFile(*bundle, priority);
        for (const auto& dependency : bundle->AllDependencies()) RequestBundleFile(*dependency, priority);
    }
    return bundles;
}

// A shared dependency may come here several times in one call. A running download then only gets
// the new priority, and a finished one is left alone.
void AssetBundleManager::RequestBundleFile(IAssetBundleInstance& bundle, DownloadPriority priority) {
    const auto file = bundle.File();
    if (file->IsDownloading()) {
        file->SetPriority(priority);
    } else if (file->Status() != FileStatus::Downloaded) {
        file->Download(*m_downloader, m_dlcLocation, priority);
    }
}

// Each call must be matched by one `ReleaseAssetBundle`, which walks the same dependencies. If A
// needs B and C, and B needs C, a request for A adds one to each of the three counts, as C is
// listed once.
void AssetBundleManager::RequestAssetBundle(const Ref<IAssetBundleInstance>& bundle, int priority) {
    LoadAssetBundleVariantNoDep(bundle, priority);
    for (const auto& dependency : bundle->AllDependencies()) LoadAssetBundleVariantNoDep(dependency, priority);
}

void AssetBundleManager::LoadAssetBundleVariantNoDep(const Ref<IAssetBundleInstance>& bundle, int priority) {
    bundle->IncreaseRefCount();
    if (bundle->Status() == AssetStatus::Loading) {
        // Only the bundle's own load is adjusted, because `RequestAssetBundle` visits the
        // dependencies itself.
        bundle->UpdateDirectPriority(priority, false);
    } else if (bundle->Status() != AssetStatus::Loaded) {
        // Entered when the load starts, not when it ends, so the set also holds bundles that are
        // still loading.
        m_loadedAssetBundles.Add(bundle);
        Run(LoadAssetBundleOperation::Create(*this, bundle, priority));
    }
}

// Only lowers the counts. The bundles stay open until `Update` closes them.
void AssetBundleManager::ReleaseAssetBundle(IAssetBundleInstance& bundle) {
    bundle.DecreaseRefCount();
    for (const auto& dependency : bundle.AllDependencies()) dependency->DecreaseRefCount();
}

void AssetBundleManager::Update() {
    // Nothing below may run during the sweep. Clearing the finished operation afterwards also
    // lifts the block that `IsLoadingResourceOperationsBlocked` reports.
    if (m_unloadUnusedAssetsOperation && !m_unloadUnusedAssetsOperation->IsDone()) return;
    m_unloadUnusedAssetsOperation = nullptr;

    for (const String& scene : std::exchange(m_delayedUnloadScenes, {})) UnloadScene(scene);
    UpdateOperations();
    // Comes after the operations, so that a bundle they have just released can report its size in
    // the same frame.
    for (const auto& bundle : m_loadedAssetBundles) bundle->UpdateStats(*this);
    // The limit is 150 MB. One idle bundle of 80 MB leaves everything open; a second brings the
    // estimate to 160 MB and allows the unload, once nothing is in use.
    if (m_assetMemoryGarbageHeuristic >= MaxMemoryToUnloadUnusedAssets && !AreTemporaryResourcesAllocated()) {
        UnloadUnusedBundles();
    }
}

void AssetBundleManager::UpdateOperations() {
    // By index: an operation's callbacks may start others, or initialize the manager anew.
    for (size_t i = 0; i < m_loadOperations.size(); ++i) {
        // A copy, because the vector may reallocate or be replaced while the operation runs.
        const auto operation = m_loadOperations[i];
        CatchAndLog("AssetBundleManager", [&] { operation->Update(); });
    }
    // Removal waits until the loop is over, so the indices stay valid while it runs.
    std::erase_if(m_loadOperations, [](const auto& operation) { return operation->IsFinished(); });
}

void AssetBundleManager::UnloadUnusedBundles() {
    AssetBundleManagerEvents::UnloadCachedAssets().Raise();
    m_assetMemoryGarbageHeuristic = 0;
    // Iterates over a copy, since the loop removes from the set. A bundle that stays open because
    // of its tag also stays in the set.
    for (const auto& bundle : m_loadedAssetBundles.ToVector()) {
        if (bundle->ReferenceCount() > 0) continue;  // A listener has just requested something.
        bundle->Unload(false);
        if (bundle->Status() == AssetStatus::NotLoaded) m_loadedAssetBundles.Remove(bundle);
    }
    // Objects loaded from a bundle survive its unloading, so it takes this sweep to free those
    // that nothing uses.
    m_unloadUnusedAssetsOperation = Engine::Resources::UnloadUnusedAssets();
}

bool AssetBundleManager::IsLoadingInProgress() const {
    return !m_loadOperations.empty() || !m_delayedUnloadScenes.empty() || IsLoadingResourceOperationsBlocked();
}

// Goes beyond the quick check by also finding bundles that are still referenced when no handle or
// operation is left.
bool AssetBundleManager::AreTemporaryResourcesAllocated() const {
    return AreTemporaryResourcesAllocatedQuick() ||
           std::ranges::any_of(m_loadedAssetBundles, [](const auto& bundle) { return bundle->ReferenceCount() != 0; });
}

// Unloads nothing itself, but lifts the estimate to the limit so that the next idle `Update` does.
// An estimate of 20 MB becomes 150 MB; one of 200 MB stays.
void AssetBundleManager::InitiateUnloadUnusedAssets() {
    m_assetMemoryGarbageHeuristic = std::max(m_assetMemoryGarbageHeuristic, MaxMemoryToUnloadUnusedAssets);
}

void AssetBundleManager::IncreaseAssetMemoryGarbageHeuristic(int64_t value) {
    int64_t& estimate = m_assetMemoryGarbageHeuristic;
    // Negative values count as zero, and the sum stops at the largest `int64_t`: with room for 10
    // left, a value of 50 adds 10.
    estimate += std::clamp<int64_t>(value, 0, std::numeric_limits<int64_t>::max() - estimate);
}

void AssetBundleManager::OnLowMemory() {
    InitiateUnloadUnusedAssets();
    // Sweeps at once, even while handles are held; closing bundles still waits for an idle frame.
    // A sweep already under way is not doubled.
    if (!m_unloadUnusedAssetsOperation) m_unloadUnusedAssetsOperation = Engine::Resources::UnloadUnusedAssets();
}

String AssetBundleManager::ToString() const {
    return Format("Unused memory: {0:n3}MB, Loaded AssetBundles: {1}, Handles: {2}, TempResAllocated: {3}",
                  static_cast<float>(m_assetMemoryGarbageHeuristic) / (1 << 20), m_loadedAssetBundles.Count(),
                  m_handles.Count(), AreTemporaryResourcesAllocated());
}

}  // namespace Brask
