// durak-sounds [--half-rate] OUTDIR: synthesises every sound clip the game plays (effects, turn
// tone, music) into OUTDIR as 16-bit mono WAV files at 44.1 kHz, with a manifest of the files.
// --half-rate writes them at 22.05 kHz instead: the browser build's, half the download.

#include "tools/sound_gen/clips.h"
#include "tools/sound_gen/wav.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const bool halfRate = argc == 3 && std::string(argv[1]) == "--half-rate";
  if (argc != 2 && !halfRate) {
    std::fprintf(stderr, "usage: durak-sounds [--half-rate] OUTDIR\n");
    return 2;
  }
  const fs::path root(argv[argc - 1]);
  std::error_code error;
  fs::create_directories(root, error);
  std::string manifest;
  for (const durak::sounds::ClipRecipe& recipe : durak::sounds::ClipRecipes()) {
    const std::string name = std::string(recipe.name) + ".wav";
    const durak::sounds::Samples samples = recipe.render();
    const bool written =
        halfRate ? durak::sounds::WriteWav((root / name).string(), durak::sounds::HalfRate(samples),
                                           durak::sounds::kSampleRate / 2)
                 : durak::sounds::WriteWav((root / name).string(), samples);
    if (!written) {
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
