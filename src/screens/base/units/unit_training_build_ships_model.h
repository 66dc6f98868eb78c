#pragma once

#include "components/forward.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class IServiceContext;
class UnitTrainingBuildingUIProcessor;
class UnitTrainingModel;

/// The order panel of the training screen: for the chosen ship, the cost and training time of the chosen count, the
/// instant cost, and the count itself, bounded by what the player can order now. Beside that bound it says what sets
/// it ("NumTrainableReason"): the resources, the crystals beyond them, or the hangar's room.
class UnitTrainingBuildShipsModel final : public NamedModelCollection {
public:
    /// What sets the most that can be ordered; those that name a count take the ships that the resources pay for.
    static constexpr const char* LIMIT_RESOURCES = "txt_train_units_most_resources";
    static constexpr const char* LIMIT_CRYSTALS = "txt_train_units_most_crystals";
    static constexpr const char* LIMIT_HANGAR = "txt_train_units_most_hangar";
    static constexpr const char* LIMIT_HANGAR_AND_CRYSTALS = "txt_train_units_most_hangar_crystals";
    static constexpr const char* LIMIT_NO_ROOM = "txt_train_units_most_no_room";
    static constexpr const char* LIMIT_NOT_AFFORDABLE = "txt_train_units_most_not_affordable";

    UnitTrainingBuildShipsModel(String collectionName, IServiceContext& services,
                                Ref<UnitTrainingBuildingUIProcessor> unitTrainingProcessor,
                                const Ref<UnitTrainingModel>& parent);

    /// The context of the count inputs ("Set" and "NumberEntered") while they are enabled: `Valid` from each panel's
    /// construction, until the first session's training step locks the count it asked for.
    static ActionContextValue SliderActionContext();
    static void SetSliderActionContext(ActionContextValue value);

    /// By template name; null or empty shows no ship.
    void SetUnit(const String& unit);
    const Ref<TrainableUnitEntryData>& TrainableUnit() const { return m_trainableUnit; }
    int CurrentCount() const { return m_numToTrainModel->AsInt(); }

    void UpdateTrainableAmount();
    void UpdateButtons();
    void UpdateCount(int num);
    /// The instant cost of the chosen count.
    int64_t GetRushCost() const;
    void RefreshCostListModel();

    void PlusButton() { UpdateCount(CurrentCount() + 1); }
    void MinusButton() { UpdateCount(CurrentCount() - 1); }
    /// The count typed into the field, at each change of its text: the costs and time follow it as it is typed.
    void NumberToTrainTyped(int num) { UpdateCount(num); }
    /// The count of the field once its edit ends. The count took it as it was typed, so the field is told again of
    /// the count it came to, which it shows in place of a count beyond the bounds.
    void NumberToTrainEntered(int num);
    void TrainingSliderUpdated(int num) { UpdateCount(num); }
    void OrderButton() { TrainUnits(false); }
    void InstantButton();
    void TrainUnits(bool bInstant);
    void OnUnitTrainingUpdated();

protected:
    void OnDispose() override;

private:
    void OnItemChanged(const Ref<RuntimeEntity>& item);
    /// How many whole one-ship costs the player's resources cover.
    int64_t ResourceLimit() const;
    EntityId InventoryId() const;
    void SetInputsContext(ActionContextValue buttons, ActionContextValue count);
    /// Whether ships may be bought at once for crystals, as the live game's server sells them.
    bool SellsTrainingAtOnce() const;

    WeakRef<IServiceContext> m_services;
    Ref<UnitTrainingBuildingUIProcessor> m_unitTrainingProcessor;
    WeakRef<UnitTrainingModel> m_parent;
    Ref<TrainableUnitEntryData> m_trainableUnit;
    Ref<UnitData> m_unitDefinition;
    Ref<IEntityTemplate> m_unitTemplate;

    Ref<ProxyModel> m_unitModel;
    Ref<StringModel> m_timeModel;
    Ref<BoundedNumberModel> m_numToTrainModel;
    Ref<IntModel> m_numTrainableModel;
    Ref<StringModel> m_numTrainableReasonModel;
    Ref<ListModelCollection> m_costModel;
    Ref<LongModel> m_rushCostModel;
};

}  // namespace Brask
