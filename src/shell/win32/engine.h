// Finding the WebView2 engine and creating its environment. Engine-facing only: nothing
// here knows the neutral shell.
#pragma once

#include <optional>
#include <string>

#include "shell/win32/com.h"

namespace shell::win32 {

class Engine {
 public:
  enum class Kind {
    Loader,     // WebView2Loader.dll beside the executable, through its documented export
    Evergreen,  // the installed runtime's own engine DLL, found through the registry
  };

  // The loader beside the executable when there is one, else the installed Evergreen
  // runtime; nullopt when neither is there (the runtime is missing).
  static std::optional<Engine> find();

  Kind kind() const { return kind_; }
  // The runtime's version as the registry or the loader gives it.
  const std::wstring& version() const { return version_; }
  // Starts creating an environment; the result arrives in handler on this thread.
  HRESULT create_environment(
      const std::wstring& user_data_folder,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;

 private:
  Kind kind_ = Kind::Loader;
  HMODULE module_ = nullptr;  // kept loaded for the whole run: creation completes later
  FARPROC entry_ = nullptr;
  std::wstring version_;
};

}  // namespace shell::win32
