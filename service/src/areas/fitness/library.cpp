/*
 * Loads the compiled-in exercise JSON into the database when its version is higher than the stored
 * one. Row ids are derived from slugs, which lets the same statement insert a new exercise or
 * refresh an existing one. The version check, the upserts, the hiding of dropped exercises and the
 * new version number share one write, so the stored version matches the rows beside it.
 */
#include "areas/fitness/library.h"

#include <openssl/sha.h>

#include <boost/json.hpp>

#include "areas/fitness/common.h"
#include "core/clock.h"

namespace qv::fitness {

extern const char* const kExerciseLibraryJson;

namespace {
// The namespace of library exercise ids (a fixed random UUID).
constexpr unsigned char kNamespace[16] = {0x6b, 0x3e, 0x1f, 0x52, 0x9a, 0x0c, 0x4d, 0x7e,
                                          0x8f, 0x21, 0x5d, 0x60, 0xc4, 0x93, 0x1a, 0xb7};

// A missing field and one that is not a string both come back as an empty string.
std::string optional_field(const json::object& o, const char* f) {
  const auto* v = o.if_contains(f);
  return v && v->is_string() ? std::string(v->as_string()) : std::string();
}
}  // namespace

// Hashes the namespace bytes followed by the slug and keeps the first 16 bytes. The same slug
// gives the same id each time, so renaming a slug makes a new exercise and drops the old one from
// lists.
std::string library_id(const std::string& slug) {
  std::string data(reinterpret_cast<const char*>(kNamespace), 16);
  data += slug;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  // Sets the UUID version to 5 and, below, the standard variant: a byte 0xe7 becomes 0x57, and
  // 0xff becomes 0xbf.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 0x0f];
  }
  return out;
}

bool upsert_library(db::Database& db) {
  const auto doc = json::parse(kExerciseLibraryJson).as_object();
  const auto version = doc.at("version").to_number<std::int64_t>();
  const auto& list = doc.at("exercises").as_array();
  bool wrote = false;
  db.write([&](db::Connection& c) {
    // Held until the transaction ends, so processes starting together take turns. It must come
    // before the version is read, or two could both decide to write.
    if (db.dialect() == db::Dialect::postgres) {
      c.run("SELECT pg_advisory_xact_lock(hashtext('fitness:library'))");
    }
    auto stored = c.run("SELECT version FROM exercise_library WHERE id = 1");
    if (!stored.rows.empty() && stored.rows[0].integer(0) >= version) return;
    const auto now = clock::format_instant(clock::now());
    for (const auto& item : list) {
      const auto& e = item.as_object();
      const auto slug = optional_field(e, "sourceId");
      std::string search;
      auto add = [&](const std::string& t) {
        if (!t.empty()) search += lower_ascii(t) + "\n";
      };
      for (const char* f : {"category", "target", "muscleGroup", "equipment"}) {
        add(optional_field(e, f));
      }
      for (const auto& m : e.at("secondaryMuscles").as_array()) add(std::string(m.as_string()));
      auto opt = [&](const char* f) -> db::Value {
        auto t = optional_field(e, f);
        return t.empty() ? db::Value(nullptr) : db::Value(t);
      };
      const auto name = optional_field(e, "name");
      // A conflict means the exercise was loaded before. Its created_at and media columns are left
      // alone, and clearing deleted_at brings back one that had been dropped earlier.
      c.run(
          "INSERT INTO exercises (id, account_id, source_id, name, name_lower, measure, category,"
          " target, muscle_group, equipment, secondary_muscles, instructions, image_url, gif_url,"
          " media_attribution, search_text, deleted_at, created_at)"
          " VALUES (?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL, ?, NULL, ?)"
          " ON CONFLICT (id) DO UPDATE SET source_id = excluded.source_id, name = excluded.name,"
          " name_lower = excluded.name_lower, measure = excluded.measure,"
          " category = excluded.category, target = excluded.target,"
          " muscle_group = excluded.muscle_group, equipment = excluded.equipment,"
          " secondary_muscles = excluded.secondary_muscles, instructions = excluded.instructions,"
          " search_text = excluded.search_text, deleted_at = NULL",
          {library_id(slug), slug, name, lower_ascii(name), optional_field(e, "measure"),
           opt("category"), opt("target"), opt("muscleGroup"), opt("equipment"),
           json::serialize(e.at("secondaryMuscles")), json::serialize(e.at("instructions")), search,
           now});
      // Only library rows: an account's own exercise never carries a library id.
    }
    // Library exercises no longer in the set leave lists.
    std::string keep =
        "UPDATE exercises SET deleted_at = ? WHERE account_id IS NULL AND id NOT IN (";
    std::vector<db::Value> params{now};
    // One placeholder per exercise, so three exercises give `?,?,?` after the timestamp's own
    // parameter.
    for (std::size_t i = 0; i < list.size(); ++i) {
      keep += i ? ",?" : "?";
      params.emplace_back(library_id(optional_field(list[i].as_object(), "sourceId")));
    }
    c.run(keep + ")", params);
    // Delete then insert keeps a single row with id 1, whether or not one was stored before.
    c.run("DELETE FROM exercise_library WHERE id = 1");
    c.run("INSERT INTO exercise_library (id, version) VALUES (1, ?)", {version});
    wrote = true;
  });
  return wrote;
}

}  // namespace qv::fitness
