#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "engine/math/color.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

/// Names the image to show for each size.
class IImageModel : public virtual Object {
public:
    /// "" when there is none.
    virtual String GetImageName(UIImageType imageType) const = 0;
};

/// An image set, given by itself or by the display data that holds it. Any of them may be null.
struct ImageSource {
    ImageSource(std::nullptr_t = nullptr) {}
    ImageSource(Ref<UIImageSetData> imageSet) : ImageSet(std::move(imageSet)) {}
    ImageSource(const Ref<UIDisplayFieldsData>& displayFields);
    ImageSource(const Ref<UIDisplayData>& displayData);

    Ref<UIImageSetData> ImageSet;
};

/// The images of a definition. A size that the set lacks falls back to the default one.
class UIDisplayDataImageModel : public ModelBase, public IImageModel {
public:
    /// From the pool.
    static Ref<UIDisplayDataImageModel> Create(String modelName, const ImageSource& source = {});

    explicit UIDisplayDataImageModel(String modelName = "", const ImageSource& source = {})
        : ModelBase(std::move(modelName)), m_imageSetData(source.ImageSet) {}

    const Ref<UIImageSetData>& ImageSetData() const { return m_imageSetData; }
    /// Raises no change.
    void InitImageSetData(const ImageSource& source) { m_imageSetData = source.ImageSet; }
    void SetValues(const ImageSource& source);
    void ClearValues() { SetValues(nullptr); }
    String GetImageName(UIImageType imageType) const override;
    int Count() const { return CountOf(m_namedModels); }

protected:
    void OnDispose() override;

private:
    Ref<UIImageSetData> m_imageSetData;
};

/// One image name for every size.
class SimpleImageModel : public StringModel, public IImageModel {
public:
    explicit SimpleImageModel(String modelName, String initialValue = "")
        : StringModel(std::move(modelName), std::move(initialValue)) {}

    String GetImageName(UIImageType) const override { return AsString(); }
};

/// A colour. One that is approximately the old one is no change.
class ColorModel : public ModelBase {
public:
    ColorModel(String name, const Engine::Color& colorValue) : ModelBase(std::move(name)), m_colorValue(colorValue) {}

    const Engine::Color& ColorValue() const { return m_colorValue; }
    void SetValue(const Engine::Color& color);

private:
    Engine::Color m_colorValue;
};

}  // namespace Brask
