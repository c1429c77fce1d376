// The one rule for what a page may ask of the engine; the application's table says which
// kinds, the backends only report the request and carry the answer.
#include "shell/app_core.h"
#include "shell/backend.h"

namespace shell {

std::string_view permission_name(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Notifications:
      return "notifications";
    case PermissionKind::ClipboardRead:
      return "clipboard-read";
    case PermissionKind::ClipboardWrite:
      return "clipboard-write";
    case PermissionKind::Camera:
      return "camera";
    case PermissionKind::Microphone:
      return "microphone";
    case PermissionKind::ScreenCapture:
      return "screen-capture";
    case PermissionKind::Geolocation:
      return "geolocation";
    case PermissionKind::Midi:
      return "midi";
    case PermissionKind::StorageAccess:
      return "storage-access";
    case PermissionKind::PointerLock:
      return "pointer-lock";
    case PermissionKind::FullScreen:
      return "full-screen";
    case PermissionKind::MediaKeys:
      return "media-keys";
    case PermissionKind::Other:
      return "other";
  }
  return "other";
}

bool permission_granted(const App& app, PermissionKind kind, const Caller& caller) {
  return permission_granted(app.context().permissions.get(), kind, caller);
}

bool permission_granted(const PermissionCheck* check, PermissionKind kind, const Caller& caller) {
  if (!check) return false;
  // The same page as the command access sees: the top document, or a frame of its origin,
  // which can use the top's powers directly anyway. A foreign frame speaks for nobody.
  auto page = calling_page(caller);
  // An opaque origin (about:blank, data:, the shell's own error page) belongs to no site
  // the table can name, even where it inherits one.
  if (!page || page->origin() == "null") return false;
  return check->permits(kind, caller.window, caller.webview, *page);
}

}  // namespace shell
