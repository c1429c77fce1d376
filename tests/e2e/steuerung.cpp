// Test-only GTK module, loaded into the program under test through GTK_MODULES. It lets
// the test harness read the menu bar, activate entries, run scripts in the page, answer
// open folder dialogs and close the window, over one TCP line protocol:
//   request: "<word> <argument>\n"; answer: one line of JSON.
// It also records the length of the arguments of every bridge call the UI process receives,
// and offers a file for dragging from a window of its own.
// It lives in test code only: the product has no such hook.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

GSocketConnection* verbindung = nullptr;
json skriptdialoge = json::array();
GDataInputStream* eingabe = nullptr;

void antworten(const json& antwort) {
  std::string zeile = antwort.dump() + "\n";
  GOutputStream* aus = g_io_stream_get_output_stream(G_IO_STREAM(verbindung));
  g_output_stream_write_all(aus, zeile.data(), zeile.size(), nullptr, nullptr, nullptr);
}

void nach_widgets(GtkWidget* wurzel, const std::function<void(GtkWidget*)>& tun) {
  tun(wurzel);
  if (GTK_IS_MENU_ITEM(wurzel)) {
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(wurzel))) nach_widgets(sub, tun);
  }
  if (GTK_IS_CONTAINER(wurzel)) {
    GList* kinder = gtk_container_get_children(GTK_CONTAINER(wurzel));
    for (GList* k = kinder; k; k = k->next) nach_widgets(GTK_WIDGET(k->data), tun);
    g_list_free(kinder);
  }
}

// Every toplevel that holds a web view, and the web view.
std::vector<std::pair<GtkWindow*, WebKitWebView*>> webfenster() {
  std::vector<std::pair<GtkWindow*, WebKitWebView*>> liste;
  GList* alle = gtk_window_list_toplevels();
  for (GList* f = alle; f; f = f->next) {
    WebKitWebView* view = nullptr;
    nach_widgets(GTK_WIDGET(f->data), [&](GtkWidget* w) {
      if (WEBKIT_IS_WEB_VIEW(w)) view = WEBKIT_WEB_VIEW(w);
    });
    if (view) liste.emplace_back(GTK_WINDOW(f->data), view);
  }
  g_list_free(alle);
  return liste;
}

std::vector<GtkWidget*> dialoge() {
  std::vector<GtkWidget*> liste;
  GList* alle = gtk_window_list_toplevels();
  for (GList* f = alle; f; f = f->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(f->data) && gtk_widget_get_visible(GTK_WIDGET(f->data)))
      liste.push_back(GTK_WIDGET(f->data));
  g_list_free(alle);
  return liste;
}

// The menu bar as "Submenu/Entry" paths; separators are "Submenu/-".
void menue_pfade(GtkWidget* schale, const std::string& vorne, json& pfade,
                 std::vector<std::pair<std::string, GtkWidget*>>* eintraege) {
  GList* kinder = gtk_container_get_children(GTK_CONTAINER(schale));
  for (GList* k = kinder; k; k = k->next) {
    GtkWidget* w = GTK_WIDGET(k->data);
    if (GTK_IS_SEPARATOR_MENU_ITEM(w)) {
      pfade.push_back(vorne + "-");
      continue;
    }
    if (!GTK_IS_MENU_ITEM(w)) continue;
    // The text on screen: without the mark of a mnemonic, which the label's text keeps.
    GtkWidget* beschriftung = gtk_bin_get_child(GTK_BIN(w));
    const char* text = GTK_IS_LABEL(beschriftung) ? gtk_label_get_text(GTK_LABEL(beschriftung))
                                                  : gtk_menu_item_get_label(GTK_MENU_ITEM(w));
    std::string pfad = vorne + (text ? text : "");
    pfade.push_back(pfad);
    if (eintraege) eintraege->emplace_back(pfad, w);
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w)))
      menue_pfade(sub, pfad + "/", pfade, eintraege);
  }
  g_list_free(kinder);
}

