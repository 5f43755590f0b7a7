#pragma once
// The game's enumerations. Records store them as 32-bit integers, so each lives in its own
// namespace as a plain enumeration that compares directly with those fields.

#include <cstdint>

namespace durak {

namespace PlayerTrumpCount {
enum Value : int32_t { One = 0, Hide = 1, None = 2 };
}
namespace PlayerTurnCount {
enum Value : int32_t { All = 0, Near = 1, One = 2 };
}
namespace PlayerTurnType {
enum Value : int32_t { Cover = 0, Throw = 1 };
}
namespace PlayerTurnEvent {
enum Value : int32_t { Turn = 0, Pass = 1, Trick = 2, Out = 3 };
}
namespace PlayerType {
enum Value : int32_t { CPU = 0, Human = 1, Online = 2, Tutorial = 3 };
}
namespace GameType {
enum Value : int32_t { Single = 0, Friend = 1, Net = 2, Tutorial = 3 };
inline constexpr int32_t Count = 4;
} // namespace GameType
namespace GameTurnEvent {
enum Value : int32_t { turnplayers = 0, endcircle = 1, dealcards = 2, preparecards = 3 };
}
namespace GameEndGame {
enum Value : int32_t { none = 0, bura31 = 1, robber = 2 };
}
namespace GameHistoryEnyEvent {
enum Value : int32_t {
  none = 0,
  trick = 1,
  pass = 2,
  epaulettes = 3,
  molodka = 4,
  fourends = 5,
  noscore = 6,
  fourforehead = 7,
  prepare = 8,
  point = 9
};
}
namespace GameSortPlayerCards {
enum Value : int32_t { suitincrease = 0, suitdecrease = 1 };
}
namespace PlayerNetStatus {
enum Value : int32_t { leftgame = 0, ingame = 1 };
}
namespace ScoreResultat {
enum Value : int32_t {
  win = 0,
  lose = 1,
  draw = 2,
  leftgame = 3,
  endgame = 4,
  ingame = 5,
  outgame = 6
};
}

} // namespace durak
