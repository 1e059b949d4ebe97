/*
 * Carries a deletion proposed by the assistant from a stored question to its outcome.
 * request_delete inserts a row in chat_delete_requests, and its id comes back later as the
 * request_id of answer_delete. The answer runs in three steps: one transaction claims the row, the
 * deletion runs apart from it, and a last transaction stores the outcome. The row's status ties
 * the steps together: awaiting_confirmation turns into expired, cancelled or deleting, and
 * deleting into deleted or failed.
 */
#include "assistant/delete_requests.h"

#include "areas/cards/store.h"
#include "areas/notes/operations.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/problem.h"

namespace qv::assistant {

namespace json = boost::json;

namespace {

constexpr auto kExpiry = std::chrono::minutes(30);

// Gives the same text form as the stored expires_at, because answer_delete compares the two as
// strings.
std::string now() { return clock::format_instant(clock::now()); }

// Runs f in a write on the chats tables. On Postgres it first takes an advisory lock named after
// the account, held until the transaction ends, so two answers for one account run one after the
// other. locked_write in runs.cpp uses the same key, so starting and finishing a reply wait on it
// too.
template <class F>
auto chats_write(Services& s, const std::string& account, F&& f) {
  return s.db.write_value([&](db::Connection& c) {
    if (s.db.dialect() == db::Dialect::postgres) {
      c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"chats:" + account});
    }
    return f(c);
  });
}

// The item's current `updatedAt`, or nothing once it is gone.
std::optional<std::string> current_version(Services& s, const std::string& account,
                                           const std::string& kind, const std::string& id) {
  try {
    // A kind other than "note" is looked up as a card, here and in delete_item. A missing note
    // shows as an ApiError, a missing card as an empty result; both end as nullopt.
    if (kind == "note") {
      const auto note = notes::operations::get_note(s, account, id);
      return std::string(note.as_object().at("updatedAt").as_string());
    }
    return s.db.read_value([&](db::Connection& c) -> std::optional<std::string> {
      cards::Store st(c, s.db.dialect(), account);
      const auto card = st.find_card(id);
      if (!card) return std::nullopt;
      return card->updated_at;
    });
  } catch (const ApiError&) {
    return std::nullopt;
  }
}

void delete_item(Services& s, const std::string& account, const std::string& kind,
                 const std::string& id) {
  if (kind == "note") return notes::operations::trash_note(s, account, id);
  s.db.write([&](db::Connection& c) {
    if (s.db.dialect() == db::Dialect::postgres) {
      // Cards have their own lock key, apart from the chats lock, which answer_delete does not
      // hold at this point.
      c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"cards:" + account});
    }
    cards::Store st(c, s.db.dialect(), account);
    st.delete_card(id);
  });
}

// Writes the request's status into the tool part that made it.
void update_tool_output(db::Connection& c, const std::string& message_id,
                        const std::string& tool_call_id, const std::string& status,
                        const std::optional<std::string>& error) {
  // Works on the caller's connection, so the part changes in the same transaction as the request's
  // row. A missing message or parts that are not a JSON array end it quietly, and the request's
  // own status still counts.
  const auto r = c.run("SELECT parts FROM chat_messages WHERE id = ?", {message_id});
  if (r.rows.empty()) return;
  boost::system::error_code ec;
  auto parts = json::parse(r.rows.front().text(0), ec);
  if (ec || !parts.is_array()) return;
  for (auto& p : parts.as_array()) {
    auto* o = p.if_object();
    if (!o) continue;
    const auto* id = o->if_contains("toolCallId");
    auto* out = o->if_contains("output");
    // Text parts carry no toolCallId and are passed over here.
    if (!id || !id->is_string() || id->as_string() != tool_call_id || !out || !out->is_object()) {
      continue;
    }
    (*out).as_object()["status"] = status;
    if (error) (*out).as_object()["error"] = *error;
  }
  // The whole array is written back, which would clash with a running reply that stores its own
  // copy of the parts; answer_delete therefore turns away answers while the message is streaming.
  c.run("UPDATE chat_messages SET parts = ? WHERE id = ?", {json::serialize(parts), message_id});
}

}  // namespace

