/*
 * Finds a request's client address by walking the proxy hops backwards from the TCP peer. Header
 * entries become addresses through parse_node and parse_address, and are tested against the
 * configured networks with Cidr::contains. The headers are read only when the peer itself lies in
 * one of those networks; otherwise the peer is the answer. Malformed text gives an empty optional,
 * and in the walk an empty hop means stop.
 */
#include "http/client_address.h"

#include <algorithm>
#include <charconv>

namespace qv::http {

namespace ip = boost::asio::ip;

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// IPv4 addresses seen through a dual-stack socket compare as IPv4.
ip::address plain(const ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) {
    return ip::make_address_v4(ip::v4_mapped, a.to_v6());
  }
  return a;
}

// Uses the error-code overload of make_address, so text that is no address, the empty string
// included, gives nothing instead of throwing.
std::optional<ip::address> parse_address(std::string_view text) {
  boost::system::error_code ec;
  const auto a = ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  return plain(a);
}

// A node as Forwarded writes it: 192.0.2.1, "192.0.2.1:80", "[2001:db8::1]:80".
std::optional<ip::address> parse_node(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return parse_address(text.substr(1, close - 1));
  }
  if (std::count(text.begin(), text.end(), ':') == 1) text = text.substr(0, text.find(':'));
  return parse_address(text);
}

// Calls each at least once, since empty text counts as one empty piece; "a,,b" gives a, an empty
// piece and b.
void split(std::string_view text, char by, const auto& each) {
  while (true) {
    const auto at = text.find(by);
    each(text.substr(0, at));
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + 1);
  }
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool Cidr::contains(const ip::address& raw) const {
  const auto address = plain(raw);
  if (address.is_v4() != network.is_v4()) return false;
  const auto a = address.is_v4() ? std::vector<unsigned char>(address.to_v4().to_bytes().begin(),
                                                              address.to_v4().to_bytes().end())
                                 : std::vector<unsigned char>(address.to_v6().to_bytes().begin(),
                                                              address.to_v6().to_bytes().end());
  const auto n = network.is_v4() ? std::vector<unsigned char>(network.to_v4().to_bytes().begin(),
                                                              network.to_v4().to_bytes().end())
                                 : std::vector<unsigned char>(network.to_v6().to_bytes().begin(),
                                                              network.to_v6().to_bytes().end());
  unsigned left = bits;
  for (std::size_t i = 0; i < a.size() && left > 0; ++i) {
    const unsigned take = std::min(left, 8u);
    const auto mask = static_cast<unsigned char>(0xff << (8 - take));
    if ((a[i] & mask) != (n[i] & mask)) return false;
    left -= take;
  }
  return true;
}

std::optional<Cidr> parse_cidr(std::string_view text) {
  text = trim(text);
  const auto slash = text.find('/');
  const auto address = parse_address(text.substr(0, slash));
  if (!address) return std::nullopt;
  // The width follows the unmapped address, so a prefix on an IPv4-mapped network is counted out
  // of 32, not 128.
  const unsigned width = address->is_v4() ? 32 : 128;
  unsigned bits = width;
  if (slash != std::string_view::npos) {
    const auto digits = text.substr(slash + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
    if (ec != std::errc{} || end != digits.data() + digits.size() || bits > width) {
      return std::nullopt;
    }
  }
  return Cidr{*address, bits};
}

bool ClientAddress::trusted(const ip::address& address) const {
  return std::any_of(trusted_.begin(), trusted_.end(),
                     [&](const Cidr& c) { return c.contains(address); });
}

std::string ClientAddress::of(std::string_view peer, const Headers& headers) const {
  const auto peer_address = parse_address(peer);
  if (!peer_address) return std::string(peer);
  if (trusted_.empty() || !trusted(*peer_address)) return peer_address->to_string();

  // The hops as written, left (farthest) to right (nearest); an entry that is
  // not an address stops the walk.
  std::vector<std::optional<ip::address>> hops;
  bool forwarded_for = false;
  for (const auto& [name, value] : headers) {
    if (name != "x-forwarded-for") continue;
    forwarded_for = true;
    split(value, ',', [&](std::string_view item) { hops.push_back(parse_node(item)); });
  }
  if (!forwarded_for) {
    for (const auto& [name, value] : headers) {
      if (name != "forwarded") continue;
      split(value, ',', [&](std::string_view element) {
        std::optional<ip::address> node;
        bool named = false;
        split(element, ';', [&](std::string_view pair) {
          const auto eq = pair.find('=');
          if (eq == std::string_view::npos || !iequals(trim(pair.substr(0, eq)), "for")) return;
          named = true;
          node = parse_node(pair.substr(eq + 1));
        });
        // An element without a "for" pair adds no hop, while one whose value is not an address
        // adds an empty hop, which stops the walk.
        if (named) hops.push_back(node);
      });
    }
  }
  auto client = *peer_address;
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    if (!*it) break;
    client = **it;
    if (!trusted(client)) break;
  }
  return client.to_string();
}

}  // namespace qv::http
