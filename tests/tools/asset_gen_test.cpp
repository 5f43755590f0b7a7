// Runs the real durak-assets into a fresh directory and reads back what it drew: the files the
// game loads must all be there at their sizes, and the pictures must carry the differences a
// player relies on (red against black suits, one printed set against the other).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "model/cards.h"
#include "tools/run_program.h"

namespace durak {
namespace {

namespace fs = std::filesystem;

constexpr int kCardW = 220, kCardH = 308;
const char* const kSets[2] = {"cardsfullhdrus", "cardsfullhdeng"};
constexpr bool kRedSuit[4] = {false, true, true, false};
// The card's middle columns, between the corner indexes: where pips and court pictures are.
constexpr int kMiddleFrom = 54, kMiddleTo = 166;

struct Expected {
  std::string name;
  int width, height;
};

std::vector<Expected> ExpectedFiles() {
  std::vector<Expected> files;
  for (const char* set : kSets)
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 2; rank <= 14; ++rank)
        files.push_back({std::string("ImageCards/") + set + "/" +
                             std::to_string(Card::Make(rank, suit).cardindex) + ".png",
                         kCardW, kCardH});
  for (int n = 0; n < 4; ++n) {
    files.push_back({"ImageCards/shirts/" + std::to_string(n) + ".png", kCardW, kCardH});
    files.push_back({"ImageCards/suitcards/" + std::to_string(n) + ".png", 128, 128});
  }
  files.push_back({"userempty.png", 192, 192});
  for (int n = 0; n < 3; ++n)
    files.push_back({"bot/" + std::to_string(n) + ".png", 192, 192});
  for (const char* icon : {"throw_all", "throw_near", "throw_one", "trump_one", "trump_hide",
                           "trump_none", "transfer_off", "transfer_on"})
    files.push_back({std::string("icons/") + icon + ".png", 128, 128});
  return files;
}

// A decoded picture with straight (not premultiplied) access to its pixels.
class Picture {
public:
  explicit Picture(const fs::path& path)
      : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }
  // 0xAARRGGBB, premultiplied as cairo keeps it; opaque pixels read as their colour.
  uint32_t At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }

private:
  cairo_surface_t* surface;
};

int Alpha(uint32_t p) {
  return p >> 24;
}
int Red(uint32_t p) {
  return (p >> 16) & 0xFF;
}
int Green(uint32_t p) {
  return (p >> 8) & 0xFF;
}
int Blue(uint32_t p) {
  return p & 0xFF;
}

struct Ink {
  int red = 0;   // strongly red pixels
  int black = 0; // near-black pixels
};

Ink CountInk(const Picture& picture) {
  Ink ink;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const uint32_t p = picture.At(x, y);
      if (Alpha(p) < 250) continue;
      if (Red(p) - std::max(Green(p), Blue(p)) > 80)
        ++ink.red;
      else if (Red(p) < 70 && Green(p) < 70 && Blue(p) < 70)
        ++ink.black;
    }
  return ink;
}

// True when the two pictures have the same pixels in columns [x0, x1).
bool SameColumns(const Picture& a, const Picture& b, int x0, int x1) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

class AssetGenTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/durak-assets-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    run = testing::RunProgram(DURAK_ASSETS_PATH, {dir.string()}, "");
  }
  static void TearDownTestSuite() {
    std::error_code error;
    fs::remove_all(dir, error);
  }

  static fs::path Face(int set, int suit, int rank) {
    return dir / "ImageCards" / kSets[set] /
           (std::to_string(Card::Make(rank, suit).cardindex) + ".png");
  }

  static inline fs::path dir;
  static inline testing::ProgramRun run;
};

TEST_F(AssetGenTest, WritesEveryPictureAsPngOfItsSize) {
  ASSERT_EQ(run.status, 0) << run.err;
  for (const Expected& file : ExpectedFiles()) {
    SCOPED_TRACE(file.name);
    std::ifstream in(dir / file.name, std::ios::binary);
    ASSERT_TRUE(in) << "missing";
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_EQ(in.gcount(), 24);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, head)) << "not a PNG";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 12), 4), "IHDR");
    auto big = [&](int at) {
      return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    EXPECT_EQ(big(16), file.width);
    EXPECT_EQ(big(20), file.height);
  }
}

TEST_F(AssetGenTest, ManifestListsWhatWasWritten) {
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream manifest(dir / "manifest.txt");
  std::set<std::string> listed;
  for (std::string line; std::getline(manifest, line);) {
    EXPECT_TRUE(fs::exists(dir / line)) << line;
    EXPECT_TRUE(listed.insert(line).second) << "listed twice: " << line;
  }
  for (const Expected& file : ExpectedFiles())
    EXPECT_TRUE(listed.count(file.name)) << "not in the manifest: " << file.name;
  EXPECT_TRUE(listed.count("contact_sheet.png"));
}

