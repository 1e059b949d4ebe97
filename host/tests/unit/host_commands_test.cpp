// The command table and the link handler over in-memory stand-ins for the
// toolkit; the real window, Secret Service and URL opener are exercised by
// the integration suites.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "auth/proof_key.h"
#include "main/host.h"
#include "platform/log.h"

namespace qv {
namespace {

// One emit() call as the shell received it, kept so that tests can check the name, target and
// payload afterwards.
struct Event {
  std::string name;
  EventTarget target;
  Json payload;
};

// Stands in for the toolkit by recording what the host asks of it. Posted jobs are only stored,
// not run. The mutex guards `posted` alone; the other members are read and written without it.
struct RecordingShell : Shell {
  std::vector<Event> events;
  std::vector<double> zooms;
  int focused = 0, hidden = 0;
  std::mutex mutex;
  std::vector<std::function<void()>> posted;

  void post(std::function<void()> job) override {
    std::lock_guard lock(mutex);
    posted.push_back(std::move(job));
  }
  // While this is empty, emit() reports success; a text set here is handed to `done` as the reason
  // for a failure.
  std::optional<std::string> emit_error;
  void emit(const std::string& name, EventTarget target, const Json& payload,
            std::function<void(std::optional<std::string>)> done) override {
    // The event is recorded before `done` runs, so it shows up in `events` even when the delivery
    // is reported as failed.
    events.push_back({name, target, payload});
    done(emit_error);
  }
  void set_page_zoom(double factor) override { zooms.push_back(factor); }
  void hide_main_window() override { ++hidden; }
  void focus_main_window() override { ++focused; }
  void exit(int) override {}
};

struct MemoryStore : auth::CredentialStore {
  std::optional<std::string> token;
  std::optional<std::string> read() override { return token; }
  void keep(const std::string& t) override { token = t; }
  void forget() override { token.reset(); }
};

// The address is recorded before the failure is thrown, so a test can still read the state from an
// address that no browser opened.
struct RecordingOpener : UrlOpener {
  std::vector<std::string> opened;
  bool fail = false;
  void open(const std::string& address) override {
    opened.push_back(address);
    if (fail) throw std::runtime_error("no browser");
  }
};

// Throws if it is ever reached; the one install_update call in these tests is made with no update
// held.
struct NoInstaller : InstallerStarter {
  void start(const updates::DownloadedUpdate&) override { throw std::runtime_error("unused"); }
};

// The link scheme, service origin and device name come back in the links, addresses and payloads
// the tests spell out, so a change here has to be made there too.
AppConfig test_config() {
  AppConfig c;
  c.version = "0.2.7";
  c.identifier = "app.quorvantis.test";
  c.app_scheme = "quorvantis-app";
  c.app_host = "localhost";
  c.link_scheme = "quorvantis";
  c.service_origin = "http://127.0.0.1:9";
  c.device_name = "Quorvantis for Linux";
  return c;
}

class HostCommands : public ::testing::Test {
 protected:
  AppConfig config = test_config();
  RecordingShell shell;
  MemoryStore store;
  RecordingOpener opener;
  NoInstaller installer;
  ThreadPool workers{2}, blocking{1};
  // Must stay the last member: it is built from the ones above, and members are initialised in
  // order of declaration and destroyed in reverse.
  Host host{{config, shell, store, opener, installer, workers, blocking}};

  // Turns the callback of dispatch() into a plain return value by blocking on a future. A command
  // that never answers would hang the test here, and a second answer would make set_value() throw.
  CommandOutcome call(const std::string& name, Json args = Json::object()) {
    std::promise<CommandOutcome> outcome;
    auto result = outcome.get_future();
    host.dispatch(name, args, [&](CommandOutcome o) { outcome.set_value(std::move(o)); });
    return result.get();
  }

