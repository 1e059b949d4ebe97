/*
 * Writes assistant replies in background threads and keeps their state in the database, so that
 * other processes can see, stop or clean up a run. start checks the limits, stores question, empty
 * reply and a claim in chat_runs, then launches write_reply, which alternates between the provider
 * and the tools and ends by storing the result and dropping the claim. A heartbeat in the claim
 * shows that its writer is alive; sweep closes replies whose heartbeat went old. mutex_ guards
 * live_, active_ and stopping_, while the event queue carries progress to the reader.
 */
#include "assistant/runs.h"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <fstream>

#include "areas/account/account_store.h"
#include "areas/chats/input.h"
#include "assistant/context.h"
#include "assistant/parser.h"
#include "assistant/provider.h"
#include "assistant/tools.h"
#include "core/clock.h"
#include "core/problem.h"

namespace qv::assistant {

namespace json = boost::json;

namespace {

// Requests to the provider within one reply; each round of tool calls needs another one.
constexpr int kRounds = 8;
// Counted from chat_runs rows, so it holds across processes sharing the database, unlike active_,
// which counts this process alone.
constexpr std::size_t kRunsPerAccount = 2;
constexpr auto kRunLimit = std::chrono::minutes(5);
constexpr auto kFlushEvery = std::chrono::seconds(1);
// Ten times the flush interval, so a few late or failed heartbeats do not make a live run look
// dead.
constexpr auto kStaleAfter = std::chrono::seconds(10);

std::string now() { return clock::format_instant(clock::now()); }

// A negative age gives a time ahead: -3600 seconds is an hour from now, which puts each present
// heartbeat before the limit.
std::string ago(std::chrono::seconds age) {
  return clock::format_instant(clock::now() -
                               std::chrono::duration_cast<std::chrono::milliseconds>(age));
}

// Gives f a store for the account inside one write. The Postgres lock makes the checks and inserts
// of start one step for the account: without it, two starts could both count one running reply and
// both go ahead.
template <class F>
auto locked_write(Services& s, const std::string& account, F&& f) {
  return s.db.write_value([&](db::Connection& c) {
    if (s.db.dialect() == db::Dialect::postgres) {
      c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"chats:" + account});
    }
    chats::Store store(c, s.db.dialect(), account);
    return f(store);
  });
}

}  // namespace

// State shared by start, stop and the writing thread through shared_ptr, so it outlives whichever
// lets go first. stop is atomic because it is set and read on different threads without the mutex.
struct Runs::Run {
  std::string account, chat_id, question_id, reply_id, zone, model;
  boost::json::array context;
  std::shared_ptr<http::EventQueue> events = std::make_shared<http::EventQueue>();
  std::atomic<bool> stop{false};
  bool new_chat = false;
};

Runs::Runs(Services& services) : services_(services) {
  if (!services_.settings.assistant_models_file.empty()) {
    std::ifstream in(services_.settings.assistant_models_file);
    std::string line;
    while (std::getline(in, line)) {
      // Lines read as key=model, split at the first "=", so "a=b=c" maps "a" to "b=c". Lines
      // starting with "#" or without "=" are skipped, and spaces are kept as they are.
      const auto eq = line.find('=');
      if (eq == std::string::npos || line.empty() || line[0] == '#') continue;
      models_[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  // Claims left by a process that is gone. With SQLite no other process
  // shares the file, so every claim found at start is stale.
  sweep(services_.db.dialect() == db::Dialect::sqlite ? std::chrono::seconds(-3600) : kStaleAfter);
  sweeper_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      idle_.wait_for(lock, std::chrono::seconds(5));
      if (stopping_) break;
      // The database work runs without the mutex, so starts, stops and finishing replies need not
      // wait for it.
      lock.unlock();
      try {
        sweep(kStaleAfter);
      } catch (const std::exception& e) {
        spdlog::warn("sweeping replies failed: {}", e.what());
      }
      lock.lock();
    }
  });
}

// Waits for the writers before members go away, because their threads are detached and use this
// object. The order matters: stopping_ bars new starts, the stop flags end the running replies,
// and the sweeper is joined after unlocking since it needs the mutex to leave its loop.
Runs::~Runs() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  for (auto& [id, run] : live_) run->stop = true;
  idle_.notify_all();
  idle_.wait(lock, [&] { return active_ == 0; });
  lock.unlock();
  if (sweeper_.joinable()) sweeper_.join();
}

