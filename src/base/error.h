// Errors as values. An Error is a cheap, shareable handle to an immutable
// error value; wrapping keeps the cause reachable, so callers can classify
// an error (As, Is) however much context was added on the way up.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace base {

class Error;

// The polymorphic part of an error. Typed errors (APIError, NotFoundError,
// ...) derive from it.
class ErrorValue {
 public:
  virtual ~ErrorValue() = default;
  virtual std::string Text() const = 0;
  // The errors this one wraps: none, one, or several for a joined error.
  virtual std::vector<Error> Unwrap() const;
};

class [[nodiscard]] Error {
 public:
  Error() = default;  // no error
  explicit Error(std::shared_ptr<const ErrorValue> value) : value_(std::move(value)) {}

  explicit operator bool() const { return value_ != nullptr; }
  std::string Message() const { return value_ ? value_->Text() : std::string(); }
  const ErrorValue* Value() const { return value_.get(); }

  // The first error of type T in the chain, depth first, or null.
  template <class T>
  const T* As() const {
    if (!value_) return nullptr;
    if (auto* hit = dynamic_cast<const T*>(value_.get())) return hit;
    for (const Error& inner : value_->Unwrap()) {
      if (auto* hit = inner.As<T>()) return hit;
    }
    return nullptr;
  }

  // Whether target (a sentinel such as ErrPlainHTTP) is in the chain, by identity.
  bool Is(const Error& target) const;

 private:
  std::shared_ptr<const ErrorValue> value_;
};

// An error with a fixed message.
Error New(std::string message);

// An error whose message is the given text and which wraps cause, so that
// typed errors in cause stay reachable. The text normally embeds
// cause.Message() (the "%w" of a format).
Error Wrap(Error cause, std::string message);

// Several errors in one; the message joins their messages with line feeds.
// Absent errors are dropped; no error at all gives no error.
Error Join(std::vector<Error> errors);

// A new typed error value.
template <class T, class... Args>
Error Make(Args&&... args) {
  return Error(std::make_shared<const T>(std::forward<Args>(args)...));
}

}  // namespace base
