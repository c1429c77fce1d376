// The bridge's half in the engine's web processes. It gives every frame its transport
// function, bound in native code to that frame, and sends each call to the view in the UI
// process together with what the engine says of the frame, read by this code and never by
// page script. It also runs the shell's hardening script in every frame.
#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>

#include "shell/protocol.h"
#include "shell_gtk_web_extension_embedded.h"
#include "unicode/codec.h"

namespace {

using shell::protocol::command_from_wire;
using shell::protocol::refusal_text;

// Where this extension reads origins: a world of its own, whose window the page's
// scripts cannot reach, so an overridden `origin` property changes nothing here.
WebKitScriptWorld* reading_world = nullptr;

// The frame's document's origin as the engine holds it, and whether it is the top
// document's (herkunft.js).
struct Origin {
  std::string serialized;  // empty when the engine said nothing
  bool same_as_top = false;
};

Origin read_origin(WebKitFrame* frame) {
  Origin origin;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, reading_world);
  if (!context) return origin;
  std::string source(shell::gtk::scripts::herkunft_js);
  JSCValue* value = jsc_context_evaluate(context, source.c_str(), -1);
  if (value && jsc_value_is_array(value)) {
    JSCValue* serialized = jsc_value_object_get_property_at_index(value, 0);
    JSCValue* same = jsc_value_object_get_property_at_index(value, 1);
    if (jsc_value_is_string(serialized)) {
      gchar* text = jsc_value_to_string(serialized);
      origin.serialized = text ? text : "";
      g_free(text);
    }
    origin.same_as_top = jsc_value_is_boolean(same) && jsc_value_to_boolean(same);
    g_object_unref(serialized);
    g_object_unref(same);
  }
  jsc_context_clear_exception(context);
  if (value) g_object_unref(value);
  g_object_unref(context);
  return origin;
}

// The address of the frame's current document: its URL as the engine holds it, read in the
// reading world, where no page script can redefine `document` or its getters. Not the
// frame's URI, which names the document that is replacing it while the frame navigates.
std::string document_address(WebKitFrame* frame) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, reading_world);
  if (!context) return {};
  JSCValue* value = jsc_context_evaluate(context, "document.URL", -1);
  std::string address;
  if (value && jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    address = text ? text : "";
    g_free(text);
  }
  jsc_context_clear_exception(context);
  if (value) g_object_unref(value);
  g_object_unref(context);
  return address;
}

// Whether a frame is still in its page: a frame removed from it keeps its realm until the
// task ends, and a function kept from it must not speak for a document that is gone.
// A removed frame's window has no parent (self.parent is null); the top frame is never
// removed.
bool attached(WebKitFrame* frame) {
  if (webkit_frame_is_main_frame(frame)) return true;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, reading_world);
  if (!context) return false;
  JSCValue* value = jsc_context_evaluate(context, "self.parent !== null", -1);
  bool in_page = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  jsc_context_clear_exception(context);
  if (value) g_object_unref(value);
  g_object_unref(context);
  return in_page;
}

// What a frame's transport function is bound to. Weak references: the function may
// outlive its frame or page, and then a call is refused instead of reaching a stranger.
// Whether the origin is the top's is read once, when the frame's document gets its window;
// the function then speaks only while that document is still the frame's: a frame of one
// origin can keep a function of a sibling of its own origin and send that sibling to the
// top document's origin, and the kept function must not speak for the new document.
struct Binding {
  GWeakRef page;
  GWeakRef frame;
  Origin origin;
  // The document's address as last read, and whether it is being unloaded (abschied.js).
  std::string address;
  std::shared_ptr<bool> unloading = std::make_shared<bool>(false);
};

void free_binding(gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  g_weak_ref_clear(&binding->page);
  g_weak_ref_clear(&binding->frame);
  delete binding;
}

struct PendingCall {
  std::string command;  // as the page sent it, for the refusal when no answer comes
  JSCValue* resolve;
  JSCValue* reject;
};

void settle(JSCValue* callback, JSCValue* value) {
  JSCValue* result = jsc_value_function_call(callback, JSC_TYPE_VALUE, value, G_TYPE_NONE);
  if (result) g_object_unref(result);
}

// Rejects with the refusal text: the only answer the page gets when the shell has none.
void refuse(JSCValue* reject, std::string_view command_literal) {
  std::string text = refusal_text(command_from_wire(command_literal));
  GBytes* bytes = g_bytes_new(text.data(), text.size());  // a NUL of the name is kept
  JSCValue* value = jsc_value_new_string_from_bytes(jsc_value_get_context(reject), bytes);
  g_bytes_unref(bytes);
  settle(reject, value);
  g_object_unref(value);
}

// The shell's reply is "resolve" or "reject" with a JSON text: the answer's value, or
// the rejection text as a JSON string.
void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  const char* name = reply ? webkit_user_message_get_name(reply) : nullptr;
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  JSCValue* value = nullptr;
  bool resolved = false;
  if (name && parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
    const char* json = nullptr;
    g_variant_get(parameters, "(&s)", &json);
    JSCContext* context = jsc_value_get_context(call->resolve);
    value = jsc_value_new_from_json(context, json);
    jsc_context_clear_exception(context);
    resolved = std::string_view(name) == "resolve";
  }
  if (value)
    settle(resolved ? call->resolve : call->reject, value);
  else
    refuse(call->reject, call->command);
  if (value) g_object_unref(value);
  if (reply) g_object_unref(reply);
  g_object_unref(call->resolve);
  g_object_unref(call->reject);
  delete call;
}

