#pragma once
// Replies being written. A run is a background task that outlives the
// connection that started it: it is claimed in the database (one per chat,
// two per account) so several service processes behave as one, writes its
// text to the reply every second (so a reader of the chat sees progress),
// and beats a heartbeat while it lives. A claim whose heartbeat stopped
// (its process died) is swept: its reply becomes "error".

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "areas/chats/store.h"
#include "http/event_stream.h"
#include "services.h"

namespace qv::assistant {

inline constexpr const char* kStoppedEarly =
    "The reply stopped before it finished. Your message is kept: retry it.";

struct RunRequest {
  std::string account;
  std::optional<std::string> chat_id;  // nothing: a new chat
  std::optional<std::string> parent_id;
  std::optional<chats::Settings> settings;
  std::string content;  // the question; unused for a retry
  std::vector<std::string> file_ids;
  std::optional<std::string> retry_of;  // the reply being tried again
};

class Runs {
 public:
  explicit Runs(Services& services);
  ~Runs();  // stops every run and waits for them
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  bool configured() const { return !services_.settings.assistant_url.empty(); }

  // Stores the question and an empty reply, claims the chat and starts
  // writing; the stream's events arrive on the returned queue. Throws 409
  // (chat busy), 429 (account busy), 503 (this process full).
  std::shared_ptr<http::EventQueue> start(const RunRequest& request);
  // Asks the chat's run (in whichever process) to stop; keeps its text.
  void stop(const std::string& account, const std::string& chat_id);

  // Replies whose writer's heartbeat is older than `age` become "error".
  void sweep(std::chrono::seconds age);

 private:
  struct Run;
  void write_reply(std::shared_ptr<Run> run);
  std::string model_for(const chats::Settings& s) const;

  Services& services_;
  std::map<std::string, std::string> models_;  // cost → model
  std::mutex mutex_;
  std::condition_variable idle_;
  std::map<std::string, std::shared_ptr<Run>> live_;  // by chat id
  std::size_t active_ = 0;
  bool stopping_ = false;
  std::thread sweeper_;
};

}  // namespace qv::assistant
