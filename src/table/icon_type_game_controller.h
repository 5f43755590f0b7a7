#pragma once
// The row of the game's rule icons: who may throw in, how the trump is shown, whether a transfer
// is allowed, the number of players and of cards, and whether bots play.

#include "platform/component.h"
#include "platform/image.h"
#include "table/gui_field.h"

#include <vector>

namespace durak {

class Element;
class Text;

class IconTypeGameController : public Component, public RuleIcons {
public:
  Text* playercount = nullptr;
  Text* cardscount = nullptr;
  Image* throwicon = nullptr;
  Image* trumpicon = nullptr;
  Image* reverceicon = nullptr;
  Image* roboticon = nullptr;
  // Indexed by the setting's value.
  std::vector<Picture> throwtype{{"icons/throw_all"}, {"icons/throw_near"}, {"icons/throw_one"}};
  std::vector<Picture> trumptype{{"icons/trump_one"}, {"icons/trump_hide"}, {"icons/trump_none"}};
  std::vector<Picture> revercetype{{"icons/transfer_off"}, {"icons/transfer_on"}};

  void UpdateIcons(const GameSettings& gameSettings) override;

  // A row of icons `size` high, left to right, as a child of parent; the component is on it.
  static IconTypeGameController& Build(Element& parent, float size = 64);
};

} // namespace durak
