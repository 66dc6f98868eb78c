/*
 * Keeps a set of display models in step with one entity looked up through the entity manager. A
 * new reference goes through SetValue, which moves the watch from the old entity to the new one
 * and then refreshes the models. A modification refreshes them again, and a destruction sets the
 * empty reference, so name, id and template fall back to their values for no entity. The faction
 * proxy is made on first request and refreshed from then on.
 */
#include "screens/shared/world/entity_model.h"

#include "components/definitions/faction.h"
#include "components/definitions/shared.h"
#include "components/messages/sectors.h"
#include "definitions/i_faction_config.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/faction_model.h"

namespace Brask {
namespace {

constexpr const char* FactionKey = "Faction";

template <class T>
Ref<T> DataOf(const Ref<RuntimeEntity>& entity) {
    return entity ? entity->Current<T>() : nullptr;
}

}  // namespace

EntityListenerModel::EntityListenerModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)), Services(&services) {}

Ref<RuntimeEntity> EntityListenerModel::Entity() const {
    return m_entityRef.IsEmpty() ? nullptr : m_entityRef.Value(*Services->EntityManager());
}

void EntityListenerModel::SetValue(RuntimeEntityRef entityRef) {
    // The exchange runs first, so the flag is set whatever the comparison says. A first empty
    // reference gets past this line; a second one returns here.
    if (std::exchange(m_hasReference, true) && entityRef == m_entityRef) return;
    m_isEmptyModel->SetValue(entityRef.IsEmpty());
    // Must come before the assignment, because UnwatchEntity reads the old reference from
    // m_entityRef.
    UnwatchEntity();
    m_entityRef = std::move(entityRef);
    if (IsDisposed()) return;
    WatchEntity();
    SetupInternalModels();
}

void EntityListenerModel::WatchEntity() {
    if (!m_entityRef.IsEmpty()) Services->EntityManager()->WatchEntity(m_entityRef.EntityId(), this);
}

void EntityListenerModel::UnwatchEntity() {
    // Services is a weak reference, and disposal may come after the services are gone.
    if (!m_entityRef.IsEmpty() && Services) Services->EntityManager()->UnwatchEntity(m_entityRef.EntityId(), this);
}

void EntityListenerModel::OnDispose() {
    UnwatchEntity();
    NamedModelCollection::OnDispose();
}

Ref<ModelBase> EntityModel::GetModel(std::string_view modelName) {
    if (modelName == FactionKey && !m_factionModel && !IsDisposed()) CreateOrUpdateFactionModel();
    return EntityListenerModel::GetModel(modelName);
}

void EntityModel::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    EntityListenerModel::WatchedEntityModified(entity);
    OnEntityModelUpdatedEvent.Raise(this);
}

void EntityModel::WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) {
    // Keeps the model alive while the handlers run. The event goes out before the base class sets
    // the empty reference.
    const Ref self(this);
    OnEntityDestroyedEvent.Raise(self);
    EntityListenerModel::WatchedEntityDestroyed(entity);
}

void EntityModel::UpdateInternalModels() {
    UpdateImageModel();
    const auto entity = Entity();
    const auto displayData = DataOf<UIDisplayData>(entity);
    if (displayData) m_displayDataModel->SetData(displayData);
    if (m_factionModel) UpdateFactionInfo(entity);

    const auto fields = DisplaySource(displayData).DisplayFields;
    m_nameModel->SetValue(fields ? fields->DisplayName : "");
    m_idModel->SetValue(entity ? entity->UniqueId().Id() : NULL_ENTITY);
    m_templateNameModel->SetValue(entity ? entity->TemplateName() : NULL_ENTITY);
}

void EntityModel::UpdateImageModel() {
    m_imageModel->SetValues(DataOf<UIDisplayData>(Entity()));
}

void EntityModel::UpdateFactionInfo(const Ref<RuntimeEntity>& entity) {
    const auto data = DataOf<FactionData>(entity);
    const auto configs = Services->GetProvider<IFactionConfigProviderService>();
    const auto config = configs->GetFactionConfig(data ? data->Faction : Faction::None);
    const auto faction = config ? config->Model() : nullptr;
    // Without a faction model no proxy is made here, so the next GetModel for it tries again.
    if (!faction) return;
    // The proxy is made once and then re-pointed, so whoever holds it follows later changes of
    // faction.
    if (!m_factionModel) m_factionModel = Add<ProxyModel>(FactionKey);
    m_factionModel->ChangeReferencedModel(faction);
}

}  // namespace Brask
