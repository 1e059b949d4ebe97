/*
 * Runs the tools the model may call: a name and JSON arguments go in, and JSON or an error text
 * comes out. call_tool picks the handler by name; the handlers read their arguments through
 * text_arg and id_arg or pass the whole object on, then call the notes, cards, search or
 * delete-request code for the account in the call context. Bad input and missing records are
 * thrown as ApiError, which call_tool turns into an error result. Tool names are spelled out
 * separately in the definitions, in get_tools and in the dispatch chain, so a new or renamed tool
 * needs a change in each place that lists it.
 */
#include "assistant/tools.h"

#include "areas/cards/card_input.h"
#include "areas/cards/store.h"
#include "areas/notes/operations.h"
#include "areas/notes/text.h"
#include "assistant/delete_requests.h"
#include "core/clock.h"
#include "core/fields.h"
#include "core/problem.h"
#include "search/search_all.h"

namespace qv::assistant {

namespace json = boost::json;

namespace {

// Builds one entry of the tools list, with the parameters as a JSON Schema object. Leaving out
// `required` gives an empty list, which tells the model that every argument is optional.
json::object function(const char* name, const char* description, json::object properties,
                      json::array required = {}) {
  return json::object{
      {"type", "function"},
      {"function", json::object{{"name", name},
                                {"description", description},
                                {"parameters", json::object{{"type", "object"},
                                                            {"properties", std::move(properties)},
                                                            {"required", std::move(required)}}}}}};
}

json::object str(const char* description) {
  return json::object{{"type", "string"}, {"description", description}};
}

// Input that is not an object (null, an array, a string) reads as an object without fields, so the
// caller reports missing arguments in its usual way. The result refers into `input` or to the
// shared static, so `input` must outlive it.
const json::object& args(const json::value& input) {
  static const json::object empty;
  return input.is_object() ? input.as_object() : empty;
}

// A value of the wrong type counts as missing: {"query": 5} gives the "Required" error, or an
// empty string when the argument is optional. A string that is present but empty passes even when
// required, so callers that need text check for that themselves.
std::string text_arg(const json::value& input, const char* name, bool required = true) {
  const auto* v = args(input).if_contains(name);
  if (v && v->is_string()) return std::string(v->as_string());
  if (required) throw invalid({{name, "invalid", "Required"}});
  return {};
}

std::string id_arg(const json::value& input, const char* name) {
  const auto v = text_arg(input, name);
  // check_record_id yields a value when the id is malformed. That is answered as "not found"
  // rather than as a field error, and the text never reaches a query.
  if (fields::check_record_id(v)) throw not_found("Nothing has the id " + v + ".");
  // Lower-casing makes an id the model wrote in capitals name the same record.
  return notes::text::lower(v);
}

// --- base -----------------------------------------------------------------------

json::value get_current_time(const std::string& zone) {
  const auto now = clock::now();
  // Without a zone the day is worked out in UTC. The zone matters for `today`: at 23:30 UTC it is
  // already the next day in Berlin.
  const auto z = zone.empty() ? std::string("UTC") : zone;
  return json::object{
      {"now", clock::format_instant(now)}, {"timeZone", z}, {"today", clock::day_in_zone(now, z)}};
}

// Runs `f` on a card store bound to the account, inside one database read. The store and its
// connection end with the callback, so `f` must return a value that does not refer to either of
// them.
template <class F>
auto cards_read(Services& s, const std::string& account, F&& f) {
  return s.db.read_value([&](db::Connection& c) {
    cards::Store st(c, s.db.dialect(), account);
    return f(st);
  });
}

json::value card_summary(const cards::Card& c) {
  return json::object{{"kind", "card"}, {"id", c.id}, {"title", notes::text::cut(c.front, 200)}};
}

json::value search_cards(Services& s, const std::string& account, const std::string& q,
                         std::size_t limit) {
  cards::ListFilter f;
  // The key is trimmed and lower-cased here, so a query of blanks ends up the same as no query at
  // all.
  f.q_key = notes::text::lower(fields::trim(q));
  f.limit = limit;
  // Only the page's items are passed on; the output does not tell the model whether more cards
  // matched than the limit let through.
  const auto page = cards_read(s, account, [&](cards::Store& st) { return st.list_cards(f); });
  json::array out;
  for (const auto& c : page.items) out.push_back(card_summary(c));
  return out;
}

// Items of every kind whose text matches, through the app-wide search.
json::value search_items(Services& s, const ToolCallContext& call, const json::value& input) {
  const auto q = fields::trim(text_arg(input, "query"));
  // The query is trimmed first, so blanks alone count as empty. The length is in code points, not
  // bytes: 200 accented letters are accepted although they take 400 bytes in UTF-8.
  if (q.empty() || fields::code_points(q) > 200) {
    throw invalid({{"query", "invalid", "Type 1 to 200 characters"}});
  }
  const auto found = s.db.read_value([&](db::Connection& c) {
    return search::search_all(c, s.db.dialect(), call.account, q, 20);
  });
  json::array hits;
  for (const auto& h : found) {
    json::object o{{"kind", h.kind}, {"id", h.id}, {"title", h.title}};
    // Optional fields are left out when absent instead of being sent as null, which keeps the
    // output short.
    if (h.subtitle) o["subtitle"] = *h.subtitle;
    if (h.parent_id) o["parentId"] = *h.parent_id;
    if (h.snippet) {
      // The snippet's match markers mean nothing to the model.
      std::string plain;
      // Going byte by byte cannot damage a character: in UTF-8 the bytes of a multi-byte character
      // are all 0x80 or above, so 1 and 2 never occur inside one.
      for (char ch : *h.snippet) {
        if (ch != '\x01' && ch != '\x02') plain += ch;
      }
      o["snippet"] = plain;
    }
    hits.push_back(std::move(o));
  }
  return json::object{{"query", q}, {"hits", std::move(hits)}};
}

json::value get_card(Services& s, const std::string& account, const std::string& id) {
  const auto card = cards_read(s, account, [&](cards::Store& st) { return st.find_card(id); });
  if (!card) throw not_found("This card no longer exists.");
  return cards::to_json(*card);
}

// The id is checked before the kind, so a malformed id is reported first when both are wrong. The
// kind must match exactly: "Note" is refused.
json::value get_item(Services& s, const ToolCallContext& call, const json::value& input) {
  const auto kind = text_arg(input, "kind");
  const auto id = id_arg(input, "id");
  if (kind == "note") return notes::operations::get_note(s, call.account, id);
  if (kind == "card") return get_card(s, call.account, id);
  throw invalid({{"kind", "invalid", "Choose note or card"}});
}

// Unusable entries are dropped rather than refused, and it is an error only when none is left.
// ["Yes", " ", 3, "No "] becomes ["Yes", "No"]. After six accepted options the rest are ignored;
// dropped entries do not count towards the six. Nothing is stored: the output is the cleaned list
// itself.
json::value offer_options(const json::value& input) {
  const auto* list = args(input).if_contains("options");
  json::array options;
  if (list && list->is_array()) {
    for (const auto& o : list->as_array()) {
      if (o.is_string() && !fields::trim(o.as_string()).empty() && options.size() < 6) {
        options.push_back(json::string(fields::trim(o.as_string())));
      }
    }
  }
  if (options.empty()) throw invalid({{"options", "invalid", "Offer at least one option"}});
  return json::object{{"options", std::move(options)}};
}

// A fixed answer that covers the two modules only. The general tools, such as search_items and
// offer_options, are in tool_definitions but not listed here.
json::value get_tools() {
  return json::object{
      {"modules",
       json::array{json::object{{"name", "notes"},
                                {"tools", json::array{"search_notes", "get_note", "create_note",
                                                      "update_note", "delete_note"}}},
                   json::object{{"name", "flashcards"},
                                {"tools", json::array{"list_cards", "get_card", "create_card",
                                                      "delete_card"}}}}},
      {"loaded", true}};
}

// --- notes ----------------------------------------------------------------------------

std::string summary_of(const char* what, const std::string& title) {
  // Gives the phrase that describes the item in a delete request, for example: the note
  // “Shopping”. A title of blanks becomes “Untitled”, and a long one is cut at 80.
  const auto t = fields::trim(title);
  return std::string("the ") + what + " \u201c" +
         (t.empty() ? "Untitled" : notes::text::cut(t, 80)) + "\u201d";
}

json::value delete_note(Services& s, const ToolCallContext& call, const json::value& input) {
  const auto id = id_arg(input, "noteId");
  // Reading the note first makes a missing one fail here, before any request is stored, and
  // supplies the title and `updatedAt` that go into the request. Both must be strings in
  // get_note's output: the exception Boost.JSON throws otherwise is not an ApiError, so call_tool
  // would not catch it.
  const auto note = notes::operations::get_note(s, call.account, id).as_object();
  return request_delete(s, call.account, call.chat_id, call.message_id, call.tool_call_id,
                        {"note", id, std::string(note.at("updatedAt").as_string()),
                         summary_of("note", std::string(note.at("title").as_string()))});
}

// `update_note` must name the version it read, so unsaved edits elsewhere
// are never overwritten: an older version answers version_conflict.
json::value update_note(Services& s, const ToolCallContext& call, const json::value& input) {
  const auto id = id_arg(input, "noteId");
  // The arguments are copied because `input` is const. `noteId` is taken out since it says which
  // note to change and is passed separately; what remains is the change itself.
  json::object body = args(input);
  body.erase("noteId");
  // Only the presence of `version` is checked here. Its type and value are left to the notes
  // operation.
  if (!body.contains("version")) throw invalid({{"version", "invalid", "Required"}});
  return notes::operations::update_note(s, call.account, id, body);
}

// --- flashcards -------------------------------------------------------------------------

json::value create_card(Services& s, const ToolCallContext& call, const json::value& input) {
  // The arguments are parsed before the write starts, so input that is refused opens no
  // transaction and takes no lock.
  const auto card_input = cards::read_card_input(args(input));
  return s.db.write_value([&](db::Connection& c) {
    // On PostgreSQL this makes card creation for one account run one at a time. The lock belongs
    // to the transaction and is released at its commit or rollback, so there is no unlock call.
    // hashtext gives 32 bits, so two accounts may share a lock; then one merely waits for the
    // other.
    if (s.db.dialect() == db::Dialect::postgres) {
      c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"cards:" + call.account});
    }
    cards::Store st(c, s.db.dialect(), call.account);
    return json::value(cards::to_json(st.create_card(card_input)));
  });
}

