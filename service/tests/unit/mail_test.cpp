/*
 * Checks the message text that format_message builds, first for line breaks inside header values
 * and then for the choice of body encoding. Date and id are passed in as fixed strings, so the
 * results don't depend on the clock.
 */
#include <gtest/gtest.h>

#include "mail/mailer.h"

namespace qv::mail {
namespace {

TEST(MailMessage, HeadersCannotBeInjected) {
  const auto m = format_message(
      {"ada@example.com\r\nBcc: evil@example.com", "Hi\r\nX-Evil: 1", "Body"},
      "Quorvantis <no-reply@example.com>", "Fri, 18 Dec 2026 10:00:00 +0000", "<1@example.com>");
  EXPECT_EQ(m.find("\r\nBcc:"), std::string::npos);
  EXPECT_EQ(m.find("\r\nX-Evil:"), std::string::npos);
  // The line break is dropped without a space in its place, so both pieces join in one To line.
  EXPECT_NE(m.find("To: ada@example.comBcc: evil@example.com\r\n"), std::string::npos);
}

TEST(MailMessage, ShortLinesStayWholeAndLongOnesAreEncoded) {
  const std::string link = "http://localhost:8080/iam/verify?token=abc=def";
  auto m = format_message({"a@example.com", "Sign in", "Open:\n" + link + "\n"}, "x@example.com",
                          "d", "<id>");
  // The "=" signs in the link stay bare here; quoted-printable would write each as "=3D".
  EXPECT_NE(m.find("\r\n\r\nOpen:\r\n" + link + "\r\n"), std::string::npos);
  EXPECT_NE(m.find("Content-Transfer-Encoding: 7bit"), std::string::npos);

  m = format_message({"a@example.com", "Caf\xC3\xA9", std::string(1200, 'x')}, "x@example.com", "d",
                     "<id>");
  EXPECT_NE(m.find("quoted-printable"), std::string::npos);
  EXPECT_NE(m.find("Subject: =?UTF-8?B?"), std::string::npos);
  // Measures each line up to its CRLF; 998 is the mail standard's limit without those two bytes,
  // which 1200 unbroken characters would exceed.
  for (std::size_t start = 0, end; (end = m.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 998u);
  }
}

}  // namespace
}  // namespace qv::mail
