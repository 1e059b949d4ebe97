#include "areas/notes/operations.h"

#include "areas/notes/listing.h"
#include "areas/notes/note_input.h"
#include "areas/notes/store.h"
#include "core/body.h"
#include "search/note_search.h"

namespace qv::notes::operations {

namespace json = boost::json;

namespace {

// Runs a change in one transaction. One account's notes changes run one
// after the other (SQLite has one writer; PostgreSQL takes a lock per
// account), so that picking a free name and checking a version see every
// earlier change. Should two still meet at the unique index, the loser tries
// again and, seeing the winner's row, picks the next name or answers the clash.
template <class F>
auto write(Services& s, const std::string& account, F&& f) {
  for (int attempt = 1;; ++attempt) {
    try {
      return s.db.write_value([&](db::Connection& c) {
        if (s.db.dialect() == db::Dialect::postgres) {
          c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"notes:" + account});
        }
        Store store(c, s.db.dialect(), account);
        return f(store);
      });
    } catch (const db::ConstraintViolation&) {
      if (attempt == 3) throw conflict("That name is already taken here.");
    }
  }
}

template <class F>
auto read(Services& s, const std::string& account, F&& f) {
  return s.db.read_value([&](db::Connection& c) {
    Store store(c, s.db.dialect(), account);
    return f(store);
  });
}

}  // namespace

json::value get_note(Services& s, const std::string& account, const std::string& id) {
  const auto note = read(s, account, [&](Store& st) { return st.find_note(id); });
  if (!note) throw not_found("This note no longer exists.");
  return to_json(*note);
}

json::value create_note(Services& s, const std::string& account, const json::object& body) {
  BodyReader in(body);
  NewNote n;
  if (auto folder = id_field(in, body, "folderId")) n.folder_id = *folder;
  if (auto source = id_field(in, body, "templateId")) n.template_id = *source;
  n.title = title_field(in);
  n.body = body_field(in);
  n.tags = tags_field(in, body);
  n.aliases = aliases_field(in, body, n.title);
  in.finish();
  return to_json(write(s, account, [&](Store& st) { return st.create_note(n); }));
}

json::value update_note(Services& s, const std::string& account, const std::string& id,
                        const json::object& body) {
  BodyReader in(body);
  NoteChange change;
  if (auto version = in.integer("version", true)) change.version = *version;
  change.title = title_field(in);
  change.body = body_field(in);
  if (auto folder = id_field(in, body, "folderId")) {
    change.move = true;
    change.folder_id = *folder;
  }
  change.tags = tags_field(in, body);
  change.aliases = aliases_field(in, body, change.title);
  in.finish();
  return to_json(write(s, account, [&](Store& st) { return st.update_note(id, change); }));
}

void trash_note(Services& s, const std::string& account, const std::string& id) {
  write(s, account, [&](Store& st) {
    st.trash_note(id);
    return 0;
  });
}

json::value search_notes(Services& s, const std::string& account, const std::string& q,
                         std::size_t limit) {
  const auto query = search::parse_note_query(q);
  const auto hits = read(s, account, [&](Store& st) {
    return search::search_notes(st.connection(), st.dialect(), st.account(), query, limit);
  });
  json::array out;
  for (const auto& h : hits) {
    out.emplace_back(json::object{{"id", h.id}, {"title", h.title}, {"snippet", h.snippet}});
  }
  return out;
}

}  // namespace qv::notes::operations
