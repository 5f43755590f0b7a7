/*
 * Answers requests below the play path with files of one directory. PlayFile first settles the
 * name and its content type, then picks the packed or the plain file, builds an ETag from that
 * file's size and time, and reads the contents only if the browser's copy differs. Whatever cannot
 * be served, from an odd name to a failed read, gets the same 404. AddPlayRoutes ties this to the
 * router and redirects the address without the slash.
 */
#include "server/web/play_files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

namespace durak::server {

namespace {

namespace fs = std::filesystem;

struct ContentType {
  std::string_view extension;
  const char* type;
};

// This is also the list of what may be served: a name with another ending gets 404, including a
// ".gz" asked for directly.
constexpr ContentType kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".json", "application/json; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
};

const char* TypeOf(std::string_view name) {
  for (const ContentType& entry : kContentTypes) {
    if (name.ends_with(entry.extension)) return entry.type;
  }
  return nullptr;
}

// A name of the build's own kind: letters, digits, '-', '_' and inner dots; nothing that could
// leave the directory or reach a hidden file.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return name.find("..") == std::string_view::npos;
}

bool AcceptsGzip(std::string_view acceptEncoding) {
  // "gzip;q=0" refuses it; anything else naming gzip accepts it.
  const std::size_t at = acceptEncoding.find("gzip");
  if (at == std::string_view::npos) return false;
  const std::string_view rest = acceptEncoding.substr(at + 4);
  // The second test lets small weights through: "gzip;q=0.5" also starts with ";q=0" but still
  // accepts gzip.
  return !rest.starts_with(";q=0") || rest.starts_with(";q=0.");
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in && !in.eof()) return std::nullopt;
  return bytes.str();
}

} // namespace

Reply PlayFile(const std::string& webRoot, const Request& request) {
  std::string_view name = request.path;
  // The path must be at least as long as kPlayPath, since the prefix is cut off without being
  // compared.
  name.remove_prefix(std::string_view(kPlayPath).size());
  if (name.empty()) name = "index.html";
  // The type comes from the requested name, before ".gz" is added, so a packed script is still
  // sent as JavaScript.
  const char* type = TypeOf(name);
  if (!PlainName(name) || !type) return Reply::Code("not found", 404);

  const fs::path plain = fs::path(webRoot) / std::string(name);
  fs::path path = plain;
  bool gzip = false;
  std::error_code ec;
  if (AcceptsGzip(request.acceptEncoding)) {
    fs::path packed = plain;
    packed += ".gz";
    if (fs::is_regular_file(packed, ec)) {
      path = packed;
      gzip = true;
    }
  }
  if (!fs::is_regular_file(path, ec)) return Reply::Code("not found", 404);
  const auto size = fs::file_size(path, ec);
  const auto changed = fs::last_write_time(path, ec);
  // The error_code overloads do not throw, so a file deleted since the check above ends in a 404.
  if (ec) return Reply::Code("not found", 404);
  // The "-gz" ending keeps the two forms apart even when size and time agree: 1200 bytes at time 5
  // gives "1200-5" or "1200-5-gz". The time count can be negative, depending on the clock's epoch,
  // hence the cast.
  const std::string etag =
      "\"" + std::to_string(size) + "-" +
      std::to_string(static_cast<uint64_t>(changed.time_since_epoch().count())) +
      (gzip ? "-gz" : "") + "\"";

  Reply reply;
  // The tags are compared as whole strings; any other value gets the full file with 200.
  if (request.ifNoneMatch == etag) {
    reply = Reply(304, "", type);
  } else {
    std::optional<std::string> bytes = ReadFile(path);
    if (!bytes) return Reply::Code("not found", 404);
    reply = Reply(200, std::move(*bytes), type);
  }
  reply.headers.emplace_back("ETag", etag);
  reply.headers.emplace_back("Cache-Control", "no-cache");
  // One address has two possible bodies, so caches must keep them apart by the request's
  // Accept-Encoding.
  reply.headers.emplace_back("Vary", "Accept-Encoding");
  if (gzip) reply.headers.emplace_back("Content-Encoding", "gzip");
  return reply;
}

void AddPlayRoutes(Router& router, const std::string& webRoot) {
  router.Add(kPlayPath, Router::Access::Page,
             [webRoot](const Request& request) { return PlayFile(webRoot, request); });
  // "/play" without the slash would resolve the page's relative addresses against "/".
  router.Add("play", Router::Access::Page, [](const Request&) {
    Reply reply(301, "", "text/plain; charset=utf-8");
    reply.headers.emplace_back("Location", "/play/");
    return reply;
  });
}

} // namespace durak::server
