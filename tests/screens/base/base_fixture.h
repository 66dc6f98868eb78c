#pragma once

#include "foundation/property_block.h"
#include "processors/player/item_processors.h"
#include "processors/player/player_capacity_processor.h"
#include "processors/processor_fixture.h"
#include "screens/shared/store/inventory_store_data.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "support/game/service_stand_ins.h"

namespace Brask {

/// Requirements whose status the test decides, with a count of watchers for each name.
class DecidedRequirements final : public IRequirementsService {
public:
    explicit DecidedRequirements(IServiceContext& services) : m_services(&services) {}

    /// Raises the status event, as the real service does when a watched requirement flips.
    void SetStatus(const String& name, bool status) {
        // The status is stored before the event goes out, so a handler that evaluates the
        // requirement again already sees the new value. The event is raised even if the status is
        // unchanged or nobody watches the name; writing to Status directly raises none.
        Status.Set(name, status);
        m_services.Lock()->EventDispatcher()->TriggerEvent(Make<RequirementStatusChangeEvent>(name, status));
    }
    // Sums the watches over all names: two on "a" and one on "b" give 3. A result of 0 after a
    // screen closes shows that its removals matched its registrations.
    int Watchers() const {
        int total = 0;
        for (const auto& [name, count] : Counts) total += count;
        return total;
    }

    bool EvaluateRequirements(const std::vector<String>& names) const override {
        // An empty list counts as met, because all_of is true for an empty range. A name that was
        // never set counts as not met.
        return std::ranges::all_of(names, [&](const String& name) { return EvaluateRequirement(name); });
    }
    bool EvaluateRequirement(const String& name) const override { return Status.GetOrDefault(name, false); }
    bool ProcessRequirement(const String& name) override {
        Counts.Set(name, Counts.GetOrDefault(name, 0) + 1);
        return EvaluateRequirement(name);
    }
    bool ProcessRequirements(const std::vector<String>& names) override {
        // Every name is counted before any is evaluated, so an unmet first name does not keep the
        // later ones from being watched. A name listed twice is counted twice and needs two
        // removals.
        for (const auto& name : names) ProcessRequirement(name);
        return EvaluateRequirements(names);
    }
    void RemoveProcessRequirement(const String& name) override {
        // The entry disappears when its last watch goes: 2 becomes 1 and is stored, 1 becomes 0
        // and is removed. Removing an unknown name gives -1 and also ends in Remove, so no
        // negative count can distort the Watchers sum.
        const int count = Counts.GetOrDefault(name, 0) - 1;
        if (count > 0)
            Counts.Set(name, count);
        else
            Counts.Remove(name);
    }
    void RemoveProcessRequirements(const std::vector<String>& names) override {
        for (const auto& name : names) RemoveProcessRequirement(name);
    }
    String GetGotoLink(const String& name) const override { return Links.GetOrDefault(name, ""); }
    void RequestGotoLink(const String& name, LinkCallback callback, Action errorCallback) override {
        // Neither callback runs here. The request waits until the test calls Answer or Fail on the
        // entry, which lets it check the state in between; entries stay in the list afterwards.
        PendingLinks.push_back({name, std::move(callback), std::move(errorCallback)});
    }
    int Distance(const String&) const override { return -1; }
    int Distance(const std::vector<String>&) const override { return -1; }
    Ref<PlayerRequirementDefinitionData> GetPlayerRequirementDefinitionData(const String&) const override {
        return nullptr;
    }
    Ref<UIDisplayData> GetRequirementDisplayData(const String& name) const override {
        return Display.GetOrDefault(name, nullptr);
    }
    Ref<UIDisplayData> GetRequirementRuleDisplayData(const String& name) const override {
        return RuleDisplay.GetOrDefault(name, nullptr);
    }

