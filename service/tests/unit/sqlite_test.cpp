/*
 * Exercises transactions, sign-in records and rate limits on a real SQLite file. The fixture gives
 * each test a new database, and the tests reach it through write and read callbacks that receive a
 * connection. A callback that throws undoes its write and the exception reaches the caller, and
 * many checks here depend on that: a refusal that must leave a trace has to return a value
 * instead. Later reads then confirm what was kept.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "areas/account/account_store.h"
#include "auth/pkce.h"
#include "auth/rate_limit.h"
#include "auth/sessions.h"
#include "auth/sign_in.h"
#include "core/clock.h"
#include "db/database.h"

namespace qv {
namespace {

// The directory name joins the process id and the test name, so tests running in parallel do not
// share a file.
class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qv-sqlite-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    db_ = db::open({"sqlite:" + (dir_ / "test.db").string()});
  }
  void TearDown() override {
    // Closes the database before its files are deleted.
    db_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::unique_ptr<db::Database> db_;
};

TEST_F(SqliteTest, MigrationsApplyOnceAndSurviveReopening) {
  // The first handle is closed before the same file is opened again, so the second open meets a
  // schema that already exists and must not create it twice.
  db_.reset();
  db_ = db::open({"sqlite:" + (dir_ / "test.db").string()});
  const auto count = db_->read_value([](db::Connection& c) {
    return c.run("SELECT count(*) FROM schema_migrations").rows[0].integer(0);
  });
  EXPECT_GE(count, 1);
}

TEST_F(SqliteTest, AFailedWriteLeavesNothingBehind) {
  // The account is inserted before the throw, so finding it later would mean the rollback failed.
  // The exception comes out of write with its own type.
  EXPECT_THROW(db_->write([](db::Connection& c) {
    account::find_or_create(c, "ada@example.com", std::nullopt, 1);
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  const auto found = db_->read_value(
      [](db::Connection& c) { return account::find_by_email(c, "ada@example.com"); });
  EXPECT_FALSE(found);
}

TEST_F(SqliteTest, DeletingAnAccountRemovesWhatItOwns) {
  // Gives the account one row in each dependent table. Bob's session is the control: a delete that
  // is too wide would remove it too.
  const auto id = db_->write_value([](db::Connection& c) {
    const auto a = account::find_or_create(c, "ada@example.com", "UTC", 1);
    auth::create_magic_link(c, a.email, std::nullopt, 1, "nonce");
    auth::create_desktop_code(c, a.id, "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    auth::create_session(c, a.id, auth::SessionKind::cookie, "", {});
    return a.id;
  });
  const auto other = db_->write_value([](db::Connection& c) {
    const auto b = account::find_or_create(c, "bob@example.com", "UTC", 1);
    auth::create_session(c, b.id, auth::SessionKind::cookie, "", {});
    return b.id;
  });
  db_->write([&](db::Connection& c) { EXPECT_TRUE(account::remove(c, id)); });
  db_->read([&](db::Connection& c) {
    for (const char* table : {"magic_links", "desktop_codes", "sessions"}) {
      // A table name cannot be bound as a parameter, so it is joined into the text; the id is
      // bound.
      const auto n =
          c.run(std::string("SELECT count(*) FROM ") + table + " WHERE account_id = ?", {id});
      EXPECT_EQ(n.rows[0].integer(0), 0) << table;
    }
    const auto kept = c.run("SELECT count(*) FROM sessions WHERE account_id = ?", {other});
    EXPECT_EQ(kept.rows[0].integer(0), 1);
  });
}

TEST_F(SqliteTest, ForeignKeysAreEnforced) {
  // The values fill the listed columns and the account id points at no row, so the insert fails
  // with ConstraintViolation.
  EXPECT_THROW(db_->write([](db::Connection& c) {
    c.run(
        "INSERT INTO sessions (id, account_id, token_hash, kind, created_at, expires_at, "
        "last_used_at) VALUES ('s', 'no-such-account', 'h', 'cookie', '', '', '')");
  }),
               db::ConstraintViolation);
}

TEST_F(SqliteTest, MagicLinksWorkOnceAndOnlyInTheirBrowser) {
  const auto token = db_->write_value([](db::Connection& c) {
    return auth::create_magic_link(c, "ada@example.com", "UTC", 1, "browser-a");
  });
  // Another browser must confirm; the link stays usable meanwhile.
  try {
    // The last argument says whether the user has confirmed. With another browser's nonce and no
    // confirmation the call throws, which also rolls the write back and leaves the link unused.
    db_->write([&](db::Connection& c) { auth::redeem_magic_link(c, token, "browser-b", false); });
    // Reached only if nothing was thrown; FAIL ends the test.
    FAIL();
  } catch (const ApiError& e) {
    EXPECT_EQ(e.code(), "confirmation_required");
    EXPECT_EQ(e.extensions().at("email"), "ada@example.com");
  }
  const auto account_id = db_->write_value(
      [&](db::Connection& c) { return auth::redeem_magic_link(c, token, "browser-a", false); });
  EXPECT_FALSE(account_id.empty());
  try {
    // Same browser and same token as the successful call, so the earlier use is the one reason
    // left to refuse it.
    db_->write([&](db::Connection& c) { auth::redeem_magic_link(c, token, "browser-a", false); });
    FAIL();
  } catch (const ApiError& e) {
    EXPECT_EQ(e.code(), "invalid_token");
  }
}

TEST_F(SqliteTest, ExpiredLinksAndCodesAreRefused) {
  const auto [token, code] = db_->write_value([](db::Connection& c) {
    const auto t = auth::create_magic_link(c, "ada@example.com", "UTC", 1, "browser-a");
    // No account was created explicitly: creating the link for a new address has already done so,
    // which is why a can be dereferenced.
    const auto a = account::find_by_email(c, "ada@example.com");
    const auto d = auth::create_desktop_code(c, a->id, auth::s256_challenge(std::string(43, 'v')));
    // Moves the expiry into the past, so the test does not have to wait.
    c.run("UPDATE magic_links SET expires_at = '2000-01-01T00:00:00.000Z'");
    c.run("UPDATE desktop_codes SET expires_at = '2000-01-01T00:00:00.000Z'");
    return std::make_pair(t, d.code);
  });
  try {
    // The browser matches and confirmation is given, leaving expiry as the one cause of the
    // refusal.
    db_->write([&](db::Connection& c) { auth::redeem_magic_link(c, token, "browser-a", true); });
    FAIL();
  } catch (const ApiError& e) {
    EXPECT_EQ(e.code(), "invalid_token");
  }
  // The verifier is the right one. An expired desktop code gives an empty result, whereas an
  // expired link throws.
  EXPECT_FALSE(db_->write_value(
      [&](db::Connection& c) { return auth::redeem_desktop_code(c, code, std::string(43, 'v')); }));
}

TEST_F(SqliteTest, DesktopCodeIsConsumedEvenByAWrongVerifier) {
  const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  const auto code = db_->write_value([](db::Connection& c) {
    const auto a = account::find_or_create(c, "ada@example.com", "UTC", 1);
    return auth::create_desktop_code(c, a.id, "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM").code;
  });
  // The wrong verifier keeps its length and alphabet, so the hash comparison refuses it. The
  // result is empty rather than an exception, because throwing would roll back the write and with
  // it the use of the code.
  const auto wrong = db_->write_value([&](db::Connection& c) {
    return auth::redeem_desktop_code(c, code, "x" + verifier.substr(1));
  });
  EXPECT_FALSE(wrong);
  // The right verifier comes too late: the code was used up by the failed try, and this time the
  // call throws.
  EXPECT_THROW(db_->write([&](db::Connection& c) { auth::redeem_desktop_code(c, code, verifier); }),
               ApiError);
}

// The limit slides: an event leaves the window a whole window after it
// happened, and a refused event is not counted.
TEST_F(SqliteTest, SignInLimitsSlideAndLiveInTheDatabase) {
  // Times are passed in, so a quarter of an hour goes by without waiting.
  const auto t0 = *clock::parse_instant("2026-03-01T10:00:00.000Z");
  // Allows two events per key in 15 minutes.
  auth::RateLimiter limiter(*db_, 2, std::chrono::minutes(15));
  EXPECT_TRUE(limiter.allow("address:a", t0));
  EXPECT_TRUE(limiter.allow("address:a", t0 + std::chrono::minutes(5)));
  EXPECT_FALSE(limiter.allow("address:a", t0 + std::chrono::minutes(6)));
  // Another key has its own count, even while address:a is full.
  EXPECT_TRUE(limiter.allow("address:b", t0 + std::chrono::minutes(6)));
  EXPECT_FALSE(limiter.allow("address:a", t0 + std::chrono::minutes(14)));
  // The first event has left the window; the refused ones never counted.
  EXPECT_TRUE(limiter.allow("address:a", t0 + std::chrono::minutes(15) + std::chrono::seconds(1)));
  // The window now holds the events at 5:00 and 15:01, so it is full again.
  EXPECT_FALSE(limiter.allow("address:a", t0 + std::chrono::minutes(16)));
  // A second limiter on the same database (another process) sees the same events.
  auth::RateLimiter other(*db_, 2, std::chrono::minutes(15));
  EXPECT_FALSE(other.allow("address:a", t0 + std::chrono::minutes(17)));
  // At 21 minutes the event from 5:00 has left and 15:01 remains, so there is room for one more.
  EXPECT_TRUE(other.allow("address:a", t0 + std::chrono::minutes(21)));
}

// Writes that arrive together share a commit; each still commits or rolls
// back on its own, exactly as if they had run one after another.
TEST_F(SqliteTest, WritesArrivingTogetherKeepTheirOwnOutcome) {
  db_->write([](db::Connection& c) { c.run("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)"); });
  // 16 threads with 40 writes each use the keys 0 to 639 once.
  constexpr int kThreads = 16;
  constexpr int kEach = 40;
  // Both counters are raised from several threads at once, hence atomic.
  std::atomic<int> refused{0};
  std::atomic<int> unique_refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const int k = t * kEach + i;
        // An exception that left the thread function would end the whole process, so both kinds
        // are caught and counted here.
        try {
          db_->write([&](db::Connection& c) {
            c.run("INSERT INTO t (k, v) VALUES (?, 'kept')", {std::int64_t{k}});
            // Every third write fails after writing: none of it may stay.
            if (k % 3 == 0) {
              // Keys from 100000 up cannot collide with the real ones, so this insert succeeds and
              // the throw alone must undo it.
              c.run("INSERT INTO t (k, v) VALUES (?, 'lost')", {std::int64_t{100000 + k}});
              throw std::runtime_error("refused");
            }
            // Every fifth one breaks a constraint after writing.
            if (k % 5 == 0) c.run("INSERT INTO t (k, v) VALUES (?, 'twice')", {std::int64_t{k}});
          });
        } catch (const db::ConstraintViolation&) {
          ++unique_refused;
        } catch (const std::runtime_error&) {
          ++refused;
        }
      }
    });
  }
  // All threads must be done before the counters and the table are read.
  for (auto& th : threads) th.join();
  int expect_kept = 0;
  int expect_refused = 0;
  int expect_unique = 0;
  // Repeats the order of the tests inside the write: a multiple of 15 throws before it reaches the
  // constraint, so it counts as refused. Of 640 keys, 214 are refused, 85 break the constraint and
  // 341 stay.
  for (int k = 0; k < kThreads * kEach; ++k) {
    if (k % 3 == 0) {
      ++expect_refused;
    } else if (k % 5 == 0) {
      ++expect_unique;
    } else {
      ++expect_kept;
    }
  }
  EXPECT_EQ(refused.load(), expect_refused);
  EXPECT_EQ(unique_refused.load(), expect_unique);
  db_->read([&](db::Connection& c) {
    const auto rows = c.run("SELECT k, v FROM t ORDER BY k").rows;
    ASSERT_EQ(static_cast<int>(rows.size()), expect_kept);
    for (const auto& r : rows) {
      const auto k = r.integer(0);
      EXPECT_TRUE(k % 3 != 0 && k % 5 != 0) << k;
      // A leftover 'lost' row could pass the key check, since 100000 + k is not a multiple of 3;
      // its text would give it away.
      EXPECT_EQ(r.text(1), "kept");
    }
  });
  // A value returned by a write is there for a read that starts after it.
  const auto last = db_->write_value([](db::Connection& c) {
    // This key lies outside both ranges used above, so the insert cannot clash.
    c.run("INSERT INTO t (k, v) VALUES (999999, 'last')");
    return std::string("done");
  });
  EXPECT_EQ(last, "done");
  EXPECT_EQ(db_->read_value([](db::Connection& c) {
    return c.run("SELECT v FROM t WHERE k = 999999").rows.at(0).text(0);
  }),
            "last");
}

}  // namespace
}  // namespace qv
