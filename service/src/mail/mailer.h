#pragma once
// Outgoing e-mail. A message is stored or handed to the relay before the
// request that asked for it is answered, so a link that could not go out is
// never reported as sent: `send` either succeeds or throws `NotSent`.
//
// With an SMTP URL messages go through libcurl; without one each message is
// written as an .eml file into the outbox folder (created when missing) and
// its first link printed on the console, for local use. An outbox file is
// written under a temporary name, flushed to disk and then renamed, so the
// outbox never holds part of a message.

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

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

// The message could be neither stored nor sent (the reason is logged).
class NotSent : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Mailer {
 public:
  explicit Mailer(MailOptions options);

  // Stores or sends the message; throws NotSent when it could not (every
  // other failure inside is caught, logged with the trace id and counted).
  // Safe to call from many threads at once.
  void send(const Email& email, const std::string& trace_id);

  // Messages that could not go out since start.
  std::uint64_t failures() const { return failures_.load(); }

 private:
  void write_to_outbox(const std::string& message, const Email& email);
  void send_smtp(const std::string& message, const Email& email);

  MailOptions options_;
  std::atomic<std::uint64_t> failures_{0};
};

}  // namespace qv::mail
