/*
 * Supplies image names and colours to bound views, and reports a change only when the value really
 * differs. Image models are recycled through a shared pool: `Create` takes one out, and disposal
 * puts it back.
 */
#include "ui/binding/models/image_models.h"

#include "components/definitions/shared.h"
#include "core/global.h"
#include "foundation/binding/models/model_object_pool.h"

namespace Brask {
namespace {

using ImagePool = Global<ModelObjectPool<UIDisplayDataImageModel>>;

}  // namespace

ImageSource::ImageSource(const Ref<UIDisplayFieldsData>& displayFields)
    : ImageSet(displayFields ? displayFields->ImageSet : nullptr) {}

// Null at any step of the chain ends as a null image set.
ImageSource::ImageSource(const Ref<UIDisplayData>& displayData)
    : ImageSource(displayData ? displayData->UIDisplayFields : nullptr) {}

Ref<UIDisplayDataImageModel> UIDisplayDataImageModel::Create(String modelName, const ImageSource& source) {
    auto model = ImagePool::Get().GetObject();
    model->SetName(std::move(modelName));
    model->InitImageSetData(source);
    return model;
}

void UIDisplayDataImageModel::SetValues(const ImageSource& source) {
    // Compares references, so the same set given again raises nothing.
    if (std::exchange(m_imageSetData, source.ImageSet) != source.ImageSet) OnPropertyChanged();
}

String UIDisplayDataImageModel::GetImageName(UIImageType imageType) const {
    if (!m_imageSetData) return "";
    const auto& images = m_imageSetData->Images;
    // A set without the default size either gives "".
    return images.GetOrDefault(images.Contains(imageType) ? imageType : UIImageType::Default, "");
}

void UIDisplayDataImageModel::OnDispose() {
    ModelBase::OnDispose();
    m_imageSetData = nullptr;
    // Comes last, since the pool may hand the model out again from here on.
    ImagePool::Get().PutObject(this);
}

void ColorModel::SetValue(const Engine::Color& color) {
    const Vector4 difference = (color - m_colorValue).ToVector();
    // Squared distance: differences below about 0.00001 are ignored and the old colour is kept, so
    // tiny steps add up until one counts.
    if (glm::dot(difference, difference) < 1e-10f) return;
    m_colorValue = color;
    OnPropertyChanged();
}

}  // namespace Brask
