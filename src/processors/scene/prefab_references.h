#pragma once

namespace Brask {

/// The names under which the world views request object templates from the content bundles.
struct PrefabReferences {
    /// The pedestal of fleets stationed at a galaxy map node.
    static constexpr const char* gal_StationedFleetPedestal_pfb = "gal_StationedFleetPedestal_pfb";
    static constexpr const char* gal_Pedestal = "gal_Pedestal";

    /// Resource icons of the sector map, for the first faction.
    static constexpr const char* ind_SectorViewResource_Chromium_dom_pfb = "ind_SectorViewResource_Chromium_dom_pfb";
    static constexpr const char* ind_SectorViewResource_Stonecast_dom_pfb = "ind_SectorViewResource_Stonecast_dom_pfb";
    static constexpr const char* ind_SectorViewResource_Polymerite_dom_pfb =
        "ind_SectorViewResource_Polymerite_dom_pfb";
    static constexpr const char* ind_SectorViewResource_XentharGas_dom_pfb =
        "ind_SectorViewResource_XentharGas_dom_pfb";
    /// The same for the second faction.
    static constexpr const char* ind_SectorViewResource_Chromium_cmw_pfb = "ind_SectorViewResource_Chromium_cmw_pfb";
    static constexpr const char* ind_SectorViewResource_Stonecast_cmw_pfb = "ind_SectorViewResource_Stonecast_cmw_pfb";
    static constexpr const char* ind_SectorViewResource_Polymerite_cmw_pfb =
        "ind_SectorViewResource_Polymerite_cmw_pfb";
    static constexpr const char* ind_SectorViewResource_XentharGas_cmw_pfb =
        "ind_SectorViewResource_XentharGas_cmw_pfb";

    /// Fleet path lines on the galaxy map: the player's, the alliance's, the second faction's, the first faction's and
    /// neutral fleets.
    static constexpr const char* gal_FleetPath_plr_pfb = "gal_FleetPath_plr_pfb";
    static constexpr const char* gal_FleetPath_alliance_pfb = "gal_FleetPath_alliance_pfb";
    static constexpr const char* gal_FleetPath_cmw_pfb = "gal_FleetPath_cmw_pfb";
    static constexpr const char* gal_FleetPath_dom_pfb = "gal_FleetPath_dom_pfb";
    static constexpr const char* gal_FleetPath_neu_pfb = "gal_FleetPath_neu_pfb";
};

}  // namespace Brask
