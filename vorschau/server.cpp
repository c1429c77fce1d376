// The preview server: serves the preview web app on 127.0.0.1:8100, the local preview
// address, with three kinds of download.
#include <libsoup/soup.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "vorschau-server_embedded.h"

namespace {

constexpr guint16 PORT = 8100;
constexpr int LANGSAM_SCHRITTE = 10;  // half a second each
// Ten steps of 65536 bytes make a download of 655360 bytes.
constexpr std::size_t LANGSAM_STUECK = 64 * 1024;

// The body is copied, so inhalt needs to live only until this call returns.
void antworten(SoupServerMessage* nachricht, const char* typ, std::string_view inhalt) {
  soup_server_message_set_status(nachricht, SOUP_STATUS_OK, nullptr);
  soup_server_message_set_response(nachricht, typ, SOUP_MEMORY_COPY, inhalt.data(), inhalt.size());
}

// State of one slow download, allocated in bearbeiten and deleted by langsam_weiter after its last
// chunk.
struct Langsam {
  SoupServerMessage* nachricht;
  int schritt = 0;
};

// Timer callback that sends one chunk per call. Returning G_SOURCE_CONTINUE keeps the 500 ms timer
// running; G_SOURCE_REMOVE ends it, and lauf must not be used afterwards.
gboolean langsam_weiter(gpointer daten) {
  auto* lauf = static_cast<Langsam*>(daten);
  SoupMessageBody* koerper = soup_server_message_get_response_body(lauf->nachricht);
  // Each chunk repeats one letter: step 0 sends 'a', step 9 sends 'j'.
  std::string stueck(LANGSAM_STUECK, static_cast<char>('a' + lauf->schritt));
  soup_message_body_append(koerper, SOUP_MEMORY_COPY, stueck.data(), stueck.size());
  // Counts the chunk just appended, so the tenth call sees 10 and completes the body.
  bool fertig = ++lauf->schritt == LANGSAM_SCHRITTE;
  if (fertig) soup_message_body_complete(koerper);
  // Resumes sending now that there is new data; it must come before the reference is dropped
  // below.
  soup_server_message_unpause(lauf->nachricht);
  if (!fertig) return G_SOURCE_CONTINUE;
  g_object_unref(lauf->nachricht);
  delete lauf;
  return G_SOURCE_REMOVE;
}

void bearbeiten(SoupServer*, SoupServerMessage* nachricht, const char* pfad, GHashTable*,
                gpointer) {
  std::string_view p = pfad;
  SoupMessageHeaders* kopf = soup_server_message_get_response_headers(nachricht);
  // Set before the path is examined, so every answer carries it, the 404 included.
  soup_message_headers_append(kopf, "Cache-Control", "no-store");
  if (p == "/" || p == "/index.html")
    return antworten(nachricht, "text/html; charset=utf-8", vorschau::index_html);
  if (p == "/vorschau.js")
    return antworten(nachricht, "text/javascript; charset=utf-8", vorschau::vorschau_js);
  if (p == "/stil.css") return antworten(nachricht, "text/css; charset=utf-8", vorschau::stil_css);
  if (p == "/download/einfach.txt")
    return antworten(nachricht, "text/plain; charset=utf-8", "Eine einfache Datei.\n");
  if (p == "/download/benannt") {
    // Clients that understand filename* get "Bericht März.csv"; others fall back to the plain
    // ASCII name.
    soup_message_headers_append(
        kopf, "Content-Disposition",
        "attachment; filename=\"Bericht.csv\"; filename*=UTF-8''Bericht%20M%C3%A4rz.csv");
    return antworten(nachricht, "text/csv; charset=utf-8", "Monat;Summe\nMärz;42\n");
  }
  if (p == "/download/langsam.bin") {
    soup_server_message_set_status(nachricht, SOUP_STATUS_OK, nullptr);
    soup_message_headers_set_content_type(kopf, "application/octet-stream", nullptr);
    // Announces the full size up front, so it must equal what langsam_weiter appends in total.
    soup_message_headers_set_content_length(kopf, LANGSAM_SCHRITTE * LANGSAM_STUECK);
    // The extra reference keeps the message alive between timer calls, after this handler has
    // returned.
    auto* lauf = new Langsam{SOUP_SERVER_MESSAGE(g_object_ref(nachricht))};
    // Without the pause, libsoup would send the response as soon as the handler returns, before a
    // chunk exists.
    soup_server_message_pause(nachricht);
    g_timeout_add(500, &langsam_weiter, lauf);
    return;
  }
  soup_server_message_set_status(nachricht, SOUP_STATUS_NOT_FOUND, nullptr);
  // The literal outlives the message, so no copy is needed; 16 is its length in bytes, newline
  // included.
  soup_server_message_set_response(nachricht, "text/plain; charset=utf-8", SOUP_MEMORY_STATIC,
                                   "Nicht gefunden.\n", 16);
}

}  // namespace

int main() {
  SoupServer* server = soup_server_new(nullptr, nullptr);
  // A null path registers the handler for all paths, which is why bearbeiten answers unknown ones
  // itself.
  soup_server_add_handler(server, nullptr, &bearbeiten, nullptr, nullptr);
  GInetAddress* lokal = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* adresse = g_inet_socket_address_new(lokal, PORT);
  GError* fehler = nullptr;
  if (!soup_server_listen(server, adresse, SoupServerListenOptions{}, &fehler)) {
    std::fprintf(stderr, "Vorschau: 127.0.0.1:%u nicht verfügbar: %s\n", PORT, fehler->message);
    return 1;
  }
  g_object_unref(adresse);
  g_object_unref(lokal);
  std::fprintf(stderr, "Vorschau: http://127.0.0.1:%u/\n", PORT);
  // Runs the default main context, which drives both the server and the g_timeout_add timers.
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
