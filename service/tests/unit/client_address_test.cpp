/*
 * Checks which address counts as the client when a request may have come through proxies.
 * parse_cidr() turns text into address ranges, and a ClientAddress built from them decides whether
 * the peer's forwarding headers count. For a trusted peer the hops are read from the right and
 * trusted ones are skipped; for another peer its own address is the answer.
 */
#include "http/client_address.h"

#include <gtest/gtest.h>

namespace qv::http {
namespace {

// Each text must be a valid range, because the parse result is dereferenced directly.
ClientAddress trusting(std::initializer_list<const char*> cidrs) {
  std::vector<Cidr> out;
  for (const char* c : cidrs) out.push_back(*parse_cidr(c));
  return ClientAddress(out);
}

TEST(Cidr, ParsesAddressesAndPrefixes) {
  EXPECT_TRUE(parse_cidr("10.0.0.0/8"));
  EXPECT_TRUE(parse_cidr("::1"));
  EXPECT_TRUE(parse_cidr("2001:db8::/32"));
  for (const char* bad : {"", "10.0.0.0/33", "::/129", "10.0.0/8", "host.example", "1.2.3.4/x"}) {
    EXPECT_FALSE(parse_cidr(bad)) << bad;
  }
  const auto net = *parse_cidr("192.168.16.0/20");
  EXPECT_TRUE(net.contains(boost::asio::ip::make_address("192.168.31.255")));
  EXPECT_FALSE(net.contains(boost::asio::ip::make_address("192.168.32.0")));
  // An IPv4 peer seen through a dual-stack socket is still IPv4.
  EXPECT_TRUE(net.contains(boost::asio::ip::make_address("::ffff:192.168.20.1")));
}

TEST(ClientAddress, TakesTheRightMostUntrustedHopFromTrustedPeersOnly) {
  const auto proxies = trusting({"127.0.0.1", "10.0.0.0/8"});
  struct Case {
    const char* peer;
    Headers headers;
    const char* client;
  };
  const Case cases[] = {
      {"127.0.0.1", {}, "127.0.0.1"},
      {"127.0.0.1", {{"x-forwarded-for", "203.0.113.9"}}, "203.0.113.9"},
      {"127.0.0.1", {{"x-forwarded-for", "1.1.1.1, 203.0.113.9, 10.0.0.2"}}, "203.0.113.9"},
      {"127.0.0.1", {{"x-forwarded-for", "1.1.1.1"}, {"x-forwarded-for", "10.2.2.2"}}, "1.1.1.1"},
      {"127.0.0.1", {{"x-forwarded-for", "10.0.0.1, 10.0.0.2"}}, "10.0.0.1"},
      {"127.0.0.1", {{"x-forwarded-for", "junk, 10.0.0.2"}}, "10.0.0.2"},
      {"127.0.0.1", {{"forwarded", "for=192.0.2.60;proto=http;by=203.0.113.43"}}, "192.0.2.60"},
      {"127.0.0.1",
       {{"forwarded", R"(for="[2001:db8:cafe::17]:4711", For=10.1.1.1)"}},
       "2001:db8:cafe::17"},
      {"127.0.0.1", {{"forwarded", "for=\"192.0.2.7:8080\""}}, "192.0.2.7"},
      // X-Forwarded-For wins when both are there.
      {"127.0.0.1",
       {{"forwarded", "for=192.0.2.1"}, {"x-forwarded-for", "192.0.2.2"}},
       "192.0.2.2"},
      // An untrusted peer names nobody but itself.
      {"198.51.100.4", {{"x-forwarded-for", "203.0.113.9"}}, "198.51.100.4"},
      {"::ffff:127.0.0.1", {{"x-forwarded-for", "203.0.113.9"}}, "203.0.113.9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proxies.of(c.peer, c.headers), c.client) << c.peer;
  }
  // Without configured ranges nobody is trusted, loopback included.
  EXPECT_EQ(ClientAddress().of("127.0.0.1", {{"x-forwarded-for", "203.0.113.9"}}), "127.0.0.1");
}

}  // namespace
}  // namespace qv::http
