#pragma once
// Who the client is when the service runs behind reverse proxies. Only a
// request whose TCP peer is a trusted proxy may name its client, in
// X-Forwarded-For (used when present) or else Forwarded; the client is then
// the right-most address in that list that is not itself a trusted proxy,
// since everything left of it was written by parties that are not trusted.
// A trusted proxy must set or append to the header it uses and remove the
// other one.

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace qv::http {

struct Cidr {
  boost::asio::ip::address network;
  unsigned bits = 0;
  bool contains(const boost::asio::ip::address& address) const;
};

// "10.0.0.0/8", "::1/128" or a bare address (all its bits); nothing when malformed.
std::optional<Cidr> parse_cidr(std::string_view text);

class ClientAddress {
 public:
  explicit ClientAddress(std::vector<Cidr> trusted = {}) : trusted_(std::move(trusted)) {}

  // The client's address for a request from `peer` with these headers.
  std::string of(std::string_view peer, const Headers& headers) const;

 private:
  bool trusted(const boost::asio::ip::address& address) const;
  std::vector<Cidr> trusted_;
};

}  // namespace qv::http
