// The bridge's half in the engine's web processes. It gives every frame its transport
// function, bound in native code to that frame, and sends each call to the view in the UI
// process together with the frame's origin, read by this code and never by page script.
#include <webkit2/webkit-web-extension.h>

#include <string>

#include "shell_gtk_web_extension_embedded.h"

namespace {

// Where this extension reads origins: a world of its own, whose window the page's
// scripts cannot reach, so an overridden `origin` property changes nothing here.
WebKitScriptWorld* reading_world = nullptr;

struct FrameOrigin {
  std::string origin;  // "null" when opaque; empty when there is none to read
  bool same_as_top = false;
};

// The frame's origin as the engine holds it (opaque for a sandboxed frame, a data: or a
// srcdoc document of a sandbox) and whether it is the top document's.
FrameOrigin frame_origin(WebKitFrame* frame) {
  FrameOrigin result;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, reading_world);
  if (!context) return result;
  std::string source(shell::gtk::scripts::herkunft_js);
  JSCValue* value = jsc_context_evaluate(context, source.c_str(), -1);
  if (value && jsc_value_is_array(value)) {
    JSCValue* origin = jsc_value_object_get_property_at_index(value, 0);
    JSCValue* same = jsc_value_object_get_property_at_index(value, 1);
    if (jsc_value_is_string(origin)) {
      char* text = jsc_value_to_string(origin);
      result.origin = text ? text : "";
      g_free(text);
    }
    result.same_as_top = jsc_value_is_boolean(same) && jsc_value_to_boolean(same);
    g_object_unref(origin);
    g_object_unref(same);
  }
  if (value) g_object_unref(value);
  g_object_unref(context);
  return result;
}

// What a frame's transport function is bound to. Weak references: the function may
// outlive its frame or page, and then a call is refused instead of reaching a stranger.
// The origin is read once, when the frame's document gets its window; the function then
// speaks only while that document is still the frame's: a frame of one origin can keep a
// function of a sibling of its own origin and send that sibling to the top document's
// origin, and the kept function must not speak for the new document.
struct Binding {
  GWeakRef page;
  GWeakRef frame;
  FrameOrigin made_for;
};

void free_binding(gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  g_weak_ref_clear(&binding->page);
  g_weak_ref_clear(&binding->frame);
  delete binding;
}

struct PendingCall {
  JSCValue* resolve;
  JSCValue* reject;
};

void settle(JSCValue* callback, const char* text) {
  JSCValue* result = jsc_value_function_call(callback, G_TYPE_STRING, text, G_TYPE_NONE);
  if (result) g_object_unref(result);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  const char* name = reply ? webkit_user_message_get_name(reply) : nullptr;
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (name && parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
    const char* text = nullptr;
    g_variant_get(parameters, "(&s)", &text);
    settle(std::string_view(name) == "antwort" ? call->resolve : call->reject, text);
  } else {
    settle(call->reject, error ? error->message : "Command did not answer");
  }
  g_clear_error(&error);
  if (reply) g_object_unref(reply);
  g_object_unref(call->resolve);
  g_object_unref(call->reject);
  delete call;
}

void send_call(const char* command, const char* arguments, JSCValue* resolve, JSCValue* reject,
               gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&binding->page));
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&binding->frame));
  if (!page || !frame || !command || !resolve || !reject) {
    if (reject) settle(reject, "not a bridge call");
    if (page) g_object_unref(page);
    if (frame) g_object_unref(frame);
    return;
  }
  // The function runs in the realm it was made in; it is the frame's current document only
  // when that realm is the frame's present one (the engine keeps one context per realm).
  JSCContext* present = webkit_frame_get_js_context(frame);
  bool current = present && present == jsc_context_get_current();
  if (present) g_object_unref(present);
  const FrameOrigin& origin = binding->made_for;
  gboolean same_origin =
      current && !origin.origin.empty() && origin.origin != "null" && origin.same_as_top;
  GVariant* parameters = g_variant_new("(sssb)", command, arguments ? arguments : "",
                                       origin.origin.c_str(), same_origin);
  WebKitUserMessage* message = webkit_user_message_new("apphuelle-aufruf", parameters);
  auto* call = new PendingCall{JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject))};
  webkit_web_page_send_message_to_view(page, message, nullptr, &on_reply, call);
  g_object_unref(page);
  g_object_unref(frame);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return;
  auto* binding = new Binding;
  g_weak_ref_init(&binding->page, page);
  g_weak_ref_init(&binding->frame, frame);
  binding->made_for = frame_origin(frame);
  JSCValue* native = jsc_value_new_function(context, nullptr, G_CALLBACK(&send_call), binding,
                                            &free_binding, G_TYPE_NONE, 4, G_TYPE_STRING,
                                            G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  std::string source(shell::gtk::scripts::transport_js);
  JSCValue* install = jsc_context_evaluate(context, source.c_str(), -1);
  if (install && jsc_value_is_function(install)) {
    JSCValue* result = jsc_value_function_call(install, JSC_TYPE_VALUE, native, G_TYPE_NONE);
    if (result) g_object_unref(result);
  }
  if (install) g_object_unref(install);
  g_object_unref(native);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  reading_world = webkit_script_world_new();
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(&on_window_object_cleared), nullptr);
}
