#pragma once
// The browser game at /play/: the files of a web build (scripts/build-web) from the directory
// given by --web-root. The page then talks to the server it came from.
//
// Only plain names directly in that directory are served, with their content types (WebAssembly
// as application/wasm). A file's ".gz" beside it, which the build writes, is sent instead to
// browsers that accept gzip. Every reply carries an ETag and asks the browser to check it again
// before use, so a new build is picked up at once and an unchanged one is not downloaded again.

#include "server/http/router.h"

#include <string>

namespace durak::server {

inline constexpr const char* kPlayPath = "play/";

// The reply for `request` (a path below kPlayPath) from the files in `webRoot`.
Reply PlayFile(const std::string& webRoot, const Request& request);

void AddPlayRoutes(Router& router, const std::string& webRoot);

} // namespace durak::server
