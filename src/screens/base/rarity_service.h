/*
 * Declares the rarity service, which reads definitions through the service context and holds
 * display models from Initialize until CleanUp.
 */
#pragma once

#include "foundation/service_context.h"
#include "services/game/inventory/i_rarity_service.h"

namespace Brask {

/// Keeps the models of the material and modification rarities.
class RarityService final : public IRarityService {
public:
    explicit RarityService(IServiceContext& services) : m_services(&services) {}

    Ref<RarityDefinitionData> GetDefinition(const String& rarity) const override;
    Ref<OrderedRaritySet> GetOrderedRaritySet(const String& name) const override;
    using IRarityService::GetRarityModel;
    Ref<RarityModel> GetRarityModel(const String& raritySet, const String& rarity) const override;
    void Initialize() override;
    void CleanUp() override;

private:
    using ModelsByRarity = Map<String, Ref<RarityModel>>;

    ModelsByRarity BuildModels(const String& raritySet) const;

    // Weak, so this service does not keep the context alive; the context has to exist whenever
    // definitions are read.
    WeakRef<IServiceContext> m_services;
    // Keyed by set name, then by rarity name. Callers share these models, and CleanUp disposes
    // them.
    Map<String, ModelsByRarity> m_cachedRarityModels;
};

}  // namespace Brask