  // The state of the address the browser was sent to.
  std::string opened_state() {
    auto& address = opener.opened.back();
    // Skips the 7 characters of "&state=" and takes all that follows, so the state has to be the
    // last parameter. At least one address must have been opened before, since back() needs an
    // element.
    return address.substr(address.find("&state=") + 7);
  }
};

// Each call must fail with exactly the given text and leave no effect. "Session_Token" shows that
// command names are matched with their case, and the step cases lie just outside -128 to 127 or
// aren't integers. Of the refused tokens, one is a single character over the limit of 256.
TEST_F(HostCommands, RefusalsBeforeTheCommandRuns) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"no_such_command", Json::object(), "command no_such_command not found"},
      {"Session_Token", Json::object(), "command Session_Token not found"},
      {"native_edit", {{"command", "undo"}}, "command native_edit not found"},
      {"zoom",
       {{"step", 300}},
       "invalid args `step` for command `zoom`: invalid value: 300, expected an integer from -128 "
       "to 127"},
      {"zoom",
       {{"step", -129}},
       "invalid args `step` for command `zoom`: invalid value: -129, expected an integer from -128 "
       "to 127"},
      {"zoom",
       {{"step", 1.5}},
       "invalid args `step` for command `zoom`: invalid value: 1.5, expected an integer from -128 "
       "to 127"},
      {"zoom",
       {{"step", "1"}},
       "invalid args `step` for command `zoom`: invalid value: \"1\", expected an integer from "
       "-128 to 127"},
      {"zoom", Json::object(), "invalid args `step` for command `zoom`: missing required key step"},
      {"keep_session_token", Json::object(),
       "invalid args `token` for command `keep_session_token`: missing required key token"},
      {"keep_session_token",
       {{"token", 5}},
       "invalid args `token` for command `keep_session_token`: invalid type: number, expected a "
       "string"},
      {"keep_session_token", {{"token", ""}}, "not a session token"},
      {"keep_session_token", {{"token", std::string(257, 'a')}}, "not a session token"},
      {"keep_session_token", {{"token", "abc.def"}}, "not a session token"},
      {"keep_session_token", {{"token", "abc="}}, "not a session token"},
  };
  // A token is in place beforehand so that the last check would notice a refused
  // keep_session_token that had overwritten or removed it.
  store.token = "previous";
  for (const auto& c : cases) {
    auto outcome = call(c.command, c.args);
    EXPECT_FALSE(outcome.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(outcome.error, c.error);
  }
  EXPECT_TRUE(shell.zooms.empty());
  EXPECT_EQ(store.token, "previous");
}

// Forgetting a token when none is stored succeeds as well, and a missing token is answered as
// null, not as an error.
TEST_F(HostCommands, TokenCommands) {
  EXPECT_EQ(call("session_token").value, nullptr);
  EXPECT_TRUE(call("forget_session_token").ok);
  std::string longest(256, 'x');
  EXPECT_EQ(call("keep_session_token", {{"token", longest}}).value, nullptr);
  EXPECT_EQ(call("session_token").value, longest);
  EXPECT_TRUE(call("forget_session_token").ok);
  EXPECT_EQ(call("session_token").value, nullptr);
}

// Any positive step moves by 0.1, so step 5 gives 1.0 + 0.1 = 1.1, not 1.5. That sum is compared
// with a tolerance for rounding, whereas step 0 returns the constant 1.0 and is compared exactly.
TEST_F(HostCommands, ZoomStepsAndUpdateReady) {
  EXPECT_TRUE(call("zoom", {{"step", 5}}).ok);
  EXPECT_TRUE(call("zoom", {{"step", 0}}).ok);
  ASSERT_EQ(shell.zooms.size(), 2u);
  EXPECT_DOUBLE_EQ(shell.zooms[0], 1.1);
  EXPECT_EQ(shell.zooms[1], 1.0);
  EXPECT_EQ(call("update_ready").value, false);
  EXPECT_EQ(call("install_update").value, nullptr);  // nothing held: nothing happens
}

