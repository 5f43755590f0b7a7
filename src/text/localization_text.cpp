/*
 * Finds a received chat text in the shared phrase table and returns it in the requested language,
 * and builds the unsupported-version message around a version string, each time as a new string.
 */
#include "text/localization_text.h"

namespace durak::LocalizationText {

std::string GetTranslate(std::string_view text, int32_t language) {
  for (const TextPair& phrase : chatphrases) {
    // Smileys are alike on both sides, so ":)" returns as itself.
    if (phrase.ru == text || phrase.en == text) return std::string(phrase.In(language));
  }
  return std::string(text);
}

std::string index42(std::string_view appVersion, int32_t language) {
  const TextPair before{"Эта ", "This "};
  const TextPair after{" версия не поддерживается! Обновите приложение.",
                       " version is not supported! Update the app."};
  std::string message(before.In(language));
  message += appVersion;
  message += after.In(language);
  return message;
}

} // namespace durak::LocalizationText