TEST_F(AssetGenTest, RedSuitsAreInkedRedAndBlackSuitsBlack) {
  ASSERT_EQ(run.status, 0) << run.err;
  for (int set = 0; set < 2; ++set)
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 2; rank <= 14; ++rank) {
        SCOPED_TRACE(Face(set, suit, rank).string());
        const Picture face(Face(set, suit, rank));
        ASSERT_TRUE(face.Ok());
        const Ink ink = CountInk(face);
        if (kRedSuit[suit]) {
          EXPECT_GT(ink.red, 1000);
          EXPECT_LT(ink.black, ink.red / 20);
        } else {
          EXPECT_GT(ink.black, 1000);
          EXPECT_LT(ink.red, ink.black / 20);
        }
      }
}

// Number cards print the same in both sets; jack, queen and ace carry different letters. (The
// king's letter is К in one set and K in the other, which look alike, so it is not compared.)
TEST_F(AssetGenTest, SetsDifferOnlyWhereTheirLettersDo) {
  ASSERT_EQ(run.status, 0) << run.err;
  for (int suit = 0; suit < 4; ++suit) {
    for (int rank = 2; rank <= 10; ++rank) {
      SCOPED_TRACE(rank);
      const Picture rus(Face(0, suit, rank)), eng(Face(1, suit, rank));
      ASSERT_TRUE(rus.Ok() && eng.Ok());
      EXPECT_TRUE(SameColumns(rus, eng, kMiddleFrom, kMiddleTo));
    }
    for (int rank : {11, 12, 14}) {
      SCOPED_TRACE(rank);
      const Picture rus(Face(0, suit, rank)), eng(Face(1, suit, rank));
      ASSERT_TRUE(rus.Ok() && eng.Ok());
      EXPECT_FALSE(SameColumns(rus, eng, 0, kCardW));
    }
  }
}

// Each rank has its own picture within a suit: a layout table shifted by one would repeat one.
TEST_F(AssetGenTest, EveryFaceOfASuitIsDistinct) {
  ASSERT_EQ(run.status, 0) << run.err;
  for (int set = 0; set < 2; ++set)
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 2; rank < 14; ++rank) {
        SCOPED_TRACE(Face(set, suit, rank).string());
        const Picture a(Face(set, suit, rank)), b(Face(set, suit, rank + 1));
        ASSERT_TRUE(a.Ok() && b.Ok());
        EXPECT_FALSE(SameColumns(a, b, kMiddleFrom, kMiddleTo));
      }
}

TEST_F(AssetGenTest, BlinkFramesDifferFromEachOther) {
  ASSERT_EQ(run.status, 0) << run.err;
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      const Picture first(dir / "bot" / (std::to_string(a) + ".png"));
      const Picture second(dir / "bot" / (std::to_string(b) + ".png"));
      ASSERT_TRUE(first.Ok() && second.Ok());
      EXPECT_FALSE(SameColumns(first, second, 0, 192)) << a << " and " << b;
    }
}

// Where a picture must be see-through (round avatars, suit icons on any table colour), white
// (the margin of a back, the face of a card) or patterned (the middle of a back).
TEST_F(AssetGenTest, PicturesHaveTheirGrounds) {
  ASSERT_EQ(run.status, 0) << run.err;
  enum Ground { transparent, white, patterned };
  struct Case {
    std::string file;
    int x, y;
    Ground ground;
  };
  std::vector<Case> cases = {
      {"userempty.png", 2, 2, transparent},
      {"bot/0.png", 2, 2, transparent},
      {"icons/throw_all.png", 0, 0, transparent},
      {"ImageCards/cardsfullhdeng/0.png", 0, 0, transparent}, // outside the rounded corner
      {"ImageCards/cardsfullhdeng/0.png", 110, 154, white},   // between the pips of a two
  };
  for (int n = 0; n < 4; ++n) {
    const std::string suit = "ImageCards/suitcards/" + std::to_string(n) + ".png";
    cases.push_back({suit, 2, 2, transparent});
    cases.push_back({suit, 64, 64, patterned});
    const std::string shirt = "ImageCards/shirts/" + std::to_string(n) + ".png";
    cases.push_back({shirt, 110, 6, white});
    cases.push_back({shirt, 6, 154, white});
    cases.push_back({shirt, 60, 60, patterned});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    const Picture picture(dir / c.file);
    ASSERT_TRUE(picture.Ok());
    const uint32_t p = picture.At(c.x, c.y);
    switch (c.ground) {
    case transparent:
      EXPECT_EQ(Alpha(p), 0);
      break;
    case white:
      EXPECT_EQ(p, 0xFFFFFFFFu);
      break;
    case patterned:
      EXPECT_EQ(Alpha(p), 255);
      EXPECT_NE(p, 0xFFFFFFFFu);
      break;
    }
  }
}

} // namespace
} // namespace durak
