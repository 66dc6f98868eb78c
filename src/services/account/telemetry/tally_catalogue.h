/*
 * Defines one class for each kind of event on top of TallyEvent. A constructor gives the base the
 * event's name and writes the fields that its arguments supply; the setters write further fields
 * under short JSON keys, and a field whose setter is not called is not added by these classes. The
 * nested structs list values for some fields, but the parameters take plain text, so nothing here
 * checks a value against its list. An event is meant to be filled first and then passed to the
 * controller's LogEvent.
 */
#pragma once

#include "core/numbers.h"
#include "services/account/telemetry/tally_event.h"

// The rest of the telemetry taxonomy, built like the kinds in tally_events.h. The game does not log these yet.

namespace Brask {

// Both fields are constructor arguments, so the event cannot be built without a reason and a
// duration. The duration is unsigned: a difference of two times that came out as -1 would arrive
// as 4294967295, so a caller must keep it at 0 or above. The class fixes no unit, which callers
// have to agree on.
class TallyBootEndEvent final : public TallyEvent {
public:
    // It is the text that goes out, not the constant's name. Renaming a constant changes nothing
    // in the data, while changing its text splits old and new events into two values.
    struct EndReason {
        static constexpr const char* NORMAL = "normal";
        static constexpr const char* ERROR = "error";
        static constexpr const char* OPT_OUT_TEL = "opt_out_tel";
        static constexpr const char* UNKNOWN = "unknown";
        static constexpr const char* BACKGROUND = "background";
    };

    TallyBootEndEvent(const String& endReason, uint32_t sdur) : TallyEvent("boot_end") {
        addRequiredParameterAsString("end_reason", endReason);
        addRequiredParameterAsUInt("sdur", sdur);
    }
};

// Both arguments are text, so swapping them compiles and files each value under the other's key.
// The class lists no values for either. The controller's OnSdkEvent also looks at the status of a
// boot start: "update_source" leaves the running session as it is, and anything else begins a new
// one.
class TallyBootStartEvent final : public TallyEvent {
public:
    TallyBootStartEvent(const String& source, const String& status) : TallyEvent("boot_start") {
        addRequiredParameterAsString("source", source);
        addRequiredParameterAsString("status", status);
    }
};

// Only the status is needed to build one; the parties and ids are optional. Each event holds one
// status, so a challenge that is sent, accepted and completed takes three events, which an id set
// on all of them can tie together.
class TallyChallengeEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* SENT = "sent";
        static constexpr const char* ACCEPTED = "accepted";
        static constexpr const char* DECLINED = "declined";
        static constexpr const char* CANCELED = "canceled";
        static constexpr const char* ABORTED = "aborted";
        static constexpr const char* COMPLETED = "completed";
        // Called ERROR_STATUS here and ERROR in some other structs of this file. The text is
        // "error" under both names.
        static constexpr const char* ERROR_STATUS = "error";
    };
    struct RecipientType {
        static constexpr const char* CORBEL = "corbel";
        static constexpr const char* HUBLINE = "hubline";
        static constexpr const char* PERSONA = "persona";
        static constexpr const char* GROUP = "group";
        static constexpr const char* GLOBAL = "global";
    };
    struct StatusCode {
        static constexpr const char* TIE = "tie";
        static constexpr const char* WIN = "win";
        static constexpr const char* LOSE = "lose";
    };

    explicit TallyChallengeEvent(const String& status) : TallyEvent("challenge") {
        addRequiredParameterAsString("status", status);
    }

    void setType(const String& value) { addParameterAsString("type", value); }
    void setChallengeId(const String& value) { addParameterAsString("challenge_id", value); }
    // The recipients arrive as Json but are stored as text by PlainText, and so is the challenger.
    // Whoever reads the event finds a string under these keys and has no nested node to walk.
    void setRecipients(const Json& value) { addParameterAsString("recipients", PlainText(value)); }
    void setChallenger(const Json& value) { addParameterAsString("challenger", PlainText(value)); }
    // A field apart from challenge_id: neither setter fills the other, so a caller who has both
    // ids must call both.
    void setChallengeGUID(const String& value) { addParameterAsString("challenge_guid", value); }
};

// The constructor asks for nothing, so an event can go out with no connection details at all. A
// caller has to set the status and whatever else describes the connection, as the compiler will
// not point out a missing one.
class TallyConnectionEvent final : public TallyEvent {
public:
    struct JoinMethod {
        static constexpr const char* MATCHMAKING = "matchmaking";
        static constexpr const char* DIRECT = "direct";
        static constexpr const char* CREATE = "create";
    };
    struct ClientType {
        static constexpr const char* USER = "user";
        static constexpr const char* LIMITED_USER = "limited_user";
        static constexpr const char* WEB_USER = "web_user";
        static constexpr const char* DEDICATED_SERVER = "dedicated_server";
        static constexpr const char* CLIENT_TOOLS = "client_tools";
    };
    struct Status {
        static constexpr const char* SUCCESS = "success";
        static constexpr const char* FAILURE = "failure";
    };

    TallyConnectionEvent() : TallyEvent("connection") {}

    // Three ping sites have keys of their own: player_ps for the player, target_ps for the other
    // end and game_ps for the game. The setters all take text, so a mix-up shows only in the data.
    void setPlayerPingSite(const String& value) { addParameterAsString("player_ps", value); }
    void setTargetIpAddress(const String& value) { addParameterAsString("target_ip", value); }
    void setTargetPingSite(const String& value) { addParameterAsString("target_ps", value); }
    void setGamePingSite(const String& value) { addParameterAsString("game_ps", value); }
    void setNetworkTopology(const String& value) { addParameterAsString("net_topo", value); }
    void setJoinMethod(const String& value) { addParameterAsString("join_method", value); }
    void setClientType(const String& value) { addParameterAsString("client_type", value); }
    void setLeaveReason(const String& value) { addParameterAsString("leave_reason", value); }
    void setConnectionTechnology(const String& value) { addParameterAsString("cxn_tech", value); }
    // Rounds to a whole number with ties going to the even one: 2.5 becomes 2, 3.5 becomes 4 and
    // 0.4 becomes 0. A loss given as a fraction from 0 to 1 would therefore end as 0 or 1, so the
    // value needs a scale on which whole steps are fine enough.
    void setPacketLoss(float value) { addParameterAsLong("pkt_loss", ToLong(RoundHalfEven(value))); }
    // Rounded like the packet loss, so 41.5 and 42.5 are both stored as 42.
    void setAverageLatency(float value) { addParameterAsLong("avg_lat", ToLong(RoundHalfEven(value))); }
    void setMaxLatency(float value) { addParameterAsLong("max_lat", ToLong(RoundHalfEven(value))); }
    // The match info, match join and play session end events use the key goid too, so the same id
    // there lets their records be joined with this one.
    void setGameSessionId(const String& value) { addParameterAsString("goid", value); }
    void setStatus(const String& value) { addParameterAsString("status", value); }
};

