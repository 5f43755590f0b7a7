#pragma once
// Outgoing e-mail: confirmation and password-reset links. With an SMTP server configured the
// mail goes out through libcurl; otherwise each mail becomes one file in the outbox directory,
// where an operator (or a test) reads it.

#include <memory>
#include <string>

namespace durak::server {

struct Mail {
  std::string to;
  std::string subject;
  std::string body;
};

class Mailer {
public:
  virtual ~Mailer() = default;
  virtual bool Send(const Mail& mail) = 0;
};

// Writes "<dir>/<time>-<random>.eml", whole or not at all (written under a temporary name,
// then renamed). The directory is created if missing.
std::unique_ptr<Mailer> MakeOutboxMailer(std::string directory, std::string from);

// `url` is smtp://host:port or smtps://user:password@host:port. A mail that is not through within
// `total` seconds (the connection within `connect`) fails, so a silent server costs a bounded
// time.
std::unique_ptr<Mailer> MakeSmtpMailer(std::string url, std::string from, int connect, int total);

} // namespace durak::server
