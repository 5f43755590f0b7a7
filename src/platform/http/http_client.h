#pragma once
// HTTP requests for routines. A client starts a request and hands back an HttpRequest, which the
// routine that owns it awaits:
//
//   HttpRequest request = http.Post(url, form);
//   co_await request.Completion();
//   if (request.Result().outcome == HttpOutcome::Success) ...
//
// Completions are found once per frame and wake their routines in the order the transfers
// finished, on the loop's thread. Dropping an HttpRequest before it has completed abandons the
// transfer, so stopping the routine that holds it is all it takes to cancel a request; its
// reply is never looked at.

#include "platform/routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace durak {

// Named fields of a URL-encoded form POST, in the order they are sent.
class HttpForm {
public:
  using Field = std::pair<std::string, std::string>;

  HttpForm& AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  HttpForm& AddField(std::string name, int32_t value) {
    return AddField(std::move(name), std::to_string(value));
  }

  const std::vector<Field>& Fields() const { return fields_; }
  // The value of the first field of that name; empty when there is none.
  std::string Value(std::string_view name) const;
  // name=value pairs joined by '&', both percent-encoded (RFC 3986 unreserved left as they are).
  std::string Encoded() const;

  friend bool operator==(const HttpForm&, const HttpForm&) = default;

private:
  std::vector<Field> fields_;
};

// Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~.
std::string UrlEncode(std::string_view text);

enum class HttpOutcome : int32_t {
  InProgress,
  Success,
  ConnectionError, // no answer: refused, timed out, TLS failure, abandoned, bad address
  ProtocolError,   // an answer with an HTTP error status (400 and above)
};

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::InProgress;
  int32_t status = 0; // the HTTP status; 0 without an answer
  std::string body;   // bytes as received, also with an error status
  std::string error;  // the transport's description of a failure
};

// The state of one transfer, shared by the client and the request handle.
class HttpTransfer {
public:
  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  virtual ~HttpTransfer() = default;

  bool Done() const { return result_.outcome != HttpOutcome::InProgress; }
  const HttpResult& Result() const { return result_; }

protected:
  // The backend's end of a transfer: records the result and wakes the awaiting routine, which
  // resumes in the current frame when called from the frame update, else in the next one.
  void Finish(HttpResult result);
  // Records a failure without waking anyone: the client is going away, and no routine may resume
  // into it.
  void Close(std::string error);
  // Stop the transfer; the backend must not call Finish afterwards.
  virtual void Cancel() = 0;

private:
  friend class HttpRequest;
  friend class HttpCompletionAwaiter;

  HttpResult result_;
  Loop* loop_ = nullptr;
  LoopWaiter* waiter_ = nullptr;
};

class HttpCompletionAwaiter {
public:
  explicit HttpCompletionAwaiter(HttpTransfer* transfer) : transfer_(transfer) {}
  HttpCompletionAwaiter(const HttpCompletionAwaiter&) = delete;
  HttpCompletionAwaiter& operator=(const HttpCompletionAwaiter&) = delete;
  ~HttpCompletionAwaiter() { Forget(); }

  bool await_ready() const noexcept { return !transfer_ || transfer_->Done(); }
  void await_suspend(Routine::Handle handle) noexcept {
    RoutinePromise& promise = handle.promise();
    if (promise.Suspend()) return;
    promise_ = &promise;
    transfer_->loop_ = &promise.loop();
    transfer_->waiter_ = &promise;
  }
  void await_resume() noexcept {
    if (!promise_) return;
    RoutinePromise* promise = promise_;
    Forget();
    promise->Resume();
  }

private:
  void Forget() {
    if (promise_ && transfer_ && transfer_->waiter_ == promise_) transfer_->waiter_ = nullptr;
    promise_ = nullptr;
  }

  HttpTransfer* transfer_;
  RoutinePromise* promise_ = nullptr;
};

// Owns a pending request; moving it moves the ownership.
class HttpRequest {
public:
  HttpRequest() = default;
  explicit HttpRequest(std::shared_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
      Abandon();
      transfer_ = std::move(other.transfer_);
    }
    return *this;
  }
  ~HttpRequest() { Abandon(); }

  explicit operator bool() const { return static_cast<bool>(transfer_); }
  bool Done() const { return transfer_ && transfer_->Done(); }
  // InProgress until done; an empty handle reads as an abandoned request.
  const HttpResult& Result() const;

  // Resumes the routine once the request has completed (at once when it has already).
  HttpCompletionAwaiter Completion() const { return HttpCompletionAwaiter(transfer_.get()); }

  // Stops a pending transfer; its reply is never read. Nothing happens to a completed one.
  void Abandon();
  // Lets the transfer run to its end with nobody waiting for the reply.
  void Detach() { transfer_.reset(); }

private:
  std::shared_ptr<HttpTransfer> transfer_;
};

// What online code needs of HTTP. Every request verifies the server's TLS certificate with the
// system's trust store. The client must outlive the requests it made.
class HttpClient {
public:
  virtual ~HttpClient() = default;
  // A URL-encoded form POST.
  virtual HttpRequest Post(const std::string& url, const HttpForm& form) = 0;
  // A GET whose body is kept as bytes (pictures).
  virtual HttpRequest Get(const std::string& url) = 0;
};

} // namespace durak
