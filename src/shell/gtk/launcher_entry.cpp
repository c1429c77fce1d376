#include "shell/gtk/launcher_entry.h"

#include <gio/gio.h>

#include <cstdlib>
#include <optional>

namespace shell::gtk {

namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

// Whether a session bus is there to be reached. Without one GLib would try to start one
// ("autolaunch"), which a program that only wants to show a progress must not do.
bool session_bus_known() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  gchar* socket = g_build_filename(runtime, "bus", nullptr);
  bool there = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return there;
}

class LauncherEntry final : public ProgressSink {
 public:
  explicit LauncherEntry(const std::string& desktop_id)
      : state_(std::make_shared<State>()),
        app_uri_("application://" + desktop_id + ".desktop"),
        path_(launcher_entry_path(desktop_id)) {
    state_->owner = this;
  }

  ~LauncherEntry() override {
    g_cancellable_cancel(state_->cancellable);
    g_object_unref(state_->cancellable);
    if (state_->bus) g_object_unref(state_->bus);
  }

  void show_downloads(const DownloadIndicator& indicator, const DownloadTally&) override {
    state_->pending = indicator;
    if (state_->bus) {
      send();
      return;
    }
    if (state_->connecting || !session_bus_known()) return;
    state_->connecting = true;
    // The last indicator is sent once the bus is there; the loop never waits for it.
    auto* weak = new std::weak_ptr<State>(state_);
    g_bus_get(G_BUS_TYPE_SESSION, state_->cancellable, &LauncherEntry::on_bus, weak);
  }

 private:
  struct State {
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* bus = nullptr;
    bool connecting = false;
    std::optional<DownloadIndicator> pending;
    LauncherEntry* owner = nullptr;  // the sole owner: whoever locks the state finds it
  };

  static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    auto state = weak->lock();
    if (!state) {
      g_clear_error(&error);
      if (bus) g_object_unref(bus);
      return;  // the entry has gone
    }
    state->connecting = false;
    if (!bus) {
      // Shown nowhere; the next change tries again.
      g_clear_error(&error);
      return;
    }
    state->bus = bus;
    state->owner->send();
  }

  void send() {
    if (!state_->pending) return;
    const DownloadIndicator& shown = *state_->pending;
    using enum DownloadIndicator::State;
    const bool running = shown.running > 0;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(shown.fraction));
    // NOTE: the interface has no indeterminate progress: while a size is unknown only the
    // count is shown; a failure is shown as "urgent", the interface's only alarm.
    g_variant_builder_add(
        &properties, "{sv}", "progress-visible",
        g_variant_new_boolean(shown.state == Progress || (shown.state == Failed && running)));
    g_variant_builder_add(&properties, "{sv}", "count",
                          g_variant_new_int64(static_cast<gint64>(shown.running)));
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(running));
    g_variant_builder_add(&properties, "{sv}", "urgent",
                          g_variant_new_boolean(shown.state == Failed));
    g_dbus_connection_emit_signal(state_->bus, nullptr, path_.c_str(), kInterface, "Update",
                                  g_variant_new("(sa{sv})", app_uri_.c_str(), &properties),
                                  nullptr);
  }

  std::shared_ptr<State> state_;
  std::string app_uri_;
  std::string path_;
};

}  // namespace

std::string launcher_entry_path(std::string_view desktop_id) {
  std::string path;
  bool element_open = false;
  for (char c : desktop_id) {
    if (c == '.') {
      element_open = false;
      continue;
    }
    if (!element_open) {
      path += '/';
      element_open = true;
    }
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    path += allowed ? c : '_';
  }
  return path.empty() ? "/" : path;
}

std::unique_ptr<ProgressSink> make_launcher_entry(const std::string& desktop_id) {
  return std::make_unique<LauncherEntry>(desktop_id);
}

}  // namespace shell::gtk
