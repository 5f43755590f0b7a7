#pragma once
// Where the app finds its generated art and sounds, and where it keeps its data.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace durak::app {

// The directory of the running executable; empty when it cannot be told.
std::filesystem::path ExecutableDirectory();

// The first directory holding the generated assets (a manifest.txt): beside the executable, in
// the install's share/durak, in a parent of the executable's directory (a build tree), then
// `fallback`. Nullopt when none does.
std::optional<std::filesystem::path> FindAssets(const std::filesystem::path& executableDirectory,
                                                const std::filesystem::path& fallback = {});

// $XDG_DATA_HOME/durak, or ~/.local/share/durak; created when missing. Empty when there is no
// home to put it in or it cannot be made.
std::filesystem::path DataDirectory();

// 0 (Russian) for a locale whose language code is "ru" ("ru", "ru_RU.UTF-8", "RU", "ru@latin"),
// else 1 (English): "run", "C", "" and every other language.
int32_t LanguageOfLocale(std::string_view locale);

// The language of the locale the app runs in (LC_ALL, LC_MESSAGES, then LANG).
int32_t DeviceLanguage();

} // namespace durak::app