// Adds nothing to the name it gives the base. It has no setters of its own, so any detail has to
// go in through what TallyEvent offers.
class TallyCustomErrorEvent final : public TallyEvent {
public:
    TallyCustomErrorEvent() : TallyEvent("error_custom") {}
};

// The item type says what sort of id the item id is, so the two have to agree: the id of an offer
// goes with OFFER_ID. All four arguments are text, and their order is id, type, platform, status.
// An event has a single status, so the start and the finish of a download are two events, and
// download_id can link them.
class TallyDownloadEvent final : public TallyEvent {
public:
    struct ItemPlatform {
        static constexpr const char* PC = "pc";
        static constexpr const char* MAC = "mac";
        static constexpr const char* WEB = "web";
    };
    struct Status {
        static constexpr const char* START = "start";
        static constexpr const char* FINISH = "finish";
        static constexpr const char* ERROR_STATUS = "error";
        static constexpr const char* PAUSE = "pause";
        static constexpr const char* CANCEL = "cancel";
    };
    // AUTOMATIC and MANUAL tell who caused a change, the others what caused it. They refine a
    // status such as pause or cancel and do not replace it.
    struct StatusCode {
        static constexpr const char* AUTOMATIC = "automatic";
        static constexpr const char* MANUAL = "manual";
        static constexpr const char* NETWORK = "network";
        static constexpr const char* LOGOUT = "logout";
        static constexpr const char* EXIT = "exit";
    };
    struct ItemType {
        static constexpr const char* OFFER_ID = "offer_id";
        static constexpr const char* PROJECTID = "projectid";
        static constexpr const char* SELLID = "sellid";
    };

    TallyDownloadEvent(const String& itemId, const String& itemType, const String& itemPlatform, const String& status)
        : TallyEvent("download") {
        addRequiredParameterAsString("item_id", itemId);
        addRequiredParameterAsString("item_type", itemType);
        addRequiredParameterAsString("item_platform", itemPlatform);
        addRequiredParameterAsString("status", status);
    }

    void setDuration(uint32_t value) { addParameterAsUInt("dur", value); }
    // Passed on as a float, with no rounding and no limit to the range. Both 0.5 and 50 are
    // accepted for one half, so callers have to keep to one scale.
    void setPercent(float value) { addParameterAsFloat("percent", value); }
    void setDownloadId(int64_t value) { addParameterAsLong("download_id", value); }
};

// Nine arguments are needed, and the compiler helps little with their order: the three numbers,
// use count, entitlement id and version, can be swapped with each other unnoticed, and so can the
// texts. The dates are text as well, so the caller formats them, and should use one format for all
// of them, including the termination date.
class TallyEntitlementEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* GRANT = "grant";
        static constexpr const char* UPDATE = "update";
        static constexpr const char* DISABLE = "disable";
    };

    TallyEntitlementEvent(const String& tag, const String& grantDate, const String& status, int64_t useCount,
                          const String& type, int64_t entitlementId, int64_t version, const String& dateCreated,
                          const String& dateModified)
        : TallyEvent("entitlement") {
        addRequiredParameterAsString("tag", tag);
        addRequiredParameterAsString("grant_date", grantDate);
        addRequiredParameterAsString("status", status);
        // The numbers here go through the general method with its last argument true, while the
        // texts use the methods for required fields. The same flag is passed for entitlement_id
        // and version, so a number added to this constructor should follow suit.
        addParameterAsLong("use_count", useCount, true);
        addRequiredParameterAsString("type", type);
        addParameterAsLong("entitlement_id", entitlementId, true);
        addParameterAsLong("version", version, true);
        addRequiredParameterAsString("date_created", dateCreated);
        addRequiredParameterAsString("date_modified", dateModified);
    }

    void setExternalType(const String& value) { addParameterAsString("external_type", value); }
    // Optional, yet added with the same flag as the constructor's numbers. The two booleans below
    // and store_permissions do this too, while project_id, persona and group_id leave the flag
    // out. Look at the neighbouring field before copying a setter.
    void setExternalId(int64_t value) { addParameterAsLong("external_id", value, true); }
    void setManagedLifecycle(bool value) { addParameterAsBool("managed_lifecycle", value, true); }
    void setConsumable(bool value) { addParameterAsBool("consumable", value, true); }
    void setDeviceId(const String& value) { addParameterAsString("device_id", value); }
    void setProductId(const String& value) { addParameterAsString("product_id", value); }
    void setProjectId(int64_t value) { addParameterAsLong("project_id", value); }
    void setTerminationDate(const String& value) { addParameterAsString("termination_date", value); }
    void setReasonCode(const String& value) { addParameterAsString("reason_code", value); }
    void setPersona(int64_t value) { addParameterAsLong("persona", value); }
    void setSource(const String& value) { addParameterAsString("source", value); }
    void setGroupId(int64_t value) { addParameterAsLong("group_id", value); }
    void setGroupName(const String& value) { addParameterAsString("group_name", value); }
    void setProductCatalog(const String& value) { addParameterAsString("product_catalog", value); }
    void setCreatedBy(const String& value) { addParameterAsString("created_by", value); }
    void setModifiedBy(const String& value) { addParameterAsString("modified_by", value); }
    void setStorePermissions(int64_t value) { addParameterAsLong("store_permissions", value, true); }
};

