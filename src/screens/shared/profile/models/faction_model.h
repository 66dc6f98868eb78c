#pragma once

#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {

class IFactionConfig;

/// Everything that panels show about one faction. It belongs to the faction's configuration; screens reach it through
/// proxies and never dispose it.
class FactionModel : public NamedModelCollection {
public:
    /// Throws when the faction's capital sector exists but is not defined soundly.
    FactionModel(String name, const String& factionId, const Ref<IFactionConfig>& factionConfig, bool isEmptyFaction,
                 IServiceContext& services);

    String ID() const { return m_factionIdModel->AsString(); }
    /// A text id.
    String FactionDisplayName() const;
    void SetData(const String& factionId, const Ref<IFactionConfig>& factionConfig, bool isEmptyFaction);

private:
    void UpdateCapitalPlanet(const IFactionConfig& config);

    Ref<StringModel> m_factionIdModel = Add<StringModel>("Id");
    Ref<UIDisplayDataModel> m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    Ref<BoolModel> m_isEmptyFactionModel = Add<BoolModel>("IsEmpty");
    Ref<StringModel> m_factionLeaderTitle = Add<StringModel>("FactionLeaderTitle", "", true);
    Ref<StringModel> m_leaderAppointedString = Add<StringModel>("LeaderAppointedWord", "", true);
    Ref<StringModel> m_sectorGovernorTitle = Add<StringModel>("SectorGovernorTitle", "", true);
    Ref<StringModel> m_planetGovernorTitle = Add<StringModel>("PlanetGovernorTitle", "", true);
    Ref<UIDisplayDataModel> m_capitalPlanetDisplayDataModel = Add<UIDisplayDataModel>("CapitalPlanetDisplayData");
    Ref<BoolModel> m_isDominion = Add<BoolModel>("IsDominion");
    Ref<BoolModel> m_isCommonwealth = Add<BoolModel>("IsCommonwealth");
    Ref<ListModelCollection> m_toastAvatarList = Add<ListModelCollection>("ToastAvatars");
    WeakRef<IFactionConfig> m_factionConfig;
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
