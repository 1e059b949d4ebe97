/*
 * Composes plain-text e-mails and delivers them in one of two ways. send() builds the message with
 * format_message, then write_to_outbox stores it as a file when no SMTP URL is set, or send_smtp
 * passes it to a server through libcurl. Both signal failure by throwing; send() counts and logs
 * the failure and throws NotSent in its place. Delivery happens within the call, with no queue or
 * retry here.
 */
#include "mail/mailer.h"

#include <curl/curl.h>
#include <date/date.h>
#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <system_error>

#include "core/clock.h"
#include "core/crypto.h"

namespace qv::mail {

namespace {

// Escapes bytes as =XX and folds long lines with soft breaks, which the reader's mail program
// removes again. Line breaks in the text become CRLF and restart the column count.
std::string quoted_printable(std::string_view text) {
  std::string out;
  std::size_t line = 0;
  auto put = [&](std::string_view piece) {
    // A line holds at most 75 characters plus the "=" of a soft break, which meets the limit of
    // 76. Pieces arrive whole, so an escape is not split: at column 74, "=3D" would reach 77 and
    // moves to the next line.
    if (line + piece.size() > 75) {
      out += "=\r\n";
      line = 0;
    }
    out += piece;
    line += piece.size();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\r\n";
      line = 0;
    } else if (c == '\r') {
      // Dropping CR makes CRLF and bare LF input give the same output.
      continue;
    } else if ((c >= 33 && c <= 126 && c != '=') ||
               (c == ' ' && i + 1 < text.size() && text[i + 1] != '\n')) {
      put(std::string(1, static_cast<char>(c)));
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      // The two hex digits are the high and low half of the byte: "=" is 61, giving 3 and 13, so
      // "=3D".
      const char enc[] = {'=', kHex[c >> 4], kHex[c & 15]};
      put(std::string_view(enc, 3));
    }
  }
  return out;
}

// An RFC 2047 encoded word when the header text is not plain ASCII.
std::string header_text(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 128 || c < 32) {
      return "=?UTF-8?B?" + crypto::base64(text) + "?=";
    }
  }
  return std::string(text);
}

// Strips CR and LF so that no value can add headers.
std::string one_line(std::string_view s) {
  // The remaining text is joined: "a\r\nBcc: b" becomes "aBcc: b", which stays part of the one
  // header value.
  std::string out;
  for (char c : s) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

std::string bare_address(const std::string& from) {
  const auto lt = from.find('<');
  const auto gt = from.find('>');
  if (lt != std::string::npos && gt != std::string::npos && gt > lt) {
    return from.substr(lt + 1, gt - lt - 1);
  }
  return from;
}

// An https link wins even if an http link stands earlier in the text. The link runs to the next
// space, CR or LF, or to the end; without a link the result is empty.
std::string first_link(std::string_view text) {
  for (auto scheme : {"https://", "http://"}) {
    const auto pos = text.find(scheme);
    if (pos != std::string_view::npos) {
      const auto end = text.find_first_of(" \r\n", pos);
      return std::string(text.substr(pos, end == std::string_view::npos ? text.npos : end - pos));
    }
  }
  return {};
}

// The read position for read_upload. It views the message without owning it, so the string must
// outlive the transfer.
struct Upload {
  std::string_view data;
  std::size_t offset = 0;
};

// libcurl calls this repeatedly for more data. With room for 4096 bytes, a message of 5000 goes
// out as 4096, then 904, then 0, and the 0 tells libcurl that the data has ended.
std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const auto room = size * count;
  const auto left = upload->data.size() - upload->offset;
  const auto n = std::min(room, left);
  std::memcpy(buffer, upload->data.data() + upload->offset, n);
  upload->offset += n;
  return n;
}

}  // namespace

// The date and message id are inserted as given, so callers must pass values without line breaks.
// The other header values go through one_line first.
std::string format_message(const Email& email, const std::string& from, const std::string& date,
                           const std::string& message_id) {
  std::string m;
  m += "From: " + one_line(from) + "\r\n";
  m += "To: " + one_line(email.to) + "\r\n";
  m += "Subject: " + header_text(one_line(email.subject)) + "\r\n";
  m += "Date: " + date + "\r\n";
  m += "Message-ID: " + message_id + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: text/plain; charset=utf-8\r\n";
  // Short lines go as they are, so a link in the body stays one piece of
  // text; anything with a line over the SMTP limit is quoted-printable.
  bool short_lines = true;
  bool ascii = true;
  std::size_t run = 0;
  for (unsigned char c : email.text) {
    // Counts the bytes since the last LF. A line of 900 bytes still passes, while one of 901
    // switches the whole body to quoted-printable; this stays below the 998 characters a mail line
    // may have.
    run = c == '\n' ? 0 : run + 1;
    if (run > 900) short_lines = false;
    if (c >= 128) ascii = false;
  }
  if (short_lines) {
    // The empty line made by the doubled CRLF separates headers from body.
    m += std::string("Content-Transfer-Encoding: ") + (ascii ? "7bit" : "8bit") + "\r\n\r\n";
    for (char c : email.text) {
      if (c == '\r') continue;
      if (c == '\n') {
        m += "\r\n";
      } else {
        m += c;
      }
    }
  } else {
    m += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    m += quoted_printable(email.text);
  }
  // The message must end in a complete line. An empty body already does, through the blank line
  // after the headers.
  if (m.size() < 2 || m.substr(m.size() - 2) != "\r\n") m += "\r\n";
  return m;
}

