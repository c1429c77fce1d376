// Small COM helpers of the Win32 backend: the IUnknown of our COM objects, handler
// objects made from functions, strings the engine hands over. Text between UTF-8 and
// UTF-16 is platform/text.h's.
#pragma once

#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text.h"
#include "shell/win32/webview2.h"

namespace shell::win32 {

using Microsoft::WRL::ComPtr;

// Takes over a string the engine allocated with CoTaskMemAlloc.
std::wstring take_co_string(LPWSTR text);

// The IUnknown of a COM object of ours with one interface: it lives until the last
// reference goes.
template <class Interface>
class ComObject : public Interface {
 public:
  virtual ~ComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(Interface)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// A COM object of one handler interface (a single Invoke) that calls a function. The
// engine holds references to it.
template <class Interface, class Signature = decltype(&Interface::Invoke)>
class Handler;

template <class Interface, class... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public ComObject<Interface> {
 public:
  explicit Handler(std::function<HRESULT(Args...)> function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // A handler may unregister itself; it must outlive its own call.
    ComPtr<Interface> keep(this);
    return function_ ? function_(args...) : S_OK;
  }

 private:
  std::function<HRESULT(Args...)> function_;
};

template <class Interface, class Function>
ComPtr<Interface> make_handler(Function function) {
  ComPtr<Interface> handler;
  handler.Attach(new Handler<Interface>(std::move(function)));
  return handler;
}

}  // namespace shell::win32
