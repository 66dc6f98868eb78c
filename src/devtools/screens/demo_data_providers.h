#pragma once

#include <array>

#include "core/date_time.h"
#include "engine/math/color.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"

// The data of the demonstration screens of the UI kit: lists, leaderboards that load as they scroll, a menu of 3D
// models and a feed of notifications, made up or taken from the definitions, so that the widgets can be tried without
// a live game. The dev build opens them with the launch parameter "DevScreen" (see `DevToolsController`).

namespace Brask {

class ColorModel;
class ConsumableModelCollection;
class FactionModel;

/// Publishes "tasks" (30 rows of a size, a colour and a name), "BlockingLeaderboard" (30 rows from rank 990) and
/// "StreamingLeaderboard", which grows upwards as it is scrolled: rows two past the top of what is viewed appear at
/// once as placeholders and load within a few seconds.
class ListsDemoDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr std::array<const char*, 30> Names{
        "Ada", "Bo",   "Cyd", "Dara", "Eli", "Fay", "Gus", "Hana", "Ivo", "Jun",  "Kai", "Lia", "Mo",  "Nia",  "Oto",
        "Pia", "Quin", "Rae", "Sol",  "Tae", "Uma", "Vik", "Wren", "Xia", "Yara", "Zed", "Ari", "Bex", "Cato", "Dov"};
    static constexpr int LEADERBOARD_PRELOAD_DISTANCE = 2;
    static constexpr int RowCount = 30;
    static constexpr int FirstRank = 990;

    /// A row of "tasks".
    class ListItemData final : public ModelBase {
    public:
        ListItemData(String name, float size, const Engine::Color& color);

    private:
        Ref<FloatModel> m_size;
        Ref<ColorModel> m_color;
        Ref<StringModel> m_name;
    };

    /// A row of a leaderboard; a placeholder until it has loaded.
    class LeaderboardItemData final : public ModelBase {
    public:
        LeaderboardItemData(const String& name, int rank, IServiceContext& services);
        LeaderboardItemData(DateTime loadTime, IServiceContext& services);

        void SetData(const String& name, int rank);
        bool IsLoadComplete() const { return m_isLoadingModel && !m_isLoadingModel->AsBool(); }
        String Name() const { return m_nameModel->AsString(); }
        int Rank() const { return m_rankModel->Get(); }

        DateTime LoadTime;

    private:
        Ref<StringModel> m_nameModel = Add<StringModel>("Name");
        Ref<IntModel> m_rankModel = Add<IntModel>("Rank");
        Ref<BoolModel> m_isLoadingModel = Add<BoolModel>("IsLoading");
        Ref<FactionModel> m_factionModel;
    };

    /// The name of a rank, for any rank: the table is indexed by the rank modulo its length, which stays in it also
    /// below rank 0.
    static const char* NameOfRank(int rank);

    void Initialize(IServiceContext& services) override;

    int StreamingLeaderboardFirstLoadedRank() const { return m_streamingLeaderboardFirstLoadedRank; }
    const Ref<ListModelCollection>& StreamingLeaderboard() const { return m_streamingLeaderboardList; }

private:
    void PopulateListItemData();
    void PopulateLeaderboardItemData(const Ref<ListModelCollection>& collection, int startingDataIndex);
    void OnStreamingLeaderboardViewedRangesChanged(const Ref<ListModelCollection>& collection,
                                                   const std::vector<IndexRange>& ranges);
    void OnUpdate();

    Ref<ListModelCollection> m_regularList;
    Ref<ListModelCollection> m_blockingLeaderboardList;
    Ref<ListModelCollection> m_streamingLeaderboardList;
    int m_blockingLeaderboardFirstLoadedRank = FirstRank;
    int m_streamingLeaderboardFirstLoadedRank = FirstRank;
};

/// Publishes "ShipList": the display data of every definition that names a 3D model, in the definitions' order.
class Demo3DMenuDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    const Ref<ListModelCollection>& ShipList() const { return m_shipList; }

private:
    void PopulateShipList(EntityManager& entities);

    Ref<ListModelCollection> m_shipList;
};

/// Publishes "DemoNotifications", which gets a note "Note 1", "Note 2" and so on each time the N key goes down.
class NotificationListDemoDataProvider final : public BraskUIDataProviderBase {
public:
    class NotificationModel final : public ModelBase {
    public:
        explicit NotificationModel(const String& message);

    private:
        Ref<StringModel> m_message;
    };

    void Initialize(IServiceContext& services) override;

    const Ref<ConsumableModelCollection>& Notifications() const { return m_consumableModelCollection; }
    /// What the N key does.
    void AddNotification();

private:
    void OnUpdate();

    Ref<ConsumableModelCollection> m_consumableModelCollection;
    int m_nextNotificationNumber = 1;
};

}  // namespace Brask
