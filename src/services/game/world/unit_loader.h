#pragma once

#include "components/definitions/i_definition_database.h"
#include "contracts/boot/i_asset_bundle_manager.h"

namespace Brask {

class UnitVisualSettings;

/// A kind of unit whose scene models are at hand.
class ILoadedUnit : public virtual Object {
public:
    /// The template name.
    virtual String Name() const = 0;
    /// Null for a unit that has none, and after unloading.
    virtual Ref<UnitVisualSettings> VisualSettings() const = 0;
};

using OnUnitLoadedEvent = Delegate<void(const Ref<ILoadedUnit>& loadedUnit)>;

/// Loads the visual settings of units on demand, once for all who ask.
class IUnitLoader : public virtual Object {
public:
    /// Requests under way go on.
    virtual void UnloadAllUnits() = 0;
    /// To be called once the definitions are in.
    virtual void InitUnitData() = 0;
    /// Answers now or later; with null for a name that is no unit.
    virtual void GetLoadedUnit(const String& unitName, OnUnitLoadedEvent unitLoadedEvent) = 0;
};

/// One unit and the request for its asset. An asset that fails to load leaves it waiting.
class LoadedUnit final : public ILoadedUnit {
public:
    LoadedUnit(Ref<IEntityTemplate> unitTemplate, Ref<IAssetBundleManager> assetBundleManager)
        : UnitTemplate(std::move(unitTemplate)), m_assetBundleManager(std::move(assetBundleManager)) {}

    String Name() const override { return UnitTemplate->Name(); }
    Ref<UnitVisualSettings> VisualSettings() const override { return m_visualSettings; }
    bool IsLoaded() const { return m_isLoaded; }
    void Load(Action callback);
    void Unload();

    const Ref<IEntityTemplate> UnitTemplate;

private:
    void OnStatusChange(const Ref<IAssetHandle>& handle);
    void Complete();
    void ReleaseHandle();

    Ref<IAssetBundleManager> m_assetBundleManager;
    Ref<IAssetHandle> m_visualSettingsHandle;
    bool m_isLoaded = false;
    Action m_callback;
    Ref<UnitVisualSettings> m_visualSettings;
};

/// A unit whose name and visual settings are simply set, for tools that show a unit without loading it.
class DebugLoadedunit final : public ILoadedUnit {
public:
    String Name() const override { return m_name; }
    void SetName(String name) { m_name = std::move(name); }
    Ref<UnitVisualSettings> VisualSettings() const override { return m_visualSettings; }
    void SetVisualSettings(Ref<UnitVisualSettings> visualSettings) { m_visualSettings = std::move(visualSettings); }

private:
    String m_name;
    Ref<UnitVisualSettings> m_visualSettings;
};

/// Also lets go of its units when cached assets are unloaded.
class UnitLoader final : public IUnitLoader {
public:
    UnitLoader(Ref<IDefinitionDatabase> definitionDatabase, Ref<IAssetBundleManager> assetBundleManager);

    void UnloadAllUnits() override;
    void InitUnitData() override;
    void GetLoadedUnit(const String& unitName, OnUnitLoadedEvent unitLoadedEvent) override;

private:
    struct PendingUnit {
        Ref<LoadedUnit> Unit;
        std::vector<OnUnitLoadedEvent> Callbacks;
    };

    void OnUnitLoaded(const String& unitName);

    Map<String, Ref<LoadedUnit>> m_loadedUnits;
    Ref<IDefinitionDatabase> m_definitionDatabase;
    Ref<IAssetBundleManager> m_assetBundleManager;
    TemplateList m_allUnits;
    Map<String, PendingUnit> m_pendingUnitLoadingRequests;
};

}  // namespace Brask