json menue(std::vector<std::pair<std::string, GtkWidget*>>* eintraege = nullptr) {
  json pfade = json::array();
  for (auto [fenster, view] : webfenster())
    nach_widgets(GTK_WIDGET(fenster), [&](GtkWidget* w) {
      if (GTK_IS_MENU_BAR(w)) menue_pfade(w, "", pfade, eintraege);
    });
  return pfade;
}

// A window of its own that offers one file's address for dragging, as a file manager does
// (text/uri-list), so that the test can drag it onto the web view with the real pointer.
std::string ziehadresse;
GtkWidget* ziehquelle = nullptr;

void ziehdaten(GtkWidget*, GdkDragContext*, GtkSelectionData* daten, guint, guint, gpointer) {
  gchar* adressen[] = {const_cast<gchar*>(ziehadresse.c_str()), nullptr};
  gtk_selection_data_set_uris(daten, adressen);
}

json ziehquelle_zeigen(const std::string& adresse) {
  ziehadresse = adresse;
  if (!ziehquelle) {
    ziehquelle = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(ziehquelle), "Ziehquelle");
    gtk_window_set_default_size(GTK_WINDOW(ziehquelle), 100, 100);
    GtkWidget* feld = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(ziehquelle), feld);
    gtk_drag_source_set(feld, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(feld);
    g_signal_connect(feld, "drag-data-get", G_CALLBACK(&ziehdaten), nullptr);
    gtk_window_move(GTK_WINDOW(ziehquelle), 1600, 1000);  // beside the program's window
    gtk_widget_show_all(ziehquelle);
  }
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(ziehquelle), &x, &y);
  return json{{"x", x + 50}, {"y", y + 50}};
}

// Records the engine's script dialogs and lets the engine show them as usual.
gboolean skriptdialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  skriptdialoge.push_back({{"art", static_cast<int>(webkit_script_dialog_get_dialog_type(dialog))},
                           {"text", webkit_script_dialog_get_message(dialog)}});
  return FALSE;
}

// The length of the arguments' text and of the command literal of every bridge call that
// reaches the UI process, seen before the shell's own handler.
json argumentlaengen = json::array();
json befehlslaengen = json::array();

gboolean aufruf_gesehen(GSignalInvocationHint*, guint anzahl, const GValue* werte, gpointer) {
  if (anzahl < 2) return TRUE;
  auto* nachricht = static_cast<WebKitUserMessage*>(g_value_get_object(&werte[1]));
  const char* name = nachricht ? webkit_user_message_get_name(nachricht) : nullptr;
  GVariant* teile = nachricht ? webkit_user_message_get_parameters(nachricht) : nullptr;
  if (name && std::string_view(name) == "bridge-call" && teile && g_variant_n_children(teile) > 1) {
    for (auto [stelle, liste] : {std::pair{1, &argumentlaengen}, std::pair{0, &befehlslaengen}}) {
      GVariant* teil = g_variant_get_child_value(teile, stelle);
      gsize laenge = 0;
      g_variant_get_string(teil, &laenge);
      liste->push_back(laenge);
      g_variant_unref(teil);
    }
  }
  return TRUE;
}

void js_fertig(GObject* quelle, GAsyncResult* ergebnis, gpointer) {
  GError* fehler = nullptr;
  JSCValue* wert = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(quelle),
                                                                         ergebnis, &fehler);
  if (!wert) {
    antworten(json{{"fehler", fehler ? fehler->message : "?"}});
    g_clear_error(&fehler);
    return;
  }
  char* text = jsc_value_to_json(wert, 0);
  json antwort = {{"wert", text ? json::parse(text, nullptr, false) : json()}};
  g_free(text);
  g_object_unref(wert);
  antworten(antwort);
}

