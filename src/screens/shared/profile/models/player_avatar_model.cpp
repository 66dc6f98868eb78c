/*
 * Shows one avatar and whether it is chosen. Each setter stores its value and runs `Refresh`,
 * which writes both child models from the stored fields.
 */
#include "screens/shared/profile/models/player_avatar_model.h"

#include "components/definitions/shared.h"
#include "foundation/entity/entity_template.h"

namespace Brask {

PlayerAvatarModel::PlayerAvatarModel(String name) : ModelBase(std::move(name)) {}

void PlayerAvatarModel::SetTemplate(Ref<IEntityTemplate> avatarTemplate) {
    m_template = std::move(avatarTemplate);
    Refresh();
}

void PlayerAvatarModel::SetSelected(bool selected) {
    m_isSelected = selected;
    Refresh();
}

void PlayerAvatarModel::Refresh() {
    // Without a template, an empty source replaces the display data of the earlier avatar.
    m_avatar->SetData(m_template ? DisplaySource(m_template->Current<UIDisplayData>()) : DisplaySource());
    m_selected->SetValue(m_isSelected);
}

}  // namespace Brask
