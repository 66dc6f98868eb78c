#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

class BuffSetModel;
class IServiceContext;
class ProxyModel;
class UIDisplayDataModel;

/// One flagship mod, or one empty or locked mod slot: level, type, rarity, subclass, display data and buffs, from the
/// mod's item definition. Levels are shown one above the definition's, which counts from 0.
class UnitModificationModel : public ModelBase {
public:
    /// A null name is an empty slot.
    UnitModificationModel(IServiceContext& services, String name, String modItemDefinitionName);

    void SetModItem(String mod);
    void ClearModItem() { SetModItem(String()); }
    const String& GetDefinitionName() const { return m_definitionName; }
    /// The slot's type; "ModType" shows it until the next load.
    void SetModType(UnitModificationType type);
    UnitModificationType GetModType() const { return m_modificationType; }
    bool IsLocked() const { return m_isLocked; }
    void SetIsLocked(bool isLocked);
    bool IsEmpty() const { return m_definitionName.IsNull(); }
    void SetHasItemAvailable(bool available);
    bool HasItemAvailable() const;
    int64_t GetLevel() const { return m_levelModel->Get(); }
    int64_t GetInternalLevel() const { return GetLevel() - 1; }
    static int64_t GetVisualLevelFromInternalLevel(int64_t internalLevel) { return internalLevel + 1; }
    static int64_t GetInternalLevelFromVisualLevel(int64_t visualLevel) { return visualLevel - 1; }
    const Ref<BuffSetModel>& Buffs() const { return m_buffsModel; }

private:
    void GetAndSetDefinitionData();
    void SetUnitModificationDataFields(const Ref<UnitModificationData>& data);

    WeakRef<IServiceContext> m_services;
    String m_definitionName;
    Ref<ItemDefinitionData> m_modDefinitionData;
    UnitModificationType m_modificationType = UnitModificationType::Armament;
    bool m_isLocked = false;
    Ref<UIDisplayData> m_uiDisplayData;
    Ref<LongModel> m_levelModel;
    Ref<BuffSetModel> m_buffsModel;
    Ref<ProxyModel> m_rarityModel;
    Ref<StringModel> m_modificationTypeModel;
    Ref<LongModel> m_modificationTypeNumberModel;
    Ref<StringModel> m_modTemplateNameModel;
    Ref<UIDisplayDataModel> m_uiDisplayDataModel;
    Ref<UIDisplayDataModel> m_modSubClassUIDisplayModel;
    /// The sub-class's template name, which names the mod's rows for the tests.
    Ref<StringModel> m_modSubClassNameModel;
    Ref<BoolModel> m_isLockedModel;
    Ref<BoolModel> m_isEmptyModel;
    Ref<BoolModel> m_hasItemAvailableModel;
};

}  // namespace Brask
