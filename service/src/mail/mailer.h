#pragma once
// Outgoing e-mail. Messages are queued and sent by one background thread so
// that a request never waits on (or reveals the timing of) delivery.
//
// With an SMTP URL they go through libcurl; without one each message is
// written as an .eml file into the outbox folder and its first link printed
// on the console, for local use.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qv::mail {

struct Email {
  std::string to;
  std::string subject;
  std::string text;  // plain-text body, UTF-8
};

struct SmtpOptions {
  std::string url;  // smtp://host:port or smtps://host:port
  std::string user;
  std::string password;
  bool require_tls = false;  // STARTTLS on smtp://
  std::string ca_file;       // extra trusted certificates, for private relays
};

struct MailOptions {
  std::string from = "Quorvantis <no-reply@localhost>";
  std::filesystem::path outbox;  // used when smtp.url is empty
  SmtpOptions smtp;
};

// RFC 5322 message text: CRLF line ends, a UTF-8 body sent as it is when its
// lines are short, quoted-printable otherwise.
std::string format_message(const Email& email, const std::string& from, const std::string& date,
                           const std::string& message_id);

class Mailer {
 public:
  explicit Mailer(MailOptions options);
  ~Mailer();

  void enqueue(Email email);
  // Waits until every queued message has been handled (used at shutdown).
  void drain();

 private:
  void run();
  bool deliver(const Email& email);
  void write_to_outbox(const std::string& message, const Email& email);
  bool send_smtp(const std::string& message, const Email& email);

  MailOptions options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Email> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace qv::mail