// Describes up to two things, each by a kind, an id and a name. Only the kind of the first is
// needed. Nothing ties the parts together, so an event can carry a type2_id without a type2, and a
// reader could not tell what the id refers to; set the kind whenever an id or a name is set.
class TallyFavoriteEvent final : public TallyEvent {
public:
    explicit TallyFavoriteEvent(const String& type1) : TallyEvent("favorite") {
        addRequiredParameterAsString("type1", type1);
    }

    void setType1Id(const String& value) { addParameterAsString("type1_id", value); }
    void setType1Name(const String& value) { addParameterAsString("type1_name", value); }
    void setType2(const String& value) { addParameterAsString("type2", value); }
    void setType2Id(const String& value) { addParameterAsString("type2_id", value); }
    void setType2Name(const String& value) { addParameterAsString("type2_name", value); }
};

// The ids are a list, so one event can name several friends, but the friend type is a single value
// that has to hold for the whole list. Two persona ids and one corbel id therefore need two
// events, one for each type.
class TallyFriendsEvent final : public TallyEvent {
public:
    struct FriendType {
        static constexpr const char* HUBLINE = "hubline";
        static constexpr const char* PERSONA = "persona";
        static constexpr const char* CORBEL = "corbel";
    };
    struct Action {
        static constexpr const char* INVITE = "invite";
        static constexpr const char* INVITE_ACCEPTED = "invite_accepted";
        static constexpr const char* REMOVE = "remove";
        static constexpr const char* BAN = "ban";
        static constexpr const char* ERROR = "error";
    };

    TallyFriendsEvent(const StringList& frid, const String& friendType, const String& action) : TallyEvent("friends") {
        addRequiredParameterAsStringArray("frid", frid);
        addRequiredParameterAsString("friend_type", friendType);
        addRequiredParameterAsString("action", action);
    }

    // Writes frid, the key that the constructor has filled already, and setFriendType does the
    // same with friend_type. They are second ways to reach the same fields and add no new ones.
    void setFriendId(const StringList& value) { addParameterAsStringArray("frid", value); }
    void setFriendType(const String& value) { addParameterAsString("friend_type", value); }
    // A separate JSON node beside the list of ids. Nothing compares the two, so a caller who fills
    // both must keep them in step.
    void setFriends(const Json& value) { addParameterAsJsonNode("friends", value); }
    void setSource(const String& value) { addParameterAsString("source", value); }
    void setNetwork(const String& value) { addParameterAsString("network", value); }
};

// Needs only the reason for the end; durations, statistics and attributes are optional. This is
// the reverse of TallyRoundEndEvent, which demands the player statistics and leaves the reason to
// a setter.
class TallyGameEndEvent final : public TallyEvent {
public:
    struct EndReason {
        static constexpr const char* LEAVE = "leave";
        static constexpr const char* GAME_END = "game_end";
        static constexpr const char* ERROR_REASON = "error";
        static constexpr const char* BACKGROUND = "background";
        static constexpr const char* OPT_OUT_TEL = "opt_out_tel";
        static constexpr const char* UNKNOWN = "unknown";
        static constexpr const char* KICKED = "kicked";
        static constexpr const char* RESTART = "restart";
    };

    explicit TallyGameEndEvent(const String& endReason) : TallyEvent("game_end") {
        addRequiredParameterAsString("end_reason", endReason);
    }

    // The three durations differ by a word or two in the setters and by one letter in the keys:
    // gdur is the total of the current session, sdur its real time and cdur the real time
    // accumulated. Milestone and player level events use these keys under the same setter names.
    void setTotalCurrentSessionDuration(uint32_t value) { addParameterAsUInt("gdur", value); }
    void setRealCurrentSessionDuration(uint32_t value) { addParameterAsUInt("sdur", value); }
    void setRealCumulativeDuration(uint32_t value) { addParameterAsUInt("cdur", value); }
    // Stored as text by PlainText, as are the team statistics. TallyGameStartEvent stores the same
    // key, player_stats, as a JSON node, so code that reads both kinds has to expect a string in
    // one and a structure in the other.
    void setPlayerStats(const Json& value) { addParameterAsString("player_stats", PlainText(value)); }
    void setTeamsStats(const Json& value) { addParameterAsString("teams_stats", PlainText(value)); }
    // The attributes stay JSON nodes here, unlike the statistics above, so their nesting is kept.
    void setGameAttribute(const Json& value) { addParameterAsJsonNode("game_attr", value); }
    void setCharacterAttribute(const Json& value) { addParameterAsJsonNode("character_attr", value); }
    void setClassAttribute(const Json& value) { addParameterAsJsonNode("class_attr", value); }
};

// The status tells how play came about: a new game, joining one or resuming one. A reader who
// counts games should therefore look at the status and not merely count these events. The
// statistics and attributes are all stored as JSON nodes.
class TallyGameStartEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* GAME_BEGIN = "game_begin";
        static constexpr const char* JOIN = "join";
        static constexpr const char* OPT_IN_TEL = "opt_in_tel";
        static constexpr const char* ERROR_STATUS = "error";
        static constexpr const char* RESUME = "resume";
    };

    explicit TallyGameStartEvent(const String& status) : TallyEvent("game_start") {
        addRequiredParameterAsString("status", status);
    }

    // A whole, unsigned number. A fractional load time is cut off on the way in, 2.9 becoming 2,
    // so choose a unit small enough or round before the call.
    void setLoadTime(uint32_t value) { addParameterAsUInt("ldur", value); }
    void setPlayerStats(const Json& value) { addParameterAsJsonNode("player_stats", value); }
    void setTeamsStats(const Json& value) { addParameterAsJsonNode("teams_stats", value); }
    void setGameAttribute(const Json& value) { addParameterAsJsonNode("game_attr", value); }
    void setCharacterAttribute(const Json& value) { addParameterAsJsonNode("character_attr", value); }
    void setClassAttribute(const Json& value) { addParameterAsJsonNode("class_attr", value); }
};

