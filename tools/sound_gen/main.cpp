// durak-sounds OUTDIR: synthesises every sound clip the game plays (effects, turn tone, music)
// into OUTDIR as 16-bit mono WAV files at 44.1 kHz, with a manifest of the files.

#include "tools/sound_gen/clips.h"
#include "tools/sound_gen/wav.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: durak-sounds OUTDIR\n");
    return 2;
  }
  const fs::path root(argv[1]);
  std::error_code error;
  fs::create_directories(root, error);
  std::string manifest;
  for (const durak::sounds::ClipRecipe& recipe : durak::sounds::ClipRecipes()) {
    const std::string name = std::string(recipe.name) + ".wav";
    if (!durak::sounds::WriteWav((root / name).string(), recipe.render())) {
      std::fprintf(stderr, "durak-sounds: cannot write %s\n", (root / name).c_str());
      return 1;
    }
    manifest += name + '\n';
  }
  // Written last, so a manifest means the whole set is there.
  std::ofstream out(root / "manifest.txt");
  out << manifest;
  if (!out) {
    std::fprintf(stderr, "durak-sounds: cannot write the manifest\n");
    return 1;
  }
  return 0;
}