// Runs the whole exchange: two starts, links that must be ignored, then the right link. Only the
// second start counts, because it replaces the pending sign-in of the first.
TEST_F(HostCommands, SignInHandOff) {
  ASSERT_TRUE(call("start_sign_in").ok);
  std::string first = opened_state();
  ASSERT_TRUE(call("start_sign_in").ok);
  std::string second = opened_state();
  // rfind() with position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(opener.opened[1].rfind("http://127.0.0.1:9/desktop/sign-in?challenge=", 0), 0u);

  std::string wrong = second;
  // Swaps the last character for one that is sure to differ: 'A' becomes 'B', and anything else
  // becomes 'A'.
  wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
  // Each link fails for one reason: the state of the replaced sign-in, an altered state, or a host
  // other than "auth". None of them may use up the pending sign-in, because the right link below
  // still has to complete it.
  host.on_second_instance({"--flag", "quorvantis://auth?code=c1&state=" + first,
                           "quorvantis://auth?code=c2&state=" + wrong,
                           "quorvantis://login?code=c3&state=" + second});
  EXPECT_TRUE(shell.events.empty());

  std::string link = "quorvantis://auth?code=the-code&state=" + second;
  // The link is passed twice, yet one event is expected: the first copy takes the pending sign-in
  // and the second finds none.
  host.on_second_instance({link, link});
  ASSERT_EQ(shell.events.size(), 1u);
  const Event& event = shell.events[0];
  EXPECT_EQ(event.name, "sign-in");
  EXPECT_EQ(event.target, EventTarget::main_window);
  EXPECT_EQ(event.payload["code"], "the-code");
  EXPECT_EQ(event.payload["deviceName"], "Quorvantis for Linux");
  std::string verifier = event.payload["codeVerifier"];
  EXPECT_EQ(verifier.size(), 43u);
  // Skips the 10 characters of "challenge=" and takes the 43 of its value. Hashing the verifier
  // handed to the page must give the challenge sent to the browser, which ties both to the same
  // sign-in.
  std::string challenge = opener.opened[1].substr(opener.opened[1].find("challenge=") + 10, 43);
  EXPECT_EQ(auth::challenge_for(verifier), challenge);
}

// The command reports the opener's error, but the sign-in stays pending, so a link carrying its
// state still completes it.
TEST_F(HostCommands, FailedBrowserKeepsThePendingSignIn) {
  opener.fail = true;
  auto outcome = call("start_sign_in");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "no browser");
  host.handle_links({"quorvantis://auth?code=c&state=" + opened_state()});
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].name, "sign-in");
}

// The three requests take the three possible ways: the app address becomes a "navigate" event with
// path, query and fragment, the https address goes to the opener, and "tel:" leads to neither.
TEST_F(HostCommands, NewWindowRequests) {
  host.on_new_window_request("quorvantis-app://localhost/notes/42?x=1#y");
  host.on_new_window_request("https://example.com/");
  host.on_new_window_request("tel:1");
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].name, "navigate");
  EXPECT_EQ(shell.events[0].payload, "/notes/42?x=1#y");
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/"});
}

TEST_F(HostCommands, FailuresToReachThePageOrTheBrowserAreLogged) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // logs.
  fs::path dir = fs::temp_directory_path() / ("qv-host-log-" + std::to_string(::getpid()));
  logging::start(dir, "Quorvantis");

  ASSERT_TRUE(call("start_sign_in").ok);
  shell.emit_error = "the page is gone";
  host.handle_links({"quorvantis://auth?code=c&state=" + opened_state()});
  opener.fail = true;
  // The navigation is refused in the window although the browser can't be opened either; the
  // opener's exception ends up in the log and doesn't reach the caller.
  EXPECT_FALSE(host.allow_navigation("https://example.com/"));

  // The file is read while logging is still running, so the warnings must have been written out by
  // now, not held in a buffer.
  std::ifstream in(dir / "Quorvantis.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("[warning] quorvantis_desktop::auth: couldn't hand the sign-in to the "
                           "page: the page is gone"),
            std::string::npos)
      << log.str();
  EXPECT_NE(
      log.str().find("[warning] quorvantis_desktop::window: couldn't open the browser: no browser"),
      std::string::npos)
      << log.str();
  // Logging is state of the whole process, so it is started anew with an empty path before the
  // test's directory is deleted.
  logging::start({}, "Quorvantis");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
