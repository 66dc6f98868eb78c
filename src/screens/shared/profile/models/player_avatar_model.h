#pragma once

#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {

class IEntityTemplate;

/// One avatar that a player may pick: its display data and whether it is the chosen one.
class PlayerAvatarModel final : public ModelBase {
public:
    explicit PlayerAvatarModel(String name = "");

    /// Null for none.
    const Ref<IEntityTemplate>& Template() const { return m_template; }
    void SetTemplate(Ref<IEntityTemplate> avatarTemplate);
    bool Selected() const { return m_isSelected; }
    void SetSelected(bool selected);

private:
    void Refresh();

    Ref<IEntityTemplate> m_template;
    bool m_isSelected = false;
    Ref<UIDisplayDataModel> m_avatar = Add<UIDisplayDataModel>("Avatar");
    Ref<BoolModel> m_selected = Add<BoolModel>("Selected");
};

}  // namespace Brask
