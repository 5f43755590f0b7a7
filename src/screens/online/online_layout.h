#pragma once
// Builds the online screens in code, in the 720x1280 portrait frame: the online panel (the local
// player's card, the account area, the friends-only switch, the lobby list and the button that
// makes a game, with the cover shown while the server is awaited), the login dialog, the lobby
// row template and the strip of seats under the waiting dialog. Everything is wired to the
// online client and to the menu, table frame, question panel and pop-ups given.

#include <string>

namespace durak {

class AskPanel;
class CoreController;
class Element;
class GameGUITable;
class GuiController;
class Localization;
class NetController;
class OnlineMenu;
class OnlinePanel;
class PopupMessage;

struct OnlineLinks {
  OnlineMenu* menu = nullptr;
  GuiController* gui = nullptr;
  // The question panel: the waiting dialog, which gets the strip of seats.
  AskPanel* ask = nullptr;
  // The pop-ups the codes are told with; the menu's when there is a menu.
  PopupMessage* popups = nullptr;
};

// The panels go on `parent`, stretched over it, hidden; the component on a holder between them.
// The model, the client and the localization must outlive the canvas.
OnlinePanel& BuildOnlineScreens(Element& parent, CoreController& core, NetController& net,
                                Localization& localization, const OnlineLinks& links = {});

// Puts the lobby row's strip of seats above the question panel's card, as its gameGUITable.
GameGUITable* AttachWaitingStrip(AskPanel& ask);

} // namespace durak
