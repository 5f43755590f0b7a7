#pragma once
// A phone-sized canvas on a driven clock with the model and the language it shows, both made
// before the canvas so they outlive the components that point at them. Frames are 1/64 s.

#include "model/cards.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/text.h"
#include "text/localization.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace durak {

class ResultsScreenTest : public ::testing::Test {
protected:
  static constexpr double kFrame = 1.0 / 64;

  void Run(double seconds) { loop.RunFor(seconds, kFrame); }
  void Tap(const Element& element) { InputSystem::Of(canvas).Tap(element); }
  void Type(const std::string& characters) {
    InputSystem::Of(canvas).DispatchText({TextInputKind::Characters, characters});
  }
  void Key(TextInputKind kind) { InputSystem::Of(canvas).DispatchText({kind, {}}); }
  // A finished game of four, names in seat order: scores 3, 0, 4, 2, so seat 2 went out first,
  // then seat 0, then seat 3; seat 1 is the fool, wearing two nines (the right one of
  // `rightSuit`). Returns the fool.
  Player& AddFinishedGame(const std::array<std::string, 4>& names, int32_t rightSuit) {
    const int32_t scores[] = {3, 0, 4, 2};
    for (int32_t k = 0; k < 4; ++k) {
      Player& player = core.gameState.players.AddNew();
      player.dataplayer.playerindex = k;
      player.dataplayer.playername = names[static_cast<size_t>(k)];
      player.dataplayer.playertype = k == 0 ? PlayerType::Human : PlayerType::CPU;
      player.datagamescore.score = scores[k];
      player.datagamescore.resultat = scores[k] > 0 ? ScoreResultat::outgame : ScoreResultat::lose;
    }
    Player& fool = *core.gameState.players.At(1);
    fool.datagamescore.epaulettesL = Card::Make(9, 0).cardindex;
    fool.datagamescore.epaulettesR = Card::Make(9, rightSuit).cardindex;
    return fool;
  }
  static const std::string& TextAt(const Element& root, std::string_view path) {
    static const std::string kMissing = "<missing>";
    const Element* found = root.Find(path);
    const Text* text = found ? found->GetComponent<Text>() : nullptr;
    return text ? text->text : kMissing;
  }

  CoreController core;
  Localization localization;
  Loop loop;
  Canvas canvas{loop};
};

} // namespace durak
