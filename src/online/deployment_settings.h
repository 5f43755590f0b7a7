#pragma once
// What the deployment decides: which game server the app talks to, the client secret, the game's
// and score table's names on that server, the web pages the app opens and the advert unit. They
// come from a file installed with the app, never from the code.
//
// The file is "deployment.json" in the directory of the app's executable, a JSON object whose
// keys are the fields below (every key optional, unknown keys ignored):
//
//   {
//     "host": "https://durak.example.org",
//     "secret_code": "<37 letters, digits or underscores, as given to durak-server>",
//     "gamename": "durak",
//     "scorename": "durak",
//     "eula_ru": "...", "eula_en": "...", "privacy_ru": "...", "privacy_en": "...",
//     "site": "...", "detail": "...",
//     "advert_unit": "..."
//   }
//
// Without the file the app talks to a local durak-server at http://127.0.0.1:8080 with its
// default names and an empty secret, which such a server refuses until a secret is configured
// on both sides. The secret is never written to a log.

#include <filesystem>
#include <optional>
#include <string>

namespace durak {

class Log;

struct DeploymentSettings {
  std::string host = "http://127.0.0.1:8080";
  std::string secret_code;
  std::string gamename = "durak";
  std::string scorename = "durak";
  std::string eula_ru;
  std::string eula_en;
  std::string privacy_ru;
  std::string privacy_en;
  std::string site;
  std::string detail;
  std::string advert_unit;

  friend bool operator==(const DeploymentSettings&, const DeploymentSettings&) = default;
  static void Fields(auto& self, auto&& field) {
    field("host", self.host);
    field("secret_code", self.secret_code);
    field("gamename", self.gamename);
    field("scorename", self.scorename);
    field("eula_ru", self.eula_ru);
    field("eula_en", self.eula_en);
    field("privacy_ru", self.privacy_ru);
    field("privacy_en", self.privacy_en);
    field("site", self.site);
    field("detail", self.detail);
    field("advert_unit", self.advert_unit);
  }
};

// The secret's form: exactly 37 ASCII letters, digits and underscores.
bool SecretCodeWellFormed(const std::string& secret);

// deployment.json beside the running executable.
std::filesystem::path DefaultDeploymentSettingsPath();

// The settings of the file at `path`: nullopt, with the reason in `error`, when it cannot be
// read, is not a JSON object of the fields above, or names a host that is not an http or https
// address. A trailing slash of the host is dropped.
std::optional<DeploymentSettings> ReadDeploymentSettings(const std::filesystem::path& path,
                                                         std::string* error = nullptr);

// The settings of the file at `path`, or the defaults when there is none; a file that cannot be
// used, and a secret of the wrong form, are reported on the log.
DeploymentSettings LoadDeploymentSettings(const std::filesystem::path& path, Log& log);
inline DeploymentSettings LoadDeploymentSettings(Log& log) {
  return LoadDeploymentSettings(DefaultDeploymentSettingsPath(), log);
}

} // namespace durak