void ausfuehren(const std::string& wort, const std::string& argument) {
  auto fenster = webfenster();
  if (wort == "menue") return antworten(menue());
  if (wort == "fenster") {
    json liste = json::array();
    for (auto [f, view] : fenster) {
      // Where the window is and how large, as GTK has it (logical pixels), the web view's
      // least size, and the work area of the window's monitor.
      int x = 0, y = 0, breite = 0, hoehe = 0, min_breite = 0, min_hoehe = 0;
      gtk_window_get_position(f, &x, &y);
      gtk_window_get_size(f, &breite, &hoehe);
      gtk_widget_get_size_request(GTK_WIDGET(view), &min_breite, &min_hoehe);
      GdkRectangle flaeche{};
      if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(f)))
        gdk_monitor_get_workarea(
            gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(f)), g), &flaeche);
      liste.push_back({{"titel", gtk_window_get_title(f) ? gtk_window_get_title(f) : ""},
                       {"breite", gtk_widget_get_allocated_width(GTK_WIDGET(view))},
                       {"hoehe", gtk_widget_get_allocated_height(GTK_WIDGET(view))},
                       {"rahmen_hoehe", gtk_widget_get_allocated_height(GTK_WIDGET(f)) -
                                            gtk_widget_get_allocated_height(GTK_WIDGET(view))},
                       {"ort", {x, y}},
                       {"groesse", {breite, hoehe}},
                       {"minimum", {min_breite, min_hoehe}},
                       {"maximiert", static_cast<bool>(gtk_window_is_maximized(f))},
                       {"skala", gtk_widget_get_scale_factor(GTK_WIDGET(f))},
                       {"arbeitsflaeche", {flaeche.x, flaeche.y, flaeche.width, flaeche.height}}});
    }
    return antworten(liste);
  }
  if (wort == "aktivieren") {
    std::vector<std::pair<std::string, GtkWidget*>> eintraege;
    menue(&eintraege);
    for (auto& [pfad, w] : eintraege)
      if (pfad.starts_with(argument)) {
        antworten(json{{"ok", pfad}});
        gtk_menu_item_activate(GTK_MENU_ITEM(w));
        return;
      }
    return antworten(json{{"fehler", "kein Eintrag " + argument}});
  }
  if (wort == "kontextmenue") {
    // The entries of the context menu open on screen; with an argument, the first entry
    // whose label contains it is chosen.
    json texte = json::array();
    GtkMenuItem* gewaehlt = nullptr;
    GList* alle = gtk_window_list_toplevels();
    for (GList* f = alle; f; f = f->next) {
      if (!gtk_widget_get_visible(GTK_WIDGET(f->data)) ||
          gtk_window_get_window_type(GTK_WINDOW(f->data)) != GTK_WINDOW_POPUP)
        continue;
      nach_widgets(GTK_WIDGET(f->data), [&](GtkWidget* w) {
        if (!GTK_IS_MENU_ITEM(w) || GTK_IS_SEPARATOR_MENU_ITEM(w)) return;
        const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(w));
        std::string label = text ? text : "";
        texte.push_back(label);
        if (!gewaehlt && !argument.empty() && label.find(argument) != std::string::npos)
          gewaehlt = GTK_MENU_ITEM(w);
      });
    }
    g_list_free(alle);
    antworten(texte);
    if (gewaehlt) {
      GtkWidget* schale = gtk_widget_get_parent(GTK_WIDGET(gewaehlt));
      gtk_menu_item_activate(gewaehlt);
      if (GTK_IS_MENU_SHELL(schale)) gtk_menu_shell_deactivate(GTK_MENU_SHELL(schale));
    }
    return;
  }
  if (wort == "menue_offen") {
    // The menu bar's entries whose submenu is open on screen, and their mnemonic keys.
    json offen = json::array(), tasten = json::array();
    for (auto [f, view] : fenster)
      nach_widgets(GTK_WIDGET(f), [&](GtkWidget* w) {
        if (!GTK_IS_MENU_BAR(w)) return;
        GList* kinder = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* k = kinder; k; k = k->next) {
          GtkWidget* eintrag = GTK_WIDGET(k->data);
          GtkWidget* beschriftung = gtk_bin_get_child(GTK_BIN(eintrag));
          if (!GTK_IS_LABEL(beschriftung)) continue;
          std::string text = gtk_label_get_text(GTK_LABEL(beschriftung));
          guint taste = gtk_label_get_mnemonic_keyval(GTK_LABEL(beschriftung));
          tasten.push_back({text, taste == GDK_KEY_VoidSymbol ? "" : gdk_keyval_name(taste)});
          GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(eintrag));
          if (sub && gtk_widget_get_mapped(sub)) offen.push_back(text);
        }
        g_list_free(kinder);
      });
    return antworten(json{{"offen", offen}, {"tasten", tasten}});
  }
  if (wort == "meldungen") {
    // Message boxes on screen: title and text; "schliessen" closes them.
    json liste = json::array();
    GList* alle = gtk_window_list_toplevels();
    for (GList* f = alle; f; f = f->next) {
      if (!GTK_IS_MESSAGE_DIALOG(f->data) || !gtk_widget_get_visible(GTK_WIDGET(f->data))) continue;
      gchar* text = nullptr;
      g_object_get(f->data, "text", &text, nullptr);
      const char* titel = gtk_window_get_title(GTK_WINDOW(f->data));
      liste.push_back({{"titel", titel ? titel : ""}, {"text", text ? text : ""}});
      g_free(text);
      if (argument == "schliessen") gtk_dialog_response(GTK_DIALOG(f->data), GTK_RESPONSE_CLOSE);
    }
    g_list_free(alle);
    return antworten(liste);
  }
  if (wort == "inspektor") {
    // Whether the engine's developer tools are on, and whether its inspector is open.
    if (fenster.empty()) return antworten(json{{"fehler", "kein Fenster"}});
    WebKitWebView* view = fenster.front().second;
    WebKitWebInspector* inspektor = webkit_web_view_get_inspector(view);
    return antworten(json{{"an", static_cast<bool>(webkit_settings_get_enable_developer_extras(
                                     webkit_web_view_get_settings(view)))},
                          {"offen", webkit_web_inspector_get_web_view(inspektor) != nullptr}});
  }
  if (wort == "suchleiste") {
    // The find bar above the view: shown or not, what is typed, what its count says.
    json leiste = {{"offen", false}};
    for (auto [f, view] : fenster)
      nach_widgets(GTK_WIDGET(f), [&](GtkWidget* w) {
        if (GTK_IS_SEARCH_BAR(w))
          leiste["offen"] = static_cast<bool>(gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(w)));
        if (GTK_IS_SEARCH_ENTRY(w)) {
          leiste["text"] = gtk_entry_get_text(GTK_ENTRY(w));
          leiste["fokus"] = static_cast<bool>(gtk_widget_has_focus(w));
        }
        if (GTK_IS_LABEL(w) && gtk_widget_get_ancestor(w, GTK_TYPE_SEARCH_BAR))
          leiste["zahl"] = gtk_label_get_text(GTK_LABEL(w));
      });
    return antworten(leiste);
  }
  if (wort == "druckdialog") {
    // Print dialogs on screen, by title; "abbrechen" cancels them.
    json liste = json::array();
    GList* alle = gtk_window_list_toplevels();
    for (GList* f = alle; f; f = f->next) {
      GtkWidget* w = GTK_WIDGET(f->data);
      if (std::string_view(G_OBJECT_TYPE_NAME(w)) != "GtkPrintUnixDialog" ||
          !gtk_widget_get_visible(w))
        continue;
      const char* titel = gtk_window_get_title(GTK_WINDOW(w));
      liste.push_back(titel ? titel : "");
      if (argument == "abbrechen") gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
    }
    g_list_free(alle);
    return antworten(liste);
  }
  if (wort == "rechtschreibung") {
    // Whether the engine checks spelling, and in which of the languages it has taken.
    WebKitWebContext* kontext = webkit_web_context_get_default();
    json sprachen = json::array();
    if (const gchar* const* liste = webkit_web_context_get_spell_checking_languages(kontext))
      for (; *liste; ++liste) sprachen.push_back(*liste);
    return antworten(
        json{{"an", static_cast<bool>(webkit_web_context_get_spell_checking_enabled(kontext))},
             {"sprachen", sprachen}});
  }
  if (wort == "zoom") {
    if (fenster.empty()) return antworten(json{{"fehler", "kein Fenster"}});
    return antworten(json{{"wert", webkit_web_view_get_zoom_level(fenster.front().second)}});
  }
  if (wort == "schliessen") {
    antworten(json{{"ok", fenster.size()}});
    if (!fenster.empty()) gtk_window_close(fenster.front().first);
    return;
  }
  if (wort == "js") {
    if (fenster.empty()) return antworten(json{{"fehler", "kein Fenster"}});
    // The argument is the body of an async function, so it may await the bridge.
    webkit_web_view_call_async_javascript_function(fenster.front().second, argument.c_str(), -1,
                                                   nullptr, nullptr, nullptr, nullptr, &js_fertig,
                                                   nullptr);
    return;
  }
  if (wort == "laden") {
    // Asked without a script: one run in a page while it navigates may never answer.
    if (fenster.empty()) return antworten(json{{"fehler", "kein Fenster"}});
    const gchar* adresse = webkit_web_view_get_uri(fenster.front().second);
    return antworten(
        json{{"adresse", adresse ? adresse : ""},
             {"laedt", static_cast<bool>(webkit_web_view_is_loading(fenster.front().second))}});
  }
  if (wort == "ursprung") {
    // Where the web view's top left corner is on the screen, for pointer clicks.
    if (fenster.empty()) return antworten(json{{"fehler", "kein Fenster"}});
    GtkWidget* view = GTK_WIDGET(fenster.front().second);
    GtkWidget* oben = gtk_widget_get_toplevel(view);
    int x = 0, y = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(view, oben, 0, 0, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(oben), &ox, &oy);
    return antworten(json{{"x", ox + x}, {"y", oy + y}});
  }
  if (wort == "ausloesen") {
    // Runs a script without waiting for it, for scripts that block in a dialog.
    if (fenster.empty()) return antworten(json{{"fehler", "kein Fenster"}});
    antworten(json{{"ok", true}});
    webkit_web_view_evaluate_javascript(fenster.front().second, argument.c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    return;
  }
  if (wort == "ziehquelle") return antworten(ziehquelle_zeigen(argument));
  if (wort == "aktiv") {
    // Whether the program's window has the focus; "wegsehen" gives it to a window of this
    // module's first, as the user does by working in another program.
    if (argument == "wegsehen") {
      ziehquelle_zeigen("file:///");
      gtk_window_present(GTK_WINDOW(ziehquelle));
    }
    if (fenster.empty()) return antworten(json{{"fehler", "kein Fenster"}});
    return antworten(static_cast<bool>(gtk_window_is_active(fenster.front().first)));
  }
  if (wort == "vollbild") {
    // How often the shell let WebKit take the window to full screen: this handler, connected
    // after the shell's, runs only when the shell's lets the signal go on. The first call
    // starts counting.
    static int zaehler = -1;
    if (zaehler < 0 && !fenster.empty()) {
      zaehler = 0;
      g_signal_connect(fenster.front().second, "enter-fullscreen",
                       G_CALLBACK(+[](WebKitWebView*, gpointer) -> gboolean {
                         ++zaehler;
                         return FALSE;
                       }),
                       nullptr);
    }
    return antworten(zaehler);
  }
  if (wort == "skriptdialoge") {
    if (argument == "beobachten" && !fenster.empty())
      g_signal_connect(fenster.front().second, "script-dialog", G_CALLBACK(&skriptdialog), nullptr);
    return antworten(skriptdialoge);
  }
  if (wort == "aufrufe" || wort == "befehle") {
    static bool beobachtet = false;
    if (!beobachtet) {
      g_type_class_unref(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW));
      g_signal_add_emission_hook(g_signal_lookup("user-message-received", WEBKIT_TYPE_WEB_VIEW), 0,
                                 &aufruf_gesehen, nullptr, nullptr);
      beobachtet = true;
    }
    return antworten(wort == "aufrufe" ? argumentlaengen : befehlslaengen);
  }
  if (wort == "dialoge") {
    json liste = json::array();
    for (GtkWidget* d : dialoge()) {
      gchar* ordner = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(d));
      GtkWindow* ueber = gtk_window_get_transient_for(GTK_WINDOW(d));
      bool zum_fenster = false;
      for (auto& [fenster, view] : webfenster()) zum_fenster = zum_fenster || fenster == ueber;
      liste.push_back({{"titel", gtk_window_get_title(GTK_WINDOW(d))},
                       {"ordner", ordner ? ordner : ""},
                       {"neue_ordner", static_cast<bool>(gtk_file_chooser_get_create_folders(
                                           GTK_FILE_CHOOSER(d)))},
                       {"zum_fenster", zum_fenster},
                       {"modal", static_cast<bool>(gtk_window_get_modal(GTK_WINDOW(d)))}});
      g_free(ordner);
    }
    return antworten(liste);
  }
  if (wort == "waehlen" || wort == "abbrechen") {
    auto offen = dialoge();
    if (offen.empty()) return antworten(json{{"fehler", "kein Dialog"}});
    GtkWidget* d = offen.front();
    if (wort == "abbrechen") {
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
      return antworten(json{{"ok", true}});
    }
    // Select the folder as a user would, by navigating into it, then accept.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), argument.c_str());
    g_object_ref(d);
    g_timeout_add(
        400,
        [](gpointer p) -> gboolean {
          gtk_dialog_response(GTK_DIALOG(p), GTK_RESPONSE_ACCEPT);
          g_object_unref(p);
          return G_SOURCE_REMOVE;
        },
        d);
    return antworten(json{{"ok", true}});
  }
  antworten(json{{"fehler", "unbekannt " + wort}});
}

