/*
 * Builds the online panel and the login dialog as element trees, and hands the parts that change
 * later to OnlinePanel through its public fields. Control comes back through handlers: a tap or an
 * edit calls the panel, the client or the menu, and the panel then shows, hides or fills the parts
 * it was given. Positions are mostly counted down from a card's top edge, so moving one part means
 * checking those below it. Handlers keep the panel by reference and the menu by pointer, so both
 * must outlive them. The waiting strip is a copy of the lobby's row.
 */
#include "screens/online/online_layout.h"

#include "effects/look.h"
#include "model/core_controller.h"
#include "online/net_controller.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/input_field.h"
#include "platform/controls/scroll_view.h"
#include "platform/controls/toggle.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "screens/online/game_gui_table.h"
#include "screens/online/online_menu.h"
#include "screens/online/online_panel.h"
#include "screens/results/player_gui_table.h"
#include "table/player_icon_gui.h"
#include "text/localization.h"

#include <functional>

namespace durak {

using namespace panel_kit;

namespace {

constexpr TextPair kOnlineTitle{"Онлайн игра", "Online game"};
constexpr TextPair kLoginWithMail{"Войти по почте", "Log in with e-mail"};
constexpr TextPair kMyPage{"Мой кабинет", "My page"};
constexpr TextPair kLogout{"Выйти", "Log out"};
constexpr TextPair kFriendsOnly{"Только друзья", "Friends only"};
constexpr TextPair kOpenGames{"Открытые игры", "Open games"};
constexpr TextPair kNoGames{"Открытых игр пока нет", "No open games yet"};
constexpr TextPair kMakeGame{"Создать игру", "Create a game"};
constexpr TextPair kTopOnline{"\u2605 Рейтинг", "\u2605 Top players"};
constexpr TextPair kConnecting{"Соединение с сервером...", "Connecting to the server..."};
constexpr TextPair kLoginTitle{"Вход по почте", "E-mail login"};
constexpr TextPair kEmail{"Почта", "E-mail"};
constexpr TextPair kPassword{"Пароль", "Password"};
constexpr TextPair kEmailHint{"name@mail.ru", "name@mail.com"};
constexpr TextPair kEnter{"Войти", "Log in"};
constexpr TextPair kRegister{"Регистрация", "Register"};
constexpr TextPair kReset{"Сбросить пароль", "Reset password"};
constexpr TextPair kEula{"Соглашение", "User agreement"};
constexpr TextPair kPrivacy{"Конфиденциальность", "Privacy policy"};
constexpr TextPair kSite{"Сайт", "Website"};
constexpr TextPair kDetail{"Подробнее", "Details"};

constexpr float kOnlineCardWidth = 640;
constexpr float kOnlineInset = 24;
// The width inside the card's side margins: 640 - 2 * 24 = 592.
constexpr float kWide = kOnlineCardWidth - 2 * kOnlineInset;
// Two halves and the gap between them fill kWide exactly, so a pair of buttons lines up with the
// full-width rows above and below it.
constexpr float kHalf = (kWide - kGap) / 2;
constexpr float kRow = 96;
constexpr Color kField = Color::Rgba8(0xF5, 0xF5, 0xF5);
// Serves both as the track of a switch that is off and as the outline of the entries, so a change
// here shows in both.
constexpr Color kTrackOff = look::kSecondaryBorder;
constexpr Color kInfoInk = Color::Rgba8(0xD9, 0x48, 0x3B);

// A child of the card `top` units below its top edge, centred, of the given size.
Element& AtTop(Element& card, std::string name, float top, Vec2 size) {
  // Anchor and pivot are both the middle of the top edge, and y grows upwards; hence the minus
  // sign that turns a distance from the top into a position.
  return Place(card, std::move(name), {0.5f, 1}, {0.5f, 1}, {0, -top}, size);
}

// Moves a button that already exists to the same top-edge placing as AtTop, leaving its size as it
// was made. `x` shifts it sideways from the card's middle, for buttons that stand in pairs.
Element& AtTopButton(Button& button, float top, float x = 0) {
  Element& element = button.element();
  element.SetAnchors({0.5f, 1}, {0.5f, 1});
  element.pivot = {0.5f, 1};
  element.anchoredPosition = {x, -top};
  return element;
}

// A full-screen panel with its card, title and close button.
Element& CardScreen(Element& parent, std::string name, Localization& localization, TextPair title,
                    float height, std::function<void()> close) {
  // The panel is returned, not the card, because the panel is what gets shown and hidden; callers
  // fetch the card again with Find("Card").
  Element& panel = ScreenPanel(parent, std::move(name));
  FadesIn(panel);
  Element& card = PanelCard(panel, {kOnlineCardWidth, height});
  // Opaque: the menu's own buttons must not show through a panel of this size.
  if (Element* body = card.Find("Body")) {
    if (auto* shape = body->GetComponent<RoundedImage>())
      shape->SetColor(look::kPanel.WithAlpha(1));
  }
  TitleLabel(card, &localization, title);
  OnClick(CloseButton(card), std::move(close));
  return panel;
}

// A one-line entry: a light rounded field, its text and the hint shown while it is empty.
InputField& Entry(Element& card, std::string name, float top, Localization& localization,
                  TextPair hint) {
  Element& box = AtTop(card, std::move(name), top, {kWide, kRow});
  box.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  Element& face = box.AddChild("Face");
  Stretch(face);
  // The outline is made of two rounded shapes: this one in the border colour, and the field colour
  // laid over it 2 units smaller on each side. The inner radius is 2 less as well, so the border
  // keeps its thickness round the corners.
  RoundedImage::Build(face, kTrackOff, look::kButtonRadius);
  Element& inner = face.AddChild("Inner");
  Stretch(inner, {2, 2}, {-2, -2});
  RoundedImage::Build(inner, kField, look::kButtonRadius - 2);
  Element& text = box.AddChild("Text");
  Stretch(text, {20, 0}, {-20, 0});
  Text& shown = text.AddComponent<Text>("", look::kBodySize, look::kInk);
  shown.alignV = TextAlignV::Middle;
  shown.wrap = false;
  Text& placeholder = LocalLabel(box, "Placeholder", localization, hint, look::kBodySize, kMuted,
                                 false, TextAlignH::Left);
  // The same 20 unit margins as the typed text has, so the hint stands where the first typed
  // letter will appear.
  placeholder.element().SetOffsetMin({20, 0});
  placeholder.element().SetOffsetMax({-20, 0});
  auto& field = box.AddComponent<InputField>();
  field.characterLimit = 128;
  return field;
}

// The password's entry shows a dot for each character; the typed text stays in a hidden label.
class PasswordMask : public Component {
public:
  // Both pointers are kept without ownership. The field and the label belong to the same box as
  // this component, so they live as long as it does.
  explicit PasswordMask(InputField& field, Text& mask) : field_(&field), mask_(&mask) {}

protected:
  // The dots are rebuilt from the field on each update instead of on its change event, so text set
  // without notification is masked as well, and the cursor mark follows the focus.
  void Update() override {
    std::string dots;
    // Code points are counted, not bytes: a Cyrillic letter takes two bytes in UTF-8, so a
    // six-letter Russian word gives six dots, not twelve.
    const size_t count = CodePointCount(field_->text());
    for (size_t k = 0; k < count; ++k)
      dots += "\u2022";
    // The label that shows the dots is not the one the field writes to, so the cursor is drawn
    // here by hand, at the end. A focused empty field shows just this mark.
    if (field_->isFocused()) dots += "|";
    mask_->text = std::move(dots);
  }

private:
  InputField* field_;
  Text* mask_;
};

// A switch: a grey track, and the amber one with its knob at the right while on.
Toggle& Switch(Element& parent, std::string name) {
  // Fixed to the middle of the parent's right edge. The box is larger than the 112 by 60 track
  // inside it, with 12 units to spare on the left and right and 18 above and below.
  Element& box = Place(parent, std::move(name), {1, 0.5f}, {1, 0.5f}, {0, 0}, {136, kRow});
  box.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  Element& track = box.AddChild("Track");
  track.sizeDelta = {112, 60};
  RoundedImage::Build(track, kTrackOff, 30);
  Element& knobOff = track.AddChild("KnobOff");
  knobOff.SetAnchors({0, 0.5f}, {0, 0.5f});
  // The knob is 48 units wide in a track 60 high, which leaves (60 - 48) / 2 = 6 units above and
  // below. A centre 30 units from the end, 24 + 6, leaves the same 6 there.
  knobOff.anchoredPosition = {30, 0};
  knobOff.sizeDelta = {48, 48};
  RoundedImage::Build(knobOff, Color{1, 1, 1, 1}, 24);
  // The amber track has the size of the grey one and lies over it, so the change of state comes
  // down to showing or hiding this one child, knob included.
  Element& on = box.AddChild("Checkmark");
  on.sizeDelta = {112, 60};
  RoundedImage::Build(on, look::kPrimary, 30);
  Element& knobOn = on.AddChild("Knob");
  knobOn.SetAnchors({1, 0.5f}, {1, 0.5f});
  knobOn.anchoredPosition = {-30, 0};
  knobOn.sizeDelta = {48, 48};
  RoundedImage::Build(knobOn, Color{1, 1, 1, 1}, 24);
  // Hidden to begin with, so a new switch looks off until a value is set.
  on.SetActive(false);
  return box.AddComponent<Toggle>();
}

// Fills the fields of `online` as the parts are made. `menu` may be null: the two buttons at the
// bottom then do nothing when tapped, while the rest of the panel works without it.
void BuildPanelOnline(OnlinePanel& online, Element& parent, Localization& localization,
                      OnlineMenu* menu) {
  constexpr float kHeight = 1120;
  Element& panel = CardScreen(parent, "PanelOnline", localization, kOnlineTitle, kHeight,
                              [&online] { online.ActionExitPanelOnline(); });
  Element& card = *panel.Find("Card");
  Canvas& canvas = parent.canvas();

  // The local player's card: a row of the score boards.
  Element& mine = AtTop(card, "LocalPlayer", 104, {kWide, PlayerGUITable::kHeight});
  // A row template that is already registered is used again; it is built here just when none is
  // found, so the order in which the screens are built doesn't matter.
  Element* row = canvas.FindTemplate(PlayerGUITable::kTemplate);
  if (!row) row = &PlayerGUITable::BuildTemplate(canvas, {});
  if (Element* made = canvas.Instantiate(*row, mine)) {
    online.localPlayerGUI = made->GetComponent<PlayerGUITable>();
    // Both the component and its icon may be absent, so the default picture is set only when the
    // whole chain is there.
    if (PlayerIconGUI* icon =
            online.localPlayerGUI ? online.localPlayerGUI->playerIconGUI : nullptr)
      icon->defaultpicture = Picture{GameGUITable::kDefaultPicture};
  }

  Element& account = AtTop(card, "AccountPanel", 232, {kWide, kRow});
  Button& login = SecondaryButton(account, "ButLogin", localization, kLoginWithMail, {kWide, kRow});
  OnClick(login, [&online] { online.ActionShowPanelLogin(); });
  // Covers the same area as the login button. The two are alternatives, and SetShowButtonInLogin
  // shows one while it hides the other.
  Element& logout = account.AddChild("PanelLogout");
  Stretch(logout);
  Button& page = SecondaryButton(logout, "ButCabinet", localization, kMyPage, {kHalf, kRow});
  // Half a button plus half the gap to the left of the middle; with its mirror image on the right,
  // that leaves exactly kGap between the pair.
  page.element().anchoredPosition = {-(kHalf + kGap) / 2, 0};
  OnClick(page, [&online] { online.netController->ButtonOpenCabinetOnline(); });
  Button& out = SecondaryButton(logout, "ButLogout", localization, kLogout, {kHalf, kRow});
  out.element().anchoredPosition = {(kHalf + kGap) / 2, 0};
  OnClick(out, [&online] { online.netController->ButtonLogout(); });
  online.AccountPanel = &account;
  online.ButLogin = &login.element();
  online.PanelLogout = &logout;

  Element& friends = AtTop(card, "Friends", 344, {kWide, kRow});
  LocalLabel(friends, "Label", localization, kFriendsOnly, look::kBodySize, look::kInk, true,
             TextAlignH::Left);
  Toggle& onlyFriends = Switch(friends, "ToggleOnlyFriends");
  // The handler sets the switch again without notifying, so a tap runs it once and does not loop.
  onlyFriends.onValueChanged.Add([&online](bool on) { online.ActionToggleOnlyFiends(on); });
  online.ToggleOnlyFriends = &onlyFriends;

  Element& heading = AtTop(card, "OpenGames", 452, {kWide, 40});
  LocalLabel(heading, "text", localization, kOpenGames, kNoteSize, kMuted, true, TextAlignH::Left);

  // The lobby list between the heading and the make button.
  Element& viewport = card.AddChild("Viewport");
  // Side margins of 24 - 4 = 20 make the list 640 - 40 = 600 wide, the width of a game row. The
  // top offset of 500 clears the heading, which ends at 452 + 40 = 492. The bottom one clears the
  // buttons: their 24 margin, their height of 110 and a gap.
  Stretch(viewport, {kOnlineInset - 4, 24 + 110 + kGap}, {-(kOnlineInset - 4), -500});
  viewport.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  Element& content = viewport.AddChild("Content");
  // Spans the viewport's width and hangs from its top edge, so when LayOutRows changes the height
  // the content grows downwards and the first row stays in place.
  content.SetAnchors({0, 1}, {1, 1});
  content.pivot = {0.5f, 1};
  content.sizeDelta = {0, 100};
  // Must stay the first child of the content: LayOutRows finds this line as Child(0) and shows it
  // while there are no rows. Rows are added after it.
  Element& empty = content.AddChild("Empty");
  empty.SetAnchors({0, 1}, {1, 1});
  empty.pivot = {0.5f, 1};
  empty.sizeDelta = {0, 100};
  LocalLabel(empty, "text", localization, kNoGames, look::kBodySize, kMuted);
  online.lobbyScroll = &viewport.AddComponent<ScrollView>();
  online.ContentPlayersList = &content;

  // The online top table beside it: the board is public, open to guests too.
  Button& top = SecondaryButton(card, "ButTopOnline", localization, kTopOnline, {kHalf, 110});
  top.element().SetAnchors({0.5f, 0}, {0.5f, 0});
  top.element().pivot = {0.5f, 0};
  top.element().anchoredPosition = {-(kHalf + kGap) / 2, 24};
  // The menu is captured by value as a pointer, since the parameter itself is gone by the time of
  // the tap.
  OnClick(top, [menu] {
    if (menu) menu->ActionShowBestScoreOnline();
  });

  Button& make = PrimaryButton(card, "ButMakeGame", localization, kMakeGame, {kHalf, 110});
  make.element().SetAnchors({0.5f, 0}, {0.5f, 0});
  make.element().pivot = {0.5f, 0};
  make.element().anchoredPosition = {(kHalf + kGap) / 2, 24};
  OnClick(make, [menu] {
    if (menu) menu->ShowSetupOverOnline();
  });
  online.ButMakeGame = &make.element();

  // The cover while the server is awaited: over everything but the title and the close button.
  Element& block = card.AddChild("blockcontent");
  // Starts 104 units down, which is where the local player's card begins, so the title and the
  // close button stay in reach during the wait. Built after the rest of the card so that it lies
  // over it.
  Stretch(block, {0, 0}, {0, -104});
  block.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
  Element& veil = block.AddChild("Veil");
  Stretch(veil);
  RoundedImage::Build(veil, look::kPanel, look::kPanelRadius);
  Text& note = LocalLabel(block, "text", localization, kConnecting, look::kBodySize, kMuted);
  note.wrap = true;
  // Hidden until ActionShowPanelOnline or ButtonTryEnter raises it; a lobby update or one of the
  // "reg_" codes takes it away again.
  block.SetActive(false);
  online.blockcontent = &block;
  online.PanelOnline = &panel;
}

// Builds the dialog from top to bottom and binds its entries to the panel's input methods, which
// store what is typed. The action buttons call the panel, which checks the entries first; the
// links go straight to the client.
void BuildPanelLogin(OnlinePanel& online, Element& parent, Localization& localization) {
  constexpr float kHeight = 1110;
  Element& panel = CardScreen(parent, "PanelLogin", localization, kLoginTitle, kHeight,
                              [&online] { online.ActionHidePanelLogin(); });
  Element& card = *panel.Find("Card");

  LocalLabel(AtTop(card, "EmailLabel", 110, {kWide, 40}), "text", localization, kEmail, kNoteSize,
             kMuted, true, TextAlignH::Left);
  InputField& email = Entry(card, "LoginInput", 150, localization, kEmailHint);
  // Runs on each edit, so the stored login follows the typing and no separate confirming step is
  // needed.
  email.onValueChanged.Add([&online](const std::string& text) { online.ActionInputLogin(text); });
  online.LoginInput = &email;

  LocalLabel(AtTop(card, "PasswordLabel", 262, {kWide, 40}), "text", localization, kPassword,
             kNoteSize, kMuted, true, TextAlignH::Left);
  InputField& password = Entry(card, "PasswordInput", 302, localization, kPassword);
  Element& box = password.element();
  // The typed text goes to a hidden label; the dots are what shows.
  Element& hidden = box.AddChild("Hidden");
  Stretch(hidden);
  hidden.AddComponent<Text>("", look::kBodySize, look::kInk);
  hidden.SetActive(false);
  // Redirects the field's output from the "Text" label that Entry made to the hidden one. Without
  // this the typed password would be written to the visible label, where the mask puts its dots.
  password.textPath = "Hidden";
  Text& dots = *box.Find("Text")->GetComponent<Text>();
  box.AddComponent<PasswordMask>(password, dots);
  password.onValueChanged.Add(
      [&online](const std::string& text) { online.ActionInputPassword(text); });
  online.PasswordInput = &password;

  Element& info = AtTop(card, "Logininfo", 410, {kWide, 88});
  Text& infoText = info.AddComponent<Text>("", 26, kInfoInk);
  infoText.alignH = TextAlignH::Center;
  infoText.alignV = TextAlignV::Middle;
  infoText.minFontSize = look::kMinBodySize;
  // The fade belongs to this line alone, and SetInfoLogin switches the line off and on again so
  // that a repeated message is noticed.
  FadesIn(info);
  online.Logininfo = &infoText;

  // Tops are 116 apart for buttons 100 high, which leaves 16 between them. A new entry here also
  // needs the links below moved down, as they start at 874.
  const struct {
    const char* name;
    TextPair label;
    bool primary;
    float top;
    void (OnlinePanel::*action)();
  } buttons[] = {
      {"ButEnter", kEnter, true, 510, &OnlinePanel::ButtonTryEnter},
      {"ButRegistration", kRegister, false, 626, &OnlinePanel::ButtonTryRegistration},
      {"ButDropPassword", kReset, false, 742, &OnlinePanel::ButtonDropPassword},
  };
  for (const auto& b : buttons) {
    Button& button = b.primary ? PrimaryButton(card, b.name, localization, b.label, {kWide, 100})
                               : SecondaryButton(card, b.name, localization, b.label, {kWide, 100});
    AtTopButton(button, b.top);
    // The action is copied into the handler: `b` refers to a local table that is gone once this
    // function returns.
    OnClick(button, [&online, action = b.action] { (online.*action)(); });
  }

  // Two rows of two: the tops are 112 apart for buttons 96 high, again 16 between them. The last
  // row ends at 986 + 96 = 1082, inside the card's 1110.
  const struct {
    const char* name;
    TextPair label;
    float top;
    float x;
    void (NetController::*action)();
  } links[] = {
      {"ButEULA", kEula, 874, -(kHalf + kGap) / 2, &NetController::ButtonStandartEULA},
      {"ButPrivacy", kPrivacy, 874, (kHalf + kGap) / 2, &NetController::ButtonPrivacyPolice},
      {"ButSite", kSite, 986, -(kHalf + kGap) / 2, &NetController::ButtonSite},
      {"ButDetail", kDetail, 986, (kHalf + kGap) / 2, &NetController::ButtonDetail},
  };
  for (const auto& l : links) {
    Button& button = SecondaryButton(card, l.name, localization, l.label, {kHalf, kRow});
    AtTopButton(button, l.top, l.x);
    if (Element* label = button.element().Find("Label")) {
      // A smaller size than the default, so that the longer captions fit a half-width button.
      if (auto* text = label->GetComponent<Text>()) text->fontSize = 26;
    }
    // The client is looked up through the panel when the link is tapped, so the handler follows
    // the pointer the panel holds at that moment.
    OnClick(button, [&online, action = l.action] { (online.netController->*action)(); });
  }
  online.PanelLogin = &panel;
}

} // namespace

// Gives the question panel its own copy of the lobby row and returns the component on it, or null
// when the panel has no card or the copy could not be made. Calling it twice would put two strips
// on the card; BuildOnlineScreens checks for an existing one first.
GameGUITable* AttachWaitingStrip(AskPanel& ask) {
  Element* card = ask.imageBG;
  if (!card) return nullptr;
  Canvas& canvas = card->canvas();
  Element& made = GameGUITable::BuildTemplate(canvas);
  Element* strip = canvas.Instantiate(made, *card);
  if (!strip) return nullptr;
  strip->SetName("GameGUITable");
  const Element* header = card->Find("Header");
  // The header's full height is left free above the card's top edge, plus a gap; without a header
  // the gap alone remains.
  const float above = (header ? header->sizeDelta.y : 0) + kGap;
  strip->SetAnchors({0.5f, 1}, {0.5f, 1});
  // The pivot is on the bottom edge, so `above` is the distance from the card's top to the strip's
  // bottom, and the strip extends upwards from there.
  strip->pivot = {0.5f, 0};
  strip->anchoredPosition = {0, above};
  strip->sizeDelta = {GameGUITable::kWidth, GameGUITable::kHeight};
  // Rounded like the card under it; the row's own plate stays clear.
  if (Element* plate = strip->Find("bgimage")) {
    if (auto* image = plate->GetComponent<Image>()) image->color = Color{1, 1, 1, 0};
    RoundedImage::Build(*plate, look::kPanel, look::kPanelRadius);
  }
  if (Element* divider = strip->Find("divider")) divider->SetActive(false);
  // Hidden until the waiting dialog needs it, as the same panel also asks plain questions.
  // RefreshWaiting skips a strip that isn't active.
  strip->SetActive(false);
  ask.gameGUITable = strip;
  return strip->GetComponent<GameGUITable>();
}

OnlinePanel& BuildOnlineScreens(Element& parent, CoreController& core, NetController& net,
                                Localization& localization, const OnlineLinks& links) {
  // Registered before anything can ask for a row: the lobby list creates its rows by template name
  // and leaves a game out when no row can be made.
  GameGUITable::BuildTemplate(parent.canvas());
  Element& holder = parent.AddChild("Online");
  Stretch(holder);
  // The client and the model go in through the constructor because Awake subscribes to both. The
  // other links are set afterwards and may be null, apart from the localization.
  auto& online = holder.AddComponent<OnlinePanel>(core, net);
  online.localization = &localization;
  online.menuController = links.menu;
  online.guiController = links.gui;
  online.askPanel = links.ask;
  online.popupMessage = links.popups;
  BuildPanelOnline(online, holder, localization, links.menu);
  BuildPanelLogin(online, holder, localization);
  if (links.ask) {
    // A strip that is already attached is used again. The result may still be null, which
    // RefreshWaiting checks for.
    online.waitingStrip = links.ask->gameGUITable
                              ? links.ask->gameGUITable->GetComponent<GameGUITable>()
                              : AttachWaitingStrip(*links.ask);
  }
  return online;
}

} // namespace durak
