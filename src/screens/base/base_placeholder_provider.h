#pragma once

#include "ui/binding/brask_ui_data_provider_base.h"
#include "ui/binding/models/primitive_models.h"

namespace Brask {

/// Who is signed in, as the base screen shows it until the base itself can be drawn.
class AccountSummaryModel final : public ModelBase {
public:
    using ModelBase::ModelBase;

    /// From the local player; empty texts while there is none.
    void UpdateData(IServiceContext& services);

private:
    Ref<StringModel> m_name = Add<StringModel>("Name");
    Ref<StringModel> m_playerId = Add<StringModel>("PlayerId");
    Ref<StringModel> m_faction = Add<StringModel>("Faction");
    /// A text id.
    Ref<StringModel> m_factionName = Add<StringModel>("FactionName", "", true);
    Ref<StringModel> m_homePlanet = Add<StringModel>("HomePlanet");
    Ref<BoolModel> m_isDominion = Add<BoolModel>("IsDominion");
    /// The name of the side's style theme: "None" until the side is known.
    Ref<StringModel> m_theme = Add<StringModel>("Theme", "None");
};

/// Backs the plain panel that stands in for the player's base. Since that panel is the base's view, it also does what
/// loading the base does for the overlay: it shows the watermark.
class BasePlaceholderDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    Ref<AccountSummaryModel> DataModel;

private:
    void OnUpdate();
};

}  // namespace Brask
