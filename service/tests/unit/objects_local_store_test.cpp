#include <gtest/gtest.h>

#include <fstream>

#include "core/crypto.h"
#include "objects/local_store.h"

namespace qv::objects {
namespace {

namespace fs = std::filesystem;

class LocalStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qv-objects-" + crypto::uuid_v4());
    store_ = std::make_unique<LocalStore>(LocalStore::Config{
        root_, "signing key", "http://localhost:8080", {"http://localhost:8080"}});
  }
  void TearDown() override { fs::remove_all(root_); }

  static http::Request request_for(std::string method, const std::string& url,
                                   http::Headers headers = {}) {
    http::Request r;
    r.method = std::move(method);
    r.target = url.substr(std::string("http://localhost:8080").size());
    const auto q = r.target.find('?');
    r.path = r.target.substr(0, q);
    r.query = q == std::string::npos ? "" : r.target.substr(q + 1);
    r.headers = std::move(headers);
    return r;
  }

  // Runs a PUT as the server would: plan, body into the planned file, answer.
  http::Response put(const std::string& url, const std::string& type, const std::string& body) {
    auto head = request_for(
        "PUT", url, {{"content-type", type}, {"content-length", std::to_string(body.size())}});
    auto plan = store_->body_plan(head);
    if (plan.refuse) return *plan.refuse;
    EXPECT_EQ(plan.limit, body.size());
    std::ofstream(plan.file, std::ios::binary) << body;
    head.body_file = plan.file;
    auto answer = store_->serve(head);
    fs::remove(plan.file);
    return answer;
  }

  fs::path root_;
  std::unique_ptr<LocalStore> store_;
};

TEST_F(LocalStoreTest, StoresExactlyWhatWasSignedAndReadsItBack) {
  const auto key = new_object_key();
  const auto address = store_->upload_address(key, 5, "text/plain", std::chrono::seconds(60));
  ASSERT_EQ(address.headers.size(), 1u);
  EXPECT_EQ(address.headers[0].name, "Content-Type");
  EXPECT_EQ(put(address.url, "text/plain", "hello").status, 200);
  const auto stored = store_->stat(key);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size, 5u);
  EXPECT_EQ(stored->content_type, "text/plain");
  EXPECT_EQ(put(address.url, "text/plain", "hello").status, 409);

  const auto read =
      store_->read_address(key, {"text/plain", "a.txt", true}, std::chrono::seconds(60));
  auto get = request_for("GET", read);
  auto answer = store_->serve(get);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.file, root_ / key.substr(0, 2) / key);
  EXPECT_EQ(answer.find_header("content-disposition").substr(0, 11), "attachment;");

  store_->remove(key);
  EXPECT_FALSE(store_->stat(key));
  auto gone = request_for("GET", read);
  EXPECT_EQ(store_->serve(gone).status, 404);
  store_->remove(key);  // removing again is fine
}

TEST_F(LocalStoreTest, RefusesEveryDeparture) {
  const auto key = new_object_key();
  const auto url = store_->upload_address(key, 5, "text/plain", std::chrono::seconds(60)).url;
  EXPECT_EQ(put(url, "text/html", "hello").status, 403);
  EXPECT_EQ(put(url, "text/plain", "hell").status, 403);
  EXPECT_EQ(put(url, "text/plain", "hello!").status, 403);
  const auto expired = store_->upload_address(key, 5, "text/plain", std::chrono::seconds(-1)).url;
  EXPECT_EQ(put(expired, "text/plain", "hello").status, 403);
  auto other_key = url;
  other_key.replace(other_key.find(key), key.size(), new_object_key());
  EXPECT_EQ(put(other_key, "text/plain", "hello").status, 403);
  EXPECT_FALSE(store_->stat(key));
  // Keys that are not ours never reach the disk.
  for (const char* bad : {"../../etc/passwd", "", "ABCDEF00-0000-4000-8000-000000000000"}) {
    EXPECT_FALSE(store_->stat(bad)) << bad;
    EXPECT_FALSE(is_object_key(bad)) << bad;
  }
}

TEST_F(LocalStoreTest, ShowsOnlyInertContentInPlace) {
  for (const auto& [type, shown] : std::vector<std::pair<std::string, bool>>{
           {"image/png", true}, {"text/html", false}, {"image/svg+xml", false}}) {
    const auto url =
        store_->read_address(new_object_key(), {type, "x", false}, std::chrono::seconds(60));
    EXPECT_EQ(url.find("disp=inline") != std::string::npos, shown) << type;
  }
}

}  // namespace
}  // namespace qv::objects
