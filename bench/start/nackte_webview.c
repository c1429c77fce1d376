/* The yardstick for the start-up benchmark: the bare engine in a window, nothing of the
 * shell. Loads argv[1]; offers the script-message echo that the round-trip measurement
 * compares the shell's bridge against. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static gboolean echo(WebKitUserContentManager* manager, JSCValue* message,
                     WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
}

static void closed(GtkWidget* widget, gpointer data) {
  (void)widget;
  (void)data;
  gtk_main_quit();
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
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