// The member fields belong with a status that concerns a member, such as add_member, but the class
// does not check this: a create with a member_id is accepted. One event has one status, so
// creating a group and adding its first member takes two events with the same group id.
class TallyGroupEvent final : public TallyEvent {
public:
    struct Type {
        static constexpr const char* STRONG = "strong";
        static constexpr const char* LOOSE = "loose";
    };
    struct Status {
        static constexpr const char* CREATE = "create";
        static constexpr const char* DELETE = "delete";
        static constexpr const char* ADD_MEMBER = "add_member";
        static constexpr const char* REMOVE_MEMBER = "remove_member";
        static constexpr const char* REQUEST_MEMBER = "request_member";
        static constexpr const char* ERROR = "error";
    };
    struct MemberType {
        static constexpr const char* HUBLINE = "hubline";
        static constexpr const char* PERSONA = "persona";
        static constexpr const char* CORBEL = "corbel";
    };

    TallyGroupEvent(const String& type, const String& groupId, const String& status) : TallyEvent("group") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("group_id", groupId);
        addRequiredParameterAsString("status", status);
    }

    void setClass(const String& value) { addParameterAsString("class", value); }
    // Says what sort of id member_id is, so the two should be set together.
    void setMemberType(const String& value) { addParameterAsString("member_type", value); }
    void setMemberId(const String& value) { addParameterAsString("member_id", value); }
    // A node that can describe several members, where member_id holds one. Setting one does not
    // fill the other.
    void setMembers(const Json& value) { addParameterAsJsonNode("members", value); }
};

// The caller builds the assets node, and the class passes it on without looking inside. None of
// the names in Assets is applied or checked here, so a misspelt name in the node goes out as it
// is; taking names from the constants avoids that.
class TallyInventoryEvent final : public TallyEvent {
public:
    struct Assets {
        static constexpr const char* PREMIUM = "premium";
        static constexpr const char* GRIND = "grind";
        static constexpr const char* CATEGORY = "category";
        static constexpr const char* NAME = "name";
        static constexpr const char* ID = "id";
        static constexpr const char* QUANTITY = "quantity";
        static constexpr const char* DURABLE = "durable";
        static constexpr const char* CONSUMABLE = "consumable";
        static constexpr const char* PACK = "pack";
        static constexpr const char* ID_TYPE = "id_type";
        static constexpr const char* GUID = "guid";
        static constexpr const char* FP_ID = "fp_id";
        static constexpr const char* OFFER_ID = "offer_id";
    };

    explicit TallyInventoryEvent(const Json& assets) : TallyEvent("inventory") {
        addParameterAsJsonNode("assets", assets, true);
    }

    // The key is written playerid, without an underscore. It takes a map, so one event can carry
    // several ids of the same player.
    void setPlayerIds(const StringMap& value) { addParameterAsStringMap("playerid", value, true); }
};

// All three arguments are text and none has a list of values here, so callers alone keep the
// spelling consistent: "Start" and "start" would count as two moments. The milestone id says which
// milestone it is, and instance_id can tell repeated runs of it apart.
class TallyMilestoneEvent final : public TallyEvent {
public:
    TallyMilestoneEvent(const String& type, const String& mstid, const String& moment) : TallyEvent("milestone") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("mstid", mstid);
        addRequiredParameterAsString("moment", moment);
    }

    void setInstanceId(const String& value) { addParameterAsString("instance_id", value); }
    void setDifficultyLevel(const String& value) { addParameterAsString("diff", value); }
    // The four durations form a grid of total or real against current session or cumulative. The
    // totals are gdur for this session and tdur overall; the real times are sdur for this session
    // and cdur overall. With 600 gathered in earlier sessions and 60 in this one, the current
    // value is 60 and the cumulative one 660.
    void setTotalCurrentSessionDuration(uint32_t value) { addParameterAsUInt("gdur", value); }
    void setRealCurrentSessionDuration(uint32_t value) { addParameterAsUInt("sdur", value); }
    void setTotalCumulativeDuration(uint32_t value) { addParameterAsUInt("tdur", value); }
    void setRealCumulativeDuration(uint32_t value) { addParameterAsUInt("cdur", value); }
};

// Uses msid for the mode, the key that TallyModeExitEvent has too, so an entry can be matched with
// its exit. If a mode can be entered more than once, msid is not enough, and both events need the
// same instance_id.
class TallyModeEnterEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* SUCCESS = "success";
        static constexpr const char* ERROR = "error";
    };

    TallyModeEnterEvent(const String& msid, const String& status) : TallyEvent("mode_enter") {
        addRequiredParameterAsString("msid", msid);
        addRequiredParameterAsString("status", status);
    }

    void setInstanceId(const String& value) { addParameterAsString("instance_id", value); }
    // Absent unless it is set, and absent is not the same as false. Call it with false as well
    // when the answer is known.
    void setIsFirst(bool value) { addParameterAsBool("is_first", value); }
};

// The time in the mode, mdur, is a constructor argument, and up to three optional durations can
// stand beside it. The first two arguments are both text, so exchanging the mode and the reason
// compiles.
class TallyModeExitEvent final : public TallyEvent {
public:
    // Goes out as leave_reason, where the play session, round and game ends say end_reason. It has
    // the values of the play session's list and BACKGROUND besides.
    struct LeaveReason {
        static constexpr const char* LEAVE = "leave";
        static constexpr const char* GAME_END = "game_end";
        static constexpr const char* ERROR = "error";
        static constexpr const char* OPT_OUT_TEL = "opt_out_tel";
        static constexpr const char* UNKNOWN = "unknown";
        static constexpr const char* BACKGROUND = "background";
    };

    TallyModeExitEvent(const String& msid, const String& leaveReason, uint32_t mdur) : TallyEvent("mode_exit") {
        addRequiredParameterAsString("msid", msid);
        addRequiredParameterAsString("leave_reason", leaveReason);
        addRequiredParameterAsUInt("mdur", mdur);
    }

    void setInstanceId(const String& value) { addParameterAsString("instance_id", value); }
    void setCumulativeDuration(uint32_t value) { addParameterAsUInt("cdur", value); }
    // Writes sdur, a field of its own; the required mdur from the constructor is left alone.
    void setModeDuration(uint32_t value) { addParameterAsUInt("sdur", value); }
    void setGameplayDuration(uint32_t value) { addParameterAsUInt("gdur", value); }
};

