// The bodies that the client writes for the mail types that the server sends as data only.
#include <cmath>

#include "components/definitions/buffs.h"
#include "components/definitions/events.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/loot.h"
#include "components/definitions/shared.h"
#include "components/messages/commanders.h"
#include "components/messages/event_mail.h"
#include "components/messages/leaderboards.h"
#include "components/messages/mail.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/social/mail_entity_model.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/requirements/dynamic_amount_service.h"

namespace Brask {

namespace {

enum class BodyKind {
    SectorLeadership,
    FactionLeadership,
    CompletedFaction,
    CompletedPlanet,
    CompletedSector,
    Ended,
    RallyDisbanded,
    RallyLateArrival
};

const Map<String, BodyKind>& BodyKinds() {
    static const Map<String, BodyKind> kinds = [] {
        Map<String, BodyKind> table;
        table.Set("sleResolution", BodyKind::SectorLeadership);
        table.Set("fleResolution", BodyKind::FactionLeadership);
        table.Set("specialProjectCompletedFaction", BodyKind::CompletedFaction);
        table.Set("specialProjectCompletedPlanet", BodyKind::CompletedPlanet);
        table.Set("specialProjectCompletedSector", BodyKind::CompletedSector);
        table.Set("specialProjectEndedFaction", BodyKind::Ended);
        table.Set("specialProjectEndedPlanet", BodyKind::Ended);
        table.Set("specialProjectEndedSector", BodyKind::Ended);
        table.Set("rallyDisbandedMail", BodyKind::RallyDisbanded);
        table.Set("rallyLateArrivalMail", BodyKind::RallyLateArrival);
        return table;
    }();
    return kinds;
}

int64_t Rounded(double value) {
    return IsSet(value) ? ToLong(RoundHalfEven(value)) : 0;
}

/// A leaderboard's players as the body lists them: names arrive later, so the body is written again once all are in.
struct LeaderboardText {
    std::vector<String> Ids;
    std::vector<double> Scores;
    Map<String, String> Names;

