/*
 * Holds the prefabs of one unit as plain references, with two getters that choose between the
 * patrol and the combat one.
 */
#pragma once

#include "core/fields.h"
#include "engine/scene/scene_object.h"

namespace Brask {

/// A content asset: the object templates that show one unit in each view.
class UnitVisualSettings final : public Object {
public:
    using Prefab = Ref<Engine::SceneObject>;

    static void Describe(Fields<UnitVisualSettings>& fields);

    // True gives `SectorCombatPrefabSm`. Nothing stands in for an unset prefab, so the result can
    // be null. The reference points into this object and must not outlive it.
    const Prefab& GetSectorPrefabSm(bool forCombat) const {
        return forCombat ? SectorCombatPrefabSm : SectorPatrolPrefabSm;
    }
    const Prefab& GetSectorPrefabLg(bool forCombat) const {
        return forCombat ? SectorCombatPrefabLg : SectorPatrolPrefabLg;
    }

    Prefab SectorPrefab;
    Prefab UIPrefab;
    Prefab PanoramaPrefab;
    Prefab CutscenePrefab;
    Prefab TrainingPrefab;
    Prefab SectorPatrolPrefabSm;
    Prefab SectorPatrolPrefabLg;
    Prefab SectorCombatPrefabSm;
    Prefab SectorCombatPrefabLg;
};

}  // namespace Brask
