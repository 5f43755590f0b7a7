/*
 * Finds, reads and checks the JSON file that tells the program which server to use.
 * ReadDeploymentSettings is strict and reports the first fault as text; LoadDeploymentSettings
 * wraps it, logs that text and falls back to default settings, so its caller gets usable settings
 * whatever the file holds.
 */
#include "online/deployment_settings.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/json.h"
#include "base/log.h"

namespace durak {

namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

} // namespace

bool SecretCodeWellFormed(const std::string& secret) {
  if (secret.size() != 37) return false;
  for (const char c : secret) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::filesystem::path DefaultDeploymentSettingsPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable link the name is relative, so the file is looked for in the working
  // directory.
  if (ec) return "deployment.json";
  return exe.parent_path() / "deployment.json";
}

std::optional<DeploymentSettings> ReadDeploymentSettings(const std::filesystem::path& path,
                                                         std::string* error) {
  std::error_code ec;
  // A missing file already fails here, and the size is known before anything is loaded into
  // memory.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    SetError(error, "cannot read " + path.string() + ": " + ec.message());
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    SetError(error, path.string() + " is too large for a settings file");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // This catches a failed open. An empty file sets the fail state of `text`, not of `in`, and goes
  // on to the parser.
  if (!in) {
    SetError(error, "cannot read " + path.string());
    return std::nullopt;
  }
  DeploymentSettings settings;
  if (!json::FromText(text.str(), settings)) {
    SetError(error, path.string() + " is not a JSON object of deployment settings");
    return std::nullopt;
  }
  while (settings.host.ends_with('/'))
    settings.host.pop_back();
  if (!settings.host.starts_with("http://") && !settings.host.starts_with("https://")) {
    SetError(error, path.string() + ": the host must be an http:// or https:// address");
    return std::nullopt;
  }
  return settings;
}

DeploymentSettings LoadDeploymentSettings(const std::filesystem::path& path, Log& log) {
  std::error_code ec;
  // An error during this test also counts as no file.
  if (!std::filesystem::exists(path, ec)) {
    log.Write("deployment settings: no " + path.string() + ", using a local server");
    return {};
  }
  std::string error;
  std::optional<DeploymentSettings> settings = ReadDeploymentSettings(path, &error);
  if (!settings) {
    log.Write("deployment settings: " + error + "; using a local server");
    return {};
  }
  // A malformed secret is only logged and the settings are still returned; an empty one is not
  // mentioned at all.
  if (!settings->secret_code.empty() && !SecretCodeWellFormed(settings->secret_code)) {
    log.Write("deployment settings: the client secret is not 37 letters, digits or underscores");
  }
  return *settings;
}

} // namespace durak
