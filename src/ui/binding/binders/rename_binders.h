#pragma once

// Names list entries so that a test can find them by path. A list makes its entries from one template, so they all
// carry the template's name; these components give each entry a name of its own: a prefix that the scene sets per
// list, then the entry's bound value or its index in the list.
//
//     - name: AllianceRow
//       GameObjectRenameBinder: {DataKey: "*.Name", NamePrefix: TAFAlliance_}   # "TAFAlliance_Reavers"
//       IndexedGameObjectRenamer: {NamePrefix: TAFCommanderListSlot_}            # "TAFCommanderListSlot_3"
//
// The prefixes in use: "TAFAlliance_", "TAFBlueprint_", "TAFBuild_", "TAFCommander_", "TAFCommanderName_",
// "TAFCommanderListSlot_", "TAFInventoryItem_", "TAFMod_txt_", "TAFShip_", "TAFSkillTab_", "TAFSortedCommandersSlot_".

#include "contracts/ui/i_binding_container.h"
#include "core/delegate.h"
#include "engine/scene/component.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

/// The name when a scene sets no prefix.
inline constexpr const char* DefaultRenamePrefix = "TAFListItem_";

/// Names its object after the bound value: the prefix, then the value as text. Renames it again when the value
/// changes.
class GameObjectRenameBinder final : public BraskBinderBase<PrimitiveModel> {
public:
    static void Describe(Fields<GameObjectRenameBinder>& fields);

    String NamePrefix = DefaultRenamePrefix;

protected:
    void Refresh() override { SetText(); }

private:
    void SetText();
};

/// Names its object after its index in the list: the prefix, then the last array index of its binding container's
/// key (0 when the key has none). Follows the container as the list hands the entry another key.
class IndexedGameObjectRenamer final : public Engine::Component {
public:
    static void Describe(Fields<IndexedGameObjectRenamer>& fields);

    String NamePrefix = DefaultRenamePrefix;

    void UpdateGameObjectName(int index);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void BindingContainerOnKeyChanged(const Ref<IBindingContainerImplementation>& container);

    Subscriptions m_subscriptions;
};

}  // namespace Brask
