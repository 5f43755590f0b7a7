#pragma once
// The HTTP client of the browser build, on emscripten's fetch (the browser's own requests, so TLS
// and its certificates are the browser's). The browser calls back between frames; the client
// keeps those results and hands them to their routines in its frame update, in the order they
// arrived, as the desktop client does.

#include "platform/http/http_client.h"
#include "platform/loop.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct emscripten_fetch_t;

namespace durak {

class FetchHttpClient final : public HttpClient, private FrameClient {
public:
  struct Options {
    unsigned long timeoutMs = 20'000;
    // Longer replies fail rather than fill memory.
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
  };
  explicit FetchHttpClient(Loop& loop) : FetchHttpClient(loop, Options{}) {}
  FetchHttpClient(Loop& loop, Options options);
  ~FetchHttpClient() override;
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  HttpRequest Post(const std::string& url, const HttpForm& form) override;
  HttpRequest Get(const std::string& url) override;

private:
  class Transfer;
  HttpRequest Start(const std::string& url, const HttpForm* form);
  static void Arrived(emscripten_fetch_t* fetch);
  void FrameUpdate() override;
  void FrameEnd() override {}

  Loop& loop_;
  Options options_;
  // Started and not yet handed over; a transfer leaves when it is cancelled or finished.
  std::vector<std::shared_ptr<Transfer>> transfers_;
  // Arrived since the last frame, in the order the browser reported them.
  std::vector<std::shared_ptr<Transfer>> arrived_;
};

} // namespace durak
