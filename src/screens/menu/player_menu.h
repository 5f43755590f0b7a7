#pragma once
// The player menu that a tap on a badge at the table opens during an online game: the player's
// statistics, a chat phrase, a friend request, a like and a complaint, on the question panel.
// A tap that has nothing to offer but the statistics (a local game, a bot, a player who is out,
// a game not yet started or already over) opens the statistics at once.

namespace durak {

class MenuController;
struct Player;

void ShowPlayerMenu(MenuController& menu, const Player& player);

} // namespace durak