json::value delete_card(Services& s, const ToolCallContext& call, const json::value& input) {
  const auto id = id_arg(input, "cardId");
  // The card is read for the same reason as in delete_note: a missing card fails early, and
  // `updated_at` records which version the summary was taken from.
  const auto card = cards_read(s, call.account, [&](cards::Store& st) { return st.find_card(id); });
  if (!card) throw not_found("This card no longer exists.");
  return request_delete(s, call.account, call.chat_id, call.message_id, call.tool_call_id,
                        {"card", id, card->updated_at, summary_of("card", card->front)});
}

// Joins the field errors into one text the model can act on. A missing query adds " query:
// Required." after the detail, or after the title when there is no detail.
std::string error_text(const ApiError& e) {
  std::string out = e.detail().empty() ? e.title() : e.detail();
  for (const auto& f : e.errors()) out += " " + f.field + ": " + f.message + ".";
  return out;
}

}  // namespace

// The names must match those in call_tool exactly. The descriptions and `required` lists only
// guide the model; nothing here enforces them, so the handlers still have to check what arrives.
json::array tool_definitions() {
  const json::array id_req{"id"};
  json::array out;
  out.push_back(function("get_tools", "Lists the tool modules and their tools.", {}));
  out.push_back(function("search_items", "Finds the user's notes and flashcards by text.",
                         {{"query", str("Words to look for")}}, {"query"}));
  out.push_back(function("get_item", "Reads one item.",
                         {{"kind", str("note or card")}, {"id", str("The item's id")}},
                         {"kind", "id"}));
  out.push_back(function("get_current_time", "The current date and time in the user's zone.", {}));
  out.push_back(function(
      "offer_options", "Offers the user short replies to pick from.",
      {{"options", json::object{{"type", "array"}, {"items", json::object{{"type", "string"}}}}}},
      {"options"}));
  out.push_back(function("search_notes", "Searches notes (words, \"phrases\", tag:name).",
                         {{"query", str("The search")}}, {"query"}));
  out.push_back(function("get_note", "Reads a note, with its version.",
                         {{"noteId", str("Note id")}}, {"noteId"}));
  out.push_back(function("create_note", "Creates a note.",
                         {{"title", str("Title")},
                          {"body", str("Markdown body")},
                          {"folderId", str("Folder id (optional)")}},
                         {"title"}));
  // `version` is required so that the model has to read the note before changing it.
  out.push_back(function("update_note", "Changes a note; send the version you read with get_note.",
                         {{"noteId", str("Note id")},
                          {"version", json::object{{"type", "integer"}}},
                          {"title", str("New title")},
                          {"body", str("New markdown body")}},
                         {"noteId", "version"}));
  out.push_back(function("delete_note", "Asks the user to move a note to the trash.",
                         {{"noteId", str("Note id")}}, {"noteId"}));
  // No `required` list: call_tool reads this query as optional too, and the two must agree.
  out.push_back(function("list_cards", "Lists flashcards, optionally matching text.",
                         {{"query", str("Text to match (optional)")}}));
  out.push_back(
      function("get_card", "Reads a flashcard.", {{"cardId", str("Card id")}}, {"cardId"}));
  out.push_back(function(
      "create_card",
      "Creates a flashcard: type is true_false, multiple_choice, fill_blank, free_text or numeric.",
      {{"type", str("Card type")},
       {"front", str("Question")},
       {"back", str("Explanation")},
       {"boolAnswer", json::object{{"type", "boolean"}}},
       {"freeTextAnswers",
        json::object{{"type", "array"}, {"items", json::object{{"type", "string"}}}}}},
      {"type", "front"}));
  out.push_back(function("delete_card", "Asks the user to delete a flashcard.",
                         {{"cardId", str("Card id")}}, {"cardId"}));
  return out;
}