json::object request_delete(Services& s, const std::string& account, const std::string& chat_id,
                            const std::string& message_id, const std::string& tool_call_id,
                            const DeleteTarget& target) {
  const auto id = crypto::uuid_v4();
  // One clock reading serves both columns: a request created at 10:00 expires at exactly 10:30.
  const auto t = clock::now();
  s.db.write([&](db::Connection& c) {
    c.run(
        "INSERT INTO chat_delete_requests (id, account_id, chat_id, message_id, tool_call_id, "
        "kind, item_id, item_updated_at, summary, status, created_at, expires_at) VALUES (?, ?, "
        "?, ?, ?, ?, ?, ?, ?, 'awaiting_confirmation', ?, ?)",
        {id, account, chat_id, message_id, tool_call_id, target.kind, target.item_id,
         target.item_updated_at, target.summary, clock::format_instant(t),
         clock::format_instant(t +
                               std::chrono::duration_cast<std::chrono::milliseconds>(kExpiry))});
  });
  return json::object{
      {"confirmationId", id}, {"summary", target.summary}, {"status", "awaiting_confirmation"}};
}

json::object answer_delete(Services& s, const std::string& account, const std::string& chat_id,
                           const std::string& request_id, bool confirm) {
  // What the claiming transaction hands to the later steps. go is true just for the call that
  // moved the row to deleting, so one call carries out the deletion.
  struct Claim {
    std::string status, kind, item_id, item_version, message_id, tool_call_id;
    bool go = false;
  };
  // First the answer is claimed, once; the deletion runs in its area's own
  // transaction; then the outcome is stored.
  auto claim = chats_write(s, account, [&](db::Connection& c) {
    // The inner join hides requests of deleted chats. The left join keeps a request whose message
    // row is gone; its message status is then null and does not count as streaming.
    const auto r = c.run(
        "SELECT r.status, r.kind, r.item_id, r.item_updated_at, r.message_id, r.tool_call_id, "
        "r.expires_at, m.status FROM chat_delete_requests r JOIN chats ch ON ch.id = r.chat_id "
        "LEFT JOIN chat_messages m ON m.id = r.message_id WHERE r.id = ? AND r.chat_id = ? AND "
        "r.account_id = ? AND ch.deleted_at IS NULL",
        {request_id, chat_id, account});
    if (r.rows.empty()) throw not_found("This request no longer exists.");
    const auto& row = r.rows.front();
    // A request stored without a version gets "", which differs from any non-empty version in the
    // later comparison.
    Claim cl{row.text(0), row.text(1), row.text(2), row.optional_text(3).value_or(""),
             row.text(4), row.text(5)};
    if (row.optional_text(7).value_or("") == "streaming") {
      throw conflict("Answer once the reply finishes.");
    }
    // Already answered: go stays false, and the stored status is returned without touching
    // anything.
    if (cl.status != "awaiting_confirmation") return cl;
    std::string next;
    // Expiry comes before the answer, so a late yes and a late no both store expired. An answer at
    // the exact instant of expires_at is still in time.
    if (row.text(6) < now()) {
      next = "expired";
    } else if (!confirm) {
      next = "cancelled";
    } else {
      next = "deleting";
      cl.go = true;
    }
    c.run(
        "UPDATE chat_delete_requests SET status = ? WHERE id = ? AND status = "
        "'awaiting_confirmation'",
        {next, request_id});
    // Expired and cancelled are final and go into the tool output now; deleting waits for its
    // outcome.
    if (!cl.go) update_tool_output(c, cl.message_id, cl.tool_call_id, next, std::nullopt);
    cl.status = next;
    return cl;
  });
  // A repeat that arrives while another call is deleting sees awaiting_confirmation, so the
  // in-between status stays internal.
  if (!claim.go)
    return json::object{
        {"status", claim.status == "deleting" ? "awaiting_confirmation" : claim.status}};

  std::string status = "deleted";
  std::optional<std::string> error;
  // Read after the claim, so the comparison uses the item as it is now. If the request holds
  // version 10:00 and the item was edited at 10:05, the texts differ and the item stays.
  const auto version = current_version(s, account, claim.kind, claim.item_id);
  if (!version) {
    status = "failed";
    error = "It no longer exists.";
  } else if (*version != claim.item_version) {
    status = "failed";
    error = "It changed after the assistant asked. Ask again.";
  } else {
    try {
      delete_item(s, account, claim.kind, claim.item_id);
    } catch (const ApiError& e) {
      status = "failed";
      // The title stands in when the error has no detail text.
      error = e.detail().empty() ? e.title() : e.detail();
    }
  }
  // Row and tool output change together, so a reloaded chat shows the same status as the request.
  chats_write(s, account, [&](db::Connection& c) {
    c.run("UPDATE chat_delete_requests SET status = ?, error = ? WHERE id = ?",
          {status, error ? db::Value(*error) : db::Value(nullptr), request_id});
    update_tool_output(c, claim.message_id, claim.tool_call_id, status, error);
    return 0;
  });
  json::object out{{"status", status}};
  if (error) out["error"] = *error;
  return out;
}

}  // namespace qv::assistant
