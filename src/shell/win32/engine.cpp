#include "shell/win32/engine.h"

#include <vector>

namespace shell::win32 {

namespace {

// The Evergreen runtime's client id with EdgeUpdate.
constexpr const wchar_t* kClients =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kClientState =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

#if defined(_M_ARM64) || defined(__aarch64__)
constexpr const wchar_t* kArchitecture = L"arm64";
#elif defined(_M_X64) || defined(__x86_64__)
constexpr const wchar_t* kArchitecture = L"x64";
#else
constexpr const wchar_t* kArchitecture = L"x86";
#endif

using CreateInternalFunction = HRESULT(STDAPICALLTYPE*)(
    BOOL checkRunningInstance, int runtimeType, PCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

std::wstring executable_folder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      auto slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// A REG_SZ value through the 32-bit registry view, where EdgeUpdate keeps its keys.
std::wstring registry_text(HKEY root, const wchar_t* key, const wchar_t* value) {
  DWORD bytes = 0;
  DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY;
  if (RegGetValueW(root, key, value, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes < 2)
    return {};
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key, value, flags, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
    return {};
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

bool is_file(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The environment-options object the engine's own entry point wants: it must name a
// compatible version, and the runtime's own always is one.
class Options final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  explicit Options(std::wstring version) : version_(std::move(version)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy(nullptr, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy(nullptr, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy(version_.c_str(), value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return E_NOTIMPL;
  }

 private:
  // Getters hand out a fresh CoTaskMemAlloc copy, or null when unset.
  static HRESULT copy(const wchar_t* text, LPWSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (!text) return S_OK;
    std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*value) return E_OUTOFMEMORY;
    memcpy(*value, text, bytes);
    return S_OK;
  }

  std::wstring version_;
};

}  // namespace

std::optional<Engine> Engine::find() {
  // A loader shipped beside the executable comes first, loaded by its full path so that no
  // other folder of the search order can supply it.
  if (std::wstring folder = executable_folder(); !folder.empty()) {
    std::wstring path = folder + L"\\WebView2Loader.dll";
    if (is_file(path)) {
      if (HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
        auto available = reinterpret_cast<GetAvailableCoreWebView2BrowserVersionStringFunction>(
            reinterpret_cast<void*>(
                GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
        FARPROC create = GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions");
        LPWSTR version = nullptr;
        // The documented check: no version string means no runtime.
        if (create && available && SUCCEEDED(available(nullptr, &version)) && version) {
          Engine engine;
          engine.kind_ = Kind::Loader;
          engine.module_ = module;
          engine.entry_ = create;
          engine.version_ = take_co_string(version);
          return engine;
        }
        CoTaskMemFree(version);
        FreeLibrary(module);
      }
    }
  }

  // Without one, the installed Evergreen runtime: the documented "pv" value says whether it
  // is there and which version; the registered folder and the engine DLL inside it are
  // observed, not documented.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    std::wstring version = registry_text(root, kClients, L"pv");
    if (version.empty() || version == L"0.0.0.0") continue;
    std::wstring folder = registry_text(root, kClientState, L"EBWebView");
    if (folder.empty()) continue;
    std::wstring dll = folder + L"\\EBWebView\\" + kArchitecture + L"\\EmbeddedBrowserWebView.dll";
    if (!is_file(dll)) continue;
    HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) continue;
    FARPROC entry = GetProcAddress(module, "CreateWebViewEnvironmentWithOptionsInternal");
    if (!entry) {
      FreeLibrary(module);
      continue;
    }
    Engine engine;
    engine.kind_ = Kind::Evergreen;
    engine.module_ = module;
    engine.entry_ = entry;
    engine.version_ = version;
    return engine;
  }
  return std::nullopt;
}

HRESULT Engine::create_environment(
    const std::wstring& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const {
  auto* address = reinterpret_cast<void*>(entry_);
  if (kind_ == Kind::Loader) {
    auto create = reinterpret_cast<CreateCoreWebView2EnvironmentWithOptionsFunction>(address);
    return create(nullptr, user_data_folder.c_str(), nullptr, handler);
  }
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  options.Attach(new Options(version_));
  auto create = reinterpret_cast<CreateInternalFunction>(address);
  // 0: the installed Evergreen runtime; TRUE: join an instance already running for the
  // same user-data folder, as the documented loader does.
  return create(TRUE, 0, user_data_folder.c_str(), options.Get(), handler);
}

}  // namespace shell::win32