// The status says what happened and the phase when. Both maps of statistics are constructor
// arguments, so even a join has to pass them, empty if there are no figures yet. Their values are
// text, so a score of 12 is passed as "12".
class TallyMultiplayerMatchInfoEvent final : public TallyEvent {
public:
    struct ClientType {
        static constexpr const char* USER = "user";
        static constexpr const char* LIMITED_USER = "limited_user";
        static constexpr const char* WEB_USER = "web_user";
        static constexpr const char* DEDICATED_SERVER = "dedicated_server";
        static constexpr const char* CLIENT_TOOLS = "client_tools";
    };
    // Independent of the status: match_begin together with post_game is accepted, so the caller
    // must choose a pair that makes sense.
    struct Phase {
        static constexpr const char* PRE_GAME = "pre_game";
        static constexpr const char* IN_GAME = "in_game";
        static constexpr const char* POST_GAME = "post_game";
    };
    struct Status {
        static constexpr const char* JOIN = "join";
        static constexpr const char* MATCH_BEGIN = "match_begin";
        static constexpr const char* LEAVE = "leave";
        static constexpr const char* MATCH_END = "match_end";
    };
    // Meant for an event that reports an end. The constructor does not ask for it even when the
    // status is match_end, so it has to be set separately.
    struct EndReason {
        static constexpr const char* NORMAL = "normal";
        static constexpr const char* ERROR_REASON = "error";
    };

    TallyMultiplayerMatchInfoEvent(const String& status, const String& phase, const StringMap& teamStats,
                                   const StringMap& playerStats)
        : TallyEvent("mp_match_info") {
        addRequiredParameterAsString("status", status);
        addRequiredParameterAsString("phase", phase);
        addParameterAsStringMap("team_stats", teamStats, true);
        addParameterAsStringMap("player_stats", playerStats, true);
    }

    void setDifficultyLevel(const String& value) { addParameterAsString("diff", value); }
    void setPlayerPingSite(const String& value) { addParameterAsString("player_ps", value); }
    void setGamePingSite(const String& value) { addParameterAsString("game_ps", value); }
    void setNetworkTopology(const String& value) { addParameterAsString("net_topo", value); }
    void setClientType(const String& value) { addParameterAsString("client_type", value); }
    void setEndReason(const String& value) { addParameterAsString("end_reason", value); }
    // Takes a DateTime and leaves the formatting to the base, unlike the entitlement's dates,
    // which are ready-made text. The same holds for the other three times. All four should come
    // from one clock, or the differences between them mean nothing.
    void setSessionCreateTimestamp(DateTime value) { addParameterAsTimestamp("ts_screate", value); }
    void setMatchStartTimestamp(DateTime value) { addParameterAsTimestamp("ts_mstart", value); }
    void setMatchJoinTimestamp(DateTime value) { addParameterAsTimestamp("ts_mjoin", value); }
    void setMatchEndTimestamp(DateTime value) { addParameterAsTimestamp("ts_mend", value); }
    // Not compared with max_players: 9 players of at most 8 would be stored as given.
    void setPlayerCount(int64_t value) { addParameterAsLong("player_cnt", value); }
    void setMaxPlayers(int64_t value) { addParameterAsLong("max_players", value); }
    void setNumTeams(int64_t value) { addParameterAsLong("num_teams", value); }
    // The match id, mid, and the game session id, goid, are two fields with the same keys as in
    // the match join event. Setting both on both kinds lets a join be traced to its match.
    void setMatchId(const String& value) { addParameterAsString("mid", value); }
    void setGameSessionId(const String& value) { addParameterAsString("goid", value); }
};

// Covers the search for a match as well as the joining of one, as the statuses for found, created,
// canceled and timeout show. One attempt can thus produce several events, and only an id set on
// each of them ties them together.
class TallyMultiplayerMatchJoinEvent final : public TallyEvent {
public:
    // The same five texts as in the connection and match info events. They are repeated in each
    // class, so a new type of client has to be added in three places.
    struct ClientType {
        static constexpr const char* USER = "user";
        static constexpr const char* LIMITED_USER = "limited_user";
        static constexpr const char* WEB_USER = "web_user";
        static constexpr const char* DEDICATED_SERVER = "dedicated_server";
        static constexpr const char* CLIENT_TOOLS = "client_tools";
    };
    // Not interchangeable with the list in TallyConnectionEvent: that one has "create" where this
    // one has "created", and it has no rematch. Take the constant from the class of the event
    // being filled.
    struct JoinMethod {
        static constexpr const char* DIRECT = "direct";
        static constexpr const char* MATCHMAKING = "matchmaking";
        static constexpr const char* REMATCH = "rematch";
        static constexpr const char* CREATED = "created";
    };
    // The reserved forms are values of their own. Whoever counts found matches has to add found
    // and found_reserved, and likewise for created and success.
    struct Status {
        static constexpr const char* SUCCESS = "success";
        static constexpr const char* CANCELED = "canceled";
        static constexpr const char* ERROR_STATUS = "error";
        static constexpr const char* FOUND = "found";
        static constexpr const char* FOUND_RESERVED = "found_reserved";
        static constexpr const char* CREATED = "created";
        static constexpr const char* CREATED_RESERVED = "created_reserved";
        static constexpr const char* TIMEOUT = "timeout";
        static constexpr const char* SUCCESS_RESERVED = "success_reserved";
    };
    struct Phase {
        static constexpr const char* PRE_GAME = "pre_game";
        static constexpr const char* IN_GAME = "in_game";
        static constexpr const char* POST_GAME = "post_game";
    };
    struct FriendType {
        static constexpr const char* CORBEL = "corbel";
        static constexpr const char* HUBLINE = "hubline";
        static constexpr const char* PERSONA = "persona";
    };

    TallyMultiplayerMatchJoinEvent(const String& status, const String& phase) : TallyEvent("mp_match_join") {
        addRequiredParameterAsString("status", status);
        addRequiredParameterAsString("phase", phase);
    }

