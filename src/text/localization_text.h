#pragma once
// The game's texts as Russian/English pairs. Language 0 is Russian, 1 English.

#include <array>
#include <cstdint>
#include <string_view>

namespace durak {

struct TextPair {
  std::string_view ru;
  std::string_view en;
  std::string_view In(int32_t language) const { return language == 1 ? en : ru; }
};

namespace LocalizationText {

inline constexpr TextPair index23{"Игра закончена", "Game over"};
inline constexpr TextPair index23_1{"в игре", "in game"};
inline constexpr TextPair index50{"победа", "win"};
inline constexpr TextPair index50_1{"покинул", "left"};
inline constexpr TextPair index50_3{"завершил", "finished"};
inline constexpr TextPair index50_4{"в дураках", "in durak"};
inline constexpr TextPair index52{"ничья", "draw"};
inline constexpr TextPair index93{"Робот", "Robot"};

// The word for a ScoreResultat value; empty texts for any other value.
inline constexpr TextPair ResultLabel(int32_t resultat) {
  constexpr std::array<TextPair, 7> words = {
      index50, index50_4, index52, index50_1, index23, index23_1, index50_3,
  };
  return resultat >= 0 && resultat < static_cast<int32_t>(words.size()) ? words[resultat]
                                                                         : TextPair{};
}

} // namespace LocalizationText
} // namespace durak
