// The device's language as the app reads it from the locale, for the very first start.

#include "app/app_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace durak::app {
namespace {

// Pins how a locale string becomes a language index: 0 when its language code is exactly "ru" in
// either case, whatever territory, encoding or modifier follows, and 1 for the rest. The second
// test checks which environment variable supplies that string.
TEST(DeviceLanguage, OnlyTheLocalesLanguageCodeCounts) {
  const std::pair<const char*, int32_t> locales[] = {
      {"ru", 0},          {"ru_RU.UTF-8", 0}, {"RU", 0},     {"ru_UA", 0},       {"ru@latin", 0},
      {"Ru_ru.koi8r", 0}, {"run", 1},         {"rus_RU", 1}, {"en_US.UTF-8", 1}, {"uk_UA", 1},
      {"C", 1},           {"POSIX", 1},       {"", 1},       {"r", 1},           {"_RU", 1},
  };
  for (const auto& [locale, language] : locales)
    EXPECT_EQ(LanguageOfLocale(locale), language) << '"' << locale << '"';
}

TEST(DeviceLanguage, TheFirstVariableThatIsSetDecides) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    int32_t language;
  };
  // An empty variable is passed over, in the order LC_ALL, LC_MESSAGES, LANG.
  const Case cases[] = {{"", "", "ru_RU.UTF-8", 0},
                        {"", "en_GB.UTF-8", "ru_RU.UTF-8", 1},
                        {"ru_RU.UTF-8", "en_GB.UTF-8", "", 0},
                        {"", "", "", 1}};
  for (const Case& c : cases) {
    // The final 1 makes setenv replace what the previous case left.
    setenv("LC_ALL", c.all, 1);
    setenv("LC_MESSAGES", c.messages, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(DeviceLanguage(), c.language) << c.all << "|" << c.messages << "|" << c.lang;
  }
}

} // namespace
} // namespace durak::app
