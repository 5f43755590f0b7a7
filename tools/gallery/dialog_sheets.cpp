#include "dialog_sheets.h"

#include "effects/look.h"
#include "model/core_controller.h"
#include "platform/loop.h"
#include "platform/sdl/picture_store.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/popup_message.h"
#include "screens/kit/rounded_image.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <memory>
#include <string>

namespace durak::gallery {

namespace {

namespace LT = LocalizationText;

constexpr Color kInk = look::kInk;
constexpr Color kTurnRing = Color::Rgba8(0xFF, 0xD5, 0x4F);
constexpr Color kPrimary = look::kPrimary;
constexpr Color kDanger = Color::Rgba8(0xD9, 0x48, 0x3B);
constexpr Color kPassChip = Color::Rgba8(0x45, 0x5A, 0x64);
// The take button's label is layout data, not a text of the code.
constexpr TextPair kTake{"Беру", "Take"};

// The seats of the table: the person at the bottom (0), three opponents along the top; the
// third sits near the right edge, so its bubble has to be pushed inwards.
constexpr float kSeatX[] = {360, 110, 360, 610};
constexpr float kBadgeTop = 280;
constexpr float kAvatar = 96;

// What the pop-ups need of the table.
struct Table {
  Element* frame = nullptr;
  Element* icons = nullptr;
  std::vector<Element*> messagePoints;
};

// Everything a sheet's components point at lives as long as the sheet: the canvas goes first.
struct Scene {
  Localization localization;
  CoreController core;
};

// A label of the layout, following the language switch.
Text& LayoutLabel(Element& parent, Localization& localization, TextPair pair, float size, bool bold,
                  Color color, Vec2 topLeft, Vec2 box) {
  Element& e = Place(parent, "label", topLeft, box);
  Text& text = e.AddComponent<Text>("", size, color);
  text.bold = bold;
  text.alignH = TextAlignH::Center;
  text.alignV = TextAlignV::Middle;
  text.minFontSize = 20;
  e.AddComponent<LocalizationController>(localization, pair);
  return text;
}

// A note chip under a badge ("Pass", "Raking").
void Note(Element& badge, Localization& localization, TextPair pair, Color color) {
  Element& chip = Place(badge, "note", {10, 128}, {110, 34});
  RoundedImage::Build(chip, color, 17);
  LayoutLabel(chip, localization, pair, 22, true, kOnTable, {4, 0}, {102, 34});
}

void Badge(Element& table, Localization& localization, const Picture& avatar, int seat,
           const Picture& back, bool onMove) {
  const float x = kSeatX[seat];
  // The opponent's cards peek out behind the avatar.
  Fan(table, std::vector<Picture>(6, back), {x + 40, kBadgeTop + 100}, 170, 40, 0.45f);
  Element& badge = Place(table, "Seat" + std::to_string(seat), {x - 65, kBadgeTop}, {130, 170});
  if (onMove) {
    Element& ring = Place(badge, "ring", {11, -6}, {kAvatar + 12, kAvatar + 12});
    RoundedImage::Build(ring, kTurnRing, (kAvatar + 12) / 2);
  }
  PictureAt(badge, avatar, {17, 0}, {kAvatar, kAvatar});
  Element& name = Place(badge, "name", {-10, 96}, {150, 32});
  Text& shadow = name.AddComponent<Text>("", 22, kTableShadow);
  shadow.alignH = TextAlignH::Center;
  name.AddComponent<LocalizationController>(localization, LT::index93);
  Text& text =
      LayoutLabel(name, localization, LT::index93, 22, true, kOnTable, {-2, -2}, {150, 32});
  text.alignV = TextAlignV::Top;
  shadow.bold = true;
}

// A table in the middle of a game, in the given face set: opponents with notes, the deck and its
// trump, an attack half beaten, the discard pile and the person's fan with the Pass button.
Table BuildTable(Canvas& canvas, Localization& localization, sdl::PictureStore& pictures,
                 const std::string& faceSet) {
  Table table;
  const std::vector<Picture> faces = pictures.PictureSet("ImageCards/" + faceSet);
  const std::vector<Picture> backs = pictures.PictureSet("ImageCards/shirts");
  const std::vector<Picture> bots = pictures.PictureSet("bot");
  Element& frame = canvas.AddChild("GUI");
  frame.SetAnchors({0, 0}, {1, 1});
  frame.sizeDelta = {};
  table.frame = &frame;
  if (faces.size() < 52 || backs.empty() || bots.empty()) return table;
  const auto card = [&](int suit, int rank) { return faces[suit * 13 + rank - 2]; };

  for (int seat = 1; seat <= 3; ++seat)
    Badge(frame, localization, bots[(seat - 1) % bots.size()], seat, backs[0], seat == 2);
  Note(*frame.Find("Seat1"), localization, LT::index96_3, kPassChip);
  Note(*frame.Find("Seat3"), localization, LT::index96_2, kDanger);

  // The deck at the left edge with the trump across under it.
  Element& trump = PictureAt(frame, card(2, 12), {40, 600}, kCardSize);
  trump.localRotationZ = -90;
  for (int i = 0; i < 4; ++i)
    PictureAt(frame, backs[0], {-30.0f + 1.5f * i, 595.0f - 1.5f * i}, kCardSize);
  // The discard pile at the right edge, face down and a little askew.
  for (int i = 0; i < 5; ++i)
    PictureAt(frame, backs[0], {640.0f, 585.0f + 2 * i}, kCardSize).localRotationZ = -12.0f + 6 * i;
  // Three attacks, two of them covered.
  const int attacks[3][2] = {{0, 9}, {1, 11}, {3, 6}};
  const int covers[2][2] = {{0, 13}, {2, 4}};
  for (int i = 0; i < 3; ++i) {
    const Vec2 at{196.0f + 136 * i, 575};
    PictureAt(frame, card(attacks[i][0], attacks[i][1]), at, kCardSize);
    if (i < 2)
      PictureAt(frame, card(covers[i][0], covers[i][1]), at + Vec2{16, 34}, kCardSize)
          .localRotationZ = -6.0f + 8 * i;
  }

  // The person's hand and the button over it.
  const int hand[7][2] = {{0, 6}, {0, 12}, {1, 3}, {1, 14}, {2, 8}, {3, 5}, {3, 13}};
  std::vector<Picture> held;
  for (const auto& h : hand)
    held.push_back(card(h[0], h[1]));
  Fan(frame, held, {360, 1660}, 520, 32, 1.3f);
  Element& pass = Place(frame, "ButtonPass", {496, 800}, {200, 96});
  RoundedImage::Build(pass, kPrimary, 18);
  LayoutLabel(pass, localization, LT::index96_3, 34, true, kInk, {12, 0}, {176, 96});
  Element& take = Place(frame, "ButtonTake", {280, 800}, {200, 96});
  RoundedImage::Build(take, kDanger, 18);
  LayoutLabel(take, localization, kTake, 34, true, kOnTable, {12, 0}, {176, 96});

  // The player-icon panel that bubbles go into, and where each seat's bubble points.
  Element& icons = frame.AddChild("PanelPlayersIcons");
  icons.SetAnchors({0, 0}, {1, 1});
  icons.sizeDelta = {};
  table.icons = &icons;
  for (int seat = 0; seat < 4; ++seat) {
    const float y = seat == 0 ? 790 : kBadgeTop + 166;
    table.messagePoints.push_back(
        &Place(icons, "netmesspoint" + std::to_string(seat), {kSeatX[seat], y}, {0, 0}));
  }
  return table;
}

// The settings' language change, less storing the choice.
void SwitchLanguage(Localization& localization, int32_t language) {
  localization.Selectlang(language);
  localization.GlobalChangeLang.Raise();
}

void Settle(Canvas& canvas) {
  canvas.loop().RunFor(0.75, 1.0 / 64);
}

struct Language {
  int32_t index;
  const char* suffix;
  const char* faceSet;
};

// A question over the table.
Sheet Question(sdl::PictureStore& pictures, const Language& language, const std::string& file,
               TextPair title, std::vector<TextPair> answers, TextPair cancel) {
  auto scene = std::make_shared<Scene>();
  return {file, {720, 1280}, [=, &pictures](Canvas& canvas) {
            Localization& localization = scene->localization;
            BuildTable(canvas, localization, pictures, language.faceSet);
            SwitchLanguage(localization, language.index);
            const auto in = [&](TextPair pair) {
              return std::string(localization.localization(pair));
            };
            std::vector<std::string> labels;
            for (const TextPair& answer : answers)
              labels.push_back(in(answer));
            BuildAskPanelTemplate(canvas);
            auto* panel = canvas.Instantiate("prefAskPanel", canvas)->GetComponent<AskPanel>();
            panel->SetAskPanel([](int32_t) {}, [] {}, in(title), in(cancel), labels, true);
            panel->Show();
            Settle(canvas);
          }};
}

struct Messages {
  std::vector<std::string> stacked;
  std::vector<int32_t> stackedColours;
  std::string once;
  std::string bubble;
  int32_t bubbleSeat;
};

// Pop-ups on the table: the stack, the one-line message under it and a speech bubble at a seat.
Sheet Popups(sdl::PictureStore& pictures, const Language& language, const std::string& file,
             std::function<Messages(const Localization&)> messages) {
  auto scene = std::make_shared<Scene>();
  return {file, {720, 1280}, [=, &pictures](Canvas& canvas) {
            Localization& localization = scene->localization;
            Table table = BuildTable(canvas, localization, pictures, language.faceSet);
            SwitchLanguage(localization, language.index);
            PopupMessage& popup = AddPopupMessage(*table.frame, scene->core);
            popup.panelPlayersIcons = table.icons;
            popup.netmesspoint = [points = table.messagePoints](int32_t seat) -> Element* {
              return seat >= 0 && static_cast<size_t>(seat) < points.size() ? points[seat]
                                                                            : nullptr;
            };
            canvas.loop().Step(1.0 / 64);
            const Messages shown = messages(localization);
            for (size_t i = 0; i < shown.stacked.size(); ++i) {
              popup.SetTextFast(shown.stacked[i], shown.stackedColours[i]);
              canvas.loop().RunFor(0.1, 1.0 / 64);
            }
            popup.SetOnceFastText(shown.once, 0);
            popup.SetNetMessage(shown.bubble, shown.bubbleSeat, 3);
            Settle(canvas);
          }};
}

} // namespace

std::vector<Sheet> DialogSheets(sdl::PictureStore& pictures) {
  std::vector<Sheet> sheets;
  for (const Language& language : {Language{Localization::kRussian, "rus", "cardsfullhdrus"},
                                   Language{Localization::kEnglish, "eng", "cardsfullhdeng"}}) {
    const std::string suffix = std::string("_") + language.suffix + ".png";
    sheets.push_back(Question(pictures, language, "dialog" + suffix, LT::index25,
                              {LT::index26, LT::index37}, LT::index1));
    sheets.push_back(Question(pictures, language, "dialog_long" + suffix, LT::index69, {LT::index2},
                              LT::index1));
    sheets.push_back(Popups(pictures, language, "popups" + suffix, [](const Localization& l) {
      const auto in = [&](TextPair pair) { return std::string(l.localization(pair)); };
      return Messages{{in(LT::index49), in(LT::index50_5)},
                      {2, 2},
                      in(LT::index12),
                      // A phrase sent from a device in the other language.
                      LT::GetTranslate(l.selectlang() == 0 ? "Hello!" : "Привет!", l.selectlang()),
                      3};
    }));
    sheets.push_back(Popups(pictures, language, "popups_long" + suffix, [](const Localization& l) {
      const auto in = [&](TextPair pair) { return std::string(l.localization(pair)); };
      return Messages{{in(LT::index41), in(LT::index45)},
                      {0, 0},
                      LT::index42("1.2", l.selectlang()),
                      LT::GetTranslate("I can not play", l.selectlang()),
                      1};
    }));
  }
  return sheets;
}

} // namespace durak::gallery
