/*
 * Runs HTTP requests through emscripten's fetch and holds each result until a frame update. Start
 * lists a transfer and gives its raw pointer to the browser, Arrived turns the browser's report
 * into a result and queues it, and FrameUpdate empties the queue and finishes the transfers. The
 * lists hold shared pointers, which keep a transfer alive while the browser knows it. A null
 * client marks a transfer that is detached, whether by cancelling, finishing or the end of the
 * client.
 */
#include "platform/web/fetch_http_client.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace durak {

class FetchHttpClient::Transfer final : public HttpTransfer {
public:
  FetchHttpClient* client = nullptr;
  emscripten_fetch_t* fetch = nullptr;
  std::string postData;
  HttpResult result;

  using HttpTransfer::Close;
  using HttpTransfer::Finish;

  // Stops the browser's request; its callbacks never come.
  void Stop() {
    if (fetch) emscripten_fetch_close(fetch);
    fetch = nullptr;
  }

protected:
  void Cancel() override {
    Stop();
    if (!client) return;
    // Clearing the client field marks the transfer as detached, so a repeated Cancel returns
    // early. The local copy keeps the owner within reach for the two erasures below.
    FetchHttpClient* owner = client;
    client = nullptr;
    auto same = [this](const auto& t) { return t.get() == this; };
    std::erase_if(owner->arrived_, same);
    std::erase_if(owner->transfers_, same); // may free this transfer: nothing after this
  }
};

FetchHttpClient::FetchHttpClient(Loop& loop, Options options) : loop_(loop), options_(options) {
  loop_.AddFrameClient(*this);
}

FetchHttpClient::~FetchHttpClient() {
  loop_.RemoveFrameClient(*this);
  for (auto& transfer : transfers_) {
    transfer->Stop();
    // Detached before Close: a Cancel reached from there returns early and leaves transfers_ alone
    // while this loop walks it. A transfer that outlives the client then holds no dangling
    // pointer.
    transfer->client = nullptr;
    transfer->Close("the client has stopped");
  }
}

HttpRequest FetchHttpClient::Post(const std::string& url, const HttpForm& form) {
  return Start(url, &form);
}

HttpRequest FetchHttpClient::Get(const std::string& url) {
  return Start(url, nullptr);
}

HttpRequest FetchHttpClient::Start(const std::string& url, const HttpForm* form) {
  auto transfer = std::make_shared<Transfer>();
  transfer->client = this;
  transfers_.push_back(transfer);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, form ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = options_.timeoutMs;
  attr.userData = transfer.get();
  attr.onsuccess = &FetchHttpClient::Arrived;
  attr.onerror = &FetchHttpClient::Arrived;
  static const char* const kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded",
                                             nullptr};
  if (form) {
    // The encoded form is kept in the transfer because fetch does not copy the request data: it
    // must stay in place until the request has ended.
    transfer->postData = form->Encoded();
    attr.requestData = transfer->postData.data();
    attr.requestDataSize = transfer->postData.size();
    attr.requestHeaders = kFormHeaders;
  }
  transfer->fetch = emscripten_fetch(&attr, url.c_str());
  if (!transfer->fetch) {
    // Queued like a browser's report, so the caller has its HttpRequest before the failure is
    // handed over.
    transfer->result = {HttpOutcome::ConnectionError, 0, {}, "could not start the request"};
    arrived_.push_back(transfer);
    loop_.RequestFrame();
  }
  return HttpRequest(transfer);
}

void FetchHttpClient::Arrived(emscripten_fetch_t* fetch) {
  auto* raw = static_cast<Transfer*>(fetch->userData);
  FetchHttpClient* client = raw->client;
  if (!client || raw->fetch != fetch) return;
  auto it = std::find_if(client->transfers_.begin(), client->transfers_.end(),
                         [raw](const auto& t) { return t.get() == raw; });
  if (it == client->transfers_.end()) return;

  HttpResult& result = raw->result;
  result.status = fetch->status;
  // A reply of exactly the limit passes. With the default, 16,777,216 bytes are accepted and one
  // more fails, with the status kept and the body left empty.
  if (fetch->numBytes > client->options_.maxBodyBytes) {
    result.outcome = HttpOutcome::ConnectionError;
    result.error = "the reply is too large";
  } else {
    if (fetch->data) result.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    // Status 0 is a request the browser could not make: refused, timed out, blocked.
    if (fetch->status == 0) {
      result.outcome = HttpOutcome::ConnectionError;
      result.error = fetch->statusText[0] ? fetch->statusText : "no answer";
    } else if (fetch->status >= 400) {
      result.outcome = HttpOutcome::ProtocolError;
      result.error = "HTTP " + std::to_string(fetch->status);
    } else {
      result.outcome = HttpOutcome::Success;
    }
  }
  // Closed only after the copying above, since closing frees the body and status text held by the
  // fetch.
  raw->Stop();
  client->arrived_.push_back(*it);
  // The browser runs no frame while nothing moves: the reply is taken in on the next one.
  client->loop_.RequestFrame();
}

void FetchHttpClient::FrameUpdate() {
  // Finishing wakes routines for later in this frame; none runs inside this loop.
  std::vector<std::shared_ptr<Transfer>> arrived = std::move(arrived_);
  arrived_.clear();
  for (auto& transfer : arrived) {
    // Unlisted and detached before Finish, so cancelling a finished transfer has nothing left to
    // remove. The local list keeps it alive meanwhile.
    std::erase(transfers_, transfer);
    transfer->client = nullptr;
    transfer->Finish(std::move(transfer->result));
  }
}

} // namespace durak
