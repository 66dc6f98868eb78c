#pragma once

#include <functional>
#include <vector>

#include "services/game/world/unit_loader.h"
#include "services/game/world/unit_visual_settings.h"

namespace Brask {

/// Units whose visual settings are at hand, answered at once or held back until the test lets them go.
class ShelfUnitLoader final : public IUnitLoader {
public:
    class Unit final : public ILoadedUnit {
    public:
        Unit(String name, Ref<UnitVisualSettings> settings)
            : m_name(std::move(name)), m_settings(std::move(settings)) {}
        String Name() const override { return m_name; }
        Ref<UnitVisualSettings> VisualSettings() const override { return m_settings; }

    private:
        String m_name;
        Ref<UnitVisualSettings> m_settings;
    };

    void UnloadAllUnits() override {}
    void InitUnitData() override {}
    void GetLoadedUnit(const String& unitName, OnUnitLoadedEvent unitLoadedEvent) override {
        const auto settings = Settings.GetOrDefault(unitName);
        auto answer = [=] { unitLoadedEvent(settings ? Make<Unit>(unitName, settings) : nullptr); };
        if (Hold) {
            Held.push_back(std::move(answer));
        } else {
            answer();
        }
    }
    /// Gives the answers held back, in the order they were asked for.
    void Release() {
        Hold = false;
        const auto held = std::move(Held);
        for (const auto& answer : held) answer();
    }

    Map<String, Ref<UnitVisualSettings>> Settings;
    bool Hold = false;
    std::vector<std::function<void()>> Held;
};

}  // namespace Brask