// Ends replies whose writer went silent for longer than age. The text written so far stays in
// parts, as just status and error change.
void Runs::sweep(std::chrono::seconds age) {
  const auto before = ago(age);
  services_.db.write([&](db::Connection& c) {
    const auto stale =
        c.run("SELECT chat_id, message_id FROM chat_runs WHERE heartbeat_at < ?", {before});
    // A reply that already left streaming keeps its status; its old claim is still removed.
    for (const auto& r : stale.rows) {
      c.run(
          "UPDATE chat_messages SET status = 'error', error = ? WHERE id = ? AND status = "
          "'streaming'",
          {kStoppedEarly, r.text(1)});
      c.run("DELETE FROM chat_runs WHERE chat_id = ? AND heartbeat_at < ?", {r.text(0), before});
    }
    // Replies left streaming without any claim.
    c.run(
        "UPDATE chat_messages SET status = 'error', error = ? WHERE status = 'streaming' AND "
        "updated_at < ? AND NOT EXISTS (SELECT 1 FROM chat_runs r WHERE r.message_id = "
        "chat_messages.id)",
        {kStoppedEarly, before});
  });
}

// The chat's cost setting picks the model from the file; without an entry the general model
// serves.
std::string Runs::model_for(const chats::Settings& s) const {
  if (auto it = models_.find(s.cost); it != models_.end()) return it->second;
  return services_.settings.assistant_model;
}

std::shared_ptr<http::EventQueue> Runs::start(const RunRequest& req) {
  {
    // The place is taken under the mutex before the database work, so parallel starts cannot pass
    // the limit together. The catch below gives it back when the start fails.
    std::lock_guard lock(mutex_);
    if (stopping_ || active_ >= services_.settings.assistant_runs) {
      throw unavailable("The assistant is busy with other replies. Try again in a moment.");
    }
    ++active_;
  }
  auto run = std::make_shared<Run>();
  run->account = req.account;
  try {
    locked_write(services_, req.account, [&](chats::Store& st) {
      auto& c = st.connection();
      // An old claim of a dead writer would block its chat and count against the account, so it
      // goes before both checks. Its reply is closed by the second update in sweep.
      c.run("DELETE FROM chat_runs WHERE account_id = ? AND heartbeat_at < ?",
            {req.account, ago(kStaleAfter)});
      chats::Settings settings;
      if (req.chat_id) {
        const auto chat = st.require_chat(*req.chat_id);
        run->chat_id = chat.id;
        settings = chat.settings;
        if (!c.run("SELECT 1 FROM chat_runs WHERE chat_id = ?", {chat.id}).rows.empty()) {
          throw conflict("A reply is already being written in this chat.");
        }
        // New settings are stored for the chat and already decide the model of this reply.
        if (req.settings) {
          st.set_settings(chat.id, *req.settings);
          settings = *req.settings;
        }
      }
      const auto busy = c.run("SELECT COUNT(*) FROM chat_runs WHERE account_id = ?", {req.account});
      if (busy.rows.front().integer(0) >= static_cast<std::int64_t>(kRunsPerAccount)) {
        throw ApiError(429, "rate_limited", "Too many replies",
                       "Two replies are already being written. Wait for one to finish.");
      }
      // The chat is created after the limit check, so a refused start does not get this far. A
      // parent cannot exist in a chat that is yet to be made.
      if (!req.chat_id) {
        if (req.parent_id) throw not_found("This message no longer exists.");
        settings = req.settings.value_or(chats::Settings{});
        run->chat_id = st.create_chat(settings, "").id;
        run->new_chat = true;
      }
      // A retry adds no question. If reply a1 under question q1 is retried, question_id becomes q1
      // and the new reply stands beside a1 under the same parent.
      if (req.retry_of) {
        const auto reply = st.find_message(run->chat_id, *req.retry_of);
        if (!reply) throw not_found("This message no longer exists.");
        if (reply->role != "assistant" || !reply->parent_id) {
          throw invalid(
              {{"messageId", "invalid", "Only a reply to a question can be tried again."}});
        }
        run->question_id = *reply->parent_id;
      } else {
        chats::NewMessage q;
        q.parent_id = req.parent_id;
        q.role = "user";
        q.status = "complete";
        q.parts.push_back(json::object{{"type", "text"}, {"text", req.content}});
        q.file_ids = req.file_ids;
        run->question_id = st.add_message(run->chat_id, q).id;
        const auto title = chats::title_from_question(req.content);
        if (!title.empty()) st.set_title_if_empty(run->chat_id, title);
      }
      // The empty reply is stored first so that its id exists for the claim, the start event and
      // the later updates.
      chats::NewMessage a;
      a.parent_id = run->question_id;
      a.role = "assistant";
      a.status = "streaming";
      run->reply_id = st.add_message(run->chat_id, a).id;
      const auto t = now();
      // This row is the claim: it blocks a second reply in the chat and counts toward the
      // account's limit until write_reply or a sweep removes it.
      c.run(
          "INSERT INTO chat_runs (chat_id, account_id, message_id, started_at, heartbeat_at) "
          "VALUES (?, ?, ?, ?, ?)",
          {run->chat_id, req.account, run->reply_id, t, t});
      const auto account = account::find_by_id(c, req.account);
      run->zone = account && account->timezone ? *account->timezone : "UTC";
      run->model = model_for(settings);
      // The path is asked for the question, not for the reply just added, which has no content to
      // send.
      const auto all = st.messages(run->chat_id);
      run->context =
          context_messages(system_prompt(t, run->zone), chats::path_to(all, run->question_id));
      return 0;
    });
  } catch (...) {
    std::lock_guard lock(mutex_);
    --active_;
    idle_.notify_all();
    throw;
  }
  // Pushed before the thread starts, so it comes ahead of everything write_reply sends.
  run->events->push(json::object{{"type", "start"},
                                 {"chatId", run->chat_id},
                                 {"userMessageId", run->question_id},
                                 {"messageId", run->reply_id}});
  {
    // A stop that arrives before this entry exists is still noted in the claim's row, where the
    // next flush finds it.
    std::lock_guard lock(mutex_);
    live_[run->chat_id] = run;
  }
  std::thread([this, run] { write_reply(run); }).detach();
  return run->events;
}

