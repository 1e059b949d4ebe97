#include <gtest/gtest.h>

#include "objects/sigv4.h"

namespace qv::objects::sigv4 {
namespace {

// The examples of the S3 documentation on Signature Version 4.
const Credentials kExample{"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
                           "us-east-1", "s3"};

std::chrono::system_clock::time_point may_24_2013() {
  return std::chrono::system_clock::time_point(std::chrono::seconds(1369353600));
}

TEST(SigV4, PresignedAddressMatchesThePublishedExample) {
  Target t{"GET", "examplebucket.s3.amazonaws.com", "/test.txt", {}, {}};
  const auto query = presigned_query(kExample, t, may_24_2013(), std::chrono::seconds(86400));
  // The parameters in canonical (sorted) order.
  EXPECT_EQ(query,
            "X-Amz-Algorithm=AWS4-HMAC-SHA256"
            "&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2Faws4_request"
            "&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400"
            "&X-Amz-Signature=aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404"
            "&X-Amz-SignedHeaders=host");
}

TEST(SigV4, SignedHeadersMatchThePublishedExample) {
  Target t{"GET", "examplebucket.s3.amazonaws.com", "/test.txt", {}, {{"Range", "bytes=0-9"}}};
  const auto headers = signed_headers(
      kExample, t, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
      may_24_2013());
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[1].second, "20130524T000000Z");
  EXPECT_EQ(headers[2].second,
            "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
            "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
            "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

TEST(SigV4, EverySignedPartChangesTheSignature) {
  Target base{"PUT", "127.0.0.1:9000", "/bucket/key", {}, {{"content-length", "10"}}};
  const auto signature = [](const Credentials& c, const Target& t) {
    const auto q = presigned_query(c, t, may_24_2013(), std::chrono::seconds(60));
    return q.substr(q.find("X-Amz-Signature="));
  };
  const auto reference = signature(kExample, base);
  auto other_size = base;
  other_size.headers[0].second = "11";
  auto other_key = base;
  other_key.path = "/bucket/other";
  auto other_method = base;
  other_method.method = "GET";
  auto other_secret = kExample;
  other_secret.secret_access_key = "x";
  EXPECT_NE(signature(kExample, other_size), reference);
  EXPECT_NE(signature(kExample, other_key), reference);
  EXPECT_NE(signature(kExample, other_method), reference);
  EXPECT_NE(signature(other_secret, base), reference);
}

}  // namespace
}  // namespace qv::objects::sigv4
