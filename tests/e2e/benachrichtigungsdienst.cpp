// A notification service of the tests' own on the test's session bus: it owns
// org.freedesktop.Notifications, writes every Notify it gets as one JSON line on standard
// output, and on "klicken ID" from standard input invokes the notification's default action,
// as a desktop does when the user clicks it.
#include <gio/gio.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Answers notification calls over GDBus and reports them as JSON lines, while lines read from
// standard input turn into signals. main registers the object, requests the bus name, prints the
// ready line and then runs the GLib loop, which dispatches both aufruf and eingabe on one thread.
// The two share the bus connection and the output format, so neither needs a lock.
constexpr const char* kSchnittstelle = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

GDBusConnection* bus = nullptr;
// The last new id given out. It is raised before use, so the first notification gets 1 and 0 stays
// free to mean that nothing is replaced.
guint32 naechste = 0;

// The flush matters when standard output is a pipe: it is then block buffered, and a reader would
// wait for lines still held here.
void zeile(const nlohmann::json& j) {
  std::printf("%s\n", j.dump().c_str());
  std::fflush(stdout);
}

// Tells the calls apart by method name. Each branch completes the invocation exactly once, because
// the return functions consume it and the caller waits for that reply.
void aufruf(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode,
            GVariant* parameter, GDBusMethodInvocation* aufruf, gpointer) {
  std::string name = methode;
  if (name == "GetCapabilities") {
    // The closing nullptr is required: ^as reads the array up to it.
    const gchar* faehigkeiten[] = {"body", "actions", "icon-static", nullptr};
    g_dbus_method_invocation_return_value(aufruf, g_variant_new("(^as)", faehigkeiten));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(aufruf,
                                          g_variant_new("(ssss)", "testdienst", "e2e", "1", "1.2"));
  } else if (name == "CloseNotification") {
    guint32 id = 0;
    g_variant_get(parameter, "(u)", &id);
    zeile({{"schliessen", id}});
    g_dbus_method_invocation_return_value(aufruf, nullptr);
  } else if (name == "Notify") {
    const gchar *app = nullptr, *icon = nullptr, *titel = nullptr, *text = nullptr;
    guint32 ersetzt = 0;
    gint32 dauer = 0;
    GVariant* aktionen = nullptr;
    GVariant* hinweise = nullptr;
    // The & formats lend pointers into parameter, so the four strings are not freed; the @ formats
    // return new references to the two containers, which are released below.
    g_variant_get(parameter, "(&su&s&s&s@as@a{sv}i)", &app, &ersetzt, &icon, &titel, &text,
                  &aktionen, &hinweise, &dauer);
    nlohmann::json j{{"app", app}, {"icon", icon}, {"titel", titel}, {"text", text}};
    j["aktionen"] = nlohmann::json::array();
    GVariantIter iter;
    const gchar* a = nullptr;
    g_variant_iter_init(&iter, aktionen);
    while (g_variant_iter_next(&iter, "&s", &a)) j["aktionen"].push_back(a);
    GVariantDict dict;
    g_variant_dict_init(&dict, hinweise);
    const gchar* eintrag = nullptr;
    // A hint that is missing or is not a string leaves this key out of the JSON.
    if (g_variant_dict_lookup(&dict, "desktop-entry", "&s", &eintrag)) j["desktop-entry"] = eintrag;
    j["hinweise"] = nlohmann::json::array();
    g_variant_iter_init(&iter, hinweise);
    const gchar* schluessel = nullptr;
    GVariant* wert = nullptr;
    // Each round returns a new reference in wert, but only lends the key.
    while (g_variant_iter_next(&iter, "{&sv}", &schluessel, &wert)) {
      j["hinweise"].push_back(schluessel);
      g_variant_unref(wert);
    }
    g_variant_dict_clear(&dict);
    g_variant_unref(aktionen);
    g_variant_unref(hinweise);
    // A replacement keeps its id and leaves the counter alone: after a first notification with id
    // 1, a Notify replacing 1 answers 1 again, and the next new one gets 2.
    guint32 id = ersetzt ? ersetzt : ++naechste;
    j["id"] = id;
    zeile(j);
    g_dbus_method_invocation_return_value(aufruf, g_variant_new("(u)", id));
  } else {
    g_dbus_method_invocation_return_dbus_error(aufruf, "org.freedesktop.DBus.Error.UnknownMethod",
                                               methode);
  }
}

// Called by the loop when standard input has data or is closed. End of input or a read error ends
// the process, so closing the pipe is the way to stop the service.
gboolean eingabe(GIOChannel* kanal, GIOCondition, gpointer) {
  gchar* text = nullptr;
  if (g_io_channel_read_line(kanal, &text, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    std::exit(0);
  }
  guint32 id = 0;
  if (std::sscanf(text, "klicken %u", &id) == 1) {
    g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, "default"), nullptr);
    g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "NotificationClosed",
                                  g_variant_new("(uu)", id, 2u), nullptr);
    // Emitting only queues the signals; the flush waits until they are written out, so the
    // geklickt line appears after that.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    zeile({{"geklickt", id}});
  }
  g_free(text);
  // TRUE keeps the watch installed for the next line.
  return TRUE;
}

}  // namespace

int main() {
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 1;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kSchnittstelle, nullptr);
  static const GDBusInterfaceVTable vtable{&aufruf, nullptr, nullptr, {}};
  // Registered before the name is requested, so whoever finds the name owned also finds the
  // object. Calls that arrive early wait until the loop runs.
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0],
                                    &vtable, nullptr, nullptr, nullptr);
  GVariant* antwort = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (!antwort) return 1;
  g_variant_unref(antwort);
  zeile({{"bereit", true}});
  GIOChannel* kanal = g_io_channel_unix_new(0);
  g_io_add_watch(kanal, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), &eingabe, nullptr);
  // Nothing quits this loop; the process ends through the exit in eingabe.
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
