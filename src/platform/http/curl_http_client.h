#pragma once
// The HTTP client on libcurl's multi interface. It takes part in every frame of its loop: the
// frame update moves the transfers on without blocking and wakes the routines of those that have
// finished. No thread of its own; name lookups run in libcurl's resolver threads.

#include "platform/http/http_client.h"
#include "platform/loop.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

// libcurl's own declarations, so that users of the client need not see curl.h.
typedef void CURLM;
typedef void CURL;

namespace durak {

class CurlHttpClient final : public HttpClient, private FrameClient {
public:
  struct Options {
    long connectTimeoutMs = 10'000;
    // A request still without its whole reply after this long has failed.
    long timeoutMs = 20'000;
    // Longer replies fail rather than fill memory.
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
  };

  explicit CurlHttpClient(Loop& loop) : CurlHttpClient(loop, Options{}) {}
  CurlHttpClient(Loop& loop, Options options);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpRequest Post(const std::string& url, const HttpForm& form) override;
  HttpRequest Get(const std::string& url) override;

  // Transfers not yet finished, detached ones included.
  std::size_t PendingCount() const { return transfers_.size() + failedAtStart_.size(); }
  // Blocks up to timeoutMs for network activity of a pending transfer (at once when there is
  // none), for callers that drive the loop faster than the network answers.
  void WaitForActivity(int timeoutMs);
  // Runs the pending transfers, detached ones too, for up to timeoutMs: for the last posts before
  // the program ends. True when all have finished.
  bool Drain(int timeoutMs);

private:
  class Transfer;

  HttpRequest Start(const std::string& url, const HttpForm* form);
  void Remove(Transfer& transfer);
  void Pump();

  void FrameUpdate() override {
    Pump();
    if (PendingCount() > 0) loop_.RequestFrame();
  }
  void FrameEnd() override {}

  Loop& loop_;
  Options options_;
  CURLM* multi_ = nullptr;
  std::string userAgent_;
  std::map<CURL*, std::shared_ptr<Transfer>> transfers_;
  // Requests libcurl refused outright; they fail in the next frame like any other failure, so a
  // routine never sees its reply before it has waited for it.
  std::vector<std::shared_ptr<Transfer>> failedAtStart_;
};

} // namespace durak
