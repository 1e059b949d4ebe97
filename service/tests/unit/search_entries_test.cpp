// The search index of every kind: what an area's store writes is found by
// search_all, folded and ranked, for its own account only. Runs on SQLite,
// and also on PostgreSQL when QV_TEST_DATABASE_URL names an empty database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "areas/account/account_store.h"
#include "db/database.h"
#include "search/entries.h"
#include "search/search_all.h"

namespace qv {
namespace {

// "sqlite" must stay first: the suite's name generator at the end calls index 0 sqlite and the
// other one postgres.
std::vector<std::string> urls() {
  std::vector<std::string> out{"sqlite"};
  if (const char* pg = std::getenv("QV_TEST_DATABASE_URL")) out.emplace_back(pg);
  return out;
}

// Opens the database named by the parameter and gives each test two accounts, so a leak between
// accounts would show. A PostgreSQL database outlives the run, so TearDown deletes the accounts
// instead of relying on the files going away.
class SearchEntries : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "sqlite") {
      // The process id keeps parallel runs apart; remove_all clears what an earlier process with
      // the same id may have left.
      dir_ = std::filesystem::temp_directory_path() / ("qv-search-" + std::to_string(::getpid()));
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      db_ = db::open({"sqlite:" + (dir_ / "test.db").string()});
    } else {
      db_ = db::open({GetParam()});
    }
    db_->write([&](db::Connection& c) {
      // The id goes into the address as well, since runs may share one PostgreSQL database.
      ada_ = account::find_or_create(c, "ada-" + std::to_string(::getpid()) + "@example.com",
                                     std::nullopt, 1)
                 .id;
      bob_ = account::find_or_create(c, "bob-" + std::to_string(::getpid()) + "@example.com",
                                     std::nullopt, 1)
                 .id;
    });
  }
  void TearDown() override {
    db_->write([&](db::Connection& c) {
      account::remove(c, ada_);
      account::remove(c, bob_);
    });
    // The database is closed before its directory is deleted. dir_ stays empty on PostgreSQL,
    // where there are no files to remove.
    db_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Each entry gets its own write, so it is committed before the next search reads.
  void put(const std::string& account, search::Entry e) {
    db_->write([&](db::Connection& c) { search::upsert_entry(c, db_->dialect(), account, e); });
  }
  // Flattens the hits to "kind:title" in the order search_all returned them, so comparing the
  // vectors checks the ranking as well as the matches.
  std::vector<std::string> titles(const std::string& account, std::string_view q,
                                  std::size_t limit = 20) {
    std::vector<std::string> out;
    db_->read([&](db::Connection& c) {
      for (const auto& h : search::search_all(c, db_->dialect(), account, q, limit)) {
        out.push_back(h.kind + ":" + h.title);
      }
    });
    return out;
  }
  std::filesystem::path dir_;
  std::unique_ptr<db::Database> db_;
  std::string ada_, bob_;
};

TEST_P(SearchEntries, FindsRanksFoldsAndForgets) {
  // The fields are kind, id, title, subtitle, parent id and time. The metric is stored before the
  // card and the goal is the newest, so neither insertion order nor recency would give the
  // expected ranking.
  put(ada_,
      {"metric", "m1", "Harmonica practice", "minutes", std::nullopt, "2026-01-01T00:00:00.000Z"});
  put(ada_, {"card", "c1", "Harmonica", std::nullopt, std::nullopt, "2026-01-01T00:00:00.000Z"});
  put(ada_,
      {"goal", "g1", "Play daily", "Harmonica club", std::nullopt, "2026-01-02T00:00:00.000Z"});
  // The title wraps an accented word in the bytes 0x01 and 0x02; \xC3\xA9 is é in UTF-8.
  put(ada_, {"project_item", "p1", "Fix the \x01r\xC3\xA9sum\xC3\xA9\x02", std::nullopt,
             std::string("proj"), "2026-01-03T00:00:00.000Z"});
  // Same title as Ada's card and newer, so it would show up in her results if accounts were mixed.
  put(bob_, {"card", "c2", "Harmonica", std::nullopt, std::nullopt, "2026-01-05T00:00:00.000Z"});

  // Equal title, title prefix, then subtitle; never another account's.
  EXPECT_EQ(
      titles(ada_, "harm"),
      (std::vector<std::string>{"card:Harmonica", "metric:Harmonica practice", "goal:Play daily"}));
  EXPECT_EQ(
      titles(ada_, "harmonica"),
      (std::vector<std::string>{"card:Harmonica", "metric:Harmonica practice", "goal:Play daily"}));
  // With a limit of 1 the best hit remains, so ranking has to come before the cut.
  EXPECT_EQ(titles(ada_, "harm", 1), (std::vector<std::string>{"card:Harmonica"}));
  // Accents fold both ways; marker bytes never reach the index or the title.
  EXPECT_EQ(titles(ada_, "RESUME"), (std::vector<std::string>{"project_item:Fix the résumé"}));
  EXPECT_EQ(titles(ada_, "résu"), (std::vector<std::string>{"project_item:Fix the résumé"}));
  db_->read([&](db::Connection& c) {
    const auto hits = search::search_all(c, db_->dialect(), ada_, "resume", 5);
    // Inside a lambda ASSERT leaves only the lambda, which is enough to guard hits[0] below.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].parent_id, std::optional<std::string>("proj"));
    EXPECT_FALSE(hits[0].snippet.has_value());
  });

  // A rename moves the entry; a removal (trash) drops it.
  put(ada_, {"card", "c1", "Ukulele", std::nullopt, std::nullopt, "2026-01-06T00:00:00.000Z"});
  // Same kind and id as the first card, so the entry is replaced, not added. The old title must
  // stop matching: the metric and the goal are the two left for "harmonica".
  EXPECT_EQ(titles(ada_, "ukul"), (std::vector<std::string>{"card:Ukulele"}));
  EXPECT_EQ(titles(ada_, "harmonica").size(), 2u);
  db_->write(
      [&](db::Connection& c) { search::remove_entry(c, db_->dialect(), ada_, "metric", "m1"); });
  EXPECT_EQ(titles(ada_, "harmonica"), (std::vector<std::string>{"goal:Play daily"}));
  // Bob's card has the old title and is untouched by Ada's rename and removal.
  EXPECT_EQ(titles(bob_, "harmonica"), (std::vector<std::string>{"card:Harmonica"}));
  // Query syntax is only text.
  for (const char* q : {"\" OR 1=1", "NEAR(a b)", "a & b | !c", "*", ":*", "'"}) {
    EXPECT_NO_THROW(titles(ada_, q)) << q;
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, SearchEntries, ::testing::ValuesIn(urls()),
                         [](const auto& info) { return info.index == 0 ? "sqlite" : "postgres"; });

}  // namespace
}  // namespace qv
