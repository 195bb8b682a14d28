// Where encoded JSON text goes: appended to a string, or only counted, so
// that a large text can be measured first and written into room of its
// final size instead of a string that doubles as it grows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace json::detail {

class TextSink {
 public:
  // Appends to out; null: counts only.
  explicit TextSink(std::string* out) : out_(out) {}

  void add(char c) {
    if (out_ != nullptr) {
      out_->push_back(c);
    } else {
      ++counted_;
    }
  }
  void add(std::string_view text) {
    if (out_ != nullptr) {
      out_->append(text);
    } else {
      counted_ += text.size();
    }
  }
  size_t counted() const { return counted_; }

 private:
  std::string* out_;
  size_t counted_ = 0;
};

// AppendString's text into a sink.
void AddString(TextSink& out, std::string_view text);

}  // namespace json::detail
