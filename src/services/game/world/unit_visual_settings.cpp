/*
 * Ties each prefab member of the class to a named field.
 */
#include "services/game/world/unit_visual_settings.h"

namespace Brask {

// A new prefab member needs its own entry here to be among the fields. The names are separate
// strings, so renaming a member does not rename its field.
void UnitVisualSettings::Describe(Fields<UnitVisualSettings>& fields) {
    fields.Add("SectorPrefab", &UnitVisualSettings::SectorPrefab)
        .Add("UIPrefab", &UnitVisualSettings::UIPrefab)
        .Add("PanoramaPrefab", &UnitVisualSettings::PanoramaPrefab)
        .Add("CutscenePrefab", &UnitVisualSettings::CutscenePrefab)
        .Add("TrainingPrefab", &UnitVisualSettings::TrainingPrefab)
        .Add("SectorPatrolPrefabSm", &UnitVisualSettings::SectorPatrolPrefabSm)
        .Add("SectorPatrolPrefabLg", &UnitVisualSettings::SectorPatrolPrefabLg)
        .Add("SectorCombatPrefabSm", &UnitVisualSettings::SectorCombatPrefabSm)
        .Add("SectorCombatPrefabLg", &UnitVisualSettings::SectorCombatPrefabLg);
}

}  // namespace Brask
