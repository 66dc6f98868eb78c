#pragma once

// The inventory store's vocabulary: provider and display-context keys, category keys, item names, tag flags and the
// consumable parameters that openers and the store share.

namespace Brask::StoreConstants {

// Provider and display-context keys.
inline constexpr const char* BuildingUpgradeRush = "building_upgrade_rush";
inline constexpr const char* CommanderBuff = "commander_buff";
inline constexpr const char* CommanderXp = "commander_xp";
inline constexpr const char* FleetRush = "fleet_rush";
inline constexpr const char* OperationRush = "operation_rush";
inline constexpr const char* ResearchProjectRush = "research_project_rush";
inline constexpr const char* ShipConstructionRush = "ship_construction_rush";
inline constexpr const char* ShipRepairRush = "ship_repair_rush";
inline constexpr const char* Material = "material";
inline constexpr const char* RequiredResource = "required_resource";
inline constexpr const char* FlagshipRepairRush = "flagship_repair_rush";
inline constexpr const char* PlayerAvatarChange = "player_avatar_change";
inline constexpr const char* PlayerNameChange = "player_name_change";

// Category keys.
inline constexpr const char* CategoryBaseProduction = "category_base_production";
inline constexpr const char* CategoryCommander = "category_commander";
inline constexpr const char* CategoryFleets = "category_fleets";
inline constexpr const char* CategoryMisc = "category_misc";
inline constexpr const char* CategoryResources = "category_resources";
inline constexpr const char* CategoryTime = "category_time";
inline constexpr const char* CategoryMaterial = "category_material";

// Item names.
inline constexpr const char* RelocateBase = "con_relocate_base";
inline constexpr const char* CommanderResetSkills = "con_commander_reset_skills";
inline constexpr const char* FleetRedirect = "con_fleet_redirect";
inline constexpr const char* RemoteDeployment = "con_remote_deployment";
inline constexpr const char* PremiumCurrency = "crystals";

// Tag flags.
inline constexpr const char* ConfirmUseFromInventory = "confirmUseFromInventory";
inline constexpr const char* Recommended = "recommended";
inline constexpr const char* OfferTag = "offer";
inline constexpr const char* MustBeCoppaCompliant = "mustBeCoppaCompliant";

// Consumable parameter names.
inline constexpr const char* DestinationNodeId = "destinationNodeId";
inline constexpr const char* RushType = "rushType";
inline constexpr const char* RallyId = "rallyId";
inline constexpr const char* GalaxyId = "galaxyId";
inline constexpr const char* Name = "name";
inline constexpr const char* Avatar = "avatar";
inline constexpr const char* RepairSlotId = "repairSlotId";

// The navigation properties and transition by which screens open the store and hand uses on.
inline constexpr const char* StoreDataProperty = "StoreData";
inline constexpr const char* StoreTransactionDataProperty = "StoreTransactionData";
inline constexpr const char* OpenInventory = "open_inventory";

}  // namespace Brask::StoreConstants
