/*
 * Lays the generated pictures out on one felt-green canvas by reading their PNG files back from
 * disk, so it must run after they are saved. A running x and y carry the layout from row to row,
 * and a picture that cannot be loaded leaves its cell empty without failing the sheet.
 */
#include "tools/asset_gen/contact_sheet.h"

#include "model/cards.h"
#include "tools/asset_gen/card_back.h"
#include "tools/asset_gen/card_face.h"
#include "tools/asset_gen/icons.h"

namespace durak::assets {
namespace {

constexpr double kGap = 10;
constexpr int kColumns = 13;
constexpr double kCellW = kCardWidth + kGap, kCellH = kCardHeight + kGap;

// Draws the PNG at `path` scaled to `w` wide with its top-left at (x, y); returns its height.
double Place(const Canvas& sheet, const std::string& path, double x, double y, double w) {
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
  double h = 0;
  // Cairo reports a failed load through the surface's status, not a null pointer, so the destroy
  // below is valid on both paths.
  if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = sheet.cr();
    const double scale = w / cairo_image_surface_get_width(picture);
    h = cairo_image_surface_get_height(picture) * scale;
    Saved saved(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture, 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
  }
  cairo_surface_destroy(picture);
  return h;
}

} // namespace

bool WriteContactSheet(const std::string& outdir) {
  const std::string cards = outdir + "/ImageCards/";
  const int width = static_cast<int>(kGap + kColumns * kCellW);
  // Eight face rows, the row of backs and 140 for the rule icons: 10 + 1312 + 164 + 140 + 10 =
  // 1636.
  const int height = static_cast<int>(kGap + 8 * kCellH + kCellH + 140 + kGap);
  Canvas sheet(width, height);
  sheet.SetColour(Hex(0x1E6B45));
  cairo_paint(sheet.cr());

  double y = kGap;
  for (const CardSetStyle& set : kCardSets)
    for (int suit = 0; suit < 4; ++suit, y += kCellH)
      for (int rank = 2; rank <= 14; ++rank) {
        // Must match the index WriteAll names the files by.
        const int index = Card::Make(rank, suit).cardindex;
        Place(sheet, cards + set.folder + "/" + std::to_string(index) + ".png",
              kGap + (rank - 2) * kCellW, y, kCardWidth);
      }

  double x = kGap;
  for (int shirt = 0; shirt < kShirtCount; ++shirt, x += kCellW)
    Place(sheet, cards + "shirts/" + std::to_string(shirt) + ".png", x, y, kCardWidth);
  for (int suit = 0; suit < 4; ++suit, x += 74)
    Place(sheet, cards + "suitcards/" + std::to_string(suit) + ".png", x, y + 40, 64);
  y += kCellH;

  x = kGap;
  for (const RuleIcon& icon : kRuleIcons) {
    Place(sheet, outdir + "/icons/" + icon.name + ".png", x, y, 128);
    x += 138;
  }
  // The avatars share the backs' row, after the suit icons.
  x = kGap + kShirtCount * kCellW + 4 * 74 + kGap;
  // Steps back up from the rule icons to the backs' row, 1486 to 1322.
  y -= kCellH;
  Place(sheet, outdir + "/userempty.png", x, y + 10, 128);
  for (int frame = 0; frame < 3; ++frame)
    Place(sheet, outdir + "/bot/" + std::to_string(frame) + ".png", x + 138 * (frame + 1), y + 10,
          128);
  return sheet.SavePng(outdir + "/contact_sheet.png");
}

} // namespace durak::assets
