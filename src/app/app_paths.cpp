/*
 * Finds the app's directories and language from the environment and the file system. Failures come
 * back as an empty path, nullopt or the default language instead of an exception from the file
 * checks, so callers test the result. ExecutableDirectory is meant to feed FindAssets.
 */
#include "app/app_paths.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace durak::app {

namespace fs = std::filesystem;

namespace {

bool HasAssets(const fs::path& directory) {
  std::error_code error;
  return !directory.empty() && fs::is_regular_file(directory / "manifest.txt", error);
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

} // namespace

fs::path ExecutableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path{} : self.parent_path();
}

std::optional<fs::path> FindAssets(const fs::path& executableDirectory, const fs::path& fallback) {
  if (!executableDirectory.empty()) {
    // For an executable in /usr/bin these are /usr/bin/assets and /usr/share/durak/assets; the
    // ".." is folded away on return.
    for (const fs::path& candidate : {executableDirectory / "assets",
                                      executableDirectory / ".." / "share" / "durak" / "assets"}) {
      if (HasAssets(candidate)) return candidate.lexically_normal();
    }
    // A build tree: the executable sits some levels below the directory the assets are drawn in.
    fs::path up = executableDirectory;
    // At most four levels: from /src/build/out it tries /src/build/assets, then /src/assets, then
    // /assets. The root is its own parent, which ends the climb there.
    for (int level = 0; level < 4 && up.has_parent_path() && up != up.parent_path(); ++level) {
      up = up.parent_path();
      if (HasAssets(up / "assets")) return (up / "assets").lexically_normal();
    }
  }
  if (HasAssets(fallback)) return fallback;
  return std::nullopt;
}

fs::path DataDirectory() {
  fs::path base = Variable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset, since it would move the data with the working
  // directory.
  if (base.empty() || base.is_relative()) {
    const std::string home = Variable("HOME");
    if (home.empty()) return {};
    base = fs::path(home) / ".local" / "share";
  }
  const fs::path directory = base / "durak";
  std::error_code error;
  fs::create_directories(directory, error);
  if (error || !fs::is_directory(directory, error)) return {};
  return directory;
}

int32_t LanguageOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]: only the language counts, in any case.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  // Done by hand for ASCII, so the result does not depend on the C locale in force.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const bool russian =
      language.size() == 2 && lower(language[0]) == 'r' && lower(language[1]) == 'u';
  return russian ? 0 : 1;
}

int32_t DeviceLanguage() {
  // The first of these that is set decides, as for the C library's messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = Variable(name);
    // An empty variable counts as unset, but "C" decides: LC_ALL=C with LANG=ru_RU.UTF-8 gives 1.
    if (!value.empty()) return LanguageOfLocale(value);
  }
  return 1;
}

} // namespace durak::app
