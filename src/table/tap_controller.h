#pragma once
// The table's input surface: pointer down, drag and up become one small record (phase and
// position) passed on to the move input. `tapActive` is the switch with which the game flow opens
// and closes input.

#include <cstdint>

#include "effects/event.h"
#include "effects/vec3.h"
#include "platform/geometry.h"
#include "platform/input.h"

namespace durak {

class TapController : public Cloneable<TapController, InputSurface> {
public:
  enum class Phase : int32_t { Began = 0, Moved = 1, Ended = 2, Double = 3 };
  enum class Type : int32_t { Card = 0 };

  struct ResultatTurn {
    Phase phase = Phase::Began;
    Type type = Type::Card;
    Vec2 tappos; // screen pixels divided by scalefactor
  };

  // Past this distance between the tracked point and the finger the offset is dropped.
  static constexpr float kOffsetReset = 100;

  Type type = Type::Card;
  ResultatTurn resultatTurn;
  bool tapActive = false; // input open
  bool isTap = false;     // a press is in progress
  Vec3 firsttap;
  Vec3 offsetdelta;
  // Every pointer event; null when input is closed or no press is in progress.
  Event<const ResultatTurn*> onCompletedEvent;
  float scalefactor = 1;

  // The drag and release of the current press are ignored.
  void UnTap() { isTap = false; }

  void OnSurfaceDown(const PointerData& data) override;
  void OnSurfaceDrag(const PointerData& data) override;
  void OnSurfaceUp(const PointerData& data) override;

protected:
  void OnEnable() override;

private:
  bool typeTaken_ = false;
};

} // namespace durak
