#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/i_entity_manager.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class IServiceContext;
class ILocalizationService;

/// The occupation points of a space node as the local player's side ("Ally") and the other side ("Opposing") see them:
/// a share, a whole percentage, whether the side is gaining and how strongly, and whether occupation is live at all.
class SpaceNodeOccupationModel final : public NamedModelCollection, public IEntityListener {
public:
    static constexpr const char* PERCENTAGE_STRING_ID = "txt_generic_percentage";

    SpaceNodeOccupationModel(IServiceContext& services, String collectionName);

    /// Null unbinds it; the values shown stay.
    void SetSpaceNodeEntity(const Ref<RuntimeEntity>& spaceNodeEntity);

    int AllyPercentage() const { return m_iAllyPercentage; }
    int OpposingPercentage() const { return m_iOpposingPercentage; }
    float AllyRatio() const { return m_fAllyRatio; }
    float OpposingRatio() const { return m_fOpposingRatio; }
    bool AllyTrending() const { return m_allyTrending; }
    bool OpposingTrending() const { return m_opposingTrending; }
    void SetAllyPercentage(int value) { SetPercentage(m_iAllyPercentage, *m_allyModel, value); }
    void SetOpposingPercentage(int value) { SetPercentage(m_iOpposingPercentage, *m_opposingModel, value); }
    void SetAllyRatio(float value) { SetRatio(m_fAllyRatio, *m_allyModel, value); }
    void SetOpposingRatio(float value) { SetRatio(m_fOpposingRatio, *m_opposingModel, value); }
    void SetAllyTrending(bool value) { SetTrending(m_allyTrending, *m_allyModel, value); }
    void SetOpposingTrending(bool value) { SetTrending(m_opposingTrending, *m_opposingModel, value); }

    /// Shares of a total as whole percentages that always add up to 100. A total of 0 counts as no points at all.
    static std::pair<int, int> ConvertToPercentages(float value1, float value2, float total);
    static void CalculatePercentages(const RuntimeEntity& spaceNode, std::string_view allyFaction,
                                     std::string_view opposingFaction, int totalPoints,
                                     SpaceNodeOccupationModel& model);

    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;

protected:
    void OnDispose() override;

private:
    void OnSectorUpdated(const Ref<RuntimeEntity>& sectorEntity);
    void OnSpaceNodeUpdated(const Ref<RuntimeEntity>& spaceNodeEntity);
    void SetFactionTrendingValues(const RuntimeEntity& spaceNodeEntity);
    void CorrectRatiosIfDisabled();
    void Unwatch();
    void SetPercentage(int& cached, NamedModelCollection& side, int value);
    void SetRatio(float& cached, NamedModelCollection& side, float value);
    void SetTrending(bool& cached, NamedModelCollection& side, bool value);
    static Ref<NamedModelCollection> MakeSide(String name);

    WeakRef<IServiceContext> m_services;
    Ref<ILocalizationService> m_localizationService;
    Ref<BoolModel> m_enabledModel = Add<BoolModel>("Enabled", false);
    Ref<NamedModelCollection> m_allyModel = AddModel(MakeSide("Ally"));
    Ref<NamedModelCollection> m_opposingModel = AddModel(MakeSide("Opposing"));
    EntityId m_spaceNodeEntityId;
    EntityId m_sectorEntityId;
    int m_iAllyPercentage = -1;
    int m_iOpposingPercentage = -1;
    float m_fAllyRatio = -1;
    float m_fOpposingRatio = -1;
    bool m_allyTrending = false;
    bool m_opposingTrending = false;
};

}  // namespace Brask

namespace Brask {

class OccupiableSpaceNodeProcessor;
class ColorModel;
class UIDisplayDataImageModel;

/// The owning faction of one occupiable space node, with its colour and background, and whether a battle is on.
class SpaceNodeFactionModel final : public EntityListenerModel {
public:
    SpaceNodeFactionModel(IServiceContext& services, String collectionName);

protected:
    void UpdateInternalModels() override;

private:
    void ShowFaction(const String& faction);

    Ref<ProxyModel> m_factionModel;
    Ref<ColorModel> m_colorModel;
    Ref<BoolModel> m_combatExistsModel;
    Ref<UIDisplayDataImageModel> m_backgroundModel;
    Ref<StringModel> m_nameModel;
};

/// "Statuses": the owning factions of the occupiable nodes of one sector, in the order they became occupiable.
class OccupationStatusModel final : public NamedModelCollection {
public:
    OccupationStatusModel(String collectionName, EntityId sectorId, IServiceContext& services);

    void OnChange(const EntityList& occupiablePois);

protected:
    void OnDispose() override;

private:
    WeakRef<IServiceContext> m_services;
    Ref<ListModelCollection> m_statusesModel = Add<ListModelCollection>("Statuses");
    EntityList m_displayedPois;
    Ref<OccupiableSpaceNodeProcessor> m_processor;
};

}  // namespace Brask