void zeile_gelesen(GObject*, GAsyncResult* ergebnis, gpointer) {
  gsize laenge = 0;
  char* zeile = g_data_input_stream_read_line_finish_utf8(eingabe, ergebnis, &laenge, nullptr);
  if (!zeile) return;  // the harness went away
  std::string text(zeile, laenge);
  g_free(zeile);
  auto leer = text.find(' ');
  ausfuehren(text.substr(0, leer), leer == std::string::npos ? "" : text.substr(leer + 1));
  g_data_input_stream_read_line_async(eingabe, G_PRIORITY_DEFAULT, nullptr, &zeile_gelesen,
                                      nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  const char* wert = std::getenv("E2E_STEUERUNG");
  if (!wert) return;
  std::string port = wert;
  // Only the program itself is driven; its web engine processes must not load us.
  g_unsetenv("E2E_STEUERUNG");
  g_unsetenv("GTK_MODULES");
  GSocketClient* client = g_socket_client_new();
  verbindung = g_socket_client_connect_to_host(
      client, "127.0.0.1", static_cast<guint16>(std::stoi(port)), nullptr, nullptr);
  g_object_unref(client);
  if (!verbindung) return;
  eingabe = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(verbindung)));
  g_data_input_stream_read_line_async(eingabe, G_PRIORITY_DEFAULT, nullptr, &zeile_gelesen,
                                      nullptr);
}
