#include "shell/gtk/launcher_entry.h"

#include <gio/gio.h>

#include <cstdlib>
#include <map>
#include <memory>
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

// Each process's own tally under these keys beside the interface's own, which docks
// ignore: the last Update of any instance then shows the downloads of all, and none
// clears another's bar.
constexpr const char* kRunning = "instance-running";
constexpr const char* kUnknown = "instance-unknown";
constexpr const char* kReceived = "instance-received";
constexpr const char* kTotal = "instance-total";
constexpr const char* kFailing = "instance-failing";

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
    if (state_->bus) {
      for (guint id : {state_->updates, state_->owners})
        if (id) g_dbus_connection_signal_unsubscribe(state_->bus, id);
      g_object_unref(state_->bus);
    }
  }

  void show_downloads(const DownloadIndicator&, const DownloadTally& tally) override {
    state_->own = tally;
    state_->shown = true;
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
    guint updates = 0, owners = 0;  // the signal subscriptions
    bool connecting = false;
    bool shown = false;  // whether there is anything of ours to send
    DownloadTally own;
    // The other instances' own tallies, by their unique bus names.
    std::map<std::string, DownloadTally> others;
    LauncherEntry* owner = nullptr;  // the sole owner: whoever locks the state finds it
  };

  static void drop_weak(gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); }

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
    LauncherEntry& self = *state->owner;
    // The other instances' Updates for the same launcher, and their ends: an instance that
    // was killed says nothing more, and its downloads must leave the sum.
    state->updates = g_dbus_connection_signal_subscribe(
        bus, nullptr, kInterface, "Update", nullptr, self.app_uri_.c_str(),
        G_DBUS_SIGNAL_FLAGS_NONE, &LauncherEntry::on_update, new std::weak_ptr<State>(state),
        &LauncherEntry::drop_weak);
    state->owners = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &LauncherEntry::on_owner,
        new std::weak_ptr<State>(state), &LauncherEntry::drop_weak);
    self.send();
  }

  static void on_update(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                        const gchar*, GVariant* parameters, gpointer data) {
    auto state = static_cast<std::weak_ptr<State>*>(data)->lock();
    if (!state || !sender || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv})"))) return;
    if (g_strcmp0(sender, g_dbus_connection_get_unique_name(bus)) == 0) return;
    GVariant* properties = g_variant_get_child_value(parameters, 1);
    DownloadTally tally;
    gboolean failing = FALSE;
    // An Update without the tally is another program's, or sent before it was known.
    bool ours = g_variant_lookup(properties, kRunning, "t", &tally.running);
    ours = ours && g_variant_lookup(properties, kUnknown, "t", &tally.unknown) &&
           g_variant_lookup(properties, kReceived, "t", &tally.received) &&
           g_variant_lookup(properties, kTotal, "t", &tally.total) &&
           g_variant_lookup(properties, kFailing, "b", &failing);
    g_variant_unref(properties);
    if (!ours) return;
    tally.failing = failing;
    const bool known = state->others.contains(sender);
    state->others[sender] = tally;
    // A newcomer knows nothing of the downloads that ran before it came: told ours now, its
    // next Update shows them too.
    if (!known && (state->own.running > 0 || state->own.failing)) state->owner->send();
  }

  static void on_owner(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
    auto state = static_cast<std::weak_ptr<State>*>(data)->lock();
    if (!state || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    const gchar *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    if (*new_owner || state->others.erase(name) == 0) return;
    if (state->shown) state->owner->send();
  }

  void send() {
    if (!state_->shown) return;
    DownloadTally all = state_->own;
    for (const auto& [name, tally] : state_->others) all += tally;
    const DownloadIndicator shown = indicator_of(all);
    const DownloadTally& own = state_->own;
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
    g_variant_builder_add(&properties, "{sv}", kRunning, g_variant_new_uint64(own.running));
    g_variant_builder_add(&properties, "{sv}", kUnknown, g_variant_new_uint64(own.unknown));
    g_variant_builder_add(&properties, "{sv}", kReceived, g_variant_new_uint64(own.received));
    g_variant_builder_add(&properties, "{sv}", kTotal, g_variant_new_uint64(own.total));
    g_variant_builder_add(&properties, "{sv}", kFailing, g_variant_new_boolean(own.failing));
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