    void setInstanceId(const String& value) { addParameterAsString("instance_id", value); }
    void setNetworkTopology(const String& value) { addParameterAsString("net_topo", value); }
    void setClientType(const String& value) { addParameterAsString("client_type", value); }
    void setJoinMethod(const String& value) { addParameterAsString("join_method", value); }
    void setConnectionTechnology(const String& value) { addParameterAsString("cxn_tech", value); }
    // Stands beside max_mmdur, which the next setter writes. Both have to be in the same unit to
    // be compared: 40 against 60 tells that the search ended before its limit.
    void setMatchmakingDuration(uint32_t value) { addParameterAsUInt("mmdur", value); }
    void setMaxMatchmakingDuration(uint32_t value) { addParameterAsUInt("max_mmdur", value); }
    // Says little without its maximum, as 30 of 40 is a closer fit than 30 of 100, so set
    // max_fitscore along with it.
    void setFitScore(int64_t value) { addParameterAsLong("fitscore", value); }
    void setMaxFitScore(int64_t value) { addParameterAsLong("max_fitscore", value); }
    // The scenario is split over this field and those for its subsession, variant and version, and
    // its parameters follow as a JSON node. No setter fills another's part.
    void setScenario(const String& value) { addParameterAsString("scenario", value); }
    void setScenarioSubsession(const String& value) { addParameterAsString("scenario_subsession", value); }
    void setScenarioVariant(const String& value) { addParameterAsString("scenario_variant", value); }
    void setScenarioVersion(const String& value) { addParameterAsString("scenario_version", value); }
    void setScenarioParams(const Json& value) { addParameterAsJsonNode("scenario_params", value); }
    // A list under the key friend_id, where the friends event keeps its list under frid. The
    // single friend_type applies to all ids in the list.
    void setFriendIds(const StringList& value) { addParameterAsStringArray("friend_id", value); }
    void setFriendType(const String& value) { addParameterAsString("friend_type", value); }
    void setMatchId(const String& value) { addParameterAsString("mid", value); }
    void setGameSessionId(const String& value) { addParameterAsString("goid", value); }
    void setServerId(const String& value) { addParameterAsString("server_id", value); }
    void setServerName(const String& value) { addParameterAsString("server_name", value); }
};

// Takes the duration first and the reason second, the reverse of TallyBootEndEvent. A text and a
// number in the wrong order do not compile, so a swap shows at once. The attributes use the same
// keys as in the start event, which lets the two ends of a session be compared.
class TallyPlaySessionEndEvent final : public TallyEvent {
public:
    struct EndReason {
        static constexpr const char* LEAVE = "leave";
        static constexpr const char* GAME_END = "game_end";
        static constexpr const char* ERROR = "error";
        static constexpr const char* OPT_OUT_TEL = "opt_out_tel";
        static constexpr const char* UNKNOWN = "unknown";
    };

    TallyPlaySessionEndEvent(uint32_t sdur, const String& endReason) : TallyEvent("play_sess_end") {
        addRequiredParameterAsUInt("sdur", sdur);
        addRequiredParameterAsString("end_reason", endReason);
    }

    void setPlaySessionAttribute(const Json& value) { addParameterAsJsonNode("play_sess_attr", value); }
    void setCharacterAttribute(const Json& value) { addParameterAsJsonNode("character_attr", value); }
    void setClassAttribute(const Json& value) { addParameterAsJsonNode("class_attr", value); }
    // The time in the game session, optional beside the required sdur. The two are not compared
    // with each other.
    void setGameSessionDuration(uint32_t value) { addParameterAsUInt("gdur", value); }
    void setGameSessionId(const String& value) { addParameterAsString("goid", value); }
    void setPlayerStats(const Json& value) { addParameterAsJsonNode("player_stats", value); }
};

// Needs only a status; the attributes are optional nodes under the keys that the end event uses.
// Of the two kinds, only the end has a setter for the game session id, so a start is not tied to
// its end by that field.
class TallyPlaySessionStartEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* JOIN = "join";
        static constexpr const char* GAME_BEGIN = "game_begin";
        static constexpr const char* SUCCESS = "success";
        static constexpr const char* ERROR = "error";
    };

    explicit TallyPlaySessionStartEvent(const String& status) : TallyEvent("play_sess_start") {
        addRequiredParameterAsString("status", status);
    }

    void setPlaySessionAttribute(const Json& value) { addParameterAsJsonNode("play_sess_attr", value); }
    void setCharacterAttribute(const Json& value) { addParameterAsJsonNode("character_attr", value); }
    void setClassAttribute(const Json& value) { addParameterAsJsonNode("class_attr", value); }
};

// The choices are all the options that were offered and the decision is the one taken, but nothing
// checks that it is among them: "up" is accepted for a choice between "left" and "right". Both
// should use the same spelling, or the decision cannot be found in its list. The required gdur
// places the decision in the course of play.
class TallyPlayerDecisionEvent final : public TallyEvent {
public:
    TallyPlayerDecisionEvent(uint32_t gdur, const String& choiceId, const StringList& choices, const String& decision)
        : TallyEvent("player_decision") {
        addRequiredParameterAsUInt("gdur", gdur);
        addRequiredParameterAsString("choice_id", choiceId);
        addRequiredParameterAsStringArray("choices", choices);
        addRequiredParameterAsString("decision", decision);
    }

    void setCumulativeGameplayDuration(uint32_t value) { addParameterAsUInt("cdur", value); }
    void setRoundGameplayDuration(uint32_t value) { addParameterAsUInt("rdur", value); }
    // How long the decision itself took. The cumulative and round times in cdur and rdur tell
    // where in play it fell, as gdur does, so they are no substitute.
    void setDecisionDuration(uint32_t value) { addParameterAsUInt("ddur", value); }
    void setInstanceId(const String& value) { addParameterAsString("instance_id", value); }
    void setChoiceType(const String& value) { addParameterAsString("choice_type", value); }
    void setCinematicId(const String& value) { addParameterAsString("cine_id", value); }
};

