// The JSON form of the records: exact round trips, declaration order, defaults for missing keys,
// unknown keys ignored, null for absent values, and failed reads that change nothing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "model/core_controller.h"
#include "model/device.h"
#include "model/enums.h"
#include "model/score_controller.h"

namespace durak {
namespace {

// Collects the names in the order the document yields them, so comparing the result checks order
// as well as spelling. This works because the document keeps insertion order; a type that sorts
// its keys would fail the order test.
std::vector<std::string> Keys(const json::Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items())
    keys.push_back(item.key());
  return keys;
}

// A game in the middle of a round, with every kind of field holding a non-default value.
GameState MidGame() {
  CoreController core;
  // The fixed seed makes the random source repeatable, so a failure in a test that uses this state
  // can be reproduced.
  core.SetRandom(std::make_unique<SeededRandom>(7));
  GameSettings& settings = core.gameState.gameSettings;
  settings.indexmaxplayers = 1;
  settings.trumpcount = PlayerTrumpCount::Hide;
  settings.reverce = true;
  settings.onlyfriends = true;
  // The steps build on each other: players and deck first, then hands, then trump, then the first
  // turn and the turn types. The throw below needs both a current player and cards in that
  // player's hand.
  core.playersController.PreparePlayers();
  core.cardsController.PrepareDeck();
  core.cardsController.PrepareCardsPlayers();
  core.cardsController.GiveCardsToAll(settings.maxcardsdistribution);
  core.cardsController.SetTrump();
  core.playersController.FirstTurnOnCards();
  core.playersController.SetTurntypeFirstPlayers();
  // The result is dereferenced without a check, so this must stay after the steps that choose who
  // starts.
  Player& attacker = *core.playersController.GetCurrentlyTurnPlayer();
  // Throws the first card of the attacker's own hand. Calling front needs a hand that is not
  // empty, which the deal above provides.
  core.cardsController.SetThrowCardsByTurnType(
      attacker,
      {core.gameState.cardsonfield.Hand(attacker.dataplayer.playerindex)->cardslist.front()});
  // Leaves the field with two lines, the number the round trip test asserts, so that a list with
  // more than one element is covered.
  core.gameState.cardsonfield.AddFieldlistLine();
  core.gameState.cardsonfield.beatoff.flag = 1;

  // Works on a copy, since the controller is destroyed on return. The edits below fill in values
  // that the deal does not supply.
  GameState state = core.gameState;
  Player& first = state.players.playerslist[0];
  // Cyrillic letters, quotes, a backslash and a line break together exercise both UTF-8 and the
  // escaping of JSON strings.
  first.dataplayer.playername = "Аня \"quoted\" \\ \n";
  first.datagamescore.date = "2024/02/29 23:59:58";
  first.netdatalogin.error = "wrongpass";
  first.netparameters.friendslistindex = {3, 14, 15};
  first.netparameters.likerslistindex = {-2};
  // This reference points into datalist, so no further row may be added while it is in use.
  DataTopScore::Data& row = first.datatopscore.datalist.emplace_back();
  row.field = 1;
  row.exp = 42;
  row.elo = 1234.5f;
  // 0.1 has no exact binary form, unlike 1234.5 above. It comes back equal only if the writer
  // gives enough digits to identify the float.
  row.rating = 0.1f;
  row.date = "2023/01/02 03:04:05";
  state.gameTurn.netindex = "game-17";
  state.gameTurn.gameMessage.text = "Привет";
  state.gameTurn.gameHistory.outindexorder = {2};
  state.gameTurn.gameFinishStatus.finishgame = 1;
  return state;
}

// Reads into a default-made value, so a field that is not written or not read keeps its default
// and shows up as a difference in the caller's comparison. That is why MidGame avoids defaults.
template <class T> T ReadBack(const T& value) {
  T back{};
  EXPECT_TRUE(json::FromText(json::ToText(value), back));
  return back;
}

TEST(JsonTest, GameStateRoundTripIsExact) {
  const GameState state = MidGame();
  ASSERT_TRUE(state.cardsonfield.trump.has_value());
  ASSERT_EQ(state.cardsonfield.fieldlist.size(), 2u);
  EXPECT_EQ(ReadBack(state), state);
  // The same text again: writing is deterministic.
  EXPECT_EQ(json::ToText(ReadBack(state)), json::ToText(state));
  // Before the first deal the trump cards are absent, and stay absent.
  const GameState fresh;
  EXPECT_EQ(ReadBack(fresh), fresh);
  EXPECT_FALSE(ReadBack(fresh).cardsonfield.trump.has_value());
}

TEST(JsonTest, DeviceRecordsRoundTrip) {
  ConfigSystem config;
  config.sfx = true;
  config.robotistopscore = false;
  config.playernames = {"№1", "№2"};
  config.password = "p@ss";
  config.selectface = 2;
  EXPECT_EQ(ReadBack(config), config);
  EXPECT_EQ(ReadBack(GameShop{12}), GameShop{12});
  EXPECT_EQ(ReadBack(GameBonus{3}), GameBonus{3});
  ScoreController::BestPlayers best;
  best.title = "top";
  best.players = MidGame().players.playerslist;
  EXPECT_EQ(ReadBack(best), best);
}

// Checks the complete key list at several levels, so adding, renaming or moving a field in one of
// these records fails here until the expected list is changed as well.
TEST(JsonTest, FieldsAreWrittenInDeclarationOrder) {
  const json::Json doc = json::ToJson(MidGame());
  EXPECT_EQ(Keys(doc),
            (std::vector<std::string>{"players", "cardsonfield", "gameSettings", "gameTurn"}));
  EXPECT_EQ(Keys(doc["players"]), std::vector<std::string>{"playerslist"});
  EXPECT_EQ(Keys(doc["players"]["playerslist"][0]),
            (std::vector<std::string>{"dataplayer", "datagamescore", "datatopscore", "netdatalogin",
                                      "netparameters"}));
  EXPECT_EQ(Keys(doc["players"]["playerslist"][0]["datagamescore"]),
            (std::vector<std::string>{"date", "score", "subscore", "turntype", "turnevent",
                                      "resultat", "epaulettesL", "epaulettesR"}));
  EXPECT_EQ(
      Keys(doc["players"]["playerslist"][0]["datatopscore"]["datalist"][0]),
      (std::vector<std::string>{"lang", "field", "exp", "win", "lose", "elo", "rating", "date"}));
  EXPECT_EQ(Keys(doc["players"]["playerslist"][0]["netdatalogin"]),
            (std::vector<std::string>{"error", "gametoken", "regtoken", "netindex", "status"}));
  EXPECT_EQ(Keys(doc["cardsonfield"]),
            (std::vector<std::string>{"throwline", "coverline", "deck", "fieldlist", "beatoff",
                                      "cardshandlist", "trump", "secondtrump"}));
  EXPECT_EQ(Keys(doc["cardsonfield"]["deck"]), (std::vector<std::string>{"flag", "cardslist"}));
  EXPECT_EQ(Keys(doc["cardsonfield"]["deck"]["cardslist"][0]),
            (std::vector<std::string>{"cardindex", "rank", "suit", "price"}));
  // Static tables and derived values are not part of the record.
  EXPECT_EQ(Keys(doc["gameSettings"]),
            (std::vector<std::string>{"version", "onlyfriends", "indexgametype", "indexlanguage",
                                      "indexlevelbot", "indexmaxplayers", "indexmaxcardsindeck",
                                      "indextimerstarted", "maxscore", "maxcardsinhand",
                                      "maxcardsdistribution", "maxrubber", "reverce", "throwall",
                                      "trumpcount", "robotplay", "indexgamename"}));
  EXPECT_EQ(Keys(doc["gameTurn"]),
            (std::vector<std::string>{
                "netindex", "playerturnindex", "playerlastturnindex", "playerfirstturnindex",
                "playerinfoolindex", "rubber", "gameturnindex", "gameturnevent", "timestreamsecond",
                "datetimestart", "gameMessage", "gameHistory", "gameFinishStatus", "fairdeal"}));
  // Compares the whole text, which also fixes the compact form: no spaces, and numbers without
  // quotes.
  EXPECT_EQ(json::ToText(Card::Make(6, 0)), R"({"cardindex":4,"rank":6,"suit":0,"price":0})");
}

TEST(JsonTest, AbsentValuesAreNull) {
  const json::Json doc = json::ToJson(GameState{});
  EXPECT_TRUE(doc["cardsonfield"]["trump"].is_null());
  EXPECT_TRUE(doc["cardsonfield"]["secondtrump"].is_null());
  // An absent text is written as null and not as "", so the two remain distinguishable after
  // reading.
  EXPECT_TRUE(doc["gameTurn"]["netindex"].is_null());
  EXPECT_TRUE(doc["gameTurn"]["datetimestart"].is_null());
  EXPECT_TRUE(json::ToJson(NetDataLogin{})["error"].is_null());
  // A blank card is a card, not an absent one.
  CardsOnField field;
  field.trump = Card::Blank();
  EXPECT_EQ(json::ToJson(field)["trump"]["suit"], -1);
}

TEST(JsonTest, MissingKeysReadAsDefaultsAndUnknownKeysAreIgnored) {
  GameSettings settings;
  // Set beforehand to show that a read replaces the whole record. The text has no maxscore, so the
  // 5 must give way to the default instead of surviving.
  settings.maxscore = 5;
  ASSERT_TRUE(json::FromText(R"({"version":3,"bogus":{"x":[1]},"MaxPlayers":9})", settings));
  GameSettings expected;
  expected.version = 3;
  EXPECT_EQ(settings, expected);

  // The same rule on a card: only the rank is given, so the card becomes rank 9 with index and
  // suit at -1, and nothing of the earlier 10 remains.
  Card card = Card::Make(10, 2);
  ASSERT_TRUE(json::FromText(R"({"rank":9})", card));
  EXPECT_EQ(card.rank, 9);
  EXPECT_EQ(card.cardindex, -1);
  EXPECT_EQ(card.suit, -1);

  GameState state = MidGame();
  // Defaults apply at each level. The deck is present but has no keys and becomes empty, while
  // players and gameTurn are missing altogether and lose what MidGame put there.
  ASSERT_TRUE(json::FromText(R"({"cardsonfield":{"trump":null,"deck":{}}})", state));
  EXPECT_FALSE(state.cardsonfield.trump.has_value());
  EXPECT_TRUE(state.cardsonfield.deck.Empty());
  EXPECT_TRUE(state.players.playerslist.empty());
  EXPECT_EQ(state.gameTurn.playerinfoolindex, -1);
}

TEST(JsonTest, FailedReadLeavesTheTargetUnchanged) {
  // The cases move from broken syntax to a wrong outermost type, then to a wrong field type and to
  // numbers that do not fit. 3000000000 exceeds the int32_t maximum of 2147483647. The last number
  // is 2 to the power 64 minus 1, which a careless narrowing would turn into -1 and accept.
  for (const char* text : {
           "",
           "not json",
           "{",
           R"({"version":3,})",
           "[]",
           "null",
           "3",
           R"("text")",
           R"({"version":"3"})",
           R"({"version":null})",
           R"({"version":true})",
           R"({"reverce":1})",
           R"({"maxscore":1.5})",
           R"({"maxscore":3000000000})",
           R"({"maxscore":-3000000000})",
           R"({"maxscore":18446744073709551615})",
       }) {
    GameSettings settings;
    // Values that differ from both the defaults and the texts reveal a partial write: a reset or a
    // version of 3 would fail the comparison.
    settings.version = 8;
    settings.reverce = true;
    const GameSettings before = settings;
    EXPECT_FALSE(json::FromText(text, settings)) << text;
    EXPECT_EQ(settings, before) << text;
  }
  // Here the fault sits deep inside the record, where a reader filling the target directly would
  // already have changed something. The largest float is about 3.4e38, so 1e39 and -4e38 are both
  // out of range, as is the long number written without an exponent. That last case is two raw
  // literals joined into one text.
  for (const char* text : {
           R"({"players":{"playerslist":{}}})",
           R"({"players":{"playerslist":[{"dataplayer":{"playername":7}}]}})",
           R"({"cardsonfield":{"deck":{"cardslist":[{"rank":"x"}]}}})",
           R"({"cardsonfield":{"fieldlist":[[]]}})",
           R"({"cardsonfield":{"trump":5}})",
           R"({"gameTurn":{"netindex":5}})",
           R"({"gameTurn":{"gameHistory":{"outindexorder":[1,"a"]}}})",
           R"({"players":{"playerslist":[{"datatopscore":{"datalist":[{"elo":"1"}]}}]}})",
           // Beyond float's range: read as infinity, it would be written back as null.
           R"({"players":{"playerslist":[{"datatopscore":{"datalist":[{"elo":1e39}]}}]}})",
           R"({"players":{"playerslist":[{"datatopscore":{"datalist":[{"rating":-4e38}]}}]}})",
           R"({"players":{"playerslist":[{"datatopscore":{"datalist":[{"elo":)"
           R"(1000000000000000000000000000000000000000}]}}]}})",
       }) {
    // The target starts with a full game, so there is data in each part that a failed read could
    // damage.
    GameState state = MidGame();
    const GameState before = state;
    EXPECT_FALSE(json::FromText(text, state)) << text;
    EXPECT_EQ(state, before) << text;
  }
}

} // namespace
} // namespace durak