// Asks in two ways: the row reaches a writer in another process at its next flush, the flag
// reaches one in this process at its next check. The account must match in both.
void Runs::stop(const std::string& account, const std::string& chat_id) {
  services_.db.write([&](db::Connection& c) {
    c.run("UPDATE chat_runs SET stop_requested = 1 WHERE chat_id = ? AND account_id = ?",
          {chat_id, account});
  });
  std::lock_guard lock(mutex_);
  if (auto it = live_.find(chat_id); it != live_.end() && it->second->account == account) {
    it->second->stop = true;
  }
}

// Runs on its own thread and must not let an exception out, so failures become the reply's status
// and text. Whatever happens in the rounds, the parts gathered so far are stored at the end.
void Runs::write_reply(std::shared_ptr<Run> run) {
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  json::array parts;
  std::string status = "complete";
  std::optional<std::string> error;
  auto last_flush = std::chrono::steady_clock::now();
  bool timed_out = false;

  // Stores the parts and the heartbeat; reads a stop asked of another process.
  auto flush = [&] {
    // Set before the write, so after a failure the next try comes a second later and not at each
    // progress call. A failed flush is logged and the reply goes on, since later writes store the
    // full parts again.
    last_flush = std::chrono::steady_clock::now();
    try {
      services_.db.write([&](db::Connection& c) {
        const auto t = now();
        c.run("UPDATE chat_messages SET parts = ?, updated_at = ? WHERE id = ?",
              {json::serialize(parts), t, run->reply_id});
        c.run("UPDATE chat_runs SET heartbeat_at = ? WHERE chat_id = ?", {t, run->chat_id});
        const auto s =
            c.run("SELECT stop_requested FROM chat_runs WHERE chat_id = ?", {run->chat_id});
        if (!s.rows.empty() && s.rows.front().flag(0)) run->stop = true;
      });
    } catch (const std::exception& e) {
      spdlog::warn("storing a reply's progress failed: {}", e.what());
    }
  };
  // curl asks this during the transfer, so it also serves as the timer for flushes and for the
  // five-minute limit, even while no text arrives.
  auto keep_going = [&]() -> bool {
    if (std::chrono::steady_clock::now() - last_flush >= kFlushEvery) flush();
    if (std::chrono::steady_clock::now() > deadline) timed_out = true;
    return !run->stop && !timed_out;
  };

  ProviderConfig config{services_.settings.assistant_url, services_.settings.assistant_key};
  const auto tools = tool_definitions();
  // A working copy that grows by each round's calls and results.
  auto context = run->context;
  try {
    // Each round sends the whole context. An answer without tool calls ends the loop; otherwise
    // the calls are run and their results go into the next request.
    for (int round = 0; round < kRounds; ++round) {
      const std::string text_id = "text-" + std::to_string(round);
      bool text_open = false;
      std::size_t text_index = 0;
      CompletionParser parser(
          {[&](std::string_view delta) {
             // The part and its text-start event wait for the first delta, so a round of tool
             // calls alone leaves no empty text. The index is kept because parts may move its
             // elements as it grows.
             if (!text_open) {
               text_open = true;
               text_index = parts.size();
               parts.push_back(json::object{{"type", "text"}, {"text", ""}});
               run->events->push(json::object{{"type", "text-start"}, {"id", text_id}});
             }
             auto& t = parts[text_index].as_object()["text"].as_string();
             t.append(delta);
             run->events->push(
                 json::object{{"type", "text-delta"}, {"id", text_id}, {"delta", delta}});
           },
           nullptr});
      CompletionRequest request{run->model, context, tools};
      stream_completion(config, request, parser, keep_going);
      if (text_open) run->events->push(json::object{{"type", "text-end"}, {"id", text_id}});
      // A stop or timeout returns normally from stream_completion, so it must be checked before
      // possibly half-received tool calls are run.
      if (run->stop || timed_out) break;
      const auto calls = parser.tool_calls();
      if (calls.empty()) break;
      json::array tool_calls;
      std::vector<json::object> results;
      for (const auto& call : calls) {
        boost::system::error_code ec;
        // Missing arguments count as {}, and text that is not a JSON object is replaced by {},
        // leaving it to the tool to judge an empty input.
        auto input = json::parse(call.arguments.empty() ? "{}" : call.arguments, ec);
        if (ec || !input.is_object()) input = json::object{};
        run->events->push(json::object{{"type", "tool-input-available"},
                                       {"toolCallId", call.id},
                                       {"toolName", call.name},
                                       {"input", input}});
        // The reply's id and the call's id are the pair by which delete_requests.cpp later finds a
        // part to update.
        const auto result =
            call_tool(services_, {run->account, run->zone, run->chat_id, run->reply_id, call.id},
                      call.name, input);
        parts.push_back(json::object{{"toolCallId", call.id},
                                     {"toolName", call.name},
                                     {"input", input},
                                     {"output", result.output},
                                     {"isError", result.is_error}});
        if (result.is_error) {
          run->events->push(json::object{{"type", "tool-output-error"},
                                         {"toolCallId", call.id},
                                         {"errorText", result.error_text}});
        } else {
          run->events->push(json::object{{"type", "tool-output-available"},
                                         {"toolCallId", call.id},
                                         {"output", result.output}});
        }
        // The arguments are written anew from the parsed input, so the next request carries valid
        // JSON even if the model's own text was broken.
        tool_calls.push_back(json::object{
            {"id", call.id},
            {"type", "function"},
            {"function",
             json::object{{"name", call.name}, {"arguments", json::serialize(input)}}}});
        // String output goes as it is; serializing it would add quotes, turning ok into "ok".
        results.push_back(json::object{
            {"role", "tool"},
            {"tool_call_id", call.id},
            {"content", result.output.is_string() ? std::string(result.output.as_string())
                                                  : json::serialize(result.output)}});
      }
      // The protocol wants the assistant message with its calls before the tool messages that
      // answer them, so the results were held back until now.
      context.push_back(json::object{
          {"role", "assistant"}, {"content", parser.text()}, {"tool_calls", tool_calls}});
      for (auto& r : results) context.push_back(std::move(r));
      // Stores the tool results at once, without waiting for the interval.
      flush();
    }
    // The timeout is looked at second, so it wins when both happened.
    if (run->stop) status = "cancelled";
    if (timed_out) {
      status = "error";
      error = kStoppedEarly;
    }
  } catch (const ProviderError& e) {
    status = "error";
    error = e.what();
  } catch (const std::exception& e) {
    spdlog::error("writing a reply failed: {}", e.what());
    status = "error";
    error = kUnavailable;
  }
  // The final status and the removal of the claim go together under the account's lock, so a new
  // start sees the chat either busy or free with a finished reply.
  try {
    locked_write(services_, run->account, [&](chats::Store& st) {
      auto& c = st.connection();
      c.run(
          "UPDATE chat_messages SET parts = ?, status = ?, error = ?, updated_at = ? WHERE id = ?",
          {json::serialize(parts), status, error ? db::Value(*error) : db::Value(nullptr), now(),
           run->reply_id});
      // The message id keeps this from removing the claim of a later reply in the same chat.
      c.run("DELETE FROM chat_runs WHERE chat_id = ? AND message_id = ?",
            {run->chat_id, run->reply_id});
      st.touch(run->chat_id);
      return 0;
    });
  } catch (const std::exception& e) {
    spdlog::error("storing a finished reply failed: {}", e.what());
  }
  // Sent after the attempt to store, so a reader who reloads on this event does not come too
  // early. Each place that sets status to error also sets error, so it holds a value here.
  if (status == "error") {
    run->events->push(json::object{{"type", "error"}, {"errorText", *error}});
  } else {
    run->events->push(json::object{{"type", "finish"}, {"status", status}});
  }
  run->events->close();
  std::lock_guard lock(mutex_);
  // The claim is already gone, so a newer run may have taken this chat's entry; comparing the
  // pointers leaves that one in place.
  if (auto it = live_.find(run->chat_id); it != live_.end() && it->second == run) live_.erase(it);
  // Comes last, because at 0 the destructor may go on and destroy the members this thread uses.
  --active_;
  idle_.notify_all();
}

}  // namespace qv::assistant