    explicit LeaderboardText(const Ref<LeaderboardPlayerViewData>& view) {
        if (!view) return;
        for (const auto& entry : view->Entries) {
            if (!entry) continue;
            Ids.push_back(entry->Id);
            Scores.push_back(entry->Score);
        }
    }
    /// The same player listed twice counts once.
    bool HasAllNames() const {
        Set<String> distinct;
        for (const auto& id : Ids) distinct.Add(id);
        return Names.Count() >= distinct.Count();
    }
    String Leader() const { return Ids.empty() ? String() : Names.GetOrDefault(Ids.front()); }
    String Lines(const Culture& culture) const {
        String lines;
        for (size_t i = 0; i < Ids.size(); ++i)
            lines =
                lines + Format("{0}: {1}\n", Names.GetOrDefault(Ids[i]), FormatValue(Value(Scores[i]), "g15", culture));
        return lines;
    }
};

/// Asks for the names of the leaderboard's players; `complete` runs once all of them are in. The answer writes into
/// the body that asked for it, whichever mail the model shows by then.
void RequestNames(IServiceContext& services, const std::shared_ptr<LeaderboardText>& board, Action complete) {
    services.GetProvider<IRemotePlayerInfoService>()->RequestSummaries(
        board->Ids, IRemotePlayerInfoService::SummariesCallback(
                        [board, complete](const std::vector<String>& ids,
                                          const std::vector<IRemotePlayerInfoService::Summary>& summaries) {
                            if (ids.empty()) return;
                            for (size_t i = 0; i < ids.size() && i < summaries.size(); ++i)
                                board->Names.Set(ids[i], summaries[i] ? summaries[i]->DisplayName : String());
                            if (board->HasAllNames()) complete();
                        }));
}

}  // namespace

Ref<StringModel> MailEntityModel::AddSimpleBody(const String& body) {
    auto simple = Make<NamedModelCollection>("Simple");
    auto model = simple->AddModel(StringModel::Create("Body", body));
    AddContentModel(simple);
    return model;
}

String MailEntityModel::TemplateName(const String& templateName) const {
    const auto templates = Services->EntityManager()->EntityTemplateProvider();
    const auto display =
        templates && !templateName.IsNullOrEmpty() ? templates->FindData<UIDisplayData>(templateName) : nullptr;
    const auto fields = DisplaySource(display).DisplayFields;
    return fields ? Services->GetProvider<ILocalizationService>()->Translate(fields->DisplayName) : String();
}

void MailEntityModel::AddTEMPMailContent() {
    const auto entity = Entity();
    const auto mail = entity ? entity->Current<MailData>() : nullptr;
    if (!mail || entity->ContainsData<SimpleMailData>() || mail->MailType.IsNullOrEmpty()) return;
    const auto kinds = BodyKinds();
    if (!kinds.Contains(mail->MailType)) return;
    switch (kinds.At(mail->MailType)) {
        case BodyKind::SectorLeadership: return BuildLeadershipBody(true);
        case BodyKind::FactionLeadership: return BuildLeadershipBody(false);
        case BodyKind::CompletedFaction: {
            const auto faction = entity->Current<FactionMailData>();
            return BuildTempSpecialProjectCompletionBody(mail->MailType, faction ? faction->Faction : String(),
                                                         "Building faction special project completion mail...");
        }
        case BodyKind::CompletedPlanet: {
            const auto node = entity->Current<SpaceNodeMailData>();
            return BuildTempSpecialProjectCompletionBody(mail->MailType,
                                                         TemplateName(node ? node->SpaceNodeTemplate : String()),
                                                         "Building planet special project completion mail...");
        }
        case BodyKind::CompletedSector: {
            const auto sector = entity->Current<SectorMailData>();
            return BuildTempSpecialProjectCompletionBody(mail->MailType,
                                                         TemplateName(sector ? sector->SectorTemplate : String()),
                                                         "Building sector special project completion mail...");
        }
        case BodyKind::Ended:
            return BuildTempSpecialProjectEndedBody(mail->MailType, "Building special project ended mail...");
        case BodyKind::RallyDisbanded: return BuildRallyBody("txt_mail_rally_disbanded_body");
        case BodyKind::RallyLateArrival: return BuildRallyBody("txt_mail_rally_latearrival_body");
    }
}

void MailEntityModel::BuildLeadershipBody(bool sector) {
    const auto entity = Entity();
    auto& services = *Services.Lock();
    const auto& loc = *services.GetProvider<ILocalizationService>();
    const auto local = services.GetProvider<ILocalPlayerService>();
    const auto config = local->PlayerFactionConfig();
    // The placeholder stays until the leaderboard's names are in.
    const auto body = AddSimpleBody(sector ? "Building sector leadership event resolution mail..."
                                           : "Building leadership event resolution mail...");
    const auto faction = config ? DisplaySource(config->DisplayData()).DisplayFields : nullptr;
    const String factionName = faction ? loc.Translate(faction->DisplayName) : String();
    const String title = config ? loc.Translate(config->GetPlayerTitleDisplayName(
                                      sector ? PlayerTitleType::SectorGovernor : PlayerTitleType::FactionLeader))
                                : String();
    Ref<LeaderboardPlayerViewData> view;
    if (sector) {
        if (const auto board = entity->Current<SectorLeadershipMailData>()) view = board->TopEntries;
    } else if (const auto board = entity->Current<FactionLeadershipMailData>()) {
        view = board->TopEntries;
    }
    const int64_t contribution = view ? Rounded(view->PlayerScore) : 0;
    const int rank = view ? WrappingAdd(view->PlayerRank, 1) : 0;
    const int size = view ? view->LeaderboardSize : 0;
    String sectorName, sectorTemplate;
    if (const auto place = sector ? entity->Current<SectorMailData>() : nullptr) {
        sectorTemplate = place->SectorTemplate;
        sectorName = TemplateName(sectorTemplate);
    }
    const String perks = config ? GetGovernanceRewardsBuffs(*config, sectorTemplate) : String();
    String topPrize, prizes;
    if (const auto rewards = entity->Current<ContributionRewardsMailData>()) {
        StableSort(rewards->Rewards, [](const auto& a, const auto& b) {
            return Compare(a ? a->MinContributionPoint : 0, b ? b->MinContributionPoint : 0);
        });
        if (rewards->Rewards.empty()) {
            topPrize = loc.Translate("txt_none");
            prizes = topPrize + "\n";
        } else {
            topPrize = loc.Translate(rewards->Rewards.back()->Label);
            for (const auto& reward : rewards->Rewards) {
                if (reward) prizes = prizes + GetRewardDisplayName(*reward, rewards->CachedDynamicRules) + "\n";
            }
        }
    }
    const String format = loc.Translate(sector ? "txt_sle_mail_resolution_body" : "txt_fle_resolution_body");
    auto board = std::make_shared<LeaderboardText>(view);
    const auto write = [=, &loc](const LeaderboardText& text) {
        const String leader = text.Leader(), lines = text.Lines(loc.CurrentCultureInfo());
        const std::vector<Value> values =
            sector ? std::vector<Value>{Value(factionName), Value(title),        Value(sectorName), Value(leader),
                                        Value(perks),       Value(contribution), Value(rank),       Value(size),
                                        Value(lines),       Value(topPrize),     Value(prizes)}
                   : std::vector<Value>{Value(factionName),  Value(title), Value(leader), Value(perks),
                                        Value(contribution), Value(rank),  Value(size),   Value(lines),
                                        Value(topPrize),     Value(prizes)};
        return FormatList(format.Str(), values, loc.CurrentCultureInfo());
    };
    if (board->Ids.empty()) {
        body->SetValue(write(*board));
        return;
    }
    RequestNames(services, board, [board, body, write] { body->SetValue(write(*board)); });
}

void MailEntityModel::BuildTempSpecialProjectCompletionBody(const String& mailType, const String& objectName,
                                                            const String& placeholder) {
    const auto entity = Entity();
    auto& services = *Services.Lock();
    const auto& loc = *services.GetProvider<ILocalizationService>();
    const auto local = services.GetProvider<ILocalPlayerService>();
    const auto body = AddSimpleBody(placeholder);
    const auto config = local->PlayerFactionConfig();
    const auto faction = config ? DisplaySource(config->DisplayData()).DisplayFields : nullptr;
    const String factionName = faction ? loc.Translate(faction->DisplayName) : String();
    const auto completion = entity->Current<SpecialProjectCompletionMailData>();
    const auto project = entity->Current<SpecialProjectMailData>();
    const String name = SpecialProjectNameFromTemplate(project ? project->Name : String(), local->PlayerFaction());
    const int64_t points = project ? project->SpecialProjectPoints : 0;
    const int64_t contribution = completion ? Rounded(completion->PlayerScore) : 0;
    const int participants = completion ? completion->NumParticipants : 0;
    const String allotted = DurationText(completion ? completion->AllottedTime : 0);
    const String completed = DurationText(completion ? completion->CompletionTime : 0);
    const auto prizeTrack = entity->Current<PrizetrackMailData>();
    const String rewards = prizeTrack ? PrizeTrackRewardText(*prizeTrack) : String();
    Values values{Value(name), Value(allotted), Value(completed), Value(participants)};
    const char* id = "txt_mail_specialprojects_sector_completed_body_v2";
    if (mailType == "specialProjectCompletedFaction") {
        id = "txt_mail_specialprojects_faction_completed_body_v2";
        values.insert(values.end(), {Value(factionName), Value(rewards), Value(contribution), Value(points)});
    } else if (mailType == "specialProjectCompletedPlanet") {
        id = "txt_mail_specialprojects_planet_completed_body_v2";
        values.insert(values.end(), {Value(objectName), Value(rewards), Value(contribution), Value(points)});
    } else {
        values.insert(values.end(), {Value(objectName), Value(rewards), Value(contribution)});
    }
    body->SetValue(loc.Translate(id, values));
}

void MailEntityModel::BuildTempSpecialProjectEndedBody(const String& mailType, const String& placeholder) {
    const auto entity = Entity();
    auto& services = *Services.Lock();
    const auto body = AddSimpleBody(placeholder);
    const auto ended = entity->Current<SpecialProjectEndedMailData>();
    if (!ended) return;
    const auto view = ended->TopEntries;
    const auto local = services.GetProvider<ILocalPlayerService>();
    const auto project = entity->Current<SpecialProjectMailData>();
    const String name = SpecialProjectNameFromTemplate(project ? project->Name : String(), local->PlayerFaction());
    const int64_t contribution = view ? Rounded(view->PlayerScore) : 0;
    const int rank = view ? WrappingAdd(view->PlayerRank, 1) : 0;
    const int size = view ? view->LeaderboardSize : 0;
    const auto localization = services.GetProvider<ILocalizationService>();
    String topPrize, prizes;
    if (const auto rewards = entity->Current<ContributionRewardsMailData>(); rewards && !rewards->Rewards.empty()) {
        StableSort(rewards->Rewards, [](const auto& a, const auto& b) {
            return Compare(a ? a->MinContributionPoint : 0, b ? b->MinContributionPoint : 0);
        });
        topPrize = localization->Translate(rewards->Rewards.back()->Label);
        for (const auto& reward : rewards->Rewards) {
            if (reward) prizes = prizes + GetRewardDisplayName(*reward, rewards->CachedDynamicRules) + "\n";
        }
    }
    const char* id = mailType == "specialProjectEndedFaction"  ? "txt_mail_specialprojects_faction_ended_body"
                     : mailType == "specialProjectEndedPlanet" ? "txt_mail_specialprojects_planet_ended_body"
                                                               : "txt_mail_specialprojects_sector_ended_body";
    auto board = std::make_shared<LeaderboardText>(view);
    const auto write = [=](const String& lines) {
        return localization->Translate(id, {Value(name), Value(contribution), Value(rank), Value(size), Value(name),
                                            Value(lines), Value(topPrize), Value(prizes)});
    };
    body->SetValue(write(""));
    if (board->Ids.empty()) return;
    RequestNames(services, board, [board, body, write, localization] {
        body->SetValue(write(board->Lines(localization->CurrentCultureInfo())));
    });
}

void MailEntityModel::BuildRallyBody(const char* textId) {
    const auto rally = Entity()->Current<RallyMailData>();
    if (!rally) return;
    const auto& loc = *Services->GetProvider<ILocalizationService>();
    AddSimpleBody(loc.Translate(textId, {Value(rally->PlayerName), Value(TemplateName(rally->GatheringNodeTemplate)),
                                         Value(TemplateName(rally->GatheringSectorTemplate)),
                                         Value(TemplateName(rally->DestinationSpaceNodeTemplate)),
                                         Value(TemplateName(rally->DestinationSectorTemplate))}));
}

String MailEntityModel::GetGovernanceRewardsBuffs(const IFactionConfig& factionConfig,
                                                  const String& sectorTemplate) const {
    const auto templates = Services->EntityManager()->EntityTemplateProvider();
    const auto& loc = *Services->GetProvider<ILocalizationService>();
    const String name = sectorTemplate.IsNullOrEmpty() ? factionConfig.CapitalSector() : sectorTemplate;
    const auto sector = templates && !name.IsNullOrEmpty() ? templates->FindData<SectorDefinitionData>(name) : nullptr;
    if (!sector) return "";
    const auto list = [&](const char* heading, const std::vector<String>& buffs) {
        if (buffs.empty()) return String();
        String text = loc.Translate(heading) + ":\n";
        for (const auto& buff : buffs) {
            const auto display = templates->FindData<UIDisplayData>(buff);
            if (const auto fields = DisplaySource(display).DisplayFields) {
                text = text +
                       Format("{0} - {1} \n", loc.Translate(fields->DisplayName), loc.Translate(fields->Description));
                continue;
            }
            // A buff without display fields is described stat by stat.
            const auto buffTemplate = templates->GetTemplate(buff);
            const auto definition = buffTemplate ? buffTemplate->Current<BuffDefinitionData>() : nullptr;
            if (!definition) continue;
            for (const auto& stat :
                 BuffSetModel::GetBuffStats(BuffStatusData(), buffTemplate, *definition, loc, *Services.Lock())) {
                text = text + Format("{0} - {1} \n", stat.StatName,
                                     stat.DisplayData ? stat.DisplayData->Description : String());
            }
        }
        return text;
    };
    String perks;
    for (const auto& setName : sector->LeadershipBuffSets) {
        const auto set = setName.IsNullOrEmpty() ? nullptr : templates->FindData<GovernanceBuffSetData>(setName);
        if (!set) continue;
        perks = perks + list("txt_buff_governance_personal", set->Buffs) +
                list("txt_buff_governance_superiors", set->BuffsForSuperiors) +
                list("txt_buff_governance_members", set->BuffsForAllianceMembers);
    }
    return perks;
}

String MailEntityModel::GetRewardDisplayName(const ContributionPrizetrackDefinitionData& reward,
                                             const Map<String, float>& cachedDynamicRules) const {
    const auto templates = Services->EntityManager()->EntityTemplateProvider();
    const auto& loc = *Services->GetProvider<ILocalizationService>();
    String line = loc.Translate(reward.Label) + ": ";
    const auto definition = templates ? templates->FindData<RewardDefinitionData>(reward.Reward) : nullptr;
    if (!definition) return line;
    std::vector<Ref<ItemWithAmountData>> items = definition->Rewards;
    if (!definition->DynamicRewards.empty()) {
        if (const auto dynamic = Services->TryGetServiceProvider<IDynamicAmountService>()) {
            for (auto& item : dynamic->GetRewards(definition->DynamicRewards, cachedDynamicRules))
                items.push_back(item);
        }
    }
    bool first = true;
    for (const auto& item : items) {
        if (!item) continue;
        line = line + (first ? "" : ", ") + Format("{0} {1}", item->Amount, TemplateName(item->Item));
        first = false;
    }
    return line;
}

String MailEntityModel::PrizeTrackRewardText(const PrizetrackMailData& prizeTrack) const {
    const auto templates = Services->EntityManager()->EntityTemplateProvider();
    const auto definition = templates ? templates->FindData<RewardDefinitionData>(prizeTrack.RewardGranted) : nullptr;
    if (!definition) return "";
    std::vector<Ref<ItemWithAmountData>> items = definition->Rewards;
    if (!definition->DynamicRewards.empty()) {
        if (const auto dynamic = Services->TryGetServiceProvider<IDynamicAmountService>()) {
            for (auto& item : dynamic->GetRewards(definition->DynamicRewards, prizeTrack.CachedDynamicRules))
                items.push_back(item);
        }
    }
    String text;
    for (const auto& item : items) {
        if (item) text = text + Format("{0}: {1}\n", TemplateName(item->Item), item->Amount);
    }
    return text;
}

String MailEntityModel::SpecialProjectNameFromTemplate(const String& name, std::string_view faction) const {
    const auto templates = Services->EntityManager()->EntityTemplateProvider();
    const auto project =
        templates && !name.IsNullOrEmpty() ? templates->FindData<SpecialProjectDefinitionData>(name) : nullptr;
    if (!project) return name;
    const String& flavour = faction == "Dominion" ? project->DominionFlavour : project->CommonwealthFlavour;
    const auto display = flavour.IsNullOrEmpty() ? nullptr : templates->FindData<UIDisplayData>(flavour);
    const auto fields = DisplaySource(display).DisplayFields;
    return fields ? Services->GetProvider<ILocalizationService>()->Translate(fields->DisplayName) : name;
}

}  // namespace Brask
