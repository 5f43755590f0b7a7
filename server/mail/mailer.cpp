#include "server/mail/mailer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <curl/curl.h>

#include "server/log.h"
#include "server/store/secrets.h"

namespace durak::server {

namespace {

// Header values come from user input (the address); a line break would let it add headers.
std::string OnOneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string Message(const Mail& mail, const std::string& from) {
  std::string text;
  text += "From: " + OnOneLine(from) + "\r\n";
  text += "To: " + OnOneLine(mail.to) + "\r\n";
  text += "Subject: " + OnOneLine(mail.subject) + "\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=utf-8\r\n\r\n";
  text += mail.body;
  if (!text.ends_with("\r\n")) text += "\r\n";
  return text;
}

class OutboxMailer final : public Mailer {
public:
  OutboxMailer(std::string directory, std::string from)
      : directory_(std::move(directory)), from_(std::move(from)) {}

  bool Send(const Mail& mail) override {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(directory_, ec);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::string name = std::to_string(millis) + "-" + RandomToken(6) + ".eml";
    const fs::path final = fs::path(directory_) / name;
    const fs::path temporary = fs::path(directory_) / ("." + name + ".tmp");
    {
      std::ofstream out(temporary, std::ios::binary);
      out << Message(mail, from_);
      out.flush();
      if (!out) {
        fs::remove(temporary, ec);
        LogEvent("mail_failed", {{"outbox", directory_}});
        return false;
      }
    }
    // The links in it are as good as a password for a while: only the owner may read it.
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, ec);
    fs::rename(temporary, final, ec);
    if (ec) {
      LogEvent("mail_failed", {{"outbox", directory_}});
      return false;
    }
    LogEvent("mail_written", {{"file", name}});
    return true;
  }

private:
  std::string directory_;
  std::string from_;
};

class SmtpMailer final : public Mailer {
public:
  SmtpMailer(std::string url, std::string from, int connect, int total)
      : url_(std::move(url)), from_(std::move(from)), connect_(connect), total_(total) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  bool Send(const Mail& mail) override {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    struct Upload {
      std::string text;
      std::size_t offset = 0;
    } upload{Message(mail, from_)};
    auto read = +[](char* buffer, std::size_t size, std::size_t count, void* user) -> std::size_t {
      auto* up = static_cast<Upload*>(user);
      const std::size_t n = std::min(size * count, up->text.size() - up->offset);
      std::copy_n(up->text.data() + up->offset, n, buffer);
      up->offset += n;
      return n;
    };
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + from_ + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connect_));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(total_));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
      // The URL may carry credentials, so only curl's own error text is logged.
      LogEvent("mail_failed", {{"error", curl_easy_strerror(result)}});
      return false;
    }
    LogEvent("mail_sent");
    return true;
  }

private:
  std::string url_;
  std::string from_;
  int connect_;
  int total_;
};

} // namespace

std::unique_ptr<Mailer> MakeOutboxMailer(std::string directory, std::string from) {
  return std::make_unique<OutboxMailer>(std::move(directory), std::move(from));
}

std::unique_ptr<Mailer> MakeSmtpMailer(std::string url, std::string from, int connect, int total) {
  return std::make_unique<SmtpMailer>(std::move(url), std::move(from), connect, total);
}

} // namespace durak::server
