/*
 * Tints a list of canvas graphics or sprite renderers with a single colour. The final binders
 * differ in where that colour comes from: a colour model gives it directly, while a primitive
 * model or an expression gives a truth value that picks one of two. Either way it ends in
 * SetColor, which runs over the list.
 */
#pragma once

#include "core/fields.h"
#include "engine/canvas/graphic.h"
#include "engine/render/sprite_renderer.h"
#include "ui/binding/binders/binder_conditions.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

/// A binder that tints a list of `T`s: canvas graphics or sprite renderers.
template <class T, class Base>
class ColorBinder : public Base {
public:
    // Only an ExpressionBinder base is described as itself. With a BraskBinderBase the fields are
    // attached to SmartBinderBase instead.
    static void Describe(Fields<ColorBinder>& fields) {
        using Described = std::conditional_t<std::is_same_v<Base, ExpressionBinder>, ExpressionBinder, SmartBinderBase>;
        fields.template Base<Described>().Add("GraphicsToChange", &ColorBinder::GraphicsToChange);
    }

    std::vector<Ref<T>> GraphicsToChange;

protected:
    void SetColor(const Engine::Color& color) {
        // An empty list tints nothing. The entries must not be null.
        for (const auto& element : GraphicsToChange) element->SetColor(color);
    }
};

/// One that chooses between two colours.
template <class T, class Base>
class TwoColorBinder : public ColorBinder<T, Base> {
public:
    static void Describe(Fields<TwoColorBinder>& fields) {
        fields.template Base<ColorBinder<T, Base>>()
            .Add("Inverse", &TwoColorBinder::Inverse)
            .Add("TrueColor", &TwoColorBinder::TrueColor)
            .Add("FalseColor", &TwoColorBinder::FalseColor);
    }

    // Swaps the two outcomes without exchanging the colours.
    bool Inverse = false;
    Engine::Color TrueColor = Engine::Color::White;
    Engine::Color FalseColor = Engine::Color::White;

protected:
    // With Inverse set, true != true is false and gives FalseColor, while false gives TrueColor.
    // SetColor sits in a dependent base class, so it is found only through this->.
    void Choose(bool value) { this->SetColor(value != Inverse ? TrueColor : FalseColor); }
};

/// Chooses by a model's truth value.
template <class T>
class BooleanColorBinderBase final : public TwoColorBinder<T, BraskBinderBase<PrimitiveModel>> {
    void Refresh() override { this->Choose(this->DataContext()->AsBool()); }
};

/// Chooses by an expression.
template <class T>
class BooleanExpressionColorBinderBase final : public TwoColorBinder<T, ExpressionBinder> {
    // The result arrives as an argument, so no data context is read here.
    void OnExpressionUpdated(const ExpressionResult& result) override { this->Choose(result.AsBool()); }
};

/// Takes the colour of a model.
template <class T>
class DirectColorBinderBase final : public ColorBinder<T, BraskBinderBase<ColorModel>> {
    void Refresh() override { this->SetColor(this->DataContext()->ColorValue()); }
};

using BooleanColorBinder = BooleanColorBinderBase<Engine::Graphic>;
using BooleanColorBinderSprite = BooleanColorBinderBase<Engine::SpriteRenderer>;
using BooleanExpressionColorBinder = BooleanExpressionColorBinderBase<Engine::Graphic>;
using BooleanExpressionColorBinderSprite = BooleanExpressionColorBinderBase<Engine::SpriteRenderer>;
using DirectColorBinder = DirectColorBinderBase<Engine::Graphic>;
using DirectColorBinderSprite = DirectColorBinderBase<Engine::SpriteRenderer>;

}  // namespace Brask
