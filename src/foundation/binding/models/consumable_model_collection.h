#pragma once

#include "foundation/binding/models/primitive_models.h"

namespace Brask {

/// A queue of models that a view uses up one at a time. While it is shown, a model is a sub-model of the collection,
/// under a running number.
class IConsumableModelCollection : public virtual Object {
public:
    /// Drops the expired ones first.
    virtual int QueuedModelCount() = 0;
    virtual int GraveyardModelCount() const = 0;
    virtual bool IsModelBeingConsumed(std::string_view modelName) const = 0;
    /// The oldest queued model, or null.
    virtual Ref<ModelBase> BeginConsumingNextModel() = 0;
    virtual bool FinishConsumingModel(std::string_view modelName) = 0;
    /// The one that was finished last, or null.
    virtual Ref<ModelBase> ResurrectLatestModelFromGraveyard() = 0;
};

/// What hears a consumable model come, go or time out.
using ModelConsumeDelegate = Event<const Ref<ModelBase>&>::Listener;

/// Toasts, notifications and chat previews. A model is queued, being consumed, or in a graveyard of bounded size. The
/// sub-model "Count" counts the queued ones. Disposing the collection leaves queued and buried models to their owner.
class ConsumableModelCollection : public ModelBase, public IConsumableModelCollection {
public:
    ConsumableModelCollection(String collectionName, bool autoDisposeRemovedModels, int graveyardSize = 0);

    /// A model that is still queued after the time-out is dropped; 0 waits for ever.
    void Add(const Ref<ModelBase>& model, float timeoutSeconds = 0) { AddRange({model}, timeoutSeconds); }
    void AddRange(const ModelList& models, float timeoutSeconds = 0);
    void AddToGraveyard(const Ref<ModelBase>& model);

    int QueuedModelCount() override;
    int GraveyardModelCount() const override { return CountOf(m_modelGraveyard); }
    bool HasModelGraveyard() const { return m_modelGraveyardSize > 0; }
    bool IsModelBeingConsumed(std::string_view modelName) const override;
    bool IsModelBeingConsumed(const Ref<ModelBase>& model) const { return Contains(m_modelsBeingConsumed, model); }
    bool IsModelInGraveyard(const Ref<ModelBase>& model) const { return Contains(m_modelGraveyard, model); }

    Ref<ModelBase> BeginConsumingNextModel() override;
    Ref<ModelBase> ResurrectLatestModelFromGraveyard() override;
    bool FinishConsumingModel(std::string_view modelName) override {
        return FinishConsumingModel(TryGetNamedModel(modelName));
    }
    bool FinishConsumingModel(Ref<ModelBase> model);

    /// Does not look in the graveyard.
    bool Remove(Ref<ModelBase> model, bool forceDisposeModel = false);
    void ClearQueuedModels(bool forceDisposeModels = false);
    void ClearGraveyardModels(bool forceDisposeModels = false);
    void ClearAllModels(bool forceDisposeModels = false);

    // These hand models over to the caller, oldest first, without a word.
    ModelList ExtractQueuedModels();
    ModelList ExtractModelsBeingConsumed();
    ModelList ExtractGraveyardModels() { return std::exchange(m_modelGraveyard, {}); }
    ModelList ExtractAllModels();
    /// Queued, being consumed and buried, in that order; the collection keeps them.
    ModelList AllModels() const;

    void DispatchDeferredChangeEvents() override;

    Event<const Ref<ModelBase>&> ModelConsumeBegan;
    Event<const Ref<ModelBase>&> ModelConsumeEnded;
    /// It timed out, overflowed the graveyard, or was finished with no graveyard to go to.
    Event<const Ref<ModelBase>&> ModelAutoRemoved;
    Event<const Ref<ModelBase>&> ModelTimedOut;

protected:
    void OnDispose() override;

private:
    struct QueuedEntry {
        Ref<ModelBase> Model;
        float ExpiryTime;
    };

    /// "Consume" finishes the model that it is raised on.
    ActionResult Consume(const DataAction& action);
    void PruneExpiredQueuedModels();
    Ref<ModelBase> BeginConsuming(Ref<ModelBase> model);
    bool StopConsuming(const Ref<ModelBase>& model);
    void MarkForDisposal(const Ref<ModelBase>& model, bool force = false);
    void DisposeMarkedModels();
    void UpdateCount() { m_queuedCountModel->SetValue(CountOf(m_queuedModels)); }

    Ref<IntModel> m_queuedCountModel = AddModel(Make<IntModel>("Count"));
    std::vector<QueuedEntry> m_queuedModels;
    ModelList m_modelsBeingConsumed;
    ModelList m_modelGraveyard;
    ModelList m_modelsToDispose;
    bool m_autoDisposeRemovedModels;
    int m_modelGraveyardSize;
    int64_t m_nextModelName = 0;
};

}  // namespace Brask
