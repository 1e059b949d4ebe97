/*
 * Shows the app's page in a single GTK window with a WebKitGTK view and ties both to the Host.
 * open() builds the web context, the app scheme, the bridge and the signal handlers around one
 * shared State, and has to come before run(), which stays in the GTK loop until exit(). Calls from
 * the page reach Host::dispatch through the bridge, and their answers come back as jobs on the
 * loop. Events go the other way: emit() turns them into JavaScript that is evaluated in the page.
 */
#include "platform/webview_window.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <stdexcept>

#include "main/host.h"
#include "platform/log.h"
#include "platform/system_services.h"

namespace qv::platform {

// Signal handlers and queued jobs hold this object's plain address, so it must neither move nor go
// away while they can run. The configuration and the asset table are only referenced and have to
// outlive the window.
struct WebViewWindow::State {
  const AppConfig& config;
  const assets::AssetTable& assets;
  Options options;
  std::string csp;
  // Stays null until open() sets it; the handlers use it without a check.
  Host* host = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* webview = nullptr;
  WebKitWebContext* context = nullptr;
  int exit_status = 0;
  bool exiting = false;
};

namespace {

using State = WebViewWindow::State;

// Jobs posted to the event loop. An idle source always runs from the loop
// itself (g_main_context_invoke would run the job on the calling thread
// while the loop is not running yet).
gboolean run_job(gpointer data) {
  // The job was put on the heap by post_job and belongs to this call. G_SOURCE_REMOVE takes the
  // source off the loop, so the freed pointer is not used again.
  auto* job = static_cast<std::function<void()>*>(data);
  (*job)();
  delete job;
  return G_SOURCE_REMOVE;
}

void post_job(std::function<void()> job) {
  // The default priority puts jobs ahead of ordinary idle work, which runs at a lower one.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)), nullptr);
}

// The app origin: every request is answered from the asset table.
void serve_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<State*>(data);
  g_autoptr(GUri) uri =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  // The host must equal the configured one exactly. An unparsable address, a foreign host and an
  // unknown path all end in the same "not found" error.
  auto served = (host && state->config.app_host == host)
                    ? state->assets.serve(webkit_uri_scheme_request_get_path(request))
                    : std::nullopt;
  if (!served) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  // The size is read before the move below empties the source string.
  gsize size = served->bytes.size();
  auto* bytes = new std::string(std::move(served->bytes));
  // WebKit reads the body after this function has returned, so the bytes live on the heap and are
  // deleted when the last reference to the GBytes goes. The stream holds its own reference, which
  // is why `body` can be released at once.
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
  g_bytes_unref(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  std::string type(served->content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (served->is_html) {
    soup_message_headers_append(headers, "Content-Security-Policy", state->csp.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// The bridge: {command, args} from the page, answered with the result's JSON
// text or the error text.
gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<State*>(data);
  // A command may answer long after this handler has returned, so both the reply and the script
  // context are kept alive until then.
  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  // Must be called exactly once for each message: the posted job gives back the two references
  // taken above, so a second call would release them twice and a missing one would leave the page
  // waiting. Posting also moves the WebKit calls onto the event loop, wherever the command
  // finished.
  auto answer = [reply, js](CommandOutcome outcome) {
    post_job([reply, js, outcome = std::move(outcome)] {
      if (outcome.ok) {
        std::string text = outcome.value.dump();
        g_autoptr(JSCValue) value = jsc_value_new_string(js, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
      } else {
        webkit_script_message_reply_return_error_message(reply, outcome.error.c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    });
  };

  // The view may have navigated since the last call, so its current address is checked each time,
  // before the message is looked at.
  const char* page = webkit_web_view_get_uri(state->webview);
  if (!page || !state->host->is_app_internal(page)) {
    answer(CommandOutcome::rejection("the bridge serves only the app's own pages"));
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_json(message, 0);
  // Unparsable text becomes a discarded value and absent text becomes null; neither is an object,
  // so both fall into the rejection below.
  Json call = text ? Json::parse(text, nullptr, false) : Json();
  if (!call.is_object() || !call.contains("command") || !call["command"].is_string()) {
    answer(CommandOutcome::rejection("a bridge call needs a command name"));
    return TRUE;
  }
  // Arguments are optional: {"command": "x"} is dispatched with an empty object, while {"command":
  // 1} was already rejected above.
  Json args = call.contains("args") ? call["args"] : Json::object();
  state->host->dispatch(call["command"].get<std::string>(), args, answer);
  // TRUE tells WebKit that the message is handled, even though the reply may still be on its way.
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // FALSE leaves other decisions, such as those about responses, to WebKit's default.
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string address = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The host is told the address and may act on it, but the request itself is ignored in every
    // case.
    state->host->on_new_window_request(address);
    webkit_policy_decision_ignore(decision);
  } else if (state->host->allow_navigation(address)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// window.open() and friends: never a new window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* state = static_cast<State*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  state->host->on_new_window_request(uri ? uri : "");
  // Without a view from this handler WebKit opens nothing.
  return nullptr;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  logging::target(logging::kWindow)
      ->info("the page {} did not load: {}", uri ? uri : "", error ? error->message : "");
  // FALSE lets WebKit go on with its own handling of the failure; this handler only logs it.
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<State*>(data)->host->quit();
  return TRUE;  // the quit sequence closes it
}

// WebKitWebDriver: every browsing context it asks for is the window `main`.
WebKitWebView* on_automation_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<State*>(data)->webview;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* state = static_cast<State*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, state->config.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The session asks for its view through this signal, so it is connected as soon as the session
  // starts.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_web_view), state);
}

}  // namespace

WebViewWindow::WebViewWindow(const AppConfig& config, const assets::AssetTable& assets,
                             Options options)
    : state_(new State{config, assets, options, content_security_policy(config)}) {}

WebViewWindow::~WebViewWindow() {
  // Destroying the window takes the view inside it along. This happens in the body, while the
  // State that the handlers point to still exists.
  if (state_->window) gtk_widget_destroy(state_->window);
}

void WebViewWindow::open(Host& host) {
  State& s = *state_;
  // Set before any signal is connected, because the handlers rely on it.
  s.host = &host;
  // Unlike gtk_init, this variant returns when there is no display, so the caller gets an
  // exception and the process is not ended.
  if (!gtk_init_check(nullptr, nullptr))
    throw std::runtime_error("no display to open the window on");

  // Page storage survives restarts in the per-user data directory.
  auto data_dir = data_directory(s.config.identifier);
  auto cache_dir = cache_directory(s.config.identifier);
  // Both directories are needed for the app's own storage; if either is unknown, WebKit's default
  // context is used.
  if (!data_dir.empty() && !cache_dir.empty()) {
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr);
    s.context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
  } else {
    s.context = webkit_web_context_new();
  }
  if (!s.context) throw std::runtime_error("the webview runtime is missing");

  const char* scheme = s.config.app_scheme.c_str();
  // The scheme has to be known to the context before the view loads its first page from it.
  webkit_web_context_register_uri_scheme(s.context, scheme, serve_app_request, &s, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(s.context);
  // Treating the scheme as secure gives its pages the standing of a secure context, and the CORS
  // registration lets requests to it take part in cross-origin checks.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);

  // Automation takes two matching settings: the context has to allow it here, and the view has to
  // be created as controlled by it further down.
  if (s.options.automation) {
    webkit_web_context_set_automation_allowed(s.context, TRUE);
    g_signal_connect(s.context, "automation-started", G_CALLBACK(on_automation_started), &s);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injection at document start puts the bridge in place before the page's own scripts run. Only
  // the top frame gets it, not embedded frames.
  WebKitUserScript* script =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The part after "::" must equal the name registered below. Connecting first means no message
  // can arrive without a handler.
  g_signal_connect(content, "script-message-with-reply-received::quorvantis",
                   G_CALLBACK(on_bridge_message), &s);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quorvantis",
                                                                         nullptr);

  // These properties can only be given at construction, so the view is built with g_object_new. It
  // keeps its own reference to the content manager, and ours is dropped right after.
  s.webview = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", s.context, "user-content-manager", content,
                   "is-controlled-by-automation", s.options.automation, nullptr));
  g_object_unref(content);
  if (!s.webview) throw std::runtime_error("the webview could not be created");
  WebKitSettings* settings = webkit_web_view_get_settings(s.webview);
  // window.open() reaches the new-window policy, which never opens a window.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Only the presence of the variable counts; an empty value turns the output on as well.
  webkit_settings_set_enable_write_console_messages_to_stdout(
      settings, g_getenv("QV_HOST_CONSOLE_TO_STDOUT") != nullptr);
  g_signal_connect(s.webview, "decide-policy", G_CALLBACK(on_decide_policy), &s);
  g_signal_connect(s.webview, "create", G_CALLBACK(on_create), &s);
  g_signal_connect(s.webview, "load-failed", G_CALLBACK(on_load_failed), &s);

  s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(s.window), s.config.window.title.c_str());
  gtk_window_set_role(GTK_WINDOW(s.window), s.config.window.label.c_str());
  gtk_window_set_default_size(GTK_WINDOW(s.window), s.config.window.width, s.config.window.height);
  GdkGeometry hints{};
  hints.min_width = s.config.window.min_width;
  hints.min_height = s.config.window.min_height;
  // Only the minimum size is flagged as valid, so GTK ignores the other, zeroed fields of the
  // hints.
  gtk_window_set_geometry_hints(GTK_WINDOW(s.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  g_signal_connect(s.window, "delete-event", G_CALLBACK(on_delete), &s);
  gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.webview));

  // The start page "index.html" is the table's answer for "/", so the page's
  // router starts at its root route.
  std::string page = s.config.window.start_page == "index.html" ? "" : s.config.window.start_page;
  // With no development server, "index.html" loads the origin plus "/", and "help.html" loads the
  // origin plus "/help.html". A development server's address is used as it stands, without the
  // start page.
  std::string start =
      s.config.dev_server.empty() ? s.config.app_origin() + "/" + page : s.config.dev_server;
  // Loading comes after the handlers are connected, so the first navigation passes through
  // on_decide_policy as well.
  webkit_web_view_load_uri(s.webview, start.c_str());
  gtk_widget_show_all(s.window);
}

// Blocks until exit() stops the loop; the status was stored before that, so it can be read here.
int WebViewWindow::run() {
  gtk_main();
  return state_->exit_status;
}

void WebViewWindow::post(std::function<void()> job) { post_job(std::move(job)); }

// Sends an event by evaluating a call in the page. The payload is dumped twice: {"a":1} first
// becomes JSON text and then the quoted literal "{\"a\":1}", so the page's function receives a
// string and no payload text can break out of the script. The outcome reaches `done` from the
// event loop, not from within this call.
void WebViewWindow::emit(const std::string& name, EventTarget target, const Json& payload,
                         std::function<void(std::optional<std::string>)> done) {
  if (!is_event_name(name)) {
    post_job([done] { done("invalid event name"); });
    return;
  }
  // A page without the bridge (still loading) has no listeners: the event
  // is lost, which is not a failure to send.
  std::string call = "window.__QUORVANTIS_HOST_DELIVER__ ? window.__QUORVANTIS_HOST_DELIVER__(" +
                     Json(name).dump() + ", " +
                     Json(target == EventTarget::main_window ? "main" : "*").dump() + ", " +
                     Json(payload.dump()).dump() + ") : 0";
  // The job keeps this plain pointer, so the window has to outlive the jobs still queued.
  State* s = state_.get();
  post_job([s, target, call = std::move(call), done = std::move(done)]() mutable {
    if (!s->webview) {
      // Every window of none is delivered; the window `main` is missing.
      if (target == EventTarget::every_window) {
        done(std::nullopt);
      } else {
        done("the window main does not exist");
      }
      return;
    }
    // The evaluation ends later and its C callback cannot capture anything, so `done` travels as a
    // heap copy that the callback deletes after its one call.
    auto* pending = new std::function<void(std::optional<std::string>)>(std::move(done));
    webkit_web_view_evaluate_javascript(
        s->webview, call.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* done = static_cast<std::function<void(std::optional<std::string>)>*>(data);
          GError* error = nullptr;
          // An exception thrown by the page's script also arrives as an error here. The returned
          // value is of no interest, but it has to be released.
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value) g_object_unref(value);
          if (error) {
            std::string message = error->message;
            g_error_free(error);
            (*done)(message);
          } else {
            (*done)(std::nullopt);
          }
          delete done;
        },
        pending);
  });
}

void WebViewWindow::set_page_zoom(double factor) {
  if (!state_->webview) throw std::runtime_error("the window main does not exist");
  webkit_web_view_set_zoom_level(state_->webview, factor);
}

void WebViewWindow::hide_main_window() {
  if (state_->window) gtk_widget_hide(state_->window);
}

void WebViewWindow::focus_main_window() {
  if (!state_->window) return;
  // Each call undoes a different state: show a hidden window, deiconify a minimised one, present
  // one that lies behind others.
  gtk_widget_show(state_->window);
  gtk_window_deiconify(GTK_WINDOW(state_->window));
  gtk_window_present(GTK_WINDOW(state_->window));
}

void WebViewWindow::exit(int status) {
  // The first status wins: exit(0) followed by exit(1) makes run() return 0, and the loop is told
  // to stop only once.
  if (state_->exiting) return;  // the first quit to finish ends the loop
  state_->exiting = true;
  state_->exit_status = status;
  gtk_main_quit();
}

}  // namespace qv::platform
