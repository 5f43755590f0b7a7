#pragma once
// What the chat and player-action runs do on a phone of an online game: a confirmed e-mail
// account made through the server's mailed link, the speech bubble a phone shows, and the player
// menu opened on a badge with one of its buttons pressed, as a person does it.

#include "online_phone.h"

#include "platform/controls/scroll_view.h"
#include "screens/dialogs/popup_message.h"

#include <regex>

namespace durak::e2e {

// A guest in the lobby who registers `email`, follows the link of the mail the server wrote and
// logs in with the confirmed account.
inline void ConfirmedAccount(OnlinePhone& phone, const ServerProcess& server,
                             const std::string& email) {
  phone.OpenOnline();
  ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.InLobby(); }));
  phone.model().configSystem.login = email;
  phone.model().configSystem.password = "Pa55word-" + email;
  phone.codes.clear();
  phone.net->ActionTryRegistration();
  ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.Saw("1"); })) << ShortList(phone.codes);
  std::smatch link;
  const std::string mail = server.Mails().back();
  ASSERT_TRUE(std::regex_search(mail, link, std::regex(R"(http://127\.0\.0\.1:\d+(/\S+))")));
  server::testing::Client browser(server.Port());
  ASSERT_EQ(browser.Get(link[1]).status, 200);
  phone.net->ActionTryEnter();
  ASSERT_TRUE(PumpPhones({&phone}, [&] { return phone.Saw("reg_2") && phone.InLobby(); }));
}

// The text of the speech bubble the phone shows; empty when none.
inline std::string Bubble(OnlinePhone& phone) {
  Element* bubble = phone.screen->popups->OnceMessage;
  if (!bubble || bubble->destroyPending()) return "";
  auto* parts = bubble->GetComponent<prefTextMessage>();
  return parts && parts->text ? parts->text->text : "";
}

// A tap on the seat's badge, and once the menu has faded in, a press on its button `label` (in
// the phone's language); without a label the menu is left open. The table closes its questions
// when a turn's time runs low, so the person tries again then.
inline bool OpenPlayerMenu(OnlinePhone& phone, int32_t seat, const TextPair* label = nullptr) {
  const int32_t language = phone.menu().Language();
  for (int attempt = 0; attempt < 5; ++attempt) {
    PlayerGUI* badge = phone.screen->seats->GetPlayerGui(seat);
    if (!badge || !badge->playerIconGUI || !badge->playerIconGUI->UserImage) return false;
    phone.Press(badge->playerIconGUI->UserImage->element());
    phone.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
    if (phone.ask().IsShown() && !label) return true;
    Element* button = label ? FindButton(phone.ask().element(), label->In(language)) : nullptr;
    if (phone.ask().IsShown() && button) {
      phone.Press(*button);
      phone.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
      return true;
    }
    phone.menu().HideAskPanel();
  }
  return false;
}

// On the open phrase dialog, the phrase in the phone's language: the column is scrolled to it
// first, as a finger would, since only four rows are in view.
inline bool PickPhrase(OnlinePhone& phone, const TextPair& phrase) {
  Element* button = FindButton(phone.ask().element(), phrase.In(phone.menu().Language()));
  auto* column = phone.ask().content->parent()->GetComponent<ScrollView>();
  if (!phone.ask().IsShown() || !button || !column) return false;
  column->SetContentPosition({0, -button->anchoredPosition.y});
  phone.loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
  phone.Press(*button);
  return !phone.ask().IsShown();
}

} // namespace durak::e2e
