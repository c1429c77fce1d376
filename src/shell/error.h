#pragma once

#include <string>

namespace shell {

// What went wrong, for the caller to decide on: the shell words nothing for users, the
// product says what its users are told (and what the process does about it).
enum class ErrorKind {
  NoDisplay,           // no graphical display could be opened
  BridgeMissing,       // the engine-side part of the script bridge is not installed
  RuntimeMissing,      // the web engine's runtime is not installed
  EngineFailed,        // the web engine did not start; `message` holds its code
  ComFailed,           // the system's component model did not start
  WindowClassFailed,   // the system refused the backend's window classes
  LoopWindowFailed,    // the system refused the event loop's own message window
  WindowFailed,        // the system refused to create the window
  NoApplication,       // no application of the system takes the address
  ThreadFailed,        // the system refused a thread
  ApplicationEnded,    // the application has ended
  PositionOutOfRange,  // a menu position past the end
  IncompleteAssembly,  // the builder lacks a backend or an access policy
  Application,         // the application's own failure, passed through the shell
};

// A failure with its kind and a detail in the system's words (or, for an Application
// failure, in the application's).
struct Error {
  ErrorKind kind;
  std::string message;
};

}  // namespace shell