Mailer::Mailer(MailOptions options) : options_(std::move(options)) {
  std::error_code ignored;  // an outbox that cannot be made yet is tried again per message
  // write_to_outbox repeats this without the error code, so a lasting problem surfaces there as a
  // failed message.
  if (options_.smtp.url.empty()) std::filesystem::create_directories(options_.outbox, ignored);
}

void Mailer::send(const Email& email, const std::string& trace_id) {
  try {
    const auto now = std::chrono::system_clock::now();
    // Rounding down to whole seconds matters because %S would otherwise print the clock's
    // fraction, which a mail date does not allow.
    const auto date =
        date::format("%a, %d %b %Y %H:%M:%S +0000", date::floor<std::chrono::seconds>(now));
    const auto from = bare_address(options_.from);
    const auto at = from.find('@');
    // The part after "@" in the sender address ends the message id, with "localhost" standing in
    // when the address has none.
    const auto domain = at == std::string::npos ? std::string("localhost") : from.substr(at + 1);
    const auto message_id = "<" + crypto::uuid_v4() + "@" + domain + ">";
    const auto message = format_message(email, options_.from, date, message_id);
    if (options_.smtp.url.empty()) {
      write_to_outbox(message, email);
    } else {
      send_smtp(message, email);
    }
  } catch (const std::exception& e) {
    // fetch_add returns the count before the addition, so 1 is added to log the number including
    // this failure.
    const auto failures = failures_.fetch_add(1) + 1;
    // The address and the body stay out of the log: the body holds a sign-in link.
    spdlog::error(R"("msg":"e-mail not sent","traceId":"{}","failures":{},"error":{})", trace_id,
                  failures, boost::json::serialize(boost::json::value(e.what())));
    throw NotSent(e.what());
  }
}

namespace {

// Writes all of `data` to `fd`, or throws with the reason.
void write_all(int fd, std::string_view data, const std::string& path) {
  // write may accept just part of the data, so the loop drops what was taken and goes on. A call
  // interrupted by a signal is repeated.
  while (!data.empty()) {
    const auto n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 need not set errno, so EIO stands in when errno is 0; otherwise the exception
    // could carry a "success" code.
    if (n <= 0) throw std::system_error(errno ? errno : EIO, std::generic_category(), path);
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void Mailer::write_to_outbox(const std::string& message, const Email& email) {
  std::filesystem::create_directories(options_.outbox);  // removed while running: made again
  const auto stamp = date::format("%Y%m%dT%H%M%S", clock::now());
  // Four random bytes give eight hex digits, which keep messages written within the same second
  // apart.
  const auto path = options_.outbox / (stamp + "-" + crypto::hex(crypto::random_bytes(4)) + ".eml");
  // The temporary name does not end in .eml, so readers never take it for a message.
  const auto partial = path.string() + ".part";
  // O_EXCL fails instead of overwriting an existing file, and mode 0600 limits access to the
  // service's own user, as the text may hold a sign-in link.
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), partial);
  try {
    write_all(fd, message, partial);
    // The data is flushed before the rename, so the .eml name is not given to a file whose
    // contents are still unwritten.
    if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), partial);
  } catch (...) {
    ::close(fd);
    ::unlink(partial.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    // errno is saved first because unlink may change it.
    const int error = errno;
    ::unlink(partial.c_str());
    throw std::system_error(error, std::generic_category(), partial);
  }
  // Both names are in the same directory, so the rename is atomic: a reader sees the complete
  // message or no .eml file.
  if (::rename(partial.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(partial.c_str());
    throw std::system_error(error, std::generic_category(), path.string());
  }
  std::cout << "e-mail to " << email.to << " written to " << path.string();
  if (const auto link = first_link(email.text); !link.empty()) std::cout << "\n  " << link;
  std::cout << std::endl;
}

void Mailer::send_smtp(const std::string& message, const Email& email) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) throw std::runtime_error("cannot start an SMTP session");
  Upload upload{message};
  // curl_slist_append copies the string, so the temporary may go. The list itself must live until
  // the transfer is over.
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + one_line(email.to) + ">").c_str());
  const auto from = "<" + bare_address(options_.from) + ">";
  curl_easy_setopt(curl, CURLOPT_URL, options_.smtp.url.c_str());
  if (!options_.smtp.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, options_.smtp.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, options_.smtp.password.c_str());
  }
  // CURLUSESSL_ALL makes the transfer fail when the server offers no TLS, instead of continuing in
  // plain text.
  if (options_.smtp.require_tls)
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (!options_.smtp.ca_file.empty())
    curl_easy_setopt(curl, CURLOPT_CAINFO, options_.smtp.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  // The 30 seconds cover the whole transfer, including up to 10 for connecting, so a stuck server
  // blocks the caller for a bounded time.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // The result is kept so that the list and handle are freed before a failure is thrown.
  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) {
    throw std::runtime_error(std::string("SMTP delivery failed: ") + curl_easy_strerror(rc));
  }
}

}  // namespace qv::mail
