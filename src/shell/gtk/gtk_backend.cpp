#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "shell/gtk/launcher_entry.h"
#include "shell/placement.h"
#include "shell/platform.h"
#include "shell/progress.h"
#include "shell/view_keys.h"
#include "shell/window.h"

namespace shell {
namespace gtk {

namespace {

// Where the program's web-process extension lives, from the program's own folder: in the
// installed layout (the build names that folder), else beside the program in the build.
constexpr const char* kInstalledWebExtensionFolder = APPHUELLE_INSTALLED_WEB_EXTENSIONS;
constexpr const char* kWebExtensionFolder = "web-extensions";
constexpr const char* kWebExtensionFile = APPHUELLE_WEB_EXTENSION;

// The engine starts its web processes through these, at these paths, when its sandbox is on.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

std::string take_string(gchar* text) {
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// The folder of the running executable's web-process extension, as the kernel names the
// executable (symbolic links resolved).
std::optional<Path> web_extension_folder() {
  gchar* target = g_file_read_link("/proc/self/exe", nullptr);
  if (!target) return std::nullopt;
  Path program_folder = Path(take_string(target)).parent_path();
  Path installed = (program_folder / kInstalledWebExtensionFolder).lexically_normal();
  std::error_code error;
  if (std::filesystem::is_regular_file(installed / kWebExtensionFile, error)) return installed;
  return program_folder / kWebExtensionFolder;
}

// The window's icon: the name's images in the hicolor theme, from the first data folder
// that has them, where the desktop finds the launcher's icon by the same name. Read as
// plain files: set by name, through the icon theme, they cost the UI process about 4 MiB
// more. Sizes up to 128 pixels; 256 would add 0.4 MiB for what a desktop scales down.
void set_default_icon(const std::string& name) {
  std::vector<std::string> folders{g_get_user_data_dir()};
  for (const gchar* const* folder = g_get_system_data_dirs(); *folder; ++folder)
    folders.emplace_back(*folder);
  for (const auto& folder : folders) {
    GList* icons = nullptr;
    for (const char* size : {"16x16", "24x24", "32x32", "48x48", "64x64", "128x128"}) {
      std::string file = folder;
      file.append("/icons/hicolor/").append(size).append("/apps/").append(name).append(".png");
      if (GdkPixbuf* icon = gdk_pixbuf_new_from_file(file.c_str(), nullptr))
        icons = g_list_append(icons, icon);
    }
    if (icons) {
      gtk_window_set_default_icon_list(icons);
      g_list_free_full(icons, g_object_unref);
      return;
    }
  }
}

// Whether bubblewrap can make the namespaces the engine's sandbox asks of it, tried once
// with the same kinds of namespace. Where it cannot (no user namespaces for this user, a
// container that forbids them), the engine would fail to start every web process and
// leave the window blank; the program then runs without the sandbox instead.
//
// Inside, a web process reaches a local X server only through the socket file in
// /tmp/.X11-unix, not through the abstract socket beside it; without the file it cannot
// open the display, and the engine ends the whole program.
bool sandbox_can_start() {
  if (!g_file_test(kBubblewrap, G_FILE_TEST_IS_EXECUTABLE) ||
      !g_file_test(kDbusProxy, G_FILE_TEST_IS_EXECUTABLE))
    return false;
  std::string_view display = g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "";
  if (display.starts_with("unix:")) display.remove_prefix(4);
  if (!g_getenv("WAYLAND_DISPLAY") && display.starts_with(':')) {
    std::string_view number = display.substr(1);
    std::string socket = "/tmp/.X11-unix/X" + std::string(number.substr(0, number.find('.')));
    if (!g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return false;
  }
  const gchar* argv[] = {kBubblewrap,
                         "--ro-bind",
                         "/",
                         "/",
                         "--unshare-pid",
                         "--unshare-ipc",
                         "--unshare-uts",
                         "--unshare-net",
                         "--die-with-parent",
                         "true",
                         nullptr};
  gint status = 0;
  if (!g_spawn_sync(
          nullptr, const_cast<gchar**>(argv), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, nullptr, nullptr, &status, nullptr))
    return false;
  return g_spawn_check_wait_status(status, nullptr);
}

std::optional<Path> path_from_uri(const char* uri) {
  if (!uri) return std::nullopt;
  gchar* name = g_filename_from_uri(uri, nullptr, nullptr);
  if (!name) return std::nullopt;
  return Path(take_string(name));
}

// Sends the shell's answer to one bridge call as the reply to its message: "resolve" or
// "reject" with a JSON text, which the extension turns into the page's value.
ReplySender reply_to(WebKitUserMessage* message) {
  std::shared_ptr<WebKitUserMessage> held(WEBKIT_USER_MESSAGE(g_object_ref(message)),
                                          [](WebKitUserMessage* m) { g_object_unref(m); });
  return [held](const Reply& reply) {
    WebKitUserMessage* answer = webkit_user_message_new(reply.resolved ? "resolve" : "reject",
                                                        g_variant_new("(s)", reply.json.c_str()));
    webkit_user_message_send_reply(held.get(), answer);
  };
}

const char* editing_command(EditCommand command) {
  switch (command) {
    case EditCommand::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case EditCommand::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case EditCommand::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case EditCommand::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case EditCommand::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case EditCommand::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
  return WEBKIT_EDITING_COMMAND_SELECT_ALL;
}

struct MenuWidget {
  const MenuItem* item;
  GtkWidget* widget;
};

class GtkBackend;

// A window as GTK has it: the shell's part, and the native handles beside it.
struct NativeWindow {
  NativeWindow(GtkBackend* owner, const App& app, WindowOptions& options)
      : backend(owner), shared(app, options), address(options.address) {}
  GtkBackend* backend;
  WindowRecord shared;
  std::string address;  // the one the window was created with
  // The top document the engine last committed: while a navigation is still provisional
  // the view's address already names its target, but the old document still runs.
  std::string document;
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;
  GtkWidget* menubar = nullptr;
  WebKitWebView* webview = nullptr;
  std::vector<MenuWidget> menu_widgets;
  // Counts the user activations that the extension reports from the view's frames. A
  // report arrives before the requests of the handlers of its press, and the next one only
  // after them, so requests of one activation see the same count.
  std::uint64_t activation = 0;
  // The shell's page for a main document that did not load (error_page.h), when the
  // window has texts for it; the load of that page itself is not the site's.
  std::optional<ErrorPageState> error_page;
  bool loading_error_page = false;
  std::string started;  // the address of the top document's load under way
  // The pause before the shell's page tries again by itself, counted from its commit.
  std::optional<std::chrono::seconds> retry_after;
  guint retry_timer = 0;
  bool developer_tools = false;
  // The rectangle the window has when neither maximized nor minimized, once known.
  std::optional<DesktopRect> normal;
  // The find bar above the view, and its texts.
  FindBarTexts find_texts;
  GtkWidget* find_bar = nullptr;
  GtkWidget* find_entry = nullptr;
  GtkWidget* find_count = nullptr;
};

struct StandardAction {
  NativeWindow* window;
  StandardItem item;
};

struct CustomAction {
  NativeWindow* window;
  std::string id;
};

// What the shell remembers of one running download, attached to the WebKitDownload.
struct DownloadRecord {
  DownloadId id = 0;
  std::string url;
  WebKitWebView* view = nullptr;    // compared only: the view may be gone before the download
  std::optional<Path> destination;  // where the shell told the engine to write
  bool failed = false;
  bool finished = false;
};

class GtkBackend final : public Backend {
 public:
  GtkBackend() : loop_thread_(std::this_thread::get_id()) {
    loop_ = g_main_loop_new(nullptr, FALSE);
    WebKitWebContext* context = webkit_web_context_get_default();
    // The bridge's transport is the web-process extension beside the program; no
    // setting or variable can point the engine at another one.
    auto folder = web_extension_folder();
    if (folder) webkit_web_context_set_web_extensions_directory(context, folder->c_str());
    // Pages run in the engine's sandbox, before any web process exists (later is fatal);
    // the extension's folder is the one the sandbox must add, read-only.
    sandboxed_ = sandbox_can_start();
    if (sandboxed_) {
      webkit_web_context_set_sandbox_enabled(context, TRUE);
      if (folder) webkit_web_context_add_path_to_sandbox(context, folder->c_str(), TRUE);
    }
    cookie_file_ = cookie_file(context);
    // Text fields are checked in the user's languages; the engine keeps those it has a
    // dictionary for.
    std::vector<std::string> names;
    for (const gchar* const* name = g_get_language_names(); *name; ++name)
      names.emplace_back(*name);
    std::vector<std::string> languages = spelling_languages(names);
    std::vector<const gchar*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, list.data());
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
    g_signal_connect(context, "download-started", G_CALLBACK(&GtkBackend::on_download_started),
                     this);
    g_signal_connect(g_network_monitor_get_default(), "network-changed",
                     G_CALLBACK(&GtkBackend::on_network_changed), this);
  }

  // No handler may outlive what it points at: the engine's context and the network
  // monitor outlive the backend, a download may too, and a window goes with the backend.
  ~GtkBackend() override {
    g_signal_handlers_disconnect_by_data(webkit_web_context_get_default(), this);
    g_signal_handlers_disconnect_by_data(g_network_monitor_get_default(), this);
    for (GObject* download : downloads_) {
      g_signal_handlers_disconnect_by_data(download, this);
      g_object_weak_unref(download, &GtkBackend::on_download_gone, this);
    }
    std::vector<GtkWidget*> open;
    for (auto& window : windows_) open.push_back(window->window);
    for (GtkWidget* window : open) gtk_widget_destroy(window);
    g_main_loop_unref(loop_);
  }

  void post(std::function<void()> task) override {
    auto* heap = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  bool on_loop_thread() const override { return std::this_thread::get_id() == loop_thread_; }

  void run(std::function<void()> ready) override {
    post(std::move(ready));
    if (!quit_requested_) g_main_loop_run(loop_);
  }

  void quit() override {
    if (quit_requested_) return;
    quit_requested_ = true;
    g_main_loop_quit(loop_);
  }

  void post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    auto* heap = new std::function<void()>(std::move(task));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  ProgressSink* download_progress_sink(const Context& context) override {
    if (!launcher_entry_ && !context.desktop_id.empty())
      launcher_entry_ = make_launcher_entry(context.desktop_id);
    return launcher_entry_.get();
  }

  void install_menu(const Menu& menu, const MenuTexts& texts) override {
    menu_ = menu;
    menu_texts_ = texts;
    for (auto& window : windows_) attach_menubar(*window);
  }

  void menu_item_changed(const MenuItem& item) override {
    std::string label = item.label();
    for (auto& window : windows_)
      for (auto& entry : window->menu_widgets)
        if (entry.item == &item)
          gtk_menu_item_set_label(GTK_MENU_ITEM(entry.widget), label.c_str());
  }

  std::expected<void, Error> create_window(App& app, WindowOptions options) override {
    if (!sandboxed_ && !sandbox_told_) report_notice(app, Notice::PagesWithoutSandbox);
    sandbox_told_ = true;
    auto record = std::make_unique<NativeWindow>(this, app, options);
    // Before the first view: WebKit takes the program's name from then on for the desktop
    // entry it names to the notification service, and the application's name is what the
    // service shows above the web app's notifications.
    g_set_prgname(app.context().identifier.c_str());
    g_set_application_name(app.context().product_name.c_str());
    keep_cookies();

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (const auto& script : app.context().page_scripts) add_script(content, script);
    // The settings object must exist before the first request, or the user agent would
    // only apply from the second one on.
    WebKitSettings* settings = webkit_settings_new();
    if (options.user_agent) webkit_settings_set_user_agent(settings, options.user_agent->c_str());
    webkit_settings_set_enable_developer_extras(settings, options.developer_tools);
    record->developer_tools = options.developer_tools;
    if (options.error_page)
      record->error_page.emplace(std::move(*options.error_page), options.address);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                              "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    record->webview = WEBKIT_WEB_VIEW(view);

    // NOTE: GTK has no drop events of the shell's own to report, so with the handler on
    // the shell only keeps drops away from the page; off, WebKit hands them to the page.
    if (options.drag_drop_handler) gtk_drag_dest_unset(view);

    // Class and icon are named by the identifier, as the desktop entry and the installed
    // icons are, so that the window and its menu entry share one icon.
    g_set_prgname(app.context().identifier.c_str());
    gdk_set_program_class(app.context().identifier.c_str());
    set_default_icon(app.context().identifier);
    record->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(record->window), options.title.c_str());
    record->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(record->window), record->box);
    gtk_box_pack_end(GTK_BOX(record->box), view, TRUE, TRUE, 0);
    record->find_texts = std::move(options.find_bar);
    attach_find_bar(*record);
    gtk_window_add_accel_group(GTK_WINDOW(record->window), accel_group(*record));
    attach_menubar(*record);

    place(*record, options);

    NativeWindow* raw = record.get();
    g_signal_connect(view, "create", G_CALLBACK(&GtkBackend::on_create), raw);
    g_signal_connect(view, "user-message-received", G_CALLBACK(&GtkBackend::on_user_message), raw);
    g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkBackend::on_decide_policy), raw);
    g_signal_connect(view, "context-menu", G_CALLBACK(&GtkBackend::on_context_menu), raw);
    g_signal_connect(view, "load-changed", G_CALLBACK(&GtkBackend::on_document_committed), raw);
    g_signal_connect(view, "permission-request", G_CALLBACK(&GtkBackend::on_permission_request),
                     raw);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(&GtkBackend::on_enter_fullscreen), raw);
    g_signal_connect(view, "show-notification", G_CALLBACK(&GtkBackend::on_show_notification), raw);
    g_signal_connect(record->window, "destroy", G_CALLBACK(&GtkBackend::on_window_destroy), raw);
    if (raw->shared.remembers_state()) {
      g_signal_connect(record->window, "configure-event", G_CALLBACK(&GtkBackend::on_configure),
                       raw);
      g_signal_connect(record->window, "window-state-event",
                       G_CALLBACK(&GtkBackend::on_window_state), raw);
      g_signal_connect(view, "notify::zoom-level", G_CALLBACK(&GtkBackend::on_zoom), raw);
    }
    connect_error_page(*raw);
    g_signal_connect(record->window, "key-press-event", G_CALLBACK(&GtkBackend::on_view_key), raw);
    g_signal_connect(view, "button-press-event", G_CALLBACK(&GtkBackend::on_view_button), raw);
    windows_.push_back(std::move(record));

