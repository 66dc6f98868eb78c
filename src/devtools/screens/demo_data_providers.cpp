/*
 * Feeds the demonstration screens with made-up rows, ship definitions and notes by publishing
 * named models that widgets can bind to. Each provider's `Initialize` runs the base's, adds its
 * collections, then fills them or subscribes to events. The streaming leaderboard is spread over
 * two handlers: a change of the viewed range inserts placeholders at the top, and the update event
 * later turns them into loaded rows. Both rely on the first loaded rank being the rank of item 0,
 * so the list and that number must change together.
 */
#include "devtools/screens/demo_data_providers.h"

#include "core/clock.h"
#include "core/format.h"
#include "definitions/i_faction_config.h"
#include "engine/math/random.h"
#include "engine/platform/input.h"
#include "foundation/binding/models/consumable_model_collection.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "ui/binding/models/image_models.h"

namespace Brask {
namespace {

// The drawn name serves both as the model's value and as the key of its configuration, so both
// strings must be names the config service knows.
Ref<FactionModel> RandomFaction(IServiceContext& services) {
    const String faction = Engine::Random::Range(0, 2) == 1 ? "Insurgency" : "Dominion";
    const auto configs = services.GetProvider<IFactionConfigProviderService>();
    return Make<FactionModel>("Faction", faction, configs->GetFactionConfig(faction), false, services);
}

// Hue is in turns, not degrees, and must not be negative; alpha is 1. For hue 0.5, saturation 1
// and value 1, `sector` is 3, `f` 0, `p` 0 and `q` 1, so case 3 gives (0, 1, 1), cyan.
Engine::Color FromHsv(float hue, float saturation, float value) {
    // A hue of exactly 1 wraps to 0, so both ends of the range give the same red.
    const float sector = std::fmod(hue, 1.0f) * 6;
    const auto whole = static_cast<int>(sector);
    const float f = sector - static_cast<float>(whole);
    const float p = value * (1 - saturation);
    const float q = value * (1 - saturation * f);
    const float t = value * (1 - saturation * (1 - f));
    switch (whole % 6) {
        case 0: return {value, t, p, 1};
        case 1: return {q, value, p, 1};
        case 2: return {p, value, t, 1};
        case 3: return {p, q, value, 1};
        case 4: return {t, p, value, 1};
        default: return {value, p, q, 1};
    }
}

}  // namespace

// ---- ListsDemoDataProvider

ListsDemoDataProvider::ListItemData::ListItemData(String name, float size, const Engine::Color& color) : ModelBase("") {
    m_size = Add<FloatModel>("Size", size);
    m_color = Add<ColorModel>("Color", color);
    m_name = Add<StringModel>("Name", std::move(name));
}

ListsDemoDataProvider::LeaderboardItemData::LeaderboardItemData(const String& name, int rank, IServiceContext& services)
    : ModelBase("") {
    // The name, rank and loading models already exist here, because their member initializers run
    // before the constructor's body; `SetData` needs them.
    m_factionModel = AddModel(RandomFaction(services));
    SetData(name, rank);
}

// Makes a placeholder: its faction is drawn now and stays when `SetData` later fills in the name
// and the real rank. The rank 1 is a filler until then.
ListsDemoDataProvider::LeaderboardItemData::LeaderboardItemData(DateTime loadTime, IServiceContext& services)
    : ModelBase(""), LoadTime(loadTime) {
    m_factionModel = AddModel(RandomFaction(services));
    m_rankModel->SetValue(1);
    m_isLoadingModel->SetValue(true);
}

void ListsDemoDataProvider::LeaderboardItemData::SetData(const String& name, int rank) {
    m_nameModel->SetValue(name);
    m_rankModel->SetValue(rank);
    // Cleared last, so that whoever reacts to the end of loading finds the new name and rank in
    // place.
    m_isLoadingModel->SetValue(false);
}

const char* ListsDemoDataProvider::NameOfRank(int rank) {
    const int count = static_cast<int>(Names.size());
    // Rank 990 gives 0, "Ada". For rank -1 the C++ remainder is -1; adding 30 makes it 29, "Dov".
    // The second modulo brings ranks that were not negative back below 30.
    return Names[static_cast<size_t>(((rank % count) + count) % count)];
}

void ListsDemoDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_regularList = Add<ListModelCollection>("tasks");
    PopulateListItemData();
    m_blockingLeaderboardList = Add<ListModelCollection>("BlockingLeaderboard");
    PopulateLeaderboardItemData(m_blockingLeaderboardList, m_blockingLeaderboardFirstLoadedRank);
    m_streamingLeaderboardList = Add<ListModelCollection>("StreamingLeaderboard");
    PopulateLeaderboardItemData(m_streamingLeaderboardList, m_streamingLeaderboardFirstLoadedRank);
    // Subscribed after the lists are made and filled, since both handlers use the streaming list
    // without a null check.
    m_subscriptions.Add(m_streamingLeaderboardList->ActivelyViewedRangeUpdated,
                        Bind(this, &ListsDemoDataProvider::OnStreamingLeaderboardViewedRangesChanged));
    m_subscriptions.Add(UIDataProviderDispatcher::UpdateEvent(), Bind(this, &ListsDemoDataProvider::OnUpdate));
}

