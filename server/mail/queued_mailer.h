#pragma once
// Mail handed to a small pool of its own: Send() only queues, so a slow or silent SMTP server
// holds up nothing but other mail. A full queue drops the mail (logged); so do the mails still
// queued at shutdown.

#include <cstddef>
#include <memory>

#include "server/mail/mailer.h"

namespace durak::server {

std::unique_ptr<Mailer> MakeQueuedMailer(std::unique_ptr<Mailer> inner, int threads,
                                         std::size_t queue);

} // namespace durak::server
