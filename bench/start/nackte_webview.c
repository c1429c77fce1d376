/* The yardstick for the start-up benchmark: the bare engine in a window, nothing of the
 * shell. Loads argv[1]; offers the script-message echo that the round-trip measurement
 * compares the shell's bridge against, and an echo on a custom URI scheme reached by
 * fetch, the transport the shell's bridge uses, to tell its cost from the shell's own. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static gboolean echo(WebKitUserContentManager* manager, JSCValue* message,
                     WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
}

/* Reads the posted body and answers "{}", as the shell's scheme handler reads its call and
 * answers with a small JSON object. */
static void schema_echo(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body) {
    char puffer[4096];
    gsize gelesen = 0;
    g_input_stream_read_all(body, puffer, sizeof puffer, &gelesen, NULL, NULL);
    g_object_unref(body);
  }
  static const char antwort[] = "{}";
  GInputStream* stream = g_memory_input_stream_new_from_data(antwort, sizeof antwort - 1, NULL);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof antwort - 1);
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

static void closed(GtkWidget* widget, gpointer data) {
  (void)widget;
  (void)data;
  gtk_main_quit();
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "nacktecho", schema_echo, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "nacktecho");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "nacktecho");
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-with-reply-received::echo", G_CALLBACK(echo), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "echo", NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(closed), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
