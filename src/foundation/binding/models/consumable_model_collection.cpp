/*
 * Moves models from a queue to the set being consumed and then, if there is one, to a graveyard,
 * from which the latest can come back. Removal and disposal are mostly separate steps: a model
 * that leaves is marked, and the marked ones are disposed after the next deferred dispatch, so
 * listeners can still read them. Time-outs have no timer of their own; they are noticed when the
 * queue is counted, which also happens before the next model is taken.
 */
#include "foundation/binding/models/consumable_model_collection.h"

#include <ranges>

#include "engine/scene/time.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/ui_data_key.h"

namespace Brask {

// A negative graveyard size becomes 0, which means that there is no graveyard.
ConsumableModelCollection::ConsumableModelCollection(String collectionName, bool autoDisposeRemovedModels,
                                                     int graveyardSize)
    : ModelBase(std::move(collectionName)),
      m_autoDisposeRemovedModels(autoDisposeRemovedModels),
      m_modelGraveyardSize(std::max(graveyardSize, 0)) {
    // "Consume" finishes the model that it is raised on.
    HandleAction("Consume", Bind(this, &ConsumableModelCollection::Consume));
}

ActionResult ConsumableModelCollection::Consume(const DataAction& action) {
    return FinishConsumingModel(action.Model) ? ActionResult::Handled : ActionResult::PassOn;
}

// Stores an absolute expiry time: a model added at 10 with a time-out of 5 expires after 15.
// Without a positive time-out it stores -1, which the pruning skips because it tests for times
// above 0.
void ConsumableModelCollection::AddRange(const ModelList& models, float timeoutSeconds) {
    for (const auto& model : models)
        m_queuedModels.push_back({model, timeoutSeconds > 0 ? Engine::Time::Now() + timeoutSeconds : -1});
    UpdateCount();
    OnPropertyChanged();
}

// Buries at the back and evicts from the front, so with a size of 2 a third model pushes out the
// first. With a size of 0 the model just added is itself evicted at once.
void ConsumableModelCollection::AddToGraveyard(const Ref<ModelBase>& model) {
    m_modelGraveyard.push_back(model);
    while (GraveyardModelCount() > m_modelGraveyardSize) {
        // This must be a copy, since the erase below destroys the element that the reference came
        // from.
        const auto oldest = m_modelGraveyard.front();
        m_modelGraveyard.erase(m_modelGraveyard.begin());
        MarkForDisposal(oldest);
        ModelAutoRemoved.Raise(oldest);
    }
    OnPropertyChanged();
}

// Collects the expired models first and raises events after the erase, so a listener that changes
// the queue does not disturb the iteration. The events run from the last queued to the first.
void ConsumableModelCollection::PruneExpiredQueuedModels() {
    ModelList expired;
    std::erase_if(m_queuedModels, [&](const QueuedEntry& entry) {
        const bool hasExpired = entry.ExpiryTime > 0 && entry.ExpiryTime < Engine::Time::Now();
        if (hasExpired) expired.push_back(entry.Model);
        return hasExpired;
    });
    for (const auto& model : expired | std::views::reverse) {
        ModelTimedOut.Raise(model);
        MarkForDisposal(model);
        ModelAutoRemoved.Raise(model);
    }
    UpdateCount();
}

int ConsumableModelCollection::QueuedModelCount() {
    PruneExpiredQueuedModels();
    return CountOf(m_queuedModels);
}

bool ConsumableModelCollection::IsModelBeingConsumed(std::string_view modelName) const {
    return IsModelBeingConsumed(TryGetNamedModel(modelName));
}

Ref<ModelBase> ConsumableModelCollection::BeginConsumingNextModel() {
    // Counting prunes, so the front entry taken below is one that has outlived the expiry check.
    if (QueuedModelCount() == 0) return nullptr;
    const auto model = m_queuedModels.front().Model;
    m_queuedModels.erase(m_queuedModels.begin());
    UpdateCount();
    return BeginConsuming(model);
}

Ref<ModelBase> ConsumableModelCollection::ResurrectLatestModelFromGraveyard() {
    if (m_modelGraveyard.empty()) return nullptr;
    const auto model = m_modelGraveyard.back();
    m_modelGraveyard.pop_back();
    return BeginConsuming(model);
}

// The name comes from a counter that does not go back, so a resurrected model gets a new number
// and not its old one. The first model is "0", the next "1".
Ref<ModelBase> ConsumableModelCollection::BeginConsuming(Ref<ModelBase> model) {
    model->SetName(std::to_string(m_nextModelName++));
    m_modelsBeingConsumed.push_back(AddModel(model));
    ModelConsumeBegan.Raise(model);
    return model;
}

// The list of consumed models is the guard: "Count" is a named sub-model too, but it is not in
// that list, so finishing it by name returns false and leaves it in place.
bool ConsumableModelCollection::StopConsuming(const Ref<ModelBase>& model) {
    if (!RemoveFirst(m_modelsBeingConsumed, model)) return false;
    RemoveFirst(m_namedModels, model);
    return true;
}

// Takes the reference by value, so the model outlives its removal from the lists. A full graveyard
// raises `ModelAutoRemoved` for the evicted model before `ModelConsumeEnded` for this one.
// Finishing the same model again returns false.
bool ConsumableModelCollection::FinishConsumingModel(Ref<ModelBase> model) {
    if (!StopConsuming(model)) return false;
    if (HasModelGraveyard()) {
        AddToGraveyard(model);
        ModelConsumeEnded.Raise(model);
    } else {
        MarkForDisposal(model);
        OnPropertyChanged();
        ModelConsumeEnded.Raise(model);
        ModelAutoRemoved.Raise(model);
    }
    return true;
}

// Raises neither `ModelConsumeEnded` nor `ModelAutoRemoved`; listeners get just the property
// change.
bool ConsumableModelCollection::Remove(Ref<ModelBase> model, bool forceDisposeModel) {
    if (auto queued = std::ranges::find(m_queuedModels, model, &QueuedEntry::Model); queued != m_queuedModels.end()) {
        m_queuedModels.erase(queued);
        UpdateCount();
    } else if (!StopConsuming(model)) {
        return false;
    }
    MarkForDisposal(model, forceDisposeModel);
    OnPropertyChanged();
    return true;
}

void ConsumableModelCollection::ClearQueuedModels(bool forceDisposeModels) {
    for (const auto queued = ExtractQueuedModels(); const auto& model : queued | std::views::reverse) {
        MarkForDisposal(model, forceDisposeModels);
    }
}

void ConsumableModelCollection::ClearGraveyardModels(bool forceDisposeModels) {
    for (const auto& model : ExtractGraveyardModels()) {
        // Disposes at once, where queued and consumed models are marked and wait for the dispatch.
        if (forceDisposeModels || m_autoDisposeRemovedModels) model->Dispose();
    }
}

void ConsumableModelCollection::ClearAllModels(bool forceDisposeModels) {
    ClearQueuedModels(forceDisposeModels);
    for (const auto& model : ExtractModelsBeingConsumed()) MarkForDisposal(model, forceDisposeModels);
    ClearGraveyardModels(forceDisposeModels);
}

// Does not prune, so models whose time has run out may be among the result.
ModelList ConsumableModelCollection::ExtractQueuedModels() {
    ModelList models;
    for (const auto& entry : std::exchange(m_queuedModels, {})) models.push_back(entry.Model);
    UpdateCount();
    return models;
}

ModelList ConsumableModelCollection::ExtractModelsBeingConsumed() {
    // Works on a copy, because `StopConsuming` erases from the member list during the loop.
    const ModelList models = m_modelsBeingConsumed;
    for (const auto& model : models) StopConsuming(model);
    return models;
}

ModelList ConsumableModelCollection::ExtractAllModels() {
    ModelList models = ExtractQueuedModels();
    std::ranges::move(ExtractModelsBeingConsumed(), std::back_inserter(models));
    std::ranges::move(ExtractGraveyardModels(), std::back_inserter(models));
    return models;
}

ModelList ConsumableModelCollection::AllModels() const {
    ModelList models;
    for (const auto& entry : m_queuedModels) models.push_back(entry.Model);
    models.insert(models.end(), m_modelsBeingConsumed.begin(), m_modelsBeingConsumed.end());
    models.insert(models.end(), m_modelGraveyard.begin(), m_modelGraveyard.end());
    return models;
}

// Without `force` or automatic disposal the collection just lets go, and disposing the model is
// left to its owner.
void ConsumableModelCollection::MarkForDisposal(const Ref<ModelBase>& model, bool force) {
    if (force || m_autoDisposeRemovedModels) m_modelsToDispose.push_back(model);
}

void ConsumableModelCollection::DisposeMarkedModels() {
    // The list is swapped out first, so a model marked while others are being disposed waits for
    // the next round.
    for (const auto& model : std::exchange(m_modelsToDispose, {})) model->Dispose();
}

void ConsumableModelCollection::DispatchDeferredChangeEvents() {
    // The base class goes first, so that whatever it notifies can still read the marked models.
    ModelBase::DispatchDeferredChangeEvents();
    DisposeMarkedModels();
}

void ConsumableModelCollection::OnDispose() {
    // Disposes what was marked since the last dispatch, without waiting for another.
    DisposeMarkedModels();
    ModelBase::OnDispose();
}

}  // namespace Brask
