#pragma once

#include "foundation/binding/models/named_model_collection.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {

/// A model that shows one entity, and refreshes itself when the reference changes or the entity is modified or
/// destroyed. The entity need not be in the store yet.
class EntityListenerModel : public NamedModelCollection, public IEntityListener {
public:
    EntityListenerModel(IServiceContext& services, String name);

    const RuntimeEntityRef& EntityRef() const { return m_entityRef; }
    /// Looked up at each call; null when there is none.
    Ref<RuntimeEntity> Entity() const;
    void SetEntity(const Ref<RuntimeEntity>& entity) { SetValue(RuntimeEntityRef(entity)); }
    /// Once disposed, it keeps the reference but no longer follows it.
    void SetValue(RuntimeEntityRef entityRef);

    void WatchedEntityModified(const Ref<RuntimeEntity>&) override { UpdateInternalModels(); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override { SetValue(RuntimeEntityRef::Empty); }

    const WeakRef<IServiceContext> Services;

protected:
    /// After each change of the reference.
    virtual void SetupInternalModels() { UpdateInternalModels(); }
    /// Must cope with there being no entity.
    virtual void UpdateInternalModels() = 0;
    void OnDispose() override;

private:
    void WatchEntity();
    void UnwatchEntity();

    RuntimeEntityRef m_entityRef;
    /// The first reference counts as a change even when it is the empty one.
    bool m_hasReference = false;
    Ref<BoolModel> m_isEmptyModel = Add<BoolModel>("IsEmpty", true);
};

/// What every entity screen shows: "Name", "DisplayData", "Image", "Id", "Template" and, once it is asked for,
/// "Faction".
class EntityModel : public EntityListenerModel {
public:
    static constexpr const char* NULL_ENTITY = "<null entity>";

    using EntityListenerModel::EntityListenerModel;

    Ref<ModelBase> GetModel(std::string_view modelName) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;

    /// Raised while `EntityRef` still names the entity.
    Event<const Ref<EntityModel>&> OnEntityDestroyedEvent;
    /// After the entity was modified; not after a change of the reference.
    Event<const Ref<EntityModel>&> OnEntityModelUpdatedEvent;

protected:
    void UpdateInternalModels() override;
    virtual void UpdateImageModel();
    /// Makes "Faction" if it is missing. A null entity has the faction "None".
    void UpdateFactionInfo(const Ref<RuntimeEntity>& entity);
    /// Makes or refreshes "Faction" for the entity shown, or for "None" while there is none.
    void CreateOrUpdateFactionModel() { UpdateFactionInfo(Entity()); }

    Ref<StringModel> m_nameModel = Add<StringModel>("Name", "", true);
    Ref<UIDisplayDataModel> m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    Ref<UIDisplayDataImageModel> m_imageModel = Add<UIDisplayDataImageModel>("Image");
    Ref<StringModel> m_idModel = Add<StringModel>("Id", NULL_ENTITY);
    Ref<StringModel> m_templateNameModel = Add<StringModel>("Template", NULL_ENTITY);
    Ref<ProxyModel> m_factionModel;
};

/// Gives UI that sits on an entity in the world a model for it, whatever kind of entity that is.
class IEntitySpecificDataProvider : public virtual Object {
public:
    /// The name of the models that it makes.
    virtual String ModelName() const = 0;
    virtual Ref<ModelBase> CreateModel(IServiceContext& services, const EntityId& entityId) = 0;
    virtual bool IsInterestedIn(IServiceContext& services, const RuntimeEntityRef& entity) = 0;
};

}  // namespace Brask
