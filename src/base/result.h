// Result<T>: a value or the Error that prevented it.
#pragma once

#include <optional>
#include <utility>

#include "base/error.h"

namespace base {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return !error_; }
  const Error& error() const { return error_; }

  // Reaching for the value of a failed result is a programming error; it
  // throws rather than reading nothing.
  T& value() & { return value_.value(); }
  const T& value() const& { return value_.value(); }
  T&& value() && { return std::move(value_.value()); }
  T* operator->() { return &value_.value(); }
  const T* operator->() const { return &value_.value(); }
  T& operator*() & { return value_.value(); }
  const T& operator*() const& { return value_.value(); }
  T&& operator*() && { return std::move(value_.value()); }

 private:
  std::optional<T> value_;
  Error error_;
};

// Moves a result's value into out, or gives its error, for work that
// fills the parts of a view:
//   [&] { return base::Store(C.Comments(ctx, ...), comments); }
template <class T, class U>
Error Store(Result<T> r, U& out) {
  if (!r.ok()) return r.error();
  out = std::move(*r);
  return Error();
}

}  // namespace base
