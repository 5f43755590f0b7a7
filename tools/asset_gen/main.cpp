// durak-assets OUTDIR: draws every picture the game shows (card faces of both sets, backs, suit
// icons, rule icons, avatars, the screens' themes, the coin, the advert stand-in's pictures) into
// OUTDIR, with a manifest of the files and a contact sheet.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/cards.h"
#include "tools/asset_gen/avatars.h"
#include "tools/asset_gen/card_back.h"
#include "tools/asset_gen/card_face.h"
#include "tools/asset_gen/contact_sheet.h"
#include "tools/asset_gen/icons.h"
#include "tools/asset_gen/themes.h"

namespace fs = std::filesystem;
using namespace durak;
using namespace durak::assets;

namespace {

// Writes pictures under one directory and remembers what it wrote, for the manifest.
class Output {
public:
  explicit Output(fs::path _root) : root(std::move(_root)) {}

  // Runs `draw` on a fresh canvas and saves the result as `name`, a path relative to the root
  // whose folders are created on the way. The callback finishes before this returns, so callers
  // can pass lambdas that capture their loop variables by reference.
  bool Write(const std::string& name, int width, int height,
             const std::function<void(const Canvas&)>& draw) {
    const fs::path path = root / name;
    // With an error code the call does not throw for a folder it cannot make; the save below then
    // fails and reports the path.
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    Canvas canvas(width, height);
    draw(canvas);
    if (!canvas.SavePng(path.string())) {
      std::fprintf(stderr, "durak-assets: cannot write %s\n", path.c_str());
      return false;
    }
    // Reached only after a successful save, so a failed picture stays out of the manifest.
    written.push_back(name);
    return true;
  }

  // Records a file that was saved by other means than Write; nothing is drawn or checked here.
  void Add(const std::string& name) { written.push_back(name); }

  // One relative name per line, in the order they were recorded. A file that cannot be opened
  // leaves the stream failed, which makes the result false.
  bool WriteManifest() const {
    std::ofstream manifest(root / "manifest.txt");
    for (const std::string& name : written)
      manifest << name << '\n';
    return static_cast<bool>(manifest);
  }

  const fs::path root;

private:
  std::vector<std::string> written;
};

// Carries on after a failure: `&=` still evaluates its right side when `ok` is already false,
// unlike `&&`, so one run reports every picture that could not be written.
bool WriteAll(Output& out) {
  bool ok = true;
  for (int set = 0; set < 2; ++set)
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 2; rank <= 14; ++rank) {
        // The contact sheet rebuilds this same path to find the face, so folder, index and
        // extension have to change in both places.
        const std::string name = std::string("ImageCards/") + kCardSets[set].folder + "/" +
                                 std::to_string(Card::Make(rank, suit).cardindex) + ".png";
        ok &= out.Write(name, kCardPixelWidth, kCardPixelHeight,
                        [&](const Canvas& c) { DrawCardFace(c, set, suit, rank); });
      }
  for (int shirt = 0; shirt < kShirtCount; ++shirt)
    ok &= out.Write("ImageCards/shirts/" + std::to_string(shirt) + ".png", kCardPixelWidth,
                    kCardPixelHeight, [&](const Canvas& c) { DrawCardBack(c, shirt); });
  for (int suit = 0; suit < 4; ++suit)
    ok &= out.Write("ImageCards/suitcards/" + std::to_string(suit) + ".png", kSuitIconSize,
                    kSuitIconSize, [&](const Canvas& c) { DrawSuitIcon(c, suit); });
  ok &= out.Write("userempty.png", kAvatarSize, kAvatarSize, DrawEmptyUser);
  for (int frame = 0; frame < kBotFrames; ++frame)
    ok &= out.Write("bot/" + std::to_string(frame) + ".png", kAvatarSize, kAvatarSize,
                    [&](const Canvas& c) { DrawBot(c, frame); });
  for (const RuleIcon& icon : kRuleIcons)
    ok &= out.Write(std::string("icons/") + icon.name + ".png", kRuleIconSize, kRuleIconSize,
                    icon.draw);
  // Each theme gets its own numbered folder holding the same set of names, such as themes/0/ and
  // themes/1/, so a picture is found by theme number and name.
  for (int theme = 0; theme < kThemeCount; ++theme)
    for (const ThemePicture& picture : ThemePictures())
      ok &=
          out.Write("themes/" + std::to_string(theme) + "/" + picture.name + ".png", picture.width,
                    picture.height, [&](const Canvas& c) { picture.draw(c, theme); });
  ok &= out.Write("icons/coin.png", kCoinSize, kCoinSize, DrawCoin);
  ok &= out.Write("ads/poster.png", kAdPosterWidth, kAdPosterHeight, DrawAdPoster);
  ok &= out.Write("ads/ring.png", kAdDiscSize, kAdDiscSize, DrawAdRing);
  ok &= out.Write("ads/disc.png", kAdDiscSize, kAdDiscSize, DrawAdDisc);
  // The chip and the bar share one drawing function and differ only in canvas size.
  ok &= out.Write("ads/chip.png", 264, 96, DrawAdPill);
  ok &= out.Write("ads/bar.png", 1120, 144, DrawAdPill);
  return ok;
}

} // namespace

// Returns 2 for wrong usage and 1 when something could not be written. The order matters: the
// sheet reads the saved pictures, and the manifest comes last so that it lists everything. A
// failed picture ends the run before either is made.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: durak-assets OUTDIR\n");
    return 2;
  }
  Output out{fs::path(argv[1])};
  if (!WriteAll(out)) return 1;
  if (!WriteContactSheet(out.root.string())) {
    std::fprintf(stderr, "durak-assets: cannot write the contact sheet\n");
    return 1;
  }
  // WriteContactSheet saves its file without going through Write, so its name is added by hand,
  // before the manifest is written.
  out.Add("contact_sheet.png");
  if (!out.WriteManifest()) {
    std::fprintf(stderr, "durak-assets: cannot write the manifest\n");
    return 1;
  }
  return 0;
}
