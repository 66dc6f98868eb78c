/*
 * Holds the four values that the toast panel binds to; `ToastService` keeps a single instance and
 * overwrites it for each toast it shows.
 */
#pragma once

#include "services/game/ui/i_toast_service.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

/// The toast on screen.
class ToastMessageModel final : public ModelBase {
public:
    using ModelBase::ModelBase;

    // Reads the toast once, so a change to it shows after the next call.
    void SetCurrentToast(const IToastDataObject& toast) {
        m_title->SetValue(toast.TitleLocalized());
        m_message->SetValue(toast.MessageLocalized());
        m_image->SetValue(toast.Image());
        m_isEmphasized->SetValue(toast.Emphasized());
    }

private:
    Ref<StringModel> m_title = Add<StringModel>("Title");
    Ref<StringModel> m_message = Add<StringModel>("MessageField");
    Ref<SimpleImageModel> m_image = Add<SimpleImageModel>("Image");
    Ref<BoolModel> m_isEmphasized = Add<BoolModel>("IsEmphasized");
};

}  // namespace Brask
