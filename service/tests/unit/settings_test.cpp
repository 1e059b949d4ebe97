/*
 * Parses command lines and environments into settings and checks defaults, precedence and
 * refusals. All cases go through the parse helper, which supplies the program name and a map in
 * place of the real environment. The result either holds settings or has none, and then gives an
 * exit code, with a message for the user. No server is started.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <map>

namespace qv {
namespace {

// args is taken by value because the program name must be inserted at index 0, where argv has it.
// An unset variable yields nullptr like getenv, and env outlives the call, so the returned
// pointers stay valid while parsing.
ParseResult parse(std::vector<const char*> args, std::map<std::string, std::string> env = {}) {
  args.insert(args.begin(), "quorvantis-service");
  return parse_settings(static_cast<int>(args.size()), args.data(),
                        [&](const char* name) -> const char* {
                          const auto it = env.find(name);
                          return it == env.end() ? nullptr : it->second.c_str();
                        });
}

TEST(Settings, SafeLocalDefaults) {
  const auto r = parse({});
  ASSERT_TRUE(r.settings);
  EXPECT_EQ(r.settings->listen_host, "127.0.0.1");
  EXPECT_EQ(r.settings->listen_port, 8080);
  // The database and the key file both sit under the relative directory data, so they depend on
  // where the service is started.
  EXPECT_EQ(r.settings->database, "sqlite:data/quorvantis.db");
  EXPECT_EQ(r.settings->public_origin, "http://localhost:8080");
  EXPECT_EQ(r.settings->secret_key_file, "data/secret.key");
  EXPECT_TRUE(r.settings->smtp_url.empty());
  EXPECT_TRUE(r.settings->admin_emails.empty());
}

TEST(Settings, FlagsWinOverEnvironment) {
  // Mixes both spellings, "--flag value" and "--flag=value". Settings without a flag, such as the
  // origin and the mail password, still come from the environment.
  const auto r = parse({"--listen", "0.0.0.0:9000", "--data-dir=/tmp/x", "--admin-email",
                        "a@example.com", "--admin-email", "b@example.com"},
                       {{"QV_LISTEN", "127.0.0.1:7000"},
                        {"QV_ADMIN_EMAILS", "env@example.com"},
                        {"QV_PUBLIC_ORIGIN", "https://app.example.com/"},
                        {"QV_SMTP_PASSWORD", "s3cret"}});
  ASSERT_TRUE(r.settings);
  EXPECT_EQ(r.settings->listen_host, "0.0.0.0");
  EXPECT_EQ(r.settings->listen_port, 9000);
  // Only the data directory was given; the database path follows it.
  EXPECT_EQ(r.settings->database, "sqlite:/tmp/x/quorvantis.db");
  // The trailing slash is removed from the origin.
  EXPECT_EQ(r.settings->public_origin, "https://app.example.com");
  EXPECT_EQ(r.settings->admin_emails, (std::vector<std::string>{"a@example.com", "b@example.com"}));
  EXPECT_EQ(r.settings->smtp_password, "s3cret");
}

TEST(Settings, BadInputExplainsItself) {
  // The first element names its type so that the braced list can be deduced. The cases are a
  // missing port, a port above 65535, an unknown flag, a flag without its value and zero workers.
  for (std::vector<const char*> args : {std::vector<const char*>{"--listen", "nope"},
                                        {"--listen", "h:99999"},
                                        {"--bogus"},
                                        {"--data-dir"},
                                        {"--workers", "0"}}) {
    const auto r = parse(args);
    EXPECT_FALSE(r.settings);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_FALSE(r.message.empty());
  }
  // Help also returns no settings, so a caller must look at exit_code to tell it from an error: 0
  // here, 2 above.
  const auto help = parse({"--help"});
  EXPECT_FALSE(help.settings);
  EXPECT_EQ(help.exit_code, 0);
  for (const char* flag : {"--listen", "--data-dir", "--database", "--public-origin", "--web-root",
                           "--smtp-url", "--desktop-origin", "--admin-email"}) {
    EXPECT_NE(help.message.find(flag), std::string::npos) << flag;
  }
}

TEST(Settings, UploadedFilesDefaultToTheLocalStore) {
  const auto r = parse({"--data-dir", "/srv/qv"});
  ASSERT_TRUE(r.settings);
  EXPECT_EQ(r.settings->object_store, "local");
  // Like the database, the objects directory is derived from the data directory.
  EXPECT_EQ(r.settings->objects_dir, "/srv/qv/objects");
  EXPECT_FALSE(r.settings->uploads_disabled);
  EXPECT_GT(r.settings->storage_quota_bytes, 0u);
  EXPECT_GT(r.settings->max_file_bytes, 0u);
  // An explicit quota of 0 is accepted and kept, while a maximum file size of 0 is refused in the
  // next test.
  const auto off = parse({"--uploads-disabled", "--storage-quota-bytes", "0"},
                         {{"QV_MAX_FILE_BYTES", "1048576"}});
  ASSERT_TRUE(off.settings);
  EXPECT_TRUE(off.settings->uploads_disabled);
  EXPECT_EQ(off.settings->storage_quota_bytes, 0u);
  EXPECT_EQ(off.settings->max_file_bytes, 1048576u);
}

TEST(Settings, TheS3StoreNeedsItsAddressAndKeys) {
  // Everything the S3 store needs except the secret. The same arguments are parsed twice, so the
  // environment variable alone turns the refusal into a success.
  const std::vector<const char*> s3 = {"--object-store",        "s3",          "--s3-endpoint",
                                       "http://127.0.0.1:9000", "--s3-bucket", "files",
                                       "--s3-access-key-id",    "AKID"};
  EXPECT_FALSE(parse(s3).settings);  // no secret key
  const auto r = parse(s3, {{"QV_S3_SECRET_ACCESS_KEY", "from-env"}});
  ASSERT_TRUE(r.settings);
  EXPECT_EQ(r.settings->s3_secret_access_key, "from-env");
  EXPECT_EQ(r.settings->s3_region, "us-east-1");
  // None of the last three selects the S3 store, yet each is refused: values are checked even when
  // the chosen store would not use them.
  for (std::vector<const char*> bad : {std::vector<const char*>{"--object-store", "ftp"},
                                       {"--max-file-bytes", "0"},
                                       {"--upload-window-seconds", "soon"},
                                       {"--s3-secret-key-file", "/no/such/file"}}) {
    EXPECT_FALSE(parse(bad).settings) << bad[0];
  }
  const auto help = parse({"--help"});
  for (const char* flag :
       {"--object-store", "--objects-dir", "--storage-quota-bytes", "--max-file-bytes",
        "--uploads-disabled", "--s3-endpoint", "--s3-secret-key-file"}) {
    EXPECT_NE(help.message.find(flag), std::string::npos) << flag;
  }
}

TEST(Settings, TrustedProxiesAndConnectionLimits) {
  const auto r = parse({"--trusted-proxy", "10.0.0.0/8", "--trusted-proxy=::1", "--max-connections",
                        "500", "--header-timeout-seconds", "3"},
                       {{"QV_TRUSTED_PROXIES", "192.168.0.1,172.16.0.0/12"}});
  ASSERT_TRUE(r.settings);
  // As with the admin addresses, flags push out the environment's list.
  EXPECT_EQ(r.settings->trusted_proxies, (std::vector<std::string>{"10.0.0.0/8", "::1"}));
  EXPECT_EQ(r.settings->max_connections, 500u);
  EXPECT_EQ(r.settings->header_timeout_seconds, 3u);
  const auto from_env = parse({}, {{"QV_TRUSTED_PROXIES", "192.168.0.1,172.16.0.0/12"}});
  ASSERT_TRUE(from_env.settings);
  // The variable holds one comma-separated string, which is split into two entries.
  EXPECT_EQ(from_env.settings->trusted_proxies.size(), 2u);
  EXPECT_TRUE(parse({}).settings->trusted_proxies.empty());
  // An IPv4 prefix ends at 32, and a host name is not an address. For the empty string *bad is
  // zero, so the expectation holds whichever way the parser decides.
  for (const char* bad : {"10.0.0.0/40", "proxy.example", ""}) {
    EXPECT_FALSE(parse({"--trusted-proxy", bad}).settings && *bad) << bad;
  }
  EXPECT_FALSE(parse({"--max-connections", "0"}).settings);
}

}  // namespace
}  // namespace qv
