#pragma once
// What the online tests run on: the real durak-server on 127.0.0.1 (tests/server's process
// helper), a loop with the curl client and a NetController on a canvas, and two small raw
// sockets for what that server never does: a port that accepts and then stays silent, and one
// that answers every request with fixed bytes.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/core_controller.h"
#include "online/deployment_settings.h"
#include "online/net_controller.h"
#include "platform/canvas.h"
#include "platform/http/curl_http_client.h"
#include "platform/loop.h"
#include "server/server_process.h"
#include "test_png.h"

namespace durak::online_testing {

using server::testing::kSecret;
using server::testing::ServerProcess;

// A port on 127.0.0.1 that nothing listens on: bound once to learn a free number, then closed.
inline uint16_t ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A listener on 127.0.0.1 with one thread. Silent: it reads and never answers, and counts the
// connections the client closed. Canned: it answers each request with `reply` and closes.
class RawListener {
public:
  explicit RawListener(std::string reply = {}) : reply_(std::move(reply)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_, 16);
    socklen_t length = sizeof address;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~RawListener() {
    stop_ = true;
    thread_.join();
    for (int fd : open_)
      close(fd);
    close(listen_);
  }

  uint16_t Port() const { return port_; }
  int Accepted() const { return accepted_; }
  int ClosedByClient() const { return closedByClient_; }

private:
  void Run() {
    std::vector<std::string> received;
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (int fd : open_)
        fds.push_back({fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        const int fd = accept(listen_, nullptr, nullptr);
        if (fd >= 0) {
          open_.push_back(fd);
          received.emplace_back();
          ++accepted_;
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const size_t slot = i - 1;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          ++closedByClient_;
          Drop(slot, received);
          break;
        }
        received[slot].append(buffer, static_cast<size_t>(n));
        if (!reply_.empty() && CompleteRequest(received[slot])) {
          [[maybe_unused]] ssize_t sent = write(fds[i].fd, reply_.data(), reply_.size());
          Drop(slot, received);
          break;
        }
      }
    }
  }
  static bool CompleteRequest(const std::string& text) {
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const size_t at = text.find("Content-Length: ");
    if (at == std::string::npos || at > end) return true;
    const size_t length = std::stoul(text.substr(at + 16));
    return text.size() >= end + 4 + length;
  }
  void Drop(size_t slot, std::vector<std::string>& received) {
    close(open_[slot]);
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(slot));
    received.erase(received.begin() + static_cast<std::ptrdiff_t>(slot));
  }

  std::string reply_;
  int listen_ = -1;
  uint16_t port_ = 0;
  std::vector<int> open_; // the listener thread's only
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> closedByClient_{0};
};

inline std::string CannedReply(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// A PNG of one colour.
inline std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4, 255);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
  }
  return test::EncodePng(width, height, pixels);
}

// The real client, with the address of every request it was asked for noted.
class CountingHttp : public HttpClient {
public:
  explicit CountingHttp(HttpClient& inner) : inner_(inner) {}
  HttpRequest Post(const std::string& url, const HttpForm& form) override {
    posts.push_back(url);
    return inner_.Post(url, form);
  }
  HttpRequest Get(const std::string& url) override {
    gets.push_back(url);
    return inner_.Get(url);
  }
  // A picture was asked for at an address holding `part`.
  bool Asked(std::string_view part) const {
    return std::any_of(gets.begin(), gets.end(),
                       [part](const std::string& url) { return url.find(part) != url.npos; });
  }
  std::vector<std::string> posts, gets;

private:
  HttpClient& inner_;
};

// The loop, the HTTP client and a NetController on an active element, set up from a deployment
// file that names `host` and the test secret. Everything the client logs is kept.
class Rig {
public:
  explicit Rig(const std::string& host, const std::string& secret = kSecret)
      : canvas(loop), net(canvas.AddChild("net").AddComponent<NetController>(core, http)) {
    core.log().SetSink([this](std::string_view line) { log.emplace_back(line); });
    char pattern[] = "/tmp/durak-online-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ / "deployment.json")
        << R"({"host": ")" << host << R"(/", "secret_code": ")" << secret << R"("})";
    net.ApplySettings(LoadDeploymentSettings(dir_ / "deployment.json", core.log()));
  }
  ~Rig() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Frames of 1/60 s, each after waiting up to 10 ms for the network, until done() or until
  // `realSeconds` of wall time have gone.
  bool Pump(const std::function<bool()>& done, double realSeconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(realSeconds));
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      http.WaitForActivity(10);
      loop.Step(1.0 / 60);
    }
    return true;
  }
  // Frames until every transfer has finished and no routine of the client is left.
  bool Settle(double realSeconds = 10) {
    return Pump([this] { return http.PendingCount() == 0 && net.RoutineCount() == 0; },
                realSeconds);
  }
  bool Logged(std::string_view text) const {
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  Loop loop;
  CurlHttpClient http{loop};
  CoreController core;
  Canvas canvas;
  NetController& net;
  std::vector<std::string> log;

private:
  std::filesystem::path dir_;
};

inline std::string LocalHost(uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

// A test suite that shares one real durak-server. Its tests send far more than any client
// would, so the server's rate limits are off.
class SharedServerTest : public ::testing::Test {
public:
  static void SetUpTestSuite() {
    server_ = new ServerProcess();
    ASSERT_TRUE(server_->Start({"--rate-connection=0", "--rate-address=0", "--rate-account=0"}));
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

protected:
  static inline ServerProcess* server_ = nullptr;
};

} // namespace durak::online_testing
