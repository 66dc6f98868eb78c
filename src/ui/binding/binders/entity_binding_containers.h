#pragma once

#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_id.h"
#include "ui/binding/binders/binding_container.h"

namespace Brask {

class IEntitySpecificUiDataProviderService;

/// A root container whose key is an entity's id. It keeps that entity's models published.
class EntityBinding {
public:
    /// Follows the source's entity, and is switched off while there is none.
    Ref<BindingContainerImpl> Setup(const Ref<Engine::SceneObject>& owner, const Ref<EntityComponent>& source,
                                    bool isOwnerDisabled);
    void SwitchOff();
    void Teardown();
    const EntityId& Id() const { return m_entityId; }

private:
    void RemoveEntity();

    EntityId m_entityId;
    Ref<BindingContainerImpl> m_bindingContainerImpl;
    WeakRef<IEntitySpecificUiDataProviderService> m_service;
};

/// Lets the binders below show the entity of the nearest entity component, which may be this one.
template <class Base>
class EntityBindingComponent : public Base, public IBindingContainer {
public:
    Ref<IBindingContainerImplementation> GetBindingContainerImplementation() override {
        return m_binding.Setup(this->GetSceneObject(), EntitySource(), m_started && !this->IsActiveAndEnabled());
    }
    const EntityId& CurrentEntityId() const { return m_binding.Id(); }

protected:
    virtual Ref<EntityComponent> EntitySource() = 0;

    void OnStart() override {
        m_started = true;
        GetBindingContainerImplementation();
    }
    void OnEnable() override {
        if (m_started) GetBindingContainerImplementation();
    }
    void OnDisable() override { m_binding.SwitchOff(); }
    void OnDestroy() override { m_binding.Teardown(); }

private:
    EntityBinding m_binding;
    bool m_started = false;
};

class EntityComponentRelativeBindingComponent final : public EntityBindingComponent<EntityComponent> {
    Ref<EntityComponent> EntitySource() override { return this; }
};

class EntityIdRelativeBindingComponent final : public EntityBindingComponent<Engine::Component> {
    Ref<EntityComponent> EntitySource() override;
};

}  // namespace Brask
