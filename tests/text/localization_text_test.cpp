// The text table: chat phrase translation, result words, the version message, and the entries
// whose bytes are easy to get wrong.

#include "text/localization_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

namespace durak {
namespace {

namespace LT = LocalizationText;

// The language codes the text functions below take. The tables in these tests pair 0 with Russian
// text and 1 with English, so swapping the two values would fail nearly every check.
constexpr int32_t kRu = 0;
constexpr int32_t kEn = 1;

TEST(GetTranslate, ShowsAReceivedPhraseInTheReadersLanguage) {
  struct Case {
    std::string_view received;
    int32_t language;
    std::string_view shown;
  };
  // The last row is text the game does know: ResultLabel gives "Game over" for result 4. It still
  // comes back in English for a Russian reader, because only chat phrases are translated, not the
  // whole text table.
  const Case cases[] = {
      {"Привет!", kEn, "Hello!"},
      {"Hello!", kRu, "Привет!"},
      {"Привет!", kRu, "Привет!"},
      {"Hello!", kEn, "Hello!"},
      {":)", kRu, ":)"},
      {":)", kEn, ":)"},
      {"Ок", kEn, "Ok"},
      {"I can not play", kRu, "Не могу играть"},
      // Exact and case-sensitive: anything else passes through as written.
      {"hello!", kRu, "hello!"},
      {"Hello! ", kRu, "Hello! "},
      {"Привет", kEn, "Привет"},
      {"", kEn, ""},
      {"Game over", kRu, "Game over"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LT::GetTranslate(c.received, c.language), c.shown)
        << c.received << " in language " << c.language;
  }
}

// This also requires every phrase to be unique within its language. If two rows shared an English
// text but had different Russian ones, a lookup could give only one answer and the other row would
// fail.
TEST(GetTranslate, EveryPhraseCrossesToTheOtherLanguage) {
  for (const TextPair& phrase : LT::MessageText()) {
    EXPECT_EQ(LT::GetTranslate(phrase.ru, kEn), phrase.en);
    EXPECT_EQ(LT::GetTranslate(phrase.en, kRu), phrase.ru);
  }
}

// Positions 10 and 12 are pinned as well as the ends, so a phrase inserted or moved in the middle
// is noticed. The loop runs to en.size() and reads ru at the same i, so it relies on both lists
// having the same length.
TEST(ChatPhrases, PickerListsThemInTableOrder) {
  const auto ru = LT::index100(kRu);
  const auto en = LT::index100(kEn);
  EXPECT_EQ(ru.front(), ":)");
  EXPECT_EQ(ru[10], "Я есть Грунт");
  EXPECT_EQ(en[10], "I am Groont");
  EXPECT_EQ(en[12], "Hello!");
  EXPECT_EQ(ru.back(), "Ок");
  EXPECT_EQ(en.back(), "Ok");
  // A phrase picked from the list is a phrase every device recognises.
  for (size_t i = 0; i < en.size(); ++i)
    EXPECT_EQ(LT::GetTranslate(en[i], kRu), ru[i]) << i;
}

// Results 0 to 6 have words. The neighbours 7 and -1 and the two extremes of the type must give
// empty text, which a plain array lookup without a range check would not do.
TEST(ResultLabel, NamesEveryResultAndNothingElse) {
  struct Case {
    int32_t resultat;
    std::string_view ru;
    std::string_view en;
  };
  const Case cases[] = {
      {0, "победа", "win"},
      {1, "в дураках", "fool"},
      {2, "ничья", "draw"},
      {3, "покинул", "left"},
      {4, "Игра закончена", "Game over"},
      {5, "в игре", "in game"},
      {6, "завершил", "finished"},
      {7, "", ""},
      {-1, "", ""},
      {INT32_MAX, "", ""},
      {INT32_MIN, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LT::ResultLabel(c.resultat, kRu), c.ru) << c.resultat;
    EXPECT_EQ(LT::ResultLabel(c.resultat, kEn), c.en) << c.resultat;
  }
}

// The version is inserted as text, so its length and number of parts are free: both "1.2" and
// "0.10.3" must appear unchanged.
TEST(Index42, BuildsTheMessageAroundTheVersion) {
  EXPECT_EQ(LT::index42("1.2", kEn), "This 1.2 version is not supported! Update the app.");
  EXPECT_EQ(LT::index42("1.2", kRu), "Эта 1.2 версия не поддерживается! Обновите приложение.");
  EXPECT_EQ(LT::index42("0.10.3", kEn), "This 0.10.3 version is not supported! Update the app.");
}

// The comparison is by bytes, so a Latin C would fail even though it looks the same. In UTF-8, D0
// A1 carries the bits 10000 and 100001, which join to 0x421.
TEST(Entries, KeepTheirExactBytes) {
  // The English "Complain..." begins with the Cyrillic capital Es, U+0421.
  EXPECT_EQ(LT::index55.en, "\xD0\xA1"
                            "omplain...");
  EXPECT_EQ(LT::index55.ru, "Жалоба...");
  // Three full stops, never an ellipsis character.
  EXPECT_EQ(LT::index21.en, "Waiting for players...");
  // These are exact matches, so a change of wording in the table has to be made here too.
  EXPECT_EQ(LT::index97_2.ru, "Счёт выхода");
  EXPECT_EQ(LT::index97_4.ru, "Общ.опыт");
  EXPECT_EQ(LT::index98_0.en, "Reverce or cover?");
  EXPECT_EQ(LT::index50_5.en, "Move under the durak");
}

TEST(Entries, HelpPagesKeepEveryLineBreak) {
  struct Case {
    const char* name;
    TextPair page;
    long breaks;
  };
  const Case cases[] = {
      {"index204", LT::index204, 16},
      {"index205", LT::index205, 16},
      {"index206", LT::index206, 10},
      {"index208", LT::index208, 16},
  };
  // Both languages of a page must have the same number of breaks, so one count serves the pair.
  for (const Case& c : cases) {
    for (const std::string_view text : {c.page.ru, c.page.en}) {
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.breaks) << c.name;
      EXPECT_EQ(text.find('\r'), std::string_view::npos) << c.name;
      EXPECT_NE(text.back(), '\n') << c.name;
    }
  }
  // The counts alone would miss a break that moved to another place, so these checks pin the text
  // on both sides of some breaks.
  EXPECT_TRUE(LT::index204.en.starts_with("How to register.\n\n- Enter your email (login).\n\n"));
  EXPECT_TRUE(LT::index204.ru.ends_with("\n\n- Коснитесь кнопки ВОЙТИ"));
  EXPECT_NE(LT::index208.en.find("...6-7-8-9-10-J-Q-K-A... .\nThe high card"),
            std::string_view::npos);
  EXPECT_NE(LT::index208.ru.find("...6-7-8-9-10-В-Д-К-Т... .\nСтаршая карта"),
            std::string_view::npos);
  EXPECT_TRUE(LT::index208.ru.ends_with("в конце игры.\n\nХорошей игры!"));
  EXPECT_TRUE(LT::index208.en.ends_with("of the game.\n\nGood game!"));
}

} // namespace
} // namespace durak