    webkit_web_view_load_uri(raw->webview, options.address.c_str());
    gtk_widget_show_all(raw->window);
    gtk_widget_grab_focus(view);
    return {};
  }

  void show_folder_dialog(const FolderDialog& dialog, FolderAnswer answer) override {
    // Transient for the main window, so that it stays above it and goes with it, but not
    // modal: the window stays usable while the dialog is open.
    GtkWindow* parent = windows_.empty() ? nullptr : GTK_WINDOW(windows_.front()->window);
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        dialog.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), FALSE);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), dialog.can_create_directories);
    if (dialog.start_folder)
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), dialog.start_folder->c_str());
    auto* heap = new FolderAnswer(std::move(answer));
    g_object_set_data_full(G_OBJECT(chooser), "answer", heap,
                           [](gpointer data) { delete static_cast<FolderAnswer*>(data); });
    g_signal_connect(chooser, "response", G_CALLBACK(&GtkBackend::on_folder_response), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

  void show_message(const Message& message) override {
    GtkWindow* parent = windows_.empty() ? nullptr : GTK_WINDOW(windows_.front()->window);
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT,
                               message.failure ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
                               GTK_BUTTONS_CLOSE, "%s", message.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), message.title.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show_all(dialog);
  }

  EngineInfo engine_info() const override {
    return {"WebKitGTK", std::to_string(webkit_get_major_version()) + "." +
                             std::to_string(webkit_get_minor_version()) + "." +
                             std::to_string(webkit_get_micro_version())};
  }

  std::expected<void, Error> open_url(std::string_view address) override {
    std::string uri(address);
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      std::string message = error ? error->message : "no default application";
      g_clear_error(&error);
      return std::unexpected(Error{ErrorKind::NoApplication, std::move(message)});
    }
    return {};
  }

 private:
  // The engine keeps the sites' storage in the program's data folder but its cookies in
  // memory only, so a user signed in to a site would be signed out at every start. Kept
  // beside the rest, in the engine's own store; a cookie without an expiry still ends
  // with the run. NOTE: the default context names no base folder of its own; its data go
  // to the user's data folder joined with the program's name as GLib had it when the
  // context was made, so the file is named then. Empty: the context keeps nothing.
  static std::string cookie_file(WebKitWebContext* context) {
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
    if (!data || webkit_website_data_manager_is_ephemeral(data)) return {};
    if (const gchar* base = webkit_website_data_manager_get_base_data_directory(data))
      return take_string(g_build_filename(base, "cookies.sqlite", nullptr));
    if (!g_get_prgname()) return {};
    return take_string(
        g_build_filename(g_get_user_data_dir(), g_get_prgname(), "cookies.sqlite", nullptr));
  }

  // Once, after the program's name is the identifier: the store starts the engine's network
  // process, which takes the name it gives the notification service from then on.
  void keep_cookies() {
    if (cookie_file_.empty()) return;
    // The engine makes its data folder only once it writes there; the store opens its
    // file at once.
    gchar* folder = g_path_get_dirname(cookie_file_.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    WebKitWebsiteDataManager* data =
        webkit_web_context_get_website_data_manager(webkit_web_context_get_default());
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), cookie_file_.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    cookie_file_.clear();
  }

  static void add_script(WebKitUserContentManager* content, std::string_view source) {
    std::string text(source);
    WebKitUserScript* script =
        webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  // --- Where the window opens, how large, and what it reports of itself ----------------

  static std::vector<MonitorArea> monitors() {
    std::vector<MonitorArea> list;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle area{};
      gdk_monitor_get_workarea(monitor, &area);
      list.push_back({{area.x, area.y, area.width, area.height}, monitor == primary});
    }
    return list;
  }

  // GTK measures in logical pixels and applies the display's scale itself, the work areas
  // too. The sizes are the web view's: the menu bar comes on top, as the frame would on
  // Windows; the window manager's decorations, which GTK does not know before the window
  // is shown, come on top of that.
  static void place(NativeWindow& window, const WindowOptions& options) {
    int menubar_height = 0;
    if (window.menubar) {
      gtk_widget_show_all(window.menubar);
      gtk_widget_get_preferred_height(window.menubar, nullptr, &menubar_height);
    }
    const LogicalSize frame{0, static_cast<double>(menubar_height)};
    auto screens = monitors();
    auto room = [](const std::optional<MonitorArea>& monitor) {
      if (!monitor) return LogicalSize{1e9, 1e9};
      return LogicalSize{static_cast<double>(monitor->work_area.width),
                         static_cast<double>(monitor->work_area.height)};
    };
    std::optional<LogicalSize> inner;
    if (options.inner_size)
      inner = fit_inner_size(*options.inner_size, room(monitor_for(std::nullopt, screens)), frame);
    int initial_width = inner ? static_cast<int>(inner->width) : 0;
    int initial_height = inner ? static_cast<int>(inner->height) + menubar_height : 0;
    Placement placement =
        place_window(options.remembered_state, screens, initial_width, initial_height);
    GtkWindow* native = GTK_WINDOW(window.window);
    if (options.min_inner_size) {
      LogicalSize least = fit_inner_size(*options.min_inner_size,
                                         room(monitor_for(placement.rect, screens)), frame);
      gtk_widget_set_size_request(GTK_WIDGET(window.webview), static_cast<int>(least.width),
                                  static_cast<int>(least.height));
    }
    if (placement.rect) {
      gtk_window_move(native, placement.rect->x, placement.rect->y);
      gtk_window_set_default_size(native, placement.rect->width, placement.rect->height);
      window.normal = placement.rect;
    } else if (inner) {
      gtk_window_set_default_size(native, initial_width, initial_height);
    }
    if (placement.maximized) gtk_window_maximize(native);
    if (placement.zoom) webkit_web_view_set_zoom_level(window.webview, *placement.zoom);
  }

  // What the window is like now, for the shell to remember; the rectangle only while the
  // window is in its normal state, so that a maximized one goes back to where it was.
  static void report_state(NativeWindow& window) {
    GdkWindow* native = gtk_widget_get_window(window.window);
    if (!native) return;
    GdkWindowState state = gdk_window_get_state(native);
    if (state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) return;
    bool maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (!maximized && !(state & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED))) {
      DesktopRect rect;
      gtk_window_get_position(GTK_WINDOW(window.window), &rect.x, &rect.y);
      gtk_window_get_size(GTK_WINDOW(window.window), &rect.width, &rect.height);
      window.normal = rect;
    }
    if (!window.normal) return;
    window.shared.state_changed(
        {*window.normal, maximized, webkit_web_view_get_zoom_level(window.webview)});
  }

  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    report_state(*static_cast<NativeWindow*>(data));
    return FALSE;
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
    report_state(*static_cast<NativeWindow*>(data));
    return FALSE;
  }

  static void on_zoom(GObject*, GParamSpec*, gpointer data) {
    report_state(*static_cast<NativeWindow*>(data));
  }

  GtkAccelGroup* accel_group(NativeWindow& window) {
    GtkAccelGroup* group = gtk_accel_group_new();
    g_object_set_data_full(G_OBJECT(window.window), "accel", group, g_object_unref);
    return group;
  }

  void attach_menubar(NativeWindow& window) {
    if (window.menubar) gtk_widget_destroy(window.menubar);
    window.menubar = nullptr;
    window.menu_widgets.clear();
    if (!menu_) return;
    GtkWidget* bar = gtk_menu_bar_new();
    std::string mnemonics;
    for (const auto& entry : menu_->items) {
      if (GtkWidget* widget = menu_widget(window, entry, &mnemonics))
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), widget);
    }
    gtk_box_pack_start(GTK_BOX(window.box), bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
    window.menubar = bar;
  }

  // `mnemonics`: for the menu bar's own entries, the keys its titles have taken so far.
  GtkWidget* menu_widget(NativeWindow& window, const MenuEntry& entry,
                         std::string* mnemonics = nullptr) {
    if (auto* item = std::get_if<std::shared_ptr<MenuItem>>(&entry)) {
      GtkWidget* widget = gtk_menu_item_new_with_label((*item)->label().c_str());
      gtk_widget_set_sensitive(widget, (*item)->enabled());
      auto* action = new CustomAction{&window, (*item)->id()};
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(&GtkBackend::on_custom_item), action,
          [](gpointer data, GClosure*) { delete static_cast<CustomAction*>(data); },
          GConnectFlags{});
      window.menu_widgets.push_back({item->get(), widget});
      return widget;
    }
    if (std::holds_alternative<std::shared_ptr<Separator>>(entry))
      return gtk_separator_menu_item_new();
    if (auto* sub = std::get_if<std::shared_ptr<Submenu>>(&entry)) {
      const std::string& text = (*sub)->text();
      GtkWidget* widget =
          mnemonics ? gtk_menu_item_new_with_mnemonic(with_mnemonic(text, '_', *mnemonics).c_str())
                    : gtk_menu_item_new_with_label(text.c_str());
      GtkWidget* menu = gtk_menu_new();
      for (const auto& child : (*sub)->items())
        if (GtkWidget* child_widget = menu_widget(window, child))
          gtk_menu_shell_append(GTK_MENU_SHELL(menu), child_widget);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
      return widget;
    }
    return standard_widget(window, std::get<StandardItem>(entry));
  }

  GtkWidget* standard_widget(NativeWindow& window, StandardItem item) {
    GtkWidget* widget =
        gtk_menu_item_new_with_label(standard_item_label(menu_texts_, item).c_str());
    if (auto key = standard_item_key(item)) {
      auto* group =
          static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(window.window), "accel"));
      gtk_widget_add_accelerator(widget, "activate", group, gdk_unicode_to_keyval(*key),
                                 GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
    }
    auto* action = new StandardAction{&window, item};
    g_signal_connect_data(
        widget, "activate", G_CALLBACK(&GtkBackend::on_standard_item), action,
        [](gpointer data, GClosure*) { delete static_cast<StandardAction*>(data); },
        GConnectFlags{});
    return widget;
  }

  NativeWindow* window_of(WebKitWebView* view) {
    for (auto& window : windows_)
      if (window->webview == view) return window.get();
    return nullptr;
  }

  // --- Signal handlers -------------------------------------------------------------------

  static void on_custom_item(GtkMenuItem*, gpointer data) {
    auto* action = static_cast<CustomAction*>(data);
    if (auto app = action->window->shared.app()) dispatch_menu_event(*app, action->id);
  }

  static void on_standard_item(GtkMenuItem*, gpointer data) {
    auto* action = static_cast<StandardAction*>(data);
    NativeWindow& window = *action->window;
    auto app = window.shared.app();
    if (!app) return;
    GtkWindow* native = GTK_WINDOW(window.window);
    WebKitWebView* view = window.webview;
    run_standard_item(*app, action->item,
                      {.close = [native] { gtk_window_close(native); },
                       .minimize = [native] { gtk_window_iconify(native); },
                       .toggle_maximized =
                           [native] {
                             if (gtk_window_is_maximized(native))
                               gtk_window_unmaximize(native);
                             else
                               gtk_window_maximize(native);
                           },
                       .edit =
                           [view](EditCommand command) {
                             webkit_web_view_execute_editing_command(view,
                                                                     editing_command(command));
                           }});
  }

  static void on_window_destroy(GtkWidget*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    GtkBackend* self = window->backend;
    // The record goes now; no later signal of the view or the window may reach it.
    g_signal_handlers_disconnect_by_data(window->webview, window);
    g_signal_handlers_disconnect_by_data(window->window, window);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(window->webview),
                                         window);
    g_signal_handlers_disconnect_by_data(window->find_bar, window);
    g_signal_handlers_disconnect_by_data(window->find_entry, window);
    if (window->retry_timer) g_source_remove(window->retry_timer);
    window->retry_timer = 0;
    std::optional<App> app = window->shared.app();
    std::string label = window->shared.label();
    std::erase_if(self->windows_, [&](const auto& w) { return w.get() == window; });
    if (app) window_closed(*app, label);
  }

  // A bridge call from the web-process extension: the command as a JSON string literal and
  // the arguments' text as the page's script sent them, and what the extension's native
  // code read of the calling frame: its document address and origin, whether it is the top
  // frame and whether its origin is the top's. The window is the view's.
  static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (name && std::string_view(name) == "user-activation") {
      ++window->activation;
      return TRUE;
    }
    if (!name || std::string_view(name) != "bridge-call" || !parameters ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssssbbb)")))
      return FALSE;
    const char* command = nullptr;
    const char* arguments = nullptr;
    const char* address = nullptr;
    const char* origin = nullptr;
    gboolean top_frame = FALSE;
    gboolean same_origin = FALSE;
    gboolean unloading = FALSE;
    g_variant_get(parameters, "(&s&s&s&sbbb)", &command, &arguments, &address, &origin, &top_frame,
                  &same_origin, &unloading);
    auto app = window->shared.app();
    if (!app) return FALSE;  // the application has ended; the extension answers
    Caller caller = window->shared.caller(address, origin, top_frame);
    caller.same_origin_as_top = same_origin;
    caller.document_unloading = unloading;
    receive_call(*app, caller, command, arguments, reply_to(message));
    return TRUE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri) {
      NewWindowRequest event;
      event.address = uri;
      event.user_activation = webkit_navigation_action_is_user_gesture(action);
      event.activation = window->activation;
      window->shared.new_window(event);
    }
    return nullptr;  // the shell never opens a further window
  }

  // The context menu's entries that open the link, image or media in a new window would
  // ask the engine for a window that the shell never gives: they are handed on as a middle
  // click is, one request per choice (an activation of its own). A frame's entry names no
  // address the engine tells us of, so it goes.
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult* hit, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    std::vector<WebKitContextMenuItem*> frames;
    for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
      auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
      const char* uri = nullptr;
      switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
          uri = webkit_hit_test_result_get_link_uri(hit);
          break;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
          uri = webkit_hit_test_result_get_image_uri(hit);
          break;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
          uri = webkit_hit_test_result_get_media_uri(hit);
          break;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
          frames.push_back(item);
          continue;
        default:
          continue;
      }
      GAction* action = uri ? webkit_context_menu_item_get_gaction(item) : nullptr;
      if (!action) continue;
      auto* request = new std::pair<GtkBackend*, std::pair<WebKitWebView*, std::string>>(
          window->backend, {window->webview, uri});
      g_signal_connect_data(
          action, "activate", G_CALLBACK(&GtkBackend::on_open_in_new_window), request,
          [](gpointer data, GClosure*) {
            delete static_cast<std::pair<GtkBackend*, std::pair<WebKitWebView*, std::string>>*>(
                data);
          },
          GConnectFlags{});
    }
    for (WebKitContextMenuItem* item : frames) webkit_context_menu_remove(menu, item);
    return FALSE;
  }

  static void on_open_in_new_window(GAction*, GVariant*, gpointer data) {
    auto* request =
        static_cast<std::pair<GtkBackend*, std::pair<WebKitWebView*, std::string>>*>(data);
    // The window may have gone while its menu was open.
    NativeWindow* window = request->first->window_of(request->second.first);
    if (!window) return;
    NewWindowRequest event;
    event.address = request->second.second;
    event.user_activation = true;
    event.activation = ++window->activation;
    window->shared.new_window(event);
  }

  // The engine's own navigations pass here too (a dropped file that the page does not take
  // becomes one to its file: address); the shell says which to cancel. WebKit does not say
  // whether a navigation is the top frame's; a frame's is checked alike, which is the same
  // for every frame of a web page, since the engine keeps it from local files anyway.
  // A middle click on a link asks for a new window without going through "create".
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
      if (uri && top_level_navigation_refused(static_cast<NativeWindow*>(data)->address, uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    if (webkit_navigation_action_get_navigation_type(action) !=
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
        webkit_navigation_action_get_mouse_button(action) != 2)
      return FALSE;
    webkit_policy_decision_ignore(decision);
    on_create(nullptr, action, data);
    return TRUE;
  }

  // --- What a page asks of the engine ----------------------------------------------------

  static void on_document_committed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    static_cast<NativeWindow*>(data)->document = uri ? uri : "";
  }

  static PermissionKind permission_kind(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PermissionKind::Notifications;
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PermissionKind::Geolocation;
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return PermissionKind::PointerLock;
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return PermissionKind::ClipboardRead;
    if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request))
      return PermissionKind::StorageAccess;
    if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return PermissionKind::MediaKeys;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
      auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
      if (webkit_user_media_permission_is_for_display_device(media))
        return PermissionKind::ScreenCapture;
      return webkit_user_media_permission_is_for_video_device(media) ? PermissionKind::Camera
                                                                     : PermissionKind::Microphone;
    }
    // Listing the devices names the camera and microphone the page could ask for.
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PermissionKind::Camera;
    return PermissionKind::Other;
  }

  // What the engine lets a request stand for. WebKit names the requesting frame for none
  // of them. It asks for notifications only for a document of the top document's origin
  // (it refuses a frame of another origin by itself), and goes full screen for a frame of
  // another origin only where the top document's allowfullscreen lets it: both stand for
  // the top document. Any other request may come from any frame, so it comes from a caller
  // without an address, which the shell denies whatever the table says.
  // The UI process knows the top document's address only; its origin is taken from it.
  static Caller requester(const NativeWindow& window, PermissionKind kind) {
    if (kind == PermissionKind::Notifications || kind == PermissionKind::FullScreen)
      return window.shared.caller(window.document, origin_of_address(window.document), true);
    return window.shared.caller("", "", false);
  }

  // Answered at once, never with a prompt; WebKit keeps an answer for the session only, and
  // nothing of it on disk.
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                        gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    PermissionKind kind = permission_kind(request);
    if (window->shared.permission_granted(kind, requester(*window, kind)))
      webkit_permission_request_allow(request);
    else
      webkit_permission_request_deny(request);
    return TRUE;
  }

  // TRUE keeps the window as it is.
  static gboolean on_enter_fullscreen(WebKitWebView*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    return !window->shared.permission_granted(PermissionKind::FullScreen,
                                              requester(*window, PermissionKind::FullScreen));
  }

  // WebKit shows the notification through the desktop's notification service itself, under
  // the application's name and with the program's desktop entry, from which the desktop
  // takes the icon; a click on it reaches the page as the notification's click. A
  // notification of a document that is no longer admitted (the top has navigated away
  // since the grant) is closed unshown.
  static gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification,
                                       gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    if (!window->shared.permission_granted(PermissionKind::Notifications,
                                           requester(*window, PermissionKind::Notifications))) {
      webkit_notification_close(notification);
      return TRUE;
    }
    // Tied to the window: a notification clicked after the window has gone does nothing.
    g_signal_connect_object(notification, "clicked",
                            G_CALLBACK(&GtkBackend::on_notification_clicked), window->window,
                            GConnectFlags{});
    return FALSE;
  }

  static void on_notification_clicked(WebKitNotification*, gpointer window) {
    gtk_window_present(GTK_WINDOW(window));
  }

  // --- The shell's page for a main document that did not load, and the view's keys --------

  void connect_error_page(NativeWindow& window) {
    if (!window.error_page) return;
    g_signal_connect(window.webview, "load-failed", G_CALLBACK(&GtkBackend::on_load_failed),
                     &window);
    g_signal_connect(window.webview, "load-changed", G_CALLBACK(&GtkBackend::on_load_changed),
                     &window);
    g_signal_connect(window.webview, "web-process-terminated",
                     G_CALLBACK(&GtkBackend::on_web_process_terminated), &window);
  }

  // What the engine's error says of why the load failed.
  static LoadFailure failure_of(const GError* error) {
    if (!error) return LoadFailure::Other;
    // A port the engine never connects to is a failure the user must see, or the window
    // would stay blank for good.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT))
      return LoadFailure::Other;
    // A newer navigation, a download that took the load over, a scheme the engine hands
    // elsewhere (mailto:), a plug-in: not the site's.
    if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
        error->domain == WEBKIT_DOWNLOAD_ERROR ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
      return LoadFailure::Interrupted;
    if (error->domain == G_RESOLVER_ERROR) return LoadFailure::HostNotFound;
    if (error->domain == G_TLS_ERROR) return LoadFailure::Certificate;
    if (error->domain == G_IO_ERROR) {
      switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
          return LoadFailure::Refused;
        case G_IO_ERROR_TIMED_OUT:
          return LoadFailure::TimedOut;
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
          return LoadFailure::Unreachable;
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_NOT_CONNECTED:
          return LoadFailure::ConnectionLost;
        case G_IO_ERROR_HOST_NOT_FOUND:
          return LoadFailure::HostNotFound;
        default:
          return LoadFailure::Other;
      }
    }
    return LoadFailure::Other;
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    if (!uri || window->loading_error_page) return FALSE;
    bool online = g_network_monitor_get_network_available(g_network_monitor_get_default());
    auto page = window->error_page->failed(uri, failure_of(error), online);
    if (!page) return FALSE;
    show_error_page(*window, *page, uri);
    return TRUE;
  }

  // The page's process has gone, and the page with it: the view would stay blank.
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    ProcessEnd end = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? ProcessEnd::Crashed
                     : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? ProcessEnd::OutOfMemory
                                                                          : ProcessEnd::Ended;
    // While the shell's page was shown, it stands for the address that failed.
    const auto& shown = window->error_page->retry_address();
    const char* current = webkit_web_view_get_uri(view);
    std::string address = shown ? *shown : current ? current : window->address;
    auto page = window->error_page->process_ended(address, end, std::chrono::steady_clock::now());
    show_error_page(*window, page, address);
  }

  // Our page is a document of its own, about:blank, not one at the site's address: no
  // grant admits it. It takes the failed address's place in the history, as a browser's
  // error page does, so that Back leads to the page before it and a reload to the address.
  static void show_error_page(NativeWindow& window, const ErrorPageState::Page& page,
                              const std::string& address) {
    stop_retry_timer(window);
    // The pause starts once the page is shown: a page's process that is slow to start
    // again would otherwise take the pause, and a retry before our page's commit leaves
    // our page standing for good, its commit then taken for the site's.
    window.retry_after = page.retry_after;
    window.loading_error_page = true;
    webkit_web_view_load_alternate_html(window.webview, page.html.c_str(), address.c_str(),
                                        nullptr);
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_STARTED) {
      window->started = uri ? uri : "";
      return;
    }
    if (event != WEBKIT_LOAD_COMMITTED) return;
    bool ours = window->loading_error_page;
    window->loading_error_page = false;
    std::string started = std::exchange(window->started, {});
    if (ours) {
      if (auto pause = std::exchange(window->retry_after, std::nullopt))
        window->retry_timer = g_timeout_add_seconds(
            static_cast<guint>(pause->count()),
            [](gpointer data) -> gboolean {
              auto* window = static_cast<NativeWindow*>(data);
              window->retry_timer = 0;
              retry(*window);
              return G_SOURCE_REMOVE;
            },
            window);
      return;
    }
    // A port the engine never connects to ends its load without a word: the empty
    // document commits in the address's place, and the window would stay blank for good.
    if (uri && std::string_view(uri) == "about:blank" && !started.empty() &&
        started != "about:blank") {
      bool online = g_network_monitor_get_network_available(g_network_monitor_get_default());
      if (auto page = window->error_page->failed(started, LoadFailure::Other, online)) {
        show_error_page(*window, *page, started);
        return;
      }
    }
    stop_retry_timer(*window);
    window->error_page->loaded();
  }

  static void stop_retry_timer(NativeWindow& window) {
    if (window.retry_timer) g_source_remove(window.retry_timer);
    window.retry_timer = 0;
    window.retry_after.reset();
  }

  // Loads the failed address again; false when the shell's page is not shown.
  static bool retry(NativeWindow& window) {
    if (!window.error_page || !window.error_page->retry_address()) return false;
    stop_retry_timer(window);
    // A retry that cuts our page's own load short leaves no commit of it to wait for.
    window.loading_error_page = false;
    // Our page stands in the history for the address it failed: a reload loads that
    // address again in its place, where a new load would add an entry for each try.
    const char* shown = webkit_web_view_get_uri(window.webview);
    if (shown && *window.error_page->retry_address() == shown)
      webkit_web_view_reload(window.webview);
    else
      webkit_web_view_load_uri(window.webview, window.error_page->retry_address()->c_str());
    return true;
  }

  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
    if (!available) return;
    for (auto& window : static_cast<GtkBackend*>(data)->windows_)
      if (window->error_page && window->error_page->retries_by_itself()) retry(*window);
  }

  // A key as the shell's table names it: GDK's keys of one meaning as one, and the
  // modifiers that count for a shortcut (not Caps Lock, not Num Lock).
  static std::optional<KeyPress> key_press(const GdkEventKey* key) {
    static constexpr std::pair<guint, ViewKey> kKeys[] = {
        {GDK_KEY_F5, ViewKey::F5},
        {GDK_KEY_F12, ViewKey::F12},
        {GDK_KEY_r, ViewKey::R},
        {GDK_KEY_R, ViewKey::R},
        {GDK_KEY_f, ViewKey::F},
        {GDK_KEY_F, ViewKey::F},
        {GDK_KEY_p, ViewKey::P},
        {GDK_KEY_P, ViewKey::P},
        {GDK_KEY_plus, ViewKey::Plus},
        {GDK_KEY_equal, ViewKey::Plus},
        {GDK_KEY_KP_Add, ViewKey::Plus},
        {GDK_KEY_minus, ViewKey::Minus},
        {GDK_KEY_underscore, ViewKey::Minus},
        {GDK_KEY_KP_Subtract, ViewKey::Minus},
        {GDK_KEY_0, ViewKey::Zero},
        {GDK_KEY_KP_0, ViewKey::Zero},
        {GDK_KEY_KP_Insert, ViewKey::Zero},
        {GDK_KEY_Left, ViewKey::Left},
        {GDK_KEY_KP_Left, ViewKey::Left},
        {GDK_KEY_Right, ViewKey::Right},
        {GDK_KEY_KP_Right, ViewKey::Right},
        {GDK_KEY_Back, ViewKey::BrowserBack},
        {GDK_KEY_Forward, ViewKey::BrowserForward},
    };
    const guint state = key->state & gtk_accelerator_get_default_mod_mask();
    for (auto [keyval, view_key] : kKeys)
      if (keyval == key->keyval)
        return KeyPress{view_key, (state & GDK_CONTROL_MASK) != 0, (state & GDK_SHIFT_MASK) != 0,
                        (state & GDK_MOD1_MASK) != 0,
                        (state & ~(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK)) != 0};
    return std::nullopt;
  }

  // The keys a browser has, before the page or the menu sees them: the shell's table.
  static gboolean on_view_key(GtkWidget*, GdkEventKey* key, gpointer data) {
    auto press = key_press(key);
    auto action = press ? view_action(*press) : std::nullopt;
    return action && carry_out(*static_cast<NativeWindow*>(data), *action);
  }

  // The mouse's back and forward buttons (GDK's 8 and 9), before the page sees them.
  static gboolean on_view_button(GtkWidget*, GdkEventButton* button, gpointer data) {
    if (button->type != GDK_BUTTON_PRESS || (button->button != 8 && button->button != 9))
      return FALSE;
    return carry_out(*static_cast<NativeWindow*>(data),
                     button->button == 8 ? ViewAction::Back : ViewAction::Forward);
  }

  // False when the action does nothing here, so that the key goes on to the page.
  static bool carry_out(NativeWindow& window, ViewAction action) {
    WebKitWebView* view = window.webview;
    switch (action) {
      case ViewAction::Reload:
        // On the shell's page a reload is one more try of the site.
        if (!retry(window)) webkit_web_view_reload(view);
        return true;
      case ViewAction::ZoomIn:
      case ViewAction::ZoomOut:
      case ViewAction::ZoomReset:
        webkit_web_view_set_zoom_level(
            view, zoom_after(webkit_web_view_get_zoom_level(view), *zoom_direction(action)));
        return true;
      case ViewAction::DeveloperTools:
        if (!window.developer_tools) return false;
        webkit_web_inspector_show(webkit_web_view_get_inspector(view));
        return true;
      case ViewAction::Find:
        open_find_bar(window);
        return true;
      case ViewAction::Back:
        if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
        return true;
      case ViewAction::Forward:
        if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
        return true;
      case ViewAction::Print: {
        // The dialog runs a loop of its own until it is answered, in which the window may
        // close: nothing of it is touched afterwards.
        WebKitPrintOperation* operation = webkit_print_operation_new(view);
        webkit_print_operation_run_dialog(operation, GTK_WINDOW(window.window));
        g_object_unref(operation);
        return true;
      }
    }
    return false;
  }

  // --- Find in the page: the engine's find controller behind a small bar above the view --

  static constexpr WebKitFindOptions kFindOptions = static_cast<WebKitFindOptions>(
      WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);
  // Counting more matches than this costs time for a number nobody reads.
  static constexpr guint kMostMatches = 1000;

  void attach_find_bar(NativeWindow& window) {
    const FindBarTexts& texts = window.find_texts;
    window.find_entry = gtk_search_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(window.find_entry), texts.placeholder.c_str());
    gtk_entry_set_width_chars(GTK_ENTRY(window.find_entry), 30);
    GtkWidget* previous = gtk_button_new_from_icon_name("go-up-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(previous, texts.previous.c_str());
    GtkWidget* next = gtk_button_new_from_icon_name("go-down-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(next, texts.next.c_str());
    window.find_count = gtk_label_new("");
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), window.find_entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), previous, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), next, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), window.find_count, FALSE, FALSE, 0);
    window.find_bar = gtk_search_bar_new();
    gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(window.find_bar), TRUE);
    gtk_container_add(GTK_CONTAINER(window.find_bar), row);
    // Escape in the entry closes the bar.
    gtk_search_bar_connect_entry(GTK_SEARCH_BAR(window.find_bar), GTK_ENTRY(window.find_entry));
    // Packed from the end after the view: directly above it, below the menu bar.
    gtk_box_pack_end(GTK_BOX(window.box), window.find_bar, FALSE, FALSE, 0);

    NativeWindow* raw = &window;
    g_signal_connect(window.find_entry, "search-changed", G_CALLBACK(&GtkBackend::on_find_changed),
                     raw);
    g_signal_connect(window.find_entry, "activate", G_CALLBACK(&GtkBackend::on_find_next), raw);
    g_signal_connect(window.find_entry, "next-match", G_CALLBACK(&GtkBackend::on_find_next), raw);
    g_signal_connect(window.find_entry, "previous-match", G_CALLBACK(&GtkBackend::on_find_previous),
                     raw);
    g_signal_connect(next, "clicked", G_CALLBACK(&GtkBackend::on_find_next), raw);
    g_signal_connect(previous, "clicked", G_CALLBACK(&GtkBackend::on_find_previous), raw);
    g_signal_connect(window.find_bar, "notify::search-mode-enabled",
                     G_CALLBACK(&GtkBackend::on_find_bar_shown), raw);
    WebKitFindController* find = webkit_web_view_get_find_controller(window.webview);
    g_signal_connect(find, "found-text", G_CALLBACK(&GtkBackend::on_found), raw);
    g_signal_connect(find, "failed-to-find-text", G_CALLBACK(&GtkBackend::on_not_found), raw);
  }

  static void open_find_bar(NativeWindow& window) {
    gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(window.find_bar), TRUE);
    // The bar reveals its entry only on the next frame, but the release of Ctrl+F goes to
    // the focus at once, and GTK refuses an event for a widget that is not realized.
    gtk_widget_realize(window.find_entry);
    gtk_widget_grab_focus(window.find_entry);
    gtk_editable_select_region(GTK_EDITABLE(window.find_entry), 0, -1);
  }

  static void on_find_changed(GtkSearchEntry* entry, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    WebKitFindController* find = webkit_web_view_get_find_controller(window->webview);
    const char* text = gtk_entry_get_text(GTK_ENTRY(entry));
    if (!text || !*text) {
      webkit_find_controller_search_finish(find);
      gtk_label_set_text(GTK_LABEL(window->find_count), "");
      return;
    }
    webkit_find_controller_search(find, text, kFindOptions, kMostMatches);
  }

  static void on_find_next(gpointer, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    webkit_find_controller_search_next(webkit_web_view_get_find_controller(window->webview));
  }

  static void on_find_previous(gpointer, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    webkit_find_controller_search_previous(webkit_web_view_get_find_controller(window->webview));
  }

  // Closed (Escape, its close button): the page's highlights go, and the keys go back to it.
  static void on_find_bar_shown(GObject* bar, GParamSpec*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    if (gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar))) return;
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(window->webview));
    gtk_label_set_text(GTK_LABEL(window->find_count), "");
    gtk_widget_grab_focus(GTK_WIDGET(window->webview));
  }

  static void on_found(WebKitFindController*, guint count, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    gtk_label_set_text(GTK_LABEL(window->find_count),
                       find_matches_text(window->find_texts, count).c_str());
  }

  static void on_not_found(WebKitFindController*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    gtk_label_set_text(GTK_LABEL(window->find_count), window->find_texts.not_found.c_str());
  }

  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    auto* record = new DownloadRecord;
    record->id = ++self->next_download_;
    if (WebKitURIRequest* request = webkit_download_get_request(download))
      record->url = webkit_uri_request_get_uri(request);
    record->view = webkit_download_get_web_view(download);
    g_object_set_data_full(G_OBJECT(download), "shell-download", record,
                           [](gpointer p) { delete static_cast<DownloadRecord*>(p); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(&GtkBackend::on_decide_destination),
                     self);
    g_signal_connect(download, "created-destination",
                     G_CALLBACK(&GtkBackend::on_created_destination), self);
    g_signal_connect(download, "failed", G_CALLBACK(&GtkBackend::on_download_failed), self);
    g_signal_connect(download, "finished", G_CALLBACK(&GtkBackend::on_download_finished), self);
    // Known to the backend while it lives, so that a download that outlives it is let go.
    self->downloads_.push_back(G_OBJECT(download));
    g_object_weak_ref(G_OBJECT(download), &GtkBackend::on_download_gone, self);
    self->progress_started(download, *record);
  }

  // When the engine's network process goes, the engine drops its downloads without a
  // word, neither failed nor finished: ended here as failed, or their files and the
  // indicator would stay for good.
  static void on_download_gone(gpointer data, GObject* download) {
    auto* self = static_cast<GtkBackend*>(data);
    std::erase(self->downloads_, download);
    auto* record = static_cast<DownloadRecord*>(g_object_get_data(download, "shell-download"));
    if (!record || record->finished) return;
    record->failed = true;
    // The engine removes the files it writes (its own at the destination, which replaces
    // the shell's, and its partial one beside it) when a download fails, but not when it
    // drops one: done here, as the engine would.
    if (record->destination) {
      std::error_code error;
      std::filesystem::remove(record->destination->string() + ".wkdownload", error);
      std::filesystem::remove(*record->destination, error);
    }
    self->download_ended_once(*record, std::nullopt);
  }

  // --- The downloads' indicator: every download of the engine, with or without a hook --

  // The application a download belongs to: its view's window's, else any window's.
  std::optional<App> download_app(WebKitWebView* view) {
    if (NativeWindow* window = window_of(view))
      if (auto app = window->shared.app()) return app;
    for (auto& window : windows_)
      if (auto app = window->shared.app()) return app;
    return std::nullopt;
  }

  void progress_started(WebKitDownload* download, const DownloadRecord& record) {
    g_signal_connect(download, "received-data", G_CALLBACK(&GtkBackend::on_download_received),
                     this);
    if (auto app = download_app(record.view)) download_started(*app, record.id);
  }

  static void on_download_received(WebKitDownload* download, guint64, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    auto* record =
        static_cast<DownloadRecord*>(g_object_get_data(G_OBJECT(download), "shell-download"));
    if (!record) return;
    auto app = self->download_app(record->view);
    if (!app) return;
    // WebKit says 0 for a response without a length.
    WebKitURIResponse* response = webkit_download_get_response(download);
    guint64 length = response ? webkit_uri_response_get_content_length(response) : 0;
    download_received(*app, record->id, webkit_download_get_received_data_length(download),
                      length ? std::optional<std::uint64_t>(length) : std::nullopt);
  }

  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    auto* record =
        static_cast<DownloadRecord*>(g_object_get_data(G_OBJECT(download), "shell-download"));
    // WebKit writes to "<destination>.wkdownload" first; a leftover of an earlier run
    // must not make this download fail.
    webkit_download_set_allow_overwrite(download, TRUE);
    NativeWindow* window = self->window_of(webkit_download_get_web_view(download));
    if (!record || !window) return FALSE;
    // WebKit proposes a name only; the folder would be its own choice. Of the document that
    // started the download it tells only what went into the request: its referrer.
    const char* referrer = nullptr;
    if (WebKitURIRequest* request = webkit_download_get_request(download))
      if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request))
        referrer = soup_message_headers_get_one(headers, "Referer");
    auto decision = window->shared.download_requested(
        DownloadRequested{record->id, record->url, suggested ? suggested : "", std::nullopt,
                          referrer ? std::string_view(referrer) : std::string_view()});
    if (decision.cancel) {
      webkit_download_cancel(download);
      return TRUE;
    }
    const auto& destination = decision.destination;
    gchar* uri = destination ? g_filename_to_uri(destination->c_str(), nullptr, nullptr) : nullptr;
    // Returning FALSE lets WebKit's own handler choose.
    if (!uri) return FALSE;
    record->destination = destination;
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
  }

  static void on_created_destination(WebKitDownload* download, gchar* destination, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    auto* record =
        static_cast<DownloadRecord*>(g_object_get_data(G_OBJECT(download), "shell-download"));
    NativeWindow* window = self->window_of(webkit_download_get_web_view(download));
    if (!record || !window || !destination) return;
    if (auto path = path_from_uri(destination))
      window->shared.download_created(DownloadCreated{record->id, std::move(*path)});
  }

  static void on_download_failed(WebKitDownload* download, GError*, gpointer) {
    auto* record =
        static_cast<DownloadRecord*>(g_object_get_data(G_OBJECT(download), "shell-download"));
    if (record) record->failed = true;
  }

  static void on_download_finished(WebKitDownload* download, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    auto* record =
        static_cast<DownloadRecord*>(g_object_get_data(G_OBJECT(download), "shell-download"));
    if (!record) return;
    self->download_ended_once(
        *record,
        record->failed ? std::nullopt : path_from_uri(webkit_download_get_destination(download)));
  }

  // The end of a download, to the indicator and to the window's hook, once.
  void download_ended_once(DownloadRecord& record, std::optional<Path> written) {
    if (record.finished) return;
    record.finished = true;
    if (auto app = download_app(record.view)) download_ended(*app, record.id, !record.failed);
    NativeWindow* window = window_of(record.view);
    if (!window || !window->shared.has_download_hook()) return;
    window->shared.download_finished(
        DownloadFinished{record.id, record.url, std::move(written), !record.failed});
  }

  static void on_folder_response(GtkNativeDialog* dialog, gint response, gpointer) {
    std::optional<Path> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)))
        chosen = Path(take_string(name));
    }
    auto* answer = static_cast<FolderAnswer*>(g_object_get_data(G_OBJECT(dialog), "answer"));
    // The shell carries the answer to a background task of its own, off the loop.
    (*answer)(chosen);
    g_object_unref(dialog);
  }

  std::thread::id loop_thread_;
  GMainLoop* loop_ = nullptr;
  bool sandboxed_ = false;
  bool sandbox_told_ = false;
  bool quit_requested_ = false;
  std::string cookie_file_;  // where the cookies go, until the store is set
  std::optional<Menu> menu_;
  MenuTexts menu_texts_;
  std::vector<std::unique_ptr<NativeWindow>> windows_;
  DownloadId next_download_ = 0;
  std::vector<GObject*> downloads_;  // the engine's downloads while they exist
  std::unique_ptr<ProgressSink> launcher_entry_;
};

}  // namespace
}  // namespace gtk

std::expected<std::unique_ptr<Backend>, Error> create_platform_backend() {
  using namespace gtk;
  if (!gtk_init_check(nullptr, nullptr))
    return std::unexpected(Error{ErrorKind::NoDisplay, "no display (DISPLAY)"});
  // Without its extension no page could reach the bridge; that is a failed start, not a
  // window whose every call fails.
  auto folder = web_extension_folder();
  std::error_code error;
  if (!folder || !std::filesystem::is_regular_file(*folder / kWebExtensionFile, error))
    return std::unexpected(
        Error{ErrorKind::BridgeMissing,
              folder ? (*folder / kWebExtensionFile).string() : std::string(kWebExtensionFile)});
  return std::make_unique<GtkBackend>();
}

}  // namespace shell
