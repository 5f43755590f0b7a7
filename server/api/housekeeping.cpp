/*
 * Runs a sweep over old history and idle guests, once in Start on the caller's thread and then
 * from a timer on a separate thread. The timer rearms itself after each sweep, and Stop ends the
 * loop and joins the thread. The store and clock are therefore used from that thread while it
 * runs.
 */
#include "server/api/housekeeping.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <filesystem>
#include <thread>

#include "server/log.h"

namespace durak::server {

namespace {

constexpr int64_t kDay = 24 * 3600;
constexpr std::chrono::hours kSweepEvery{1};

} // namespace

struct Housekeeping::Timer {
  boost::asio::io_context ioc;
  boost::asio::steady_timer timer{ioc};
  std::thread thread;
  void Arm(Housekeeping& owner) {
    timer.expires_after(kSweepEvery);
    timer.async_wait([this, &owner](const boost::system::error_code& ec) {
      if (ec) return;
      owner.Sweep();
      // Rearmed only after the sweep, so a slow round delays the next instead of overlapping it.
      Arm(owner);
    });
  }
};

Housekeeping::Housekeeping(Store& store, std::string avatars, int keepHistoryDays, Clock clock)
    : store_(store), avatars_(std::move(avatars)), keepHistory_(keepHistoryDays * kDay),
      clock_(std::move(clock)) {}

// The timer's handler holds a reference to this object, so the thread must end first.
Housekeeping::~Housekeeping() {
  Stop();
}

void Housekeeping::Sweep() {
  const int64_t now = clock_();
  const int64_t turns = store_.PruneHistory(now - keepHistory_);
  const std::vector<int64_t> guests = store_.RemoveIdleGuests(now - kGuestIdleDays * kDay);
  for (const int64_t id : guests) {
    std::error_code ec;
    // With the error code, a guest without a picture does not throw.
    std::filesystem::remove(std::filesystem::path(avatars_) / ("av" + std::to_string(id) + ".png"),
                            ec);
  }
  if (turns > 0 || !guests.empty()) {
    LogEvent("housekeeping",
             {{"history_turns", std::to_string(turns)}, {"guests", std::to_string(guests.size())}});
  }
}

void Housekeeping::Start() {
  if (timer_) return;
  Sweep();
  timer_ = std::make_unique<Timer>();
  // Armed before the thread starts, because run() returns at once when no work is pending.
  timer_->Arm(*this);
  timer_->thread = std::thread([timer = timer_.get()] { timer->ioc.run(); });
}

void Housekeeping::Stop() {
  if (!timer_) return;
  timer_->ioc.stop();
  if (timer_->thread.joinable()) timer_->thread.join();
  timer_.reset();
}

} // namespace durak::server
