#include "server/mail/queued_mailer.h"

#include <string>

#include "server/log.h"
#include "server/work_pool.h"

namespace durak::server {

namespace {

class QueuedMailer final : public Mailer {
public:
  QueuedMailer(std::unique_ptr<Mailer> inner, int threads, std::size_t queue)
      : inner_(std::move(inner)), pool_(threads, queue) {}

  ~QueuedMailer() override {
    if (const std::size_t dropped = pool_.Stop()) {
      LogEvent("mail_dropped", {{"reason", "shutdown"}, {"mails", std::to_string(dropped)}});
    }
  }

  bool Send(const Mail& mail) override {
    if (pool_.TryPost([this, mail] { inner_->Send(mail); })) return true;
    LogEvent("mail_dropped", {{"reason", "queue full"}});
    return false;
  }

private:
  std::unique_ptr<Mailer> inner_;
  WorkPool pool_; // after inner_: stopped before the mailer it uses goes
};

} // namespace

std::unique_ptr<Mailer> MakeQueuedMailer(std::unique_ptr<Mailer> inner, int threads,
                                         std::size_t queue) {
  return std::make_unique<QueuedMailer>(std::move(inner), threads, queue);
}

} // namespace durak::server