void ListsDemoDataProvider::PopulateListItemData() {
    for (int i = 0; i < RowCount; ++i) {
        const auto hue = Engine::Random::Range(0.0f, 1.0f);
        // Saturation and value start at 0.5, which keeps the random colours from turning grey or
        // nearly black.
        const auto saturation = Engine::Random::Range(0.5f, 1.0f);
        const auto value = Engine::Random::Range(0.5f, 1.0f);
        m_regularList->Add(Make<ListItemData>(Format("#{0}", i), Engine::Random::Range(100.0f, 400.0f),
                                              FromHsv(hue, saturation, value)));
    }
}

void ListsDemoDataProvider::PopulateLeaderboardItemData(const Ref<ListModelCollection>& collection,
                                                        int startingDataIndex) {
    // Tells the collection which rank its first item stands for; row i then holds that rank plus
    // i, here 990 to 1019.
    collection->SetFirstItemDataIndex(startingDataIndex);
    for (int i = 0; i < RowCount; ++i) {
        const int rank = startingDataIndex + i;
        collection->Add(Make<LeaderboardItemData>(NameOfRank(rank), rank, Services()));
    }
}

// Indices in `ranges` are ranks, not positions in the list, and the first range is taken as the
// topmost. With 990 loaded first and 991 viewed, 990 - 991 + 2 asks for one more row; with 992
// viewed the result is 0 and nothing happens.
void ListsDemoDataProvider::OnStreamingLeaderboardViewedRangesChanged(const Ref<ListModelCollection>&,
                                                                      const std::vector<IndexRange>& ranges) {
    if (ranges.empty()) return;
    const int count =
        std::max(0, m_streamingLeaderboardFirstLoadedRank - ranges.front().IndexLow + LEADERBOARD_PRELOAD_DISTANCE);
    if (count <= 0) return;
    // Lowered by exactly the number of rows inserted below, which keeps item 0 on this rank. It
    // comes first so that a range event raised during the insertion would count from the new top.
    m_streamingLeaderboardFirstLoadedRank -= count;
    ModelList placeholders;
    for (int i = 0; i < count; ++i) {
        // Drawn anew for each row, so rows may finish loading in any order.
        const DateTime loadTime = Clock::UtcNow() + TimeSpan::FromSeconds(Engine::Random::Range(0.5f, 3.5f));
        placeholders.push_back(Make<LeaderboardItemData>(loadTime, Services()));
    }
    m_streamingLeaderboardList->InsertRangeAtBeginning(placeholders);
}

void ListsDemoDataProvider::OnUpdate() {
    const DateTime now = Clock::UtcNow();
    for (int i = 0; i < m_streamingLeaderboardList->Count(); ++i) {
        const auto row = m_streamingLeaderboardList->Item(i).As<LeaderboardItemData>();
        // Rows built with a name and rank count as loaded from the start, so their unset
        // `LoadTime` is not consulted.
        if (!row || row->IsLoadComplete() || !(row->LoadTime < now)) continue;
        // A placeholder doesn't store its rank; it follows from its present position, which stays
        // right when more rows have been inserted above it meanwhile.
        const int rank = i + m_streamingLeaderboardFirstLoadedRank;
        row->SetData(NameOfRank(rank), rank);
    }
}

// ---- Demo3DMenuDataProvider

void Demo3DMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_shipList = Add<ListModelCollection>("ShipList");
    PopulateShipList(*services.EntityManager());
}

void Demo3DMenuDataProvider::PopulateShipList(EntityManager& entities) {
    const auto& templates = entities.EntityTemplateProvider();
    // Without a template provider the list stays published but empty.
    if (!templates) return;
    for (const auto& entityTemplate : templates->GetTemplatesWithData<UIDisplayData>()) {
        const auto display = entityTemplate->Current<UIDisplayData>();
        const auto& fields = display ? display->UIDisplayFields : nullptr;
        // A definition without display fields or a 3D model name has nothing to show in this menu.
        if (!fields || fields->Prefab3dName.IsNullOrEmpty()) continue;
        m_shipList->Add(Make<UIDisplayDataModel>("", display));
    }
}

// ---- NotificationListDemoDataProvider

NotificationListDemoDataProvider::NotificationModel::NotificationModel(const String& message) : ModelBase("") {
    m_message = Add<StringModel>("Message", message);
}

void NotificationListDemoDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_consumableModelCollection = Add<ConsumableModelCollection>("DemoNotifications", true, 0);
    // Comes after the collection is added, because the handler leads to `AddNotification`, which
    // uses it unchecked.
    m_subscriptions.Add(UIDataProviderDispatcher::UpdateEvent(),
                        Bind(this, &NotificationListDemoDataProvider::OnUpdate));
}

void NotificationListDemoDataProvider::OnUpdate() {
    if (Engine::Input::WasPressed(Engine::Key::N)) AddNotification();
}

// Needs `Initialize` to have run. The number goes up after the note is made, so the first is "Note
// 1".
void NotificationListDemoDataProvider::AddNotification() {
    m_consumableModelCollection->Add(Make<NotificationModel>(Format("Note {0}", m_nextNotificationNumber)));
    ++m_nextNotificationNumber;
}

}  // namespace Brask