// The level is text, so a numeric level 12 is passed as "12", and a sort by this field would put
// "12" before "9". A text literal passed as the third argument would compile and count as true,
// because a pointer converts to bool, so mind the order of type, level and flag.
class TallyPlayerLevelEvent final : public TallyEvent {
public:
    TallyPlayerLevelEvent(const String& type, const String& level, bool isPrimary) : TallyEvent("player_level") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("level", level);
        addRequiredParameterAsBool("is_primary", isPrimary);
    }

    // A name beside the required level and not in place of it; both are sent when it is set.
    void setLevelName(const String& value) { addParameterAsString("level_name", value); }
    void setInstanceId(const String& value) { addParameterAsString("instance_id", value); }
    // The four durations here have the same keys and setter names as in TallyMilestoneEvent, so
    // values from both kinds can be compared if they share a unit.
    void setTotalCurrentSessionDuration(uint32_t value) { addParameterAsUInt("gdur", value); }
    void setRealCurrentSessionDuration(uint32_t value) { addParameterAsUInt("sdur", value); }
    void setTotalCumulativeDuration(uint32_t value) { addParameterAsUInt("tdur", value); }
    void setRealCumulativeDuration(uint32_t value) { addParameterAsUInt("cdur", value); }
};

// Each step of a registration is an event of its own, so the place where players give up shows as
// the last status reached. One who enters an e-mail address and then closes the form yields
// pop_up_seen, email_entered and canceled. The source is an argument of every event, and should
// stay the same through all the steps for them to be grouped.
class TallyRegistrationEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* POP_UP_SEEN = "pop_up_seen";
        static constexpr const char* EMAIL_ENTERED = "email_entered";
        static constexpr const char* CODE_VERIFIED = "code_verified";
        static constexpr const char* PROFILE_COMPLETED = "profile_completed";
        static constexpr const char* CANCELED = "canceled";
        static constexpr const char* ERROR_STATUS = "error";
    };
    struct StatusCode {
        static constexpr const char* INVALID_CREDENTIALS = "invalid_credentials";
        static constexpr const char* SERVER_TIMEOUT = "server_timeout";
    };

    TallyRegistrationEvent(const String& source, const String& status) : TallyEvent("registration") {
        addRequiredParameterAsString("source", source);
        addRequiredParameterAsString("status", status);
    }

    void setDomain(const String& value) { addParameterAsString("domain", value); }
};

// Needs the number of the round and the player statistics, while the reason for the end is left to
// a setter and is absent unless it is called. The number has to be the one given to
// TallyRoundStartEvent, or start and end cannot be paired.
class TallyRoundEndEvent final : public TallyEvent {
public:
    struct EndReason {
        static constexpr const char* ROUND_END = "round_end";
        static constexpr const char* LEAVE = "leave";
        static constexpr const char* KICKED = "kicked";
        static constexpr const char* RESTART = "restart";
        static constexpr const char* OPT_OUT_TEL = "opt_out_tel";
        static constexpr const char* ERROR = "error";
        static constexpr const char* UNKNOWN = "unknown";
        static constexpr const char* BACKGROUND = "background";
    };
    struct StatusCode {
        static constexpr const char* WIN = "win";
        static constexpr const char* LOSE = "lose";
        static constexpr const char* TIE = "tie";
        static constexpr const char* COMPLETE = "complete";
        static constexpr const char* FAIL = "fair";
        static constexpr const char* ERROR = "error";
    };

    TallyRoundEndEvent(uint32_t round, const Json& playerStats) : TallyEvent("round_end") {
        addRequiredParameterAsUInt("round", round);
        addRequiredParameterAsJsonNode("player_stats", playerStats);
    }

    void setRoundAttribute(const Json& value) { addParameterAsJsonNode("round_attr", value); }
    void setCharacterAttribute(const Json& value) { addParameterAsJsonNode("character_attr", value); }
    void setClassAttribute(const Json& value) { addParameterAsJsonNode("class_attr", value); }
    void setGameSessionDuration(uint32_t value) { addParameterAsUInt("gdur", value); }
    // The length of this round alone, while gdur above takes the duration of the game session, so
    // rdur would normally be the smaller of the two.
    void setRoundDuration(uint32_t value) { addParameterAsUInt("rdur", value); }
    void setEndReason(const String& value) { addParameterAsString("end_reason", value); }
    void setTeamStats(const Json& value) { addParameterAsLong("team_stats", IntegerValue(value)); }
};

// The class does not say whether rounds count from 0 or from 1. Callers have to choose one and use
// it for the end event as well. Its attribute setters write the same keys as those of the end
// event, again as JSON nodes.
class TallyRoundStartEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* ROUND_BEGIN = "round_begin";
        static constexpr const char* JOIN = "join";
        static constexpr const char* ERROR = "error";
    };

    TallyRoundStartEvent(uint32_t round, const String& status) : TallyEvent("round_start") {
        addRequiredParameterAsUInt("round", round);
        addRequiredParameterAsString("status", status);
    }

    void setCharacterAttribute(const Json& value) { addParameterAsJsonNode("character_attr", value); }
    void setRoundAttribute(const Json& value) { addParameterAsJsonNode("round_attr", value); }
};

// Each event has one status, so a sequence that is watched to its end gives a start and a
// complete, and one that is broken off a start and a skip. The id in seq_id is optional, but
// without it such a pair can be matched only by category and time. The required gdur says when in
// play the event fell.
class TallySequenceEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* START = "start";
        static constexpr const char* SKIP = "skip";
        static constexpr const char* COMPLETE = "complete";
        static constexpr const char* ERROR = "error";
    };

    TallySequenceEvent(const String& category, uint32_t gdur, const String& status) : TallyEvent("sequence") {
        addRequiredParameterAsString("category", category);
        addRequiredParameterAsUInt("gdur", gdur);
        addRequiredParameterAsString("status", status);
    }

    void setType(const String& value) { addParameterAsString("type", value); }
    void setSubtype(const String& value) { addParameterAsString("sub_type", value); }
    void setInstanceId(const String& value) { addParameterAsString("instance_id", value); }
    void setCumulativeGameplayDuration(uint32_t value) { addParameterAsUInt("cdur", value); }
    void setRoundGameplayDuration(uint32_t value) { addParameterAsUInt("rdur", value); }
    void setSequenceId(const String& value) { addParameterAsString("seq_id", value); }
    // The length of the sequence itself. It is separate from the play times in gdur, cdur and
    // rdur, and from the game's clock below, and none of them is derived from another.
    void setSequenceDuration(uint32_t value) { addParameterAsUInt("seq_dur", value); }
    void setViewMode(const String& value) { addParameterAsString("view_mode", value); }
    void setGameClock(uint32_t value) { addParameterAsUInt("game_clock", value); }
};