// GVariant strings must be UTF-8; a page that calls the transport past our script may hand
// it anything. Repaired by the tree's one decoder, so that the shell sees what it would
// have made of the same bytes itself.
std::string valid_utf8(const char* text) {
  if (!text) return {};
  return unicode::to_scalar_value_string(text);
}

// The calling document's address. The frame's URI names it, unless the frame is navigating
// (then it names the document that is to replace the caller) or the document has moved
// within itself (history.pushState, a fragment) since the address was last read; only then
// is the address read from the document itself, which costs a script run.
std::string present_address(Binding& binding, WebKitFrame* frame) {
  const char* uri = webkit_frame_get_uri(frame);
  if (uri && !binding.address.empty() && binding.address == uri) return binding.address;
  binding.address = document_address(frame);
  return binding.address;
}

void send_call(const char* command, const char* arguments, JSCValue* resolve, JSCValue* reject,
               gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  if (!reject) return;
  // Cut here, in the page's process, like the arguments: the refusal names the cut name.
  std::string command_literal = shell::protocol::command_literal_to_carry(valid_utf8(command));
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&binding->page));
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&binding->frame));
  if (!page || !frame || !resolve) {
    refuse(reject, command_literal);
    if (page) g_object_unref(page);
    if (frame) g_object_unref(frame);
    return;
  }
  // The function runs in the realm it was made in; it is the frame's current document only
  // when that realm is the frame's present one (the engine keeps one context per realm).
  // Otherwise nothing can be said of the caller's document, and the call has no address.
  // While the frame navigates, its current document is still the caller's until the next
  // one takes its place (timers, beforeunload, pagehide), so the address is that document's.
  JSCContext* present = webkit_frame_get_js_context(frame);
  bool current = present && present == jsc_context_get_current() && attached(frame);
  if (present) g_object_unref(present);
  std::string address = current ? present_address(*binding, frame) : std::string();
  // Measured before anything is copied: a long text is dropped here, in the page's process.
  std::string carried(shell::protocol::arguments_to_carry(arguments ? arguments : ""));
  if (!carried.empty()) carried = valid_utf8(carried.c_str());
  GVariant* parameters = g_variant_new(
      "(ssssbbb)", command_literal.c_str(), carried.c_str(), address.c_str(),
      current ? binding->origin.serialized.c_str() : "", webkit_frame_is_main_frame(frame),
      current && binding->origin.same_as_top, *binding->unloading);
  WebKitUserMessage* message = webkit_user_message_new("bridge-call", parameters);
  auto* call = new PendingCall{std::move(command_literal), JSC_VALUE(g_object_ref(resolve)),
                               JSC_VALUE(g_object_ref(reject))};
  webkit_web_page_send_message_to_view(page, message, nullptr, &on_reply, call);
  g_object_unref(page);
  g_object_unref(frame);
}

void run_script(JSCContext* context, std::string_view script) {
  std::string source(script);
  JSCValue* result = jsc_context_evaluate(context, source.c_str(), -1);
  if (result) g_object_unref(result);
}

// A user activation in one of the page's frames, reported to the view: the shell numbers
// the activations by these reports. Sent ahead of anything the page's handlers of that
// press ask of the view, on the same channel.
void report_activation(gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
  if (!page) return;
  webkit_web_page_send_message_to_view(page, webkit_user_message_new("user-activation", nullptr),
                                       nullptr, nullptr, nullptr);
  g_object_unref(page);
}

void watch_activations(WebKitWebPage* page, WebKitFrame* frame) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, reading_world);
  if (!context) return;
  auto* weak_page = new GWeakRef;
  g_weak_ref_init(weak_page, page);
  JSCValue* report = jsc_value_new_function(
      context, nullptr, G_CALLBACK(&report_activation), weak_page,
      [](gpointer data) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        delete static_cast<GWeakRef*>(data);
      },
      G_TYPE_NONE, 0);
  std::string source(shell::gtk::scripts::aktivierung_js);
  JSCValue* install = jsc_context_evaluate(context, source.c_str(), -1);
  if (install && jsc_value_is_function(install)) {
    JSCValue* result = jsc_value_function_call(install, JSC_TYPE_VALUE, report, G_TYPE_NONE);
    if (result) g_object_unref(result);
  }
  if (install) g_object_unref(install);
  g_object_unref(report);
  g_object_unref(context);
}

void mark_unloading(gboolean unloading, gpointer data) {
  **static_cast<std::shared_ptr<bool>*>(data) = unloading;
}

void watch_unloading(WebKitFrame* frame, const std::shared_ptr<bool>& unloading) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, reading_world);
  if (!context) return;
  JSCValue* mark = jsc_value_new_function(
      context, nullptr, G_CALLBACK(&mark_unloading), new std::shared_ptr<bool>(unloading),
      [](gpointer data) { delete static_cast<std::shared_ptr<bool>*>(data); }, G_TYPE_NONE, 1,
      G_TYPE_BOOLEAN);
  std::string source(shell::gtk::scripts::abschied_js);
  JSCValue* install = jsc_context_evaluate(context, source.c_str(), -1);
  if (install && jsc_value_is_function(install)) {
    JSCValue* result = jsc_value_function_call(install, JSC_TYPE_VALUE, mark, G_TYPE_NONE);
    if (result) g_object_unref(result);
  }
  if (install) g_object_unref(install);
  g_object_unref(mark);
  g_object_unref(context);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return;
  run_script(context, shell::gtk::scripts::haertung_js);
  watch_activations(page, frame);
  auto* binding = new Binding;
  g_weak_ref_init(&binding->page, page);
  g_weak_ref_init(&binding->frame, frame);
  binding->origin = read_origin(frame);
  binding->address = document_address(frame);
  watch_unloading(frame, binding->unloading);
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
