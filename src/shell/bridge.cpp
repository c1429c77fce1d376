// The script bridge's rules: who a call comes from, how it is decided and how it is
// answered. Backends only report what their engine says and carry the answer.
#include <atomic>
#include <nlohmann/json.hpp>

#include "shell/app_core.h"
#include "shell/backend.h"
#include "shell/protocol.h"

namespace shell {

namespace {

// A tuple origin equal to the other's; an opaque origin equals none.
bool same_tuple_origin(const url::Url& a, const url::Url& b) {
  std::string origin = a.origin();
  return origin != "null" && origin == b.origin();
}

// Only what JSON requires is escaped, so that a text's answer stays near its size (an é
// written \u00e9 would triple it); a byte that is not UTF-8 is U+FFFD.
std::string json_string(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The shell's responder. The first answer counts; one that is not JSON, and a call whose
// responder is dropped unanswered, get the refusal text, the only answer besides the
// command's own that a page ever sees. The answer is sent on the event-loop thread, and the
// backend's sender is destroyed there too. A pending call holds the application weakly,
// as a window does: a responder kept past the end must not keep the application alive,
// and an answer after the end is dropped with the sender, uncalled, since the backend it
// would reach has gone.
class BridgeResponder final : public Responder {
 public:
  BridgeResponder(const App& app, std::string command, ReplySender send)
      : app_(app.weak_core()), command_(std::move(command)), send_(std::move(send)) {}
  ~BridgeResponder() override { deliver(refusal()); }

  void resolve(std::string json) override {
    auto value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded()) return deliver(refusal());
    deliver({true, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  }
  void reject(std::string message) override { deliver({false, json_string(message)}); }

 private:
  Reply refusal() const { return {false, json_string(protocol::refusal_text(command_))}; }

  void deliver(Reply reply) {
    if (answered_.exchange(true)) return;
    ReplySender send = std::move(send_);
    auto core = app_.lock();
    if (!core) return;
    App app(std::move(core));
    if (app.on_loop_thread()) {
      send(std::move(reply));
      return;
    }
    app.post([send = std::move(send), reply = std::move(reply)]() mutable {
      send(std::move(reply));
      send = nullptr;
    });
  }

  std::weak_ptr<detail::AppCore> app_;
  std::string command_;
  ReplySender send_;
  std::atomic<bool> answered_{false};
};

}  // namespace

std::optional<url::Url> calling_page(const Caller& caller) {
  // A sandboxed document (a CSP `sandbox` answer, a frame's sandbox attribute) has an
  // opaque origin, whatever its address: it is not the admitted site's, even at its address.
  if (caller.document_origin.empty() || caller.document_origin == "null") return std::nullopt;
  auto address = url::parse(caller.document_address);
  if (!address) return std::nullopt;
  if (caller.top_frame) return *std::move(address);
  // A frame of another origin than its top document's speaks for nobody the policy knows,
  // even when its own address is one it lists.
  bool same;
  if (caller.same_origin_as_top) {
    same = *caller.same_origin_as_top;
  } else {
    auto top = url::parse(caller.top_address);
    same = top && same_tuple_origin(*address, *top);
  }
  if (!same) return std::nullopt;
  return *std::move(address);
}

std::string origin_of_address(std::string_view address) {
  auto parsed = url::parse(address);
  return parsed ? parsed->origin() : std::string();
}

bool sent_by_present_document(std::string_view source, std::string_view present) {
  if (present.empty() || source == present) return true;
  auto from = url::parse(source);
  auto now = url::parse(present);
  return from && now && same_tuple_origin(*from, *now);
}

void receive_call(App& app, const Caller& caller, std::string_view command_literal,
                  std::string_view arguments, ReplySender send) {
  // Cut where its JSON escaping reaches the arguments' limit (which also keeps it within
  // the limit in bytes): the refusal that quotes it stays near a megabyte whatever it holds.
  std::string command(protocol::escaped_prefix(protocol::command_from_wire(command_literal),
                                               protocol::MAX_ARGUMENT_BYTES));
  auto responder = std::make_shared<BridgeResponder>(app, command, std::move(send));
  dispatch_call(app, caller,
                Invocation{std::move(command), std::string(protocol::arguments_to_carry(arguments)),
                           std::move(responder)});
}

void dispatch_call(App& app, const Caller& caller, Invocation invocation) {
  auto& core = app.core();
  invocation.document_unloading = caller.document_unloading;
  if (auto refusal = core.context.access->refuse(invocation.command, caller.window, caller.webview,
                                                 calling_page(caller))) {
    invocation.responder->reject(std::move(*refusal));
    return;
  }
  if (!core.command_handler || !core.command_handler(app, invocation)) {
    invocation.responder->reject("Command " + invocation.command + " not found");
  }
}

}  // namespace shell
