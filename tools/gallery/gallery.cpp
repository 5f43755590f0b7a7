// durak-gallery OUTDIR [ASSETDIR]: renders the game's pictures and text with the headless renderer
// into PNGs for people to look at: every picture set on the table colour, cards turned, scaled,
// tinted and faded as the table shows them, the type sizes in both languages, and the question
// panel and pop-ups over a table in each language.

#include "dialog_sheets.h"
#include "effects/look.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/image.h"
#include "platform/loop.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include "platform/text.h"
#include "sheet.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace durak;
using namespace durak::gallery;

namespace {

#ifndef DURAK_GALLERY_ASSETS
#define DURAK_GALLERY_ASSETS "assets"
#endif

constexpr Color kGreyTint = Color::Rgba8(0xA0, 0xA0, 0xA0);
// Sheets are drawn at twice the design size: the card pictures are made at that scale.
constexpr float kPixelsPerUnit = 2;

// Pictures in a grid under a caption; the sheet is as tall as its rows. Labelled sheets name
// each picture under it.
Sheet GridSheet(const std::string& file, const std::string& title,
                std::vector<durak::Picture> pictures, Vec2 cell, int columns, float gap = 16,
                bool labelled = false) {
  const float margin = 40;
  const float label = labelled ? 34 : 0;
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  const Vec2 size{margin * 2 + columns * cell.x + (columns - 1) * gap,
                  margin * 2 + 50 + rows * (cell.y + label) + std::max(rows - 1, 0) * gap};
  return {
      file, size, [=](Canvas& canvas) {
        Caption(canvas, title, {margin, margin - 8}, size.x - margin * 2);
        for (size_t i = 0; i < pictures.size(); ++i) {
          const int column = static_cast<int>(i) % columns;
          const int row = static_cast<int>(i) / columns;
          const Vec2 at{margin + column * (cell.x + gap),
                        margin + 50 + row * (cell.y + label + gap)};
          PictureAt(canvas, pictures[i], at, cell, labelled);
          if (!labelled) continue;
          const std::string& name = pictures[i].name;
          Element& e = Place(canvas, "label", at + Vec2{-gap / 2, cell.y + 6}, {cell.x + gap, 28});
          Text& text = e.AddComponent<Text>(name.substr(name.rfind('/') + 1), 20, kCaption);
          text.alignH = TextAlignH::Center;
          text.wrap = false;
        }
      }};
}

// One face set as the table shows it: opponents' bunches of backs, the trump under the deck,
// the attack and cover lines, the person's fan; then cards at half size, tinted and faded.
Sheet TableSheet(sdl::PictureStore& store, const std::string& set, const std::string& file,
                 const std::string& title) {
  const std::vector<durak::Picture> faces = store.PictureSet("ImageCards/" + set);
  const std::vector<durak::Picture> backs = store.PictureSet("ImageCards/shirts");
  return {
      file, {720, 1280}, [=](Canvas& canvas) {
        if (faces.size() < 52 || backs.empty()) return;
        const auto card = [&](int suit, int rank) { return faces[suit * 13 + rank - 2]; };
        TableText(canvas, title, title, 40, true, {40, 36}, 640);

        // Two opponents, six cards each, in small bunches.
        for (int seat = 0; seat < 2; ++seat) {
          const std::vector<durak::Picture> bunch(6, backs[seat % backs.size()]);
          Fan(canvas, bunch, {200.0f + 320 * seat, 300}, 180, 36, 0.5f);
        }
        Caption(canvas, "0.5: opponents' backs", {40, 120}, 640);

        // The deck with the trump turned across under it.
        Element& trump = PictureAt(canvas, card(2, 12), {40, 360}, kCardSize);
        trump.localRotationZ = -90;
        trump.anchoredPosition.x += 50;
        for (int i = 0; i < 4; ++i)
          PictureAt(canvas, backs[0], {20.0f + 1.5f * i, 350.0f - 1.5f * i}, kCardSize);
        // Attack and cover.
        const int attacks[3][2] = {{0, 9}, {1, 11}, {3, 6}};
        const int covers[3][2] = {{0, 13}, {2, 4}, {3, 10}};
        for (int i = 0; i < 3; ++i) {
          const Vec2 at{260.0f + 140 * i, 340};
          PictureAt(canvas, card(attacks[i][0], attacks[i][1]), at, kCardSize).localRotationZ =
              4.0f - 4 * i;
          Element& cover =
              PictureAt(canvas, card(covers[i][0], covers[i][1]), at + Vec2{14, 28}, kCardSize);
          cover.localRotationZ = -8.0f + 5 * i;
        }

        // Half size, tinted grey as cards that cannot be played; one faded to half.
        Caption(canvas, "0.5, tinted grey; the third faded 50%", {40, 560}, 640);
        const int row[5][2] = {{0, 2}, {1, 7}, {2, 10}, {3, 14}, {1, 12}};
        for (int i = 0; i < 5; ++i) {
          Element& e =
              PictureAt(canvas, card(row[i][0], row[i][1]), {85.0f + 110 * i, 570}, kCardSize);
          e.localScale = {0.5f, 0.5f};
          e.localRotationZ = 8.0f - 4 * i;
          e.GetComponent<Image>()->color = kGreyTint;
          if (i == 2) e.AddComponent<FadeGroup>(0.5f);
        }

        // The person's hand, 1.3 scale.
        Caption(canvas, "1.3: the person's fan", {40, 780}, 640);
        const int hand[8][2] = {{0, 6}, {0, 12}, {1, 3}, {1, 14}, {2, 8}, {2, 11}, {3, 5}, {3, 13}};
        std::vector<durak::Picture> held;
        for (const auto& h : hand)
          held.push_back(card(h[0], h[1]));
        Fan(canvas, held, {360, 1650}, 520, 36, 1.3f);
      }};
}

struct Sample {
  std::string before, word, after;
};

// The type sizes on the table: title 56 bold, body 28, small 22, in both languages, each with a
// word picked out in colour.
Sheet TextSheet() {
  return {"text.png", {720, 1280}, [](Canvas& canvas) {
            const std::string highlight = "#FFD54F";
            const auto put = [&](const Sample& s, float size, bool bold, float y) {
              const std::string tagged =
                  s.before + "<color=" + highlight + ">" + s.word + "</color>" + s.after;
              TableText(canvas, tagged, s.before + s.word + s.after, size, bold, {40, y}, 640);
            };
            float y = 50;
            for (const auto& lang :
                 {std::vector<Sample>{
                      {"", "Дурак", " подкидной"},
                      {"Ваш ход: отбейтесь или возьмите карты. Козырь — ", "черви", "."},
                      {"Игроков: 3 · колода 36 карт · переводной: ", "да", ""},
                  },
                  std::vector<Sample>{
                      {"", "Durak", " classic"},
                      {"Your move: beat the cards or take them. Trump is ", "hearts", "."},
                      {"Players: 3 · 36-card deck · transfers: ", "on", ""},
                  }}) {
              Caption(canvas, "title 56 bold", {40, y}, 640);
              put(lang[0], 56, true, y + 30);
              y += 130;
              Caption(canvas, "body 28", {40, y}, 640);
              put(lang[1], 28, false, y + 30);
              y += 150;
              Caption(canvas, "small 22", {40, y}, 640);
              put(lang[2], 22, false, y + 30);
              y += 130;
            }
            // Every suit and the letters of both court sets, which the fonts must carry.
            Caption(canvas, "body 28: suits and court letters", {40, y}, 640);
            const std::string letters = "♠ ♥ ♦ ♣   В Д К Т   J Q K A   10 9 8 7 6";
            TableText(canvas, letters, letters, 28, true, {40, y + 30}, 640);
            y += 110;

            // On a panel: panel title 40 bold and a primary button's 34 bold, dark on light.
            const Color ink = look::kInk;
            Element& panel = Place(canvas, "panel", {60, y}, {600, 250});
            panel.AddComponent<Image>(durak::Picture{}, look::kPanel);
            Element& heading = Place(panel, "title", {0, 30}, {600, 50});
            Text& headingText = heading.AddComponent<Text>("Новая игра · New game", 40, ink);
            headingText.bold = true;
            headingText.alignH = TextAlignH::Center;
            Element& button = Place(panel, "play", {40, 120}, {520, 96});
            button.AddComponent<Image>(durak::Picture{}, look::kPrimary);
            Element& label = Place(button, "label", {0, 0}, {520, 96});
            Text& labelText = label.AddComponent<Text>("Играть · Play", 34, ink);
            labelText.bold = true;
            labelText.alignH = TextAlignH::Center;
            labelText.alignV = TextAlignV::Middle;
          }};
}

bool Render(const Sheet& sheet, sdl::PictureStore& pictures, sdl::FontSet& fonts,
            const fs::path& out) {
  Loop loop;
  Canvas canvas(loop, sheet.size);
  Element& table = canvas.AddChild("table");
  table.SetAnchors({0, 0}, {1, 1});
  table.sizeDelta = {};
  table.AddComponent<Image>(durak::Picture{}, kFelt);
  sheet.build(canvas);
  const fs::path path = out / sheet.file;
  const bool ok =
      sdl::RenderToPng(canvas, pictures, static_cast<int>(sheet.size.x * kPixelsPerUnit),
                       static_cast<int>(sheet.size.y * kPixelsPerUnit), path.string(), &fonts);
  if (!ok)
    std::fprintf(stderr, "durak-gallery: cannot write %s: %s\n", path.c_str(), SDL_GetError());
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: durak-gallery OUTDIR [ASSETDIR]\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path assets = argc > 2 ? argv[2] : DURAK_GALLERY_ASSETS;
  // Nothing is shown: the software renderer draws into surfaces.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "durak-gallery: %s\n", SDL_GetError());
    return 1;
  }
  int status = 0;
  {
    std::error_code error;
    fs::create_directories(out, error);
    sdl::PictureStore pictures(assets);
    sdl::FontSet fonts;
    if (!fonts.ok()) std::fprintf(stderr, "durak-gallery: no DejaVu fonts, text is left out\n");
    if (pictures.PictureSet("ImageCards/shirts").empty()) {
      std::fprintf(stderr, "durak-gallery: no pictures under %s\n", assets.c_str());
      status = 1;
    }

    std::vector<durak::Picture> avatars{{"userempty"}};
    for (const durak::Picture& p : pictures.PictureSet("bot"))
      avatars.push_back(p);
    const Vec2 icon{96, 96};
    std::vector<Sheet> sheets = {
        GridSheet("faces_eng.png", "ImageCards/cardsfullhdeng: ♠ ♥ ♦ ♣ rows, 2 to A",
                  pictures.PictureSet("ImageCards/cardsfullhdeng"), kCardSize, 13),
        GridSheet("faces_rus.png", "ImageCards/cardsfullhdrus: ♠ ♥ ♦ ♣ rows, 2 to Т",
                  pictures.PictureSet("ImageCards/cardsfullhdrus"), kCardSize, 13),
        GridSheet("backs.png", "ImageCards/shirts", pictures.PictureSet("ImageCards/shirts"),
                  kCardSize, 4, 24, true),
        GridSheet("suits.png", "ImageCards/suitcards", pictures.PictureSet("ImageCards/suitcards"),
                  {96, 96}, 4, 24, true),
        GridSheet("avatars.png", "userempty, bot/0..2", avatars, {96, 96}, 4, 24, true),
        GridSheet("rule_icons.png", "icons", pictures.PictureSet("icons"), icon, 4, 72, true),
        TableSheet(pictures, "cardsfullhdeng", "cards_eng.png", "Durak: cardsfullhdeng"),
        TableSheet(pictures, "cardsfullhdrus", "cards_rus.png", "Дурак: cardsfullhdrus"),
        TextSheet(),
    };
    for (Sheet& sheet : DialogSheets(pictures))
      sheets.push_back(std::move(sheet));
    for (const Sheet& sheet : sheets)
      if (!Render(sheet, pictures, fonts, out)) status = 1;
  }
  SDL_Quit();
  return status;
}
