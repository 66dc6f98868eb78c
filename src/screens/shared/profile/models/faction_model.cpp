/*
 * Fills the bindable values of one faction from its configuration: id, titles, display data,
 * avatars and capital planet. The constructor sets the leader-appointed word itself and leaves the
 * rest to `SetData`, which can run again with another configuration. The planet is found in two
 * steps, from the sector's name to its definition and from there to the planet's.
 */
#include "screens/shared/profile/models/faction_model.h"

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "definitions/i_faction_config.h"
#include "foundation/service_context.h"

namespace Brask {

FactionModel::FactionModel(String name, const String& factionId, const Ref<IFactionConfig>& factionConfig,
                           bool isEmptyFaction, IServiceContext& services)
    : NamedModelCollection(std::move(name)), m_services(&services) {
    m_leaderAppointedString->SetValue(factionConfig->LeaderAppointedString());
    SetData(factionId, factionConfig, isEmptyFaction);
}

String FactionModel::FactionDisplayName() const {
    // The configuration is held by a weak reference, so it must still be alive when this is
    // called.
    return m_factionConfig->DisplayData()->UIDisplayFields->DisplayName;
}

void FactionModel::SetData(const String& factionId, const Ref<IFactionConfig>& factionConfig, bool isEmptyFaction) {
    m_factionConfig = factionConfig;
    m_factionIdModel->SetValue(factionId);
    m_displayDataModel->SetData(factionConfig->DisplayData());
    m_isEmptyFactionModel->SetValue(isEmptyFaction);
    m_factionLeaderTitle->SetValue(factionConfig->GetPlayerTitleDisplayName(PlayerTitleType::FactionLeader));
    m_sectorGovernorTitle->SetValue(factionConfig->GetPlayerTitleDisplayName(PlayerTitleType::SectorGovernor));
    m_planetGovernorTitle->SetValue(factionConfig->GetPlayerTitleDisplayName(PlayerTitleType::PlanetGovernor));
    // The empty faction skips the capital lookup, and with it the errors that the lookup can
    // throw.
    if (!isEmptyFaction) UpdateCapitalPlanet(*factionConfig);
    m_isDominion->SetValue(factionId == Faction::Dominion);
    m_isCommonwealth->SetValue(factionId == Faction::Commonwealth);
    m_toastAvatarList->Sync<UIDisplayDataModel>(factionConfig->ToastAvatars(), &UIDisplayDataModel::SetData);
    // Raised last, so that listeners find the values above already written.
    OnPropertyChanged();
}

void FactionModel::UpdateCapitalPlanet(const IFactionConfig& config) {
    auto database = m_services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    // A null name counts as not found without asking the database.
    auto find = [&](const String& name) { return name.IsNull() ? nullptr : database->TryGetDefinition(name); };

    auto sector = find(config.CapitalSector());
    // A faction may lack a capital sector, and then the planet's display data is left alone. Once
    // the sector is found, its data and its planet are both required, and a gap in either throws.
    if (!sector) return;
    auto sectorData = sector->Current<SectorDefinitionData>();
    if (!sectorData) throw InvalidOperationError("Could not find definition data for faction's capital sector");
    auto planet = find(sectorData->CapitalSpaceNode);
    if (!planet) throw InvalidOperationError("Could not find definition data for faction's capital planet");
    m_capitalPlanetDisplayDataModel->SetData(planet->Current<UIDisplayData>());
}

}  // namespace Brask