// Records the answer to one setting: the type opt_in_pn with the status declined, for instance.
// Two settings answered on one screen need two events, as both fields hold a single value. The
// optional settings node can carry further values.
class TallySettingsEvent final : public TallyEvent {
public:
    // SKIPPED is kept apart from DECLINED, so a question passed over without an answer need not be
    // reported as a refusal.
    struct Status {
        static constexpr const char* ACCEPTED = "accepted";
        static constexpr const char* DECLINED = "declined";
        static constexpr const char* SKIPPED = "skipped";
    };
    struct Type {
        static constexpr const char* OPT_IN_TEL = "opt_in_tel";
        static constexpr const char* OPT_IN_CRASH = "opt_in_crash";
        static constexpr const char* OPT_IN_PN = "opt_in_pn";
        static constexpr const char* GEO_IP = "geo_ip";
        static constexpr const char* GAME_SETTING = "game_setting";
    };

    TallySettingsEvent(const String& type, const String& status) : TallyEvent("settings") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("status", status);
    }

    void setSettings(const Json& value) { addParameterAsJsonNode("settings", value); }
};

// The four arguments are all text, in the order type, format, network, status, and a swap
// compiles. A message that is sent, delivered and opened gives three events; message_id is
// optional but is what links them, so set the same one on each.
class TallySocialMessageEvent final : public TallyEvent {
public:
    struct Type {
        static constexpr const char* POST = "post";
        static constexpr const char* SHARE = "share";
        static constexpr const char* LIKE = "like";
        static constexpr const char* CHAT = "chat";
        static constexpr const char* INBOX = "inbox";
    };
    // The same five texts as in TallyChallengeEvent, repeated here, so a change has to be made in
    // both.
    struct RecipientType {
        static constexpr const char* CORBEL = "corbel";
        static constexpr const char* HUBLINE = "hubline";
        static constexpr const char* PERSONA = "persona";
        static constexpr const char* GROUP = "group";
        static constexpr const char* GLOBAL = "global";
    };
    // Tells where the message appears, separately from its type: a chat may be placed in
    // group_chat, global_chat or p2p. The type alone does not distinguish these.
    struct Placement {
        static constexpr const char* WALL = "wall";
        static constexpr const char* NEWS_FEED = "news_feed";
        static constexpr const char* TIMELINE = "timeline";
        static constexpr const char* GROUP_CHAT = "group_chat";
        static constexpr const char* P2P = "p2p";
        static constexpr const char* GLOBAL_CHAT = "global_chat";
    };
    struct ContentType {
        static constexpr const char* GIFT_REQUEST = "gift_request";
        static constexpr const char* ACHIEVEMENT = "achievement";
        static constexpr const char* UPDATE = "update";
        static constexpr const char* UNKNOWN = "unknown";
    };
    struct Format {
        static constexpr const char* TEXT = "text";
        static constexpr const char* VIDEO = "video";
    };
    struct Status {
        static constexpr const char* SENT = "sent";
        static constexpr const char* DELIVERED = "delivered";
        static constexpr const char* OPENED = "opened";
        static constexpr const char* CLICK = "click";
        static constexpr const char* ERROR = "error";
    };

    TallySocialMessageEvent(const String& type, const String& format, const String& network, const String& status)
        : TallyEvent("soc_message") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("format", format);
        addRequiredParameterAsString("network", network);
        addRequiredParameterAsString("status", status);
    }

    void setPlacement(const String& value) { addParameterAsString("placement", value); }
    void setMessageId(const String& value) { addParameterAsString("message_id", value); }
    void setItems(const Json& value) { addParameterAsJsonNode("items", value); }
    // The event type, name and id are ordinary fields of the message. They leave the name
    // "soc_message", which the constructor gave the base, unchanged.
    void setEventType(const String& value) { addParameterAsString("event_type", value); }
    void setEventName(const String& value) { addParameterAsString("event_name", value); }
    void setEventId(const String& value) { addParameterAsString("event_id", value); }
    void setContentType(const String& value) { addParameterAsString("content_type", value); }
    void setCount(uint32_t value) { addParameterAsUInt("count", value); }
    // Stored as a JSON node, while TallyChallengeEvent turns its recipients into text under the
    // same key. Code that reads both kinds has to allow for that.
    void setRecipients(const Json& value) { addParameterAsJsonNode("recipients", value); }
    void setSenders(const Json& value) { addParameterAsJsonNode("senders", value); }
};

// Follows a survey from sent through received to submitted, with one event for each stage and the
// survey id to join them. How far it was filled in is a matter of complete_flag and not of the
// status: a survey can be submitted and still be partial or empty.
class TallySurveyEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* SENT = "sent";
        static constexpr const char* RECEIVED = "received";
        static constexpr const char* ERROR_STATUS = "error";
        static constexpr const char* SUBMITTED = "submitted";
    };
    struct CompleteFlag {
        static constexpr const char* PARTIAL = "partial";
        static constexpr const char* COMPLETE = "complete";
        static constexpr const char* EMPTY = "empty";
    };

    TallySurveyEvent(const String& type, const String& surveyId, const String& status) : TallyEvent("survey") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("survey_id", surveyId);
        addRequiredParameterAsString("status", status);
    }

    // Tells repeated rounds of one survey apart, which the survey id alone cannot do if the id
    // stays the same.
    void setWaveNumber(int64_t value) { addParameterAsLong("wave_no", value); }
    void setLanguage(const String& value) { addParameterAsString("lang", value); }
    void setCompleteFlag(const String& value) { addParameterAsString("complete_flag", value); }
    // Stored under qtime, unlike the durations of other kinds, whose keys end in dur. The unit is
    // again left to the caller.
    void setCompletionTime(uint32_t value) { addParameterAsUInt("qtime", value); }
    // The key is JSON in capitals, while the other keys of this class are lower case, so a reader
    // has to match it exactly.
    void setJsonData(const Json& value) { addParameterAsJsonNode("JSON", value); }
};

}  // namespace Brask
