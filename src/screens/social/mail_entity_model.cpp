/*
 * Turns one mail's entity into a tree of named models that the mail screens can bind to.
 * SetWrapper stores the mail's wrapper and hands its entity to the base class;
 * UpdateInternalModels then clears the old content, lets BuildContentModels add a block for the
 * kinds of data the entity holds, and refreshes the header values. Header models are created once
 * and stay, while content models are tracked in m_contentModels and replaced on each rebuild.
 * Title, subject and tooltip depend on the data path, so a rebuild does not fill them:
 * UpdateTitleAndSubject has to be called after the wrapper or the index changes.
 */
#include "screens/social/mail_entity_model.h"

#include <cmath>

#include "components/definitions/factions.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/items.h"
#include "components/definitions/presentation.h"
#include "components/definitions/research.h"
#include "components/definitions/units.h"
#include "components/messages/event_mail.h"
#include "components/messages/mail.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/base/rarity.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/social/fleet_mail_model.h"
#include "screens/social/mail_entity_model_utils.h"
#include "services/commerce/local_mail_data.h"
#include "services/game/commander_extensions.h"
#include "services/game/inventory/i_rarity_service.h"

namespace Brask {

namespace {

/// Doubles become longs to the nearest whole number, halves to the even neighbour. A number that the record left out
/// counts no points, and one beyond a long's range stops at its end.
int64_t RoundToLong(double value) {
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The set check comes first, so a
    // missing number never reaches the rounding.
    return IsSet(value) ? Saturate<int64_t>(std::nearbyint(value)) : 0;
}

/// Contribution points as a whole number, truncated toward zero; likewise none for a number the record left out, and
/// an int's end for one beyond its range.
int32_t TruncatedToInt(double value) {
    // Differs from RoundToLong for the same input: 1.9 gives 1 here and 2 there, and -1.9 gives -1
    // here. Swapping the two changes the figures that players see.
    return IsSet(value) ? ToInt(value) : 0;
}

Ref<NamedModelCollection> Collection(String name) {
    return Make<NamedModelCollection>(std::move(name));
}

}  // namespace

// Registers the header models under this model for its whole life. They are not entered in
// m_contentModels, so RemoveContentModels leaves them alone, and a content block that shares a
// name with one of them is refused by AddContentModel.
MailEntityModel::MailEntityModel(IServiceContext& services, String name, UIDataKey dataPath)
    : EntityModel(services, std::move(name)), m_dataPath(std::move(dataPath)) {
    // The list names the base type explicitly because the headers are of different model classes
    // and could not be deduced to one element type.
    for (const Ref<ModelBase>& header : std::initializer_list<Ref<ModelBase>>{
             m_titleModel, m_subjectModel, m_savedModel, m_readModel, m_expiryModel, m_creationTimeModel, m_markedModel,
             m_undeletableModel, m_tooltipModel, m_hasCustomImageModel, m_customImageModel, m_urlModel}) {
        AddModel(header);
    }
}

// The wrapper is stored before SetEntity so that a rebuild set off by the new entity already reads
// the undeletable flag and the custom image from the matching wrapper. A null wrapper passes on a
// null entity, which empties the model.
void MailEntityModel::SetWrapper(const Ref<MailEntityUIWrapper>& wrapper) {
    m_wrapper = wrapper;
    SetEntity(wrapper ? wrapper->MailEntity() : nullptr);
}

// Points the last node of the data path at a list position and blanks that node's name. It changes
// the path alone; the texts already shown stay until UpdateTitleAndSubject runs again.
void MailEntityModel::SetIndex(int index) {
    // Keys share their tails, so the chain is copied down to its last node.
    std::vector<UIDataKey> chain;
    // Each push copies a node, but the copy's SubKey still points to the old shared tail until the
    // loop below relinks it.
    for (const UIDataKey* key = &m_dataPath; key; key = key->SubKey.get()) chain.push_back(*key);
    chain.back().Index = index;
    chain.back().Name = "";
    // Relinks from the tail upward, since each parent stores a copy of its child. With three
    // nodes, chain[1] first gets the changed chain[2], then chain[0] gets the finished chain[1].
    // Going forward, chain[0] would store a copy of chain[1] that still led to the old tail.
    for (int i = CountOf(chain) - 1; i > 0; --i) chain[i - 1].SubKey = std::make_shared<const UIDataKey>(chain[i]);
    m_dataPath = chain.front();
}

// Asks the wrapper for the texts that belong to the current data path. Without an entity or a
// wrapper it changes nothing, as UpdateInternalModels has its own blanking for the empty case.
void MailEntityModel::UpdateTitleAndSubject() {
    if (!Entity() || !m_wrapper) return;
    m_titleModel->SetValue(m_wrapper->MailTitle(m_dataPath));
    m_subjectModel->SetValue(m_wrapper->MailSubject(m_dataPath));
    m_tooltipModel->SetValue(m_wrapper->ToolTip(m_dataPath));
    UpdateCustomImage();
}

// Takes over the model it is given: it is either added and tracked for the next rebuild, or
// disposed because the name is taken. The first block of a name therefore wins, which makes the
// order of the calls in BuildContentModels significant. Callers must not use the model afterwards,
// and may pass null, which is ignored.
void MailEntityModel::AddContentModel(const Ref<ModelBase>& model) {
    if (!model) return;
    if (ContainsModel(model->Name())) {
        model->Dispose();
        return;
    }
    AddModel(model);
    m_contentModels.push_back(model);
}

void MailEntityModel::RemoveContentModels() {
    // The exchange empties m_contentModels before the first removal, so the loop runs over its own
    // list and the member is already clean if a removal leads back into this class.
    for (const auto& model : std::exchange(m_contentModels, {})) RemoveModel(model);
}

// Formats a duration as hours, minutes and seconds, dropping the leftover milliseconds: 3,725,999
// ms is 3725 s and gives 01:02:05. Negative durations show as 00:00:00. Hours are not folded into
// days, so 25 hours gives 25:00:00.
String MailEntityModel::DurationText(int64_t milliseconds) {
    const int64_t seconds = std::max<int64_t>(milliseconds, 0) / 1000;
    return Format("{0:00}:{1:00}:{2:00}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Picks the text id of a governor's rank. The comparison is exact, so every faction string other
// than "Insurgency", the empty one included, gets the "_dom" ids. A type outside the three cases
// gives an empty id, which RankName relies on.
String MailEntityModel::RankNameId(GovernorshipTypeEnum type, std::string_view faction) {
    const bool insurgency = faction == "Insurgency";
    switch (type) {
        case GovernorshipTypeEnum::Sector:
            return insurgency ? "txt_governance_sectorgovernorrank_cmw" : "txt_governance_sectorgovernorrank_dom";
        case GovernorshipTypeEnum::SpaceNode:
            return insurgency ? "txt_governance_planetgovernorrank_cmw" : "txt_governance_planetgovernorrank_dom";
        case GovernorshipTypeEnum::Faction:
            return insurgency ? "txt_governance_factionleaderrank_cmw" : "txt_governance_factionleaderrank_dom";
        default: return "";
    }
}

// An empty id is returned as it is, without asking the localization service to translate it.
String MailEntityModel::RankName(GovernorshipTypeEnum type, std::string_view faction) const {
    const String id = RankNameId(type, faction);
    return id.IsNullOrEmpty() ? id : Services->GetProvider<ILocalizationService>()->Translate(id);
}

// Rebuilds everything that depends on the entity. The old blocks must go before BuildContentModels
// runs: AddContentModel keeps the first block of a name, so leftovers from the previous mail would
// push out the new ones.
void MailEntityModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    RemoveContentModels();
    const auto entity = Entity();
    // With no mail the headers are blanked by hand, because the early return skips both the
    // content and UpdateCustomImage below. Letting go of the wrapper keeps the last mail's texts
    // and image from being read again.
    if (!entity) {
        m_wrapper = nullptr;
        for (const auto& text : {m_titleModel, m_subjectModel, m_tooltipModel, m_urlModel}) text->SetValue("");
        for (const auto& flag : {m_savedModel, m_readModel, m_undeletableModel, m_hasCustomImageModel})
            flag->SetValue(false);
        m_expiryModel->SetValue(0);
        m_creationTimeModel->SetValue(0);
        return;
    }
    BuildContentModels(entity);
    if (const auto mail = entity->Current<MailData>()) {
        m_savedModel->SetValue(mail->Saved);
        m_readModel->SetValue(mail->Read);
        m_expiryModel->SetValue(mail->ExpiresAt);
        m_creationTimeModel->SetValue(mail->CreatedAt);
    }
    // This comes from the wrapper and not from the entity, so an entity that was set without a
    // wrapper counts as deletable.
    m_undeletableModel->SetValue(m_wrapper && m_wrapper->IsUndeletable());
    const auto local = entity->Current<LocalMailData>();
    // The fallback to an empty text matters when the model is reused: without it the link of the
    // previous mail would stay on a mail that has none.
    m_urlModel->SetValue(local ? local->URL : "");
    UpdateCustomImage();
}

// Runs both on a rebuild and with the texts. Without an image only the flag is cleared and the
// image model keeps its last value, so a view has to go by the flag before it shows the image.
void MailEntityModel::UpdateCustomImage() {
    const bool has = m_wrapper && m_wrapper->HasCustomImage();
    m_hasCustomImageModel->SetValue(has);
    if (has) m_customImageModel->SetValue(m_wrapper->CustomImage());
}

// Returns a proxy in every case; if the config or its model is null, the proxy just refers to
// nothing. The player's and the opposing faction are therefore present under their names even when
// their configs are not.
Ref<ProxyModel> MailEntityModel::FactionProxy(String name, const Ref<IFactionConfig>& config) {
    auto proxy = Make<ProxyModel>(std::move(name));
    if (const auto faction = config ? config->Model() : nullptr) proxy->ChangeReferencedModel(faction);
    return proxy;
}

// Looks up a template's display data and never returns null: an empty or unknown name gives a
// model set to empty. Callers that want to leave out the whole block instead pass `resolved`, as
// the sector and relocation blocks do.
Ref<UIDisplayDataModel> MailEntityModel::DisplayDataOf(String name, const String& templateName, bool* resolved) {
    auto model = Make<UIDisplayDataModel>(std::move(name));
    const auto templates = Services->EntityManager()->EntityTemplateProvider();
    const auto display =
        templateName.IsNullOrEmpty() || !templates ? nullptr : templates->FindData<UIDisplayData>(templateName);
    if (resolved) *resolved = display != nullptr;
    if (display)
        model->SetData(display);
    else
        model->SetEmpty();
    return model;
}

// Wraps the list in a block with the fixed name "Items", which item list mails and gift mails
// share.
Ref<NamedModelCollection> MailEntityModel::ItemRows(const std::vector<Ref<ItemWithAmountData>>& items) {
    auto collection = Collection("Items");
    collection->AddModel(ItemList("ItemList", items));
    return collection;
}

// Builds one unnamed row for each item that is not null, so the list can be shorter than the
// input. An item without a known template still gets a row with its count and an empty display.
// "HasTiers" and "HasMaterial" are on every row and tell a view whether the optional models exist:
// "UnitStats" and "Tier" for units, "Rarity" for materials.
Ref<ListModelCollection> MailEntityModel::ItemList(String name, const std::vector<Ref<ItemWithAmountData>>& items) {
    auto& services = *Services.Lock();
    const auto templates = services.EntityManager()->EntityTemplateProvider();
    const auto rarities = services.TryGetServiceProvider<IRarityService>();
    auto list = Make<ListModelCollection>(std::move(name));
    for (const auto& item : items) {
        if (!item) continue;
        const auto itemTemplate = templates ? templates->GetTemplate(item->Item) : nullptr;
        auto row = Collection("");
        row->AddModel(DisplayDataOf("DisplayData", item->Item));
        row->Add<LongModel>("Count", item->Amount);
        const auto unit = itemTemplate ? itemTemplate->Current<UnitDefinitionData>() : nullptr;
        if (unit) {
            row->AddModel(UnitStatsOf(itemTemplate));
            auto tier = Make<ShipTierModel>("Tier", services);
            // A unit definition may lack its inner unit data. The tier model is then added without
            // a tier, so the row still matches "HasTiers".
            if (unit->Unit) tier->SetDataFromTierName(unit->Unit->Tier);
            row->AddModel(tier);
        }
        row->Add<BoolModel>("HasTiers", unit != nullptr);
        const auto definition = itemTemplate ? itemTemplate->Current<ItemDefinitionData>() : nullptr;
        const auto material = definition ? definition->MaterialInfo : nullptr;
        if (material) {
            // The rarity stays null when the rarity service is absent or the material has no tier
            // name. The proxy is added all the same, so "Rarity" exists on each row whose
            // "HasMaterial" is true.
            const auto rarity =
                rarities && !material->Tier.IsNullOrEmpty()
                    ? rarities->GetRarityModel(OrderedRaritySets::ORDERED_RARITY_SET_MATERIALS, material->Tier)
                    : nullptr;
            row->AddModel(ProxyModel::Create("Rarity", rarity));
        }
        row->Add<BoolModel>("HasMaterial", material != nullptr);
        list->Add(row);
    }
    return list;
}

// Like ItemList, but with the counts before and after. Null entries are skipped, units without a
// known template keep their counts, and "UnitStats" is added only if the template holds a unit
// definition.
Ref<ListModelCollection> MailEntityModel::UnitList(String name,
                                                   const std::vector<Ref<ItemWithInitialAndCurrentData>>& units) {
    const auto templates = Services->EntityManager()->EntityTemplateProvider();
    auto list = Make<ListModelCollection>(std::move(name));
    for (const auto& unit : units) {
        if (!unit) continue;
        const auto unitTemplate = templates ? templates->GetTemplate(unit->Item) : nullptr;
        auto row = Collection("");
        row->AddModel(DisplayDataOf("DisplayData", unit->Item));
        row->Add<LongModel>("Initial", unit->Initial);
        row->Add<LongModel>("Current", unit->Current);
        if (unitTemplate && unitTemplate->Current<UnitDefinitionData>()) row->AddModel(UnitStatsOf(unitTemplate));
        list->Add(row);
    }
    return list;
}

// Both callers check first that the template exists and holds a unit definition; keep that check
// when calling it from elsewhere.
Ref<UnitStatsModel> MailEntityModel::UnitStatsOf(const Ref<IEntityTemplate>& unitTemplate) {
    auto stats = Make<UnitStatsModel>("UnitStats");
    stats->SetUnitTemplate(unitTemplate, *Services.Lock());
    return stats;
}

// Adds one block after another according to the data found on the entity. Most checks are
// independent rather than exclusive, so a mail with alliance and contribution data gets both
// blocks. Where two steps use the same block name, the earlier one wins, so moving a step can
// change what a mail shows.
void MailEntityModel::BuildContentModels(const Ref<RuntimeEntity>& entity) {
    const auto& services = *Services.Lock();
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    const auto& loc = *services.GetProvider<ILocalizationService>();
    const auto mail = entity->Current<MailData>();
    // Without MailData the type is empty, which matches none of the faction leadership types
    // compared further down.
    const String mailType = mail ? mail->MailType : "";
    const String playerFaction = localPlayer->PlayerFaction();

    AddContentModel(FactionProxy("PlayerFaction", localPlayer->PlayerFactionConfig()));
    AddContentModel(FactionProxy("OpposingFaction", localPlayer->OpposingFactionConfig()));

    if (const auto simple = entity->Current<SimpleMailData>()) {
        auto collection = Collection("Simple");
        collection->AddModel(StringModel::Create("Body", simple->Body, simple->Localize));
        collection->AddModel(StringModel::Create("Title", simple->Title, simple->Localize));
        collection->AddModel(StringModel::Create("Subject", simple->Subject, simple->Localize));
        // The default header is a text id, so it is passed as localized whatever the mail's own
        // Localize flag says.
        if (simple->Header.IsNullOrEmpty())
            collection->AddModel(StringModel::Create("Header", "txt_mail_default_header", true));
        else
            collection->AddModel(StringModel::Create("Header", simple->Header, simple->Localize));
        AddContentModel(collection);
    }

    {
        // Collects the successor from up to three kinds of loss: faction, then sector, then
        // planet. Each one present replaces all three values, so the last one wins. The block is
        // added even when none is present, and then holds empty names.
        String name, alliance, coalition;
        if (const auto lost = entity->Current<LostFactionLeadershipMailData>()) {
            name = lost->NewLeader;
            alliance = lost->Alliance;
            coalition = lost->Coalition;
        }
        // Generic because the sector and planet data are different types with the same field
        // names. The faction data calls its field NewLeader, so it is read separately above.
        const auto overwrite = [&](const auto& lost) {
            if (!lost) return;
            name = lost->NewGovernor;
            alliance = lost->Alliance;
            coalition = lost->Coalition;
        };
        overwrite(entity->Current<LostSectorGovernorshipMailData>());
        overwrite(entity->Current<LostPlanetGovernorshipMailData>());
        auto collection = Collection("NewLeader");
        collection->Add<StringModel>("Name", name);
        collection->Add<StringModel>("Alliance", alliance);
        collection->Add<StringModel>("Coalition", coalition);
        collection->Add<StringModel>("AllianceAndPlayerName",
                                     PlayerModel::CreateAllianceAndPlayerName(loc, name, alliance));
        collection->Add<StringModel>("CoalitionAndPlayerName",
                                     PlayerModel::CreateCoalitionAndPlayerName(loc, name, alliance, coalition));
        AddContentModel(collection);
    }

    if (const auto awarded = entity->Current<ReceivingPlanetGovernorshipMailData>()) {
        auto collection = Collection("AwardedBy");
        collection->Add<StringModel>("LeaderName", awarded->PlayerAwarding);
        collection->Add<StringModel>("Alliance", awarded->Alliance);
        collection->Add<StringModel>("Coalition", awarded->Coalition);
        collection->Add<StringModel>("AllianceAndPlayerName", PlayerModel::CreateAllianceAndPlayerName(
                                                                  loc, awarded->PlayerAwarding, awarded->Alliance));
        collection->Add<StringModel>("CoalitionAndPlayerName",
                                     PlayerModel::CreateCoalitionAndPlayerName(loc, awarded->PlayerAwarding,
                                                                               awarded->Alliance, awarded->Coalition));
        AddContentModel(collection);
    }

    // Adds the "Sector" block only if the template has display data. The title uses the local
    // player's faction, not one named in the mail, and a missing capital node leaves just
    // "CapitalDisplayData" empty.
    const auto addSector = [&](const String& sectorTemplate, const String& sectorId) {
        bool resolved = false;
        auto display = DisplayDataOf("DisplayData", sectorTemplate, &resolved);
        if (!resolved) {
            // The display model has not been added to a parent yet, so nothing else would dispose
            // it on this early return.
            display->Dispose();
            return;
        }
        auto collection = Collection("Sector");
        collection->AddModel(display);
        collection->Add<StringModel>("Id", sectorId);
        const auto templates = services.EntityManager()->EntityTemplateProvider();
        const auto definition = templates ? templates->FindData<SectorDefinitionData>(sectorTemplate) : nullptr;
        collection->AddModel(DisplayDataOf("CapitalDisplayData", definition ? definition->CapitalSpaceNode : String()));
        collection->Add<StringModel>("Title", RankName(GovernorshipTypeEnum::Sector, playerFaction));
        AddContentModel(collection);
    };
    if (const auto sector = entity->Current<SectorMailData>())
        addSector(sector->SectorTemplate, sector->Id.EntityId().Id());
    // Faction leadership mail names the faction's capital sector; a sector block already there keeps its place.
    if (mailType == "gainedFactionLeadership" || mailType == "lostFactionLeadership" ||
        mailType == "governorshipOfferFaction") {
        const auto config = localPlayer->PlayerFactionConfig();
        const String capital = config ? config->CapitalSector() : String();
        // An empty capital name skips the entity lookup, and addSector then finds no display data
        // and adds nothing. If the name is known but no such entity is loaded, the block still
        // appears with an empty id.
        const auto capitals =
            capital.IsNullOrEmpty() ? EntityList() : services.EntityManager()->GetEntitiesWithTemplate(capital);
        addSector(capital, capitals.empty() ? String() : capitals.front()->UniqueId().Id());
    }

    // Unlike the sector, the block stays when the template has no display data; its display model
    // is then empty.
    if (const auto node = entity->Current<SpaceNodeMailData>()) {
        auto collection = Collection("SpaceNode");
        collection->AddModel(DisplayDataOf("DisplayData", node->SpaceNodeTemplate));
        collection->Add<StringModel>("Id", node->Id.EntityId().Id());
        collection->Add<StringModel>("Title", RankName(GovernorshipTypeEnum::SpaceNode, playerFaction));
        AddContentModel(collection);
    }

    if (const auto prizeTrack = entity->Current<PrizetrackMailData>()) {
        auto collection = Collection("PrizeTrack");
        collection->AddModel(StringModel::Create("PrizeLevel", prizeTrack->PrizeLevel, true));
        collection->Add<LongModel>("Contribution", RoundToLong(prizeTrack->PointsEarned));
        collection->AddModel(StringModel::Create("Rewards", PrizeTrackRewardText(*prizeTrack)));
        AddContentModel(collection);
    }

    if (entity->ContainsData<FleetMailData>()) {
        auto fleet = Make<FleetMailModel>(*Services.Lock(), "Fleet");
        fleet->SetupFromEntity(entity);
        AddContentModel(fleet);
    }

    // Shows the commander's progress within the current level as two parts: what was there before
    // and what this mail added. "XpMinusGained" and "XpGainedThisLevel" add up to x - c in both
    // cases, so a bar can be drawn from them directly.
    if (const auto commander = entity->Current<CommanderMailData>(); commander && commander->CommanderProperties) {
        namespace Xp = CommanderPropertiesDataExtensions;
        const auto& properties = *commander->CommanderProperties;
        const auto templates = services.EntityManager()->EntityTemplateProvider();
        const auto commanderTemplate = templates ? templates->GetTemplate(commander->CommanderTemplate) : nullptr;
        auto& context = *Services.Lock();
        const int64_t x = properties.Xp;
        // Without a template both level thresholds are 0, so the whole total counts as progress in
        // the level.
        const int64_t c = commanderTemplate ? Xp::GetXpForCurrentLevel(properties, context, commanderTemplate) : 0;
        const int64_t n = commanderTemplate ? Xp::GetXpForNextLevel(properties, context, commanderTemplate) : 0;
        // Takes the gain from the first source present, in the order PVE battle, battle, mining.
        // Gains are not summed, and a mail with none of them shows 0.
        int64_t g = 0;
        if (const auto pve = entity->Current<PVEBattleResultMailData>())
            g = pve->XpGained;
        else if (const auto battle = entity->Current<BattleResultMailData>())
            g = battle->XpGained;
        else if (const auto mined = entity->Current<MiningMailData>())
            g = mined->XpGained;
        // x is the total, c the start of the current level, n the start of the next and g the
        // gain. With x 1050, c 1000 and g 200 the result is -150: the level is new, 50 were gained
        // in it and 0 were there before. With g 30 it is 20: no new level, 30 gained on top of 20.
        // Exactly 0 means the commander stood at the threshold already and is not a level-up.
        const bool levelledUp = x - c - g < 0;
        auto collection = Collection("Commander");
        collection->Add<StringModel>("Name", properties.Name);
        collection->Add<IntModel>("Level", Xp::GetCommanderLevelForDisplay(properties));
        const auto avatar = templates ? templates->FindData<AvatarDefinitionData>(properties.Avatar) : nullptr;
        collection->Add<UIDisplayDataImageModel>("Avatar")->SetValues(avatar ? avatar->ImageSet : nullptr);
        collection->Add<LongModel>("XpGained", g);
        collection->Add<LongModel>("XpGainedThisLevel", levelledUp ? x - c : g);
        collection->Add<LongModel>("XpMinusGained", levelledUp ? 0 : x - c - g);
        collection->Add<LongModel>("Xp", x);
        collection->Add<LongModel>("XpToNext", n - x);
        collection->Add<LongModel>("XpAtNext", n);
        collection->Add<StringModel>("XpDescription", Xp::GetXpDescription(properties, context, commanderTemplate));
        collection->Add<BoolModel>("DidLevelUp", levelledUp);
        AddContentModel(collection);
    }

    if (const auto items = entity->Current<ItemListMailData>()) AddContentModel(ItemRows(items->Items));

    if (const auto mining = entity->Current<MiningMailData>()) {
        auto collection = Collection("Mining");
        collection->Add<LongModel>("Amount", mining->AmountMined);
        collection->Add<IntModel>("Contribution", mining->ContributionEarned);
        collection->AddModel(DisplayDataOf("Resource", mining->ResourceType));
        const auto fleet = entity->Current<FleetMailData>();
        // Full cargo is the assumption when there is no fleet data or no positive capacity, which
        // also keeps the division away from zero. Otherwise the percentage is truncated: 250 of
        // 1000 gives 25 and 999 of 1000 gives 99.
        int used = 100;
        if (fleet && fleet->CargoCapacity > 0)
            used = static_cast<int>(static_cast<float>(mining->AmountMined) * 100.0f /
                                    static_cast<float>(fleet->CargoCapacity));
        collection->Add<IntModel>("CapacityUsed", used);
        AddContentModel(collection);
    }

    if (const auto building = entity->Current<BuildingMailData>()) {
        auto collection = Collection("Building");
        collection->AddModel(DisplayDataOf("DisplayData", building->Name));
        collection->Add<IntModel>("Level", building->Level);
        AddContentModel(collection);
    }

    if (const auto training = entity->Current<BuildingUnitTrainingMailData>()) {
        auto collection = Collection("UnitTraining");
        collection->AddModel(DisplayDataOf("DisplayData", training->Name));
        collection->Add<LongModel>("Units", training->Units);
        AddContentModel(collection);
    }

    if (const auto relocation = entity->Current<ForcedToRelocateMailData>()) {
        // Each side is resolved on its own and named by its key, so a side whose template has no
        // display data is left out without affecting the other three.
        const std::pair<const char*, const String*> sides[] = {{"FromSpaceNode", &relocation->FromSpaceNodeTemplate},
                                                               {"FromSector", &relocation->FromSectorTemplate},
                                                               {"ToSpaceNode", &relocation->ToSpaceNodeTemplate},
                                                               {"ToSector", &relocation->ToSectorTemplate}};
        for (const auto& [key, templateName] : sides) {
            bool resolved = false;
            auto display = DisplayDataOf("DisplayData", *templateName, &resolved);
            if (!resolved) {
                display->Dispose();
                continue;
            }
            auto collection = Collection(key);
            collection->AddModel(display);
            AddContentModel(collection);
        }
    }

    // Read ahead of the alliance blocks because three blocks use it: the alliance, the previous
    // alliance and a block of its own. In the first two the figure is present only if this data
    // is.
    const auto contribution = entity->Current<ContributionMailData>();
    if (const auto alliance = entity->Current<AllianceMailData>()) {
        auto collection = Collection("Alliance");
        collection->Add<StringModel>("Name", alliance->Name);
        collection->Add<StringModel>("Leader", alliance->Leader);
        collection->Add<StringModel>("Id", alliance->Id.EntityId().Id());
        if (contribution) collection->Add<IntModel>("Contribution", TruncatedToInt(contribution->ContributionPoints));
        AddContentModel(collection);
    }
    if (const auto previous = entity->Current<PreviousAllianceMailData>()) {
        auto collection = Collection("PreviousAlliance");
        collection->Add<StringModel>("Name", previous->Name);
        collection->Add<StringModel>("Leader", previous->Leader);
        if (contribution) collection->Add<IntModel>("Contribution", TruncatedToInt(contribution->ContributionPoints));
        AddContentModel(collection);
    }
    if (contribution) {
        auto collection = Collection("Contribution");
        collection->Add<IntModel>("Contribution", TruncatedToInt(contribution->ContributionPoints));
        AddContentModel(collection);
    }

    if (const auto faction = entity->Current<FactionMailData>()) {
        const auto configs = services.GetProvider<IFactionConfigProviderService>();
        Ref<IFactionConfig> config;
        try {
            config = configs->GetFactionConfig(faction->Faction);
        } catch (const Error&) {
            // A faction that nobody knows leaves the block out.
        }
        // Needs a config, in contrast to the player and opposing factions above, whose proxies are
        // added even when empty.
        if (config) AddContentModel(FactionProxy("Faction", config));
    }

    if (const auto operation = entity->Current<OperationMailData>()) {
        auto collection = Collection("Operation");
        // With an empty name the block is still added but has no "DisplayData" at all, whereas an
        // unknown name gives an empty one.
        if (!operation->Name.IsNullOrEmpty()) collection->AddModel(DisplayDataOf("DisplayData", operation->Name));
        AddContentModel(collection);
    }

    if (const auto offer = entity->Current<GovernorshipOfferMailData>()) {
        auto collection = Collection("GovernorshipOffer");
        collection->Add<StringModel>("Id", offer->Id.EntityId().Id());
        collection->Add<StringModel>("Faction", offer->Faction);
        const auto templates = services.EntityManager()->EntityTemplateProvider();
        const auto governed = templates ? templates->FindData<UIDisplayData>(offer->GovernedEntityTemplate) : nullptr;
        // The name is translated from the governed entity's display fields. If the template or its
        // fields are not found, the raw faction string stands in for it.
        const auto fields = DisplaySource(governed).DisplayFields;
        collection->Add<StringModel>("Name", fields ? loc.Translate(fields->DisplayName) : offer->Faction);
        // Uses the faction of the offer, where the sector and space node titles use the local
        // player's.
        collection->Add<StringModel>("Title", RankName(offer->Type, offer->Faction));
        collection->Add<LongModel>("Expiry", offer->ExpiryTime);
        AddContentModel(collection);
    }

    if (const auto project = entity->Current<SpecialProjectMailData>()) {
        auto collection = Collection("SpecialProjects");
        collection->AddModel(StringModel::Create("Scope", project->Scope, true));
        collection->AddModel(StringModel::Create("SpecialProjectName", project->Name, true));
        AddContentModel(collection);
    }

    AddFLEResolutionMailContent();
    AddSLEResolutionMailContent();
    AddContributionRewardsMailContent();
    AddSpecialProjectCompletionMailContent();
    AddSpecialProjectEndedMailContent();
    AddBattleResultMailContent();

    if (const auto coalition = entity->Current<CoalitionMailData>()) {
        auto collection = Collection("Coalition");
        collection->Add<StringModel>("Name", coalition->Name);
        // The leader model exists only when there is a name, so a view must cope with its absence.
        if (!coalition->CoalitionLeaderName.IsNullOrEmpty())
            collection->Add<StringModel>("CoalitionLeader", coalition->CoalitionLeaderName);
        AddContentModel(collection);
    }

    if (const auto withdrawn = entity->Current<AllianceWithdrawingSupportMailData>()) {
        auto collection = Collection("SupportWithdrawn");
        collection->Add<LongModel>("Contribution", RoundToLong(withdrawn->MovedContributionPoints));
        collection->Add<IntModel>("AllianceMembersCount", withdrawn->WithdrawingAllianceMemberCount);
        collection->Add<IntModel>("VassalAlliances", withdrawn->WithdrawingAllianceVassalCount);
        AddContentModel(collection);
    }

    AddRallyMailContent();
    AddTEMPMailContent();

    if (const auto transfer = entity->Current<ResourceTransferMailData>()) {
        auto collection = Collection("ResourceMail");
        collection->Add<StringModel>("TransferName", transfer->PlayerName);
        collection->Add<StringModel>("TransferId", transfer->PlayerId.EntityId().Id());
        // Alliance data is optional here; without it the combined name is built with an empty
        // alliance.
        const auto alliance = entity->Current<AllianceMailData>();
        collection->Add<StringModel>(
            "AllianceAndPlayerName",
            PlayerModel::CreateAllianceAndPlayerName(loc, transfer->PlayerName, alliance ? alliance->Name : ""));
        // The remaining time is worked out once, while the block is built, and stored as text. It
        // does not count down by itself, and an arrival time already past gives 00:00:00.
        const int64_t now = services.GetProvider<ITimeProvider>()->NowMillis();
        collection->Add<StringModel>("Eta", DurationText(transfer->Eta - now));
        AddContentModel(collection);
    }

    AddPVEBattleResultMailContent();
    // Uses the name "Items" again, so on a mail that also carries an item list the earlier list
    // stays and the gift's rows are disposed.
    if (const auto gift = entity->Current<GiftMailData>()) AddContentModel(ItemRows(gift->Items));
    // The result needs no null check here, since AddContentModel ignores null.
    AddContentModel(MailEntityModelUtils::AddSectorPhaseSummaryContent(*Services.Lock(), entity));

    if (const auto research = entity->Current<ResearchItemCompleteMailData>()) {
        const auto templates = services.EntityManager()->EntityTemplateProvider();
        // Tree, node and title are looked up in turn, and a gap at any step leaves the name empty
        // while the level is still shown.
        const auto tree =
            templates ? templates->FindData<SkillTreeDefinitionData>(research->ResearchSkillTreeId) : nullptr;
        const auto node = tree ? tree->Nodes.GetOrDefault(research->ResearchSkillNodeId) : nullptr;
        auto collection = Collection("Research");
        collection->AddModel(StringModel::Create("Name", node ? node->Title : String(), true));
        // The index counts from 0 and the level shown from 1, so index 0 appears as level 1. A
        // plain + would be undefined at the largest int.
        collection->Add<IntModel>("Level", WrappingAdd(research->ResearchSkillNodeLevelIndex, 1));
        AddContentModel(collection);
    }
}

}  // namespace Brask