// An ApiError from a handler becomes an error result, so the model can read it and try again.
// Other exceptions, such as one from the JSON library, go on to the caller.
ToolResult call_tool(Services& s, const ToolCallContext& call, const std::string& name,
                     const json::value& input) {
  ToolResult r;
  try {
    if (name == "get_tools") {
      r.output = get_tools();
    } else if (name == "search_items") {
      r.output = search_items(s, call, input);
    } else if (name == "get_item") {
      r.output = get_item(s, call, input);
    } else if (name == "get_current_time") {
      r.output = get_current_time(call.zone);
    } else if (name == "offer_options") {
      r.output = offer_options(input);
    } else if (name == "search_notes") {
      r.output = notes::operations::search_notes(s, call.account, text_arg(input, "query"), 20);
    } else if (name == "get_note") {
      r.output = notes::operations::get_note(s, call.account, id_arg(input, "noteId"));
    } else if (name == "create_note") {
      r.output = notes::operations::create_note(s, call.account, args(input));
    } else if (name == "update_note") {
      r.output = update_note(s, call, input);
    } else if (name == "delete_note") {
      r.output = delete_note(s, call, input);
    } else if (name == "list_cards") {
      // A missing query is passed as an empty string instead of being refused.
      r.output = search_cards(s, call.account, text_arg(input, "query", false), 50);
    } else if (name == "get_card") {
      r.output = get_card(s, call.account, id_arg(input, "cardId"));
    } else if (name == "create_card") {
      r.output = create_card(s, call, input);
    } else if (name == "delete_card") {
      r.output = delete_card(s, call, input);
    } else {
      // Thrown inside the try block, so an unknown name ends as an error result like other
      // failures.
      throw not_found("There is no tool called " + name + ".");
    }
  } catch (const ApiError& e) {
    r.is_error = true;
    r.error_text = error_text(e);
    // The message is also put in `output`, so a caller that forwards only the output still passes
    // on the reason.
    r.output = r.error_text;
    return r;
  }
  // Measured in bytes of the serialized text: 32768 is accepted and 32769 is not. An oversized
  // result is replaced whole, since JSON cut in the middle could not be parsed.
  if (json::serialize(r.output).size() > kToolOutputMax) {
    r.is_error = true;
    r.error_text = "The result was too large to read; ask for less.";
    r.output = r.error_text;
  }
  return r;
}

}  // namespace qv::assistant
