// Byte streams. Commands and renderers write to a Writer and read from a
// Reader, so tests can substitute buffers for the standard streams.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"

namespace base {

class Writer {
 public:
  virtual ~Writer() = default;
  // Writes all of data, or fails.
  virtual Error Write(std::string_view data) = 0;
};

class Reader {
 public:
  virtual ~Reader() = default;
  // Reads up to size bytes into buf; 0 means end of input.
  virtual Result<size_t> Read(char* buf, size_t size) = 0;
};

// Reads the reader to its end.
Result<std::string> ReadAll(Reader& r);

// A Writer that collects everything in memory.
class StringWriter final : public Writer {
 public:
  Error Write(std::string_view data) override {
    text_.append(data);
    return Error();
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// A Reader over a text held in memory.
class StringReader final : public Reader {
 public:
  explicit StringReader(std::string text) : text_(std::move(text)) {}
  Result<size_t> Read(char* buf, size_t size) override;

 private:
  std::string text_;
  size_t pos_ = 0;
};

// An operating-system failure: the errno value and its message.
class OSError final : public ErrorValue {
 public:
  explicit OSError(int code);
  // A failure the system describes in its own words, classified as code.
  OSError(int code, std::string message) : code_(code), message_(std::move(message)) {}
  std::string Text() const override { return message_; }
  int Code() const { return code_; }

 private:
  int code_;
  std::string message_;
};

// The operating system's error for errno value err.
Error SystemError(int err);

// "<op> <path>: <reason>" wrapping the OSError of err, as file operations
// report their failures.
Error PathError(std::string_view op, std::string_view path, int err);
Error PathError(std::string_view op, std::string_view path, Error cause);

// Whether the chain holds an OSError with the given errno value.
bool IsOSError(const Error& e, int code);

}  // namespace base
