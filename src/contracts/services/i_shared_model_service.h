#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

/// Gives every screen the same model for the same game object. The service owns the models; a caller owns the proxy
/// that it gets. A form that takes a name makes a new proxy, and one that takes a proxy points that one at the model
/// and gives it back. Lives for one stay in the game state.
class ISharedModelService : public virtual Object {
public:
    using Proxy = Ref<ProxyModel>;

    /// The empty id gives the empty model of `T`, and throws `KeyNotFoundError` for a `T` that has none.
    template <class T>
    Proxy GetEntityModelProxy(const String& proxyModelName, const EntityId& entityId) {
        return GetEntityModelProxy(TypeName<T>(), entityId, New(proxyModelName));
    }
    template <class T>
    Proxy GetEntityModelProxy(const EntityId& entityId, const Proxy& proxy) {
        return GetEntityModelProxy(TypeName<T>(), entityId, proxy);
    }
    /// For callers that know the model's class by name only.
    virtual Proxy GetEntityModelProxy(const String& modelClass, const EntityId& entityId, const Proxy& proxy) = 0;

    /// A name that is not empty also renames a model that is there already.
    virtual Proxy GetAllianceModelProxy(const EntityId& allianceId, const String& allianceName, const Proxy& proxy) = 0;
    Proxy GetAllianceModelProxy(const String& proxyModelName, const EntityId& allianceId,
                                const String& allianceName = {}) {
        return GetAllianceModelProxy(allianceId, allianceName, New(proxyModelName));
    }
    Proxy GetAllianceModelProxy(const EntityId& allianceId, const Proxy& proxy) {
        return GetAllianceModelProxy(allianceId, String(), proxy);
    }
    /// The model takes the summary.
    virtual Proxy GetAllianceModelProxy(const Ref<AllianceSummaryData>& summaryData, const Proxy& proxy) = 0;
    Proxy GetAllianceModelProxy(const String& proxyModelName, const Ref<AllianceSummaryData>& summaryData) {
        return GetAllianceModelProxy(summaryData, New(proxyModelName));
    }

    /// The model takes the summary, if there is one.
    virtual Proxy GetPlayerModelProxy(const EntityId& playerId, const Ref<PlayerSummaryContentsData>& summaryData,
                                      const Proxy& proxy) = 0;
    Proxy GetPlayerModelProxy(const String& proxyModelName, const EntityId& playerId,
                              const Ref<PlayerSummaryContentsData>& summaryData = nullptr) {
        return GetPlayerModelProxy(playerId, summaryData, New(proxyModelName));
    }
    Proxy GetPlayerModelProxy(const EntityId& playerId, const Proxy& proxy) {
        return GetPlayerModelProxy(playerId, nullptr, proxy);
    }

    virtual Proxy GetUnitTemplateModelProxy(const String& unitTemplateName, const Proxy& proxy) = 0;
    Proxy GetUnitTemplateModelProxy(const String& proxyModelName, const String& unitTemplateName) {
        return GetUnitTemplateModelProxy(unitTemplateName, New(proxyModelName));
    }
    virtual Proxy GetUnitClassModelProxy(ShipClass shipClass, const Proxy& proxy) = 0;
    Proxy GetUnitClassModelProxy(const String& proxyModelName, ShipClass shipClass) {
        return GetUnitClassModelProxy(shipClass, New(proxyModelName));
    }
    virtual Proxy GetCommanderSlotModelProxy(const EntityId& commanderId, const Proxy& proxy) = 0;
    Proxy GetCommanderSlotModelProxy(const String& proxyModelName, const EntityId& commanderId) {
        return GetCommanderSlotModelProxy(commanderId, New(proxyModelName));
    }
    virtual Proxy GetConstantBoolModel(bool withValue, const Proxy& proxy) = 0;
    Proxy GetConstantBoolModel(const String& proxyModelName, bool withValue) {
        return GetConstantBoolModel(withValue, New(proxyModelName));
    }

    // For a screen that shows no object. The name serves only when no proxy is given.
    template <class T>
    Proxy GetEmptyEntityModelProxy(const String& proxyModelName, const Proxy& proxy = nullptr) {
        return Point(proxy ? proxy : New(proxyModelName), EmptyEntityModel(TypeName<T>()));
    }
    Proxy GetEmptyAllianceModelProxy(const String& proxyModelName, const Proxy& proxy = nullptr) {
        return Empty("EmptyAllianceModel", proxyModelName, proxy);
    }
    Proxy GetEmptyPlayerModelProxy(const String& proxyModelName, const Proxy& proxy = nullptr) {
        return Empty("EmptyPlayerModel", proxyModelName, proxy);
    }
    Proxy GetEmptyUnitTemplateModelProxy(const String& proxyModelName, const Proxy& proxy = nullptr) {
        return Empty("EmptyUnitTemplateModel", proxyModelName, proxy);
    }
    Proxy GetEmptyUnitClassModelProxy(const String& proxyModelName, const Proxy& proxy = nullptr) {
        return Empty("EmptyUnitClassModel", proxyModelName, proxy);
    }

    /// Disposes every model.
    virtual void Reset() = 0;

protected:
    /// The plain empty entity model for a class that has none of its own.
    virtual Ref<ModelBase> EmptyEntityModel(const String& modelClass) = 0;
    virtual Ref<ModelBase> EmptyModel(const String& modelClass) = 0;

    static Proxy Point(const Proxy& proxy, Ref<ModelBase> model) {
        proxy->ChangeReferencedModel(std::move(model));
        return proxy;
    }

private:
    static Proxy New(const String& name) { return ProxyModel::Create(name); }
    Proxy Empty(const String& modelClass, const String& name, const Proxy& proxy) {
        return Point(proxy ? proxy : New(name), EmptyModel(modelClass));
    }
};

}  // namespace Brask
