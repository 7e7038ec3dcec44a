#pragma once
// Errors that cross the border between C++ and the scripts.
#include <stdexcept>
#include <string>

namespace Engine::Lua {

enum class ErrorKind {
  Runtime,  // a script raised an error (or a bound call failed inside a script)
  Syntax,   // a chunk did not compile
  Memory,   // the allocator refused; no traceback is taken, since taking one would allocate
  Handler,  // the error handler itself failed (for example a __tostring that raises)
  Contract, // the script does not fulfil what C++ expects of it (missing function, wrong type)
};

// A script error raised into C++. what() is the script's message alone; the traceback of
// the point where it was raised is kept beside it so that a caller can show both.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(ErrorKind kind, std::string message, std::string traceback = {})
      : std::runtime_error(message), kind_(kind), traceback_(std::move(traceback)) {}

  ErrorKind kind() const { return kind_; }
  const std::string& traceback() const { return traceback_; }
  // Message and traceback as one text, for logs and the terminal.
  std::string Describe() const {
    return traceback_.empty() ? std::string(what()) : std::string(what()) + "\n" + traceback_;
  }

 private:
  ErrorKind kind_;
  std::string traceback_;
};

// Using an environment (or a handle into one) after it was disposed.
struct DisposedError : std::logic_error {
  DisposedError() : std::logic_error("the Lua environment was disposed") {}
};

}  // namespace Engine::Lua
