/*
 * Loads a unit's visual settings on the first request and answers later ones with the same object
 * until it is unloaded. A unit moves from the list of all units to the pending requests, where
 * further callbacks queue up, and then to the loaded units. `InitUnitData` has to fill the list
 * first, since a name that is not in it is answered with null.
 */
#include "services/game/world/unit_loader.h"

#include "components/definitions/items.h"
#include "contracts/boot/i_asset_handle.h"
#include "foundation/pooling/asset_bundle_manager_events.h"
#include "services/game/world/unit_visual_settings.h"

namespace Brask {
namespace {

constexpr int LoadPriority = 1000;

}  // namespace

void LoadedUnit::Load(Action callback) {
    m_callback = std::move(callback);
    const String assetName = UnitTemplate->Current<UnitDefinitionData>()->Unit->VisualSettings;
    // With no asset to wait for, the unit counts as loaded and the callback runs before `Load`
    // returns.
    if (assetName.IsNullOrEmpty()) return Complete();
    const auto handle = m_assetBundleManager->RequestAsset<UnitVisualSettings>(assetName, LoadPriority);
    // Stored before the listener is attached, so that `OnStatusChange` finds a handle to release
    // even if it is called at once.
    m_visualSettingsHandle = handle;
    handle->AddOnStatusChange(Bind(this, &LoadedUnit::OnStatusChange));
}

void LoadedUnit::OnStatusChange(const Ref<IAssetHandle>& handle) {
    if (handle->Status() != AssetStatus::Loaded) return;
    m_visualSettings = handle->Asset().As<UnitVisualSettings>();
    ReleaseHandle();
    Complete();
}

void LoadedUnit::Complete() {
    m_isLoaded = true;
    // The member is emptied before the call, so a callback set during the call is not wiped, and
    // whatever this one captured is freed after it has run.
    std::exchange(m_callback, nullptr)();
}

void LoadedUnit::ReleaseHandle() {
    if (const auto handle = std::exchange(m_visualSettingsHandle, nullptr))
        m_assetBundleManager->ReleaseAssetHandle(handle);
}

void LoadedUnit::Unload() {
    ReleaseHandle();
    m_visualSettings = nullptr;
    m_isLoaded = false;
}

UnitLoader::UnitLoader(Ref<IDefinitionDatabase> definitionDatabase, Ref<IAssetBundleManager> assetBundleManager)
    : m_definitionDatabase(std::move(definitionDatabase)), m_assetBundleManager(std::move(assetBundleManager)) {
    AssetBundleManagerEvents::UnloadCachedAssets().Add(Bind(this, &UnitLoader::UnloadAllUnits));
}

void UnitLoader::UnloadAllUnits() {
    for (const auto& [name, unit] : std::exchange(m_loadedUnits, {})) unit->Unload();
}

void UnitLoader::InitUnitData() {
    m_allUnits.clear();
    m_definitionDatabase->GetTemplatesWithData<UnitDefinitionData>(m_allUnits);
}

void UnitLoader::GetLoadedUnit(const String& unitName, OnUnitLoadedEvent unitLoadedEvent) {
    if (const auto loaded = m_loadedUnits.GetOrDefault(unitName)) return unitLoadedEvent(loaded);
    if (auto* pending = m_pendingUnitLoadingRequests.Find(unitName))
        return pending->Callbacks.push_back(std::move(unitLoadedEvent));

    const auto found = std::ranges::find_if(m_allUnits, [&](const auto& each) { return each->Name() == unitName; });
    if (found == m_allUnits.end()) return unitLoadedEvent(nullptr);
    const auto unit = Make<LoadedUnit>(*found, m_assetBundleManager);
    // Must come before `Load`: a unit without visual settings completes inside that call, and
    // `OnUnitLoaded` expects to find the entry.
    m_pendingUnitLoadingRequests.Add(unitName, {unit, {std::move(unitLoadedEvent)}});
    // Held weakly, so a load under way does not keep the loader alive.
    unit->Load([weak = WeakRef(this), unitName] {
        if (const auto self = weak.Lock()) self->OnUnitLoaded(unitName);
    });
}

void UnitLoader::OnUnitLoaded(const String& unitName) {
    // The unit leaves the pending map and joins the loaded ones before any callback runs. A
    // callback that asks for the same unit is then answered at once, instead of growing the list
    // that is being walked.
    const PendingUnit pending = std::move(m_pendingUnitLoadingRequests.At(unitName));
    m_pendingUnitLoadingRequests.Remove(unitName);
    m_loadedUnits.Set(unitName, pending.Unit);
    for (const auto& callback : pending.Callbacks) callback(pending.Unit);
}

}  // namespace Brask