    struct PendingLink {
        String Name;
        LinkCallback Answer;
        Action Fail;
    };
    Map<String, bool> Status;
    Map<String, int> Counts;
    Map<String, String> Links;
    Map<String, Ref<UIDisplayData>> Display;
    /// The display data of a requirement's first rule that has one.
    Map<String, Ref<UIDisplayData>> RuleDisplay;
    std::vector<PendingLink> PendingLinks;

private:
    // Weak because the fixture registers this object with the same context, and a strong reference
    // back could keep both alive.
    WeakRef<IServiceContext> m_services;
};

/// The local player "me" with the inventory "inv", the items that the tests pay with, and a base whose rules are
/// the real ones over definitions that each test adds.
class BaseScreensFixture : public ProcessorFixture {
protected:
    BaseScreensFixture() {
        Services->Register<IRequirementsService>(Requirements);
        Services->Register<INavigationService>(Navigation);
        Services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*Services));
        Start<ItemInventoryProcessor>();
        Start<PlayerCapacityProcessor>();
        for (const char* item : {"credits", "ferralloy", "crystals"}) DefineItem(item);
    }

    void DefineItem(const String& name) {
        Define(name, {With<UIDisplayData>([&](auto& d) {
                          d.UIDisplayFields =
                              With<UIDisplayFieldsData>([&](auto& f) { f.DisplayName = "txt_" + name; });
                      }),
                      With<ItemDefinitionData>([](auto& d) { d.ItemType = ItemType::Resource; })});
    }
    /// As the server pushes the player's stack of the item.
    void Own(const String& item, int64_t count) {
        // The id comes from the item, so a second call for "credits" pushes "stack_credits" again
        // with the new count instead of adding another id.
        Push("stack_" + item, {With<ItemStackData>([&](auto& d) {
                 d.InventoryId = RefTo("inv");
                 d.Count = count;
             })},
             item);
    }
    static Ref<ItemWithAmountData> Cost(const String& item, int64_t amount) {
        return With<ItemWithAmountData>([&](auto& d) {
            d.Item = item;
            d.Amount = amount;
        });
    }
    /// A building of the type whose tables all lie in one template, "<name>_tables".
    void DefineBuilding(const String& name, BuildingType type, const DataList& tables,
                        std::invocable<BuildingDefinitionData&> auto more) {
        Define(name + "_tables", tables);
        auto definition = With<BuildingDefinitionData>([&](auto& d) {
            d.LevelTable = d.ItemCapacity = d.ResourceGenerator = d.UnitRepair = d.UnitTrainer = name + "_tables";
            d.BuildingType = type;
        });
        // Runs after the defaults are filled in and before the definition is registered, so a test
        // can override any field, such as pointing one table elsewhere.
        more(*definition);
        Define(name, {definition, With<UIDisplayData>([&](auto& d) {
                          d.UIDisplayFields =
                              With<UIDisplayFieldsData>([&](auto& f) { f.DisplayName = "txt_" + name; });
                      })});
    }
    void DefineBuilding(const String& name, BuildingType type, const DataList& tables) {
        DefineBuilding(name, type, tables, [](BuildingDefinitionData&) {});
    }
    /// A level table of `levels` entries, each costing nothing.
    static Ref<BuildingLevelTableData> Levels(int levels) {
        return With<BuildingLevelTableData>([&](auto& d) {
            // Levels(3) gives three entries; zero or a negative number gives an empty table.
            for (int i = 0; i < levels; ++i) d.Levels.push_back(Make<BuildingLevelEntryData>());
        });
    }
    /// One of the player's buildings, as the server pushes it.
    Ref<RuntimeEntity> Building(const String& id, const String& templateName, int level, int slot = 1) {
        return Push(id, {With<BuildingInstanceData>([&](auto& d) {
                        d.Owner = RefTo("me");
                        d.SlotId = slot;
                        d.Level = level;
                    })},
                    templateName);
    }
    Ref<RuntimeEntity> Player() const { return Store()->GetEntity(EntityId("me")); }

    Ref<DecidedRequirements> Requirements = Make<DecidedRequirements>(*Services);
    /// Records the requests, and keeps the properties that a screen hands the next one ("StoreData").
    Ref<RecordingNavigation> Navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    Ref<InventoryStoreData> StoreData() const {
        // Looked up on each call, so ask after the screen has navigated; without the property the
        // result is null.
        const auto property = Navigation->PropertyBlock()->GetProperty("StoreData");
        return property ? property->AsObject().AsObject<InventoryStoreData>() : nullptr;
    }
};

}  // namespace Brask
