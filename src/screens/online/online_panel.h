#pragma once
// The menu's online part: the online panel with the local player's card, the account area
// (the login button, or the log-out area of an e-mail account), the friends-only switch, the
// lobby's list of open games and the button that makes a game; the login dialog; the waiting
// dialog's strip of seats; and what the app shows for each code the online client raises.
//
// The panels are made by BuildOnlineScreens (online_layout.h). The component reaches the menu,
// the table frame, the question panel and the pop-ups through the pointers below, each of which
// may be missing (what it would show is then left out).

#include "platform/component.h"
#include "platform/image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace durak {

class AskPanel;
class CoreController;
class Element;
class GameGUITable;
class GuiController;
class InputField;
class Localization;
class NetController;
class OnlineMenu;
class PlayerGUITable;
class PopupMessage;
class ScrollView;
class Text;
class Toggle;
struct NetGameLobby;
struct TextPair;

class OnlinePanel : public Component {
public:
  OnlinePanel(CoreController& core, NetController& net)
      : coreController(&core), netController(&net) {}

  CoreController* coreController;
  NetController* netController;
  OnlineMenu* menuController = nullptr;
  GuiController* guiController = nullptr;
  // The question panel, used here as the waiting dialog.
  AskPanel* askPanel = nullptr;
  PopupMessage* popupMessage = nullptr;
  Localization* localization = nullptr;

  // The online panel.
  Element* PanelOnline = nullptr;
  ScrollView* lobbyScroll = nullptr;
  // The scrolled content of the lobby rows; its first child is the text of an empty list.
  Element* ContentPlayersList = nullptr;
  std::string prefGame = "prefGame";
  std::vector<GameGUITable*> plsgamelist;
  Toggle* ToggleOnlyFriends = nullptr;
  Element* blockcontent = nullptr;
  Element* AccountPanel = nullptr;
  Element* PanelLogout = nullptr;
  Element* ButLogin = nullptr;
  Element* ButMakeGame = nullptr;
  PlayerGUITable* localPlayerGUI = nullptr;
  // The login dialog.
  Element* PanelLogin = nullptr;
  InputField* LoginInput = nullptr;
  InputField* PasswordInput = nullptr;
  Text* Logininfo = nullptr;
  // The strip of seats under the waiting dialog.
  GameGUITable* waitingStrip = nullptr;

  // Opening and leaving the online panel.
  void ActionShowPanelOnline();
  void ActionExitPanelOnline();

  // The lobby.
  void UpdateOnlineGameList(const NetGameLobby& _netgamelobby);
  void ClearGameList();
  void ElementClick(const std::string& _index);
  void ActionToggleOnlyFiends(bool _index);
  // True when `onlyfriends` is off, or `_index` read as a decimal number is in `friendslist`
  // (text that does not read as one counts as 0).
  static bool Checkonlyfriends(std::string_view _index, const std::vector<int32_t>& friendslist,
                               bool onlyfriends);
  static bool Checkindexinnetgame(const NetGameLobby& _netgamelobby,
                                  std::string_view _netgameindex);
  // The position of the first row showing that game, -1 when none does.
  int32_t GetindexList(const std::vector<GameGUITable*>& _object,
                       std::string_view _netgameindex) const;
  // The pitch of the lobby's rows: the height of the row template.
  float RowPitch() const;
  // The waiting dialog's strip, the countdown and the rule icons from the current game state;
  // nothing unless the dialog shows it.
  void RefreshWaiting();

  // The account.
  void SetShowButtonInLogin(bool _act);
  void UpdateLocalPlayer();
  Picture GetLocalPlayerLogo() const;
  // The friends-only switch off and the local card's picture back to the default one.
  void DropConfigUnActivatePlayer();

  // The login dialog.
  void ActionShowPanelLogin();
  void ActionHidePanelLogin();
  void ActionInputLogin(const std::string& _str);
  void ActionInputPassword(const std::string& _str);
  void SetInfoLogin(const std::string& _str);
  void ButtonTryEnter();
  void ButtonTryRegistration();
  void ButtonDropPassword();

  // What each code of the online client shows; any other text changes nothing.
  void NetActionMessage(const std::string& message);

  // Listens to the online client's lobby and codes, and to every polled state of the model.
  // The handlers outlive neither this component nor anything they reach: they check first.
  void Listen();

protected:
  void Awake() override;

private:
  std::string Say(const TextPair& text) const;
  int32_t Language() const;
  void Popup(const std::string& text);
  void Shown(Element* element, bool shown);
  void LeaveToMenu(const std::string& popup);
  // The dialog's check before any of its three buttons sends.
  bool DialogFilled();
  void LayOutRows();

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  bool listening_ = false;
};

} // namespace durak
