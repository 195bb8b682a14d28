/*
 * Provides the values behind Error handles: plain text, text with one cause, and a list of errors.
 * Unwrap exposes the causes, which makes a tree that Is searches depth first. The values are built
 * as const objects, so handles can share them.
 */
#include "base/error.h"

namespace base {
namespace {

class textError final : public ErrorValue {
 public:
  explicit textError(std::string message) : message_(std::move(message)) {}
  std::string Text() const override { return message_; }

 private:
  std::string message_;
};

// The message is kept as given; the text of the cause is not added, so the caller must include it.
class wrappedError final : public ErrorValue {
 public:
  wrappedError(Error cause, std::string message) : cause_(std::move(cause)), message_(std::move(message)) {}
  std::string Text() const override { return message_; }
  std::vector<Error> Unwrap() const override { return {cause_}; }

 private:
  Error cause_;
  std::string message_;
};

class joinedError final : public ErrorValue {
 public:
  explicit joinedError(std::vector<Error> errors) : errors_(std::move(errors)) {}
  std::string Text() const override {
    std::string out;
    for (const Error& e : errors_) {
      // This looks at the text so far, not the position, so leading errors with empty messages add
      // no line feed.
      if (!out.empty()) out += '\n';
      out += e.Message();
    }
    return out;
  }
  std::vector<Error> Unwrap() const override { return errors_; }

 private:
  std::vector<Error> errors_;
};

}  // namespace

std::vector<Error> ErrorValue::Unwrap() const { return {}; }

bool Error::Is(const Error& target) const {
  // An absent error matches nothing, not even another absent error.
  if (!value_ || !target.value_) return false;
  if (value_ == target.value_) return true;
  for (const Error& inner : value_->Unwrap()) {
    if (inner.Is(target)) return true;
  }
  return false;
}

Error New(std::string message) { return Make<textError>(std::move(message)); }

Error Wrap(Error cause, std::string message) { return Make<wrappedError>(std::move(cause), std::move(message)); }

Error Join(std::vector<Error> errors) {
  std::vector<Error> present;
  for (Error& e : errors) {
    if (e) present.push_back(std::move(e));
  }
  if (present.empty()) return Error();
  // A single remaining error is wrapped too: its message stays the same, and As and Is reach it
  // through Unwrap.
  return Make<joinedError>(std::move(present));
}

}  // namespace base
