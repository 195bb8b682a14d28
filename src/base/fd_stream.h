// Streams over file descriptors: the process's standard streams and the
// files that base/fs.cpp writes. A signal that cancels the command (its
// context) ends a read or write that waits, with the context's error, so
// the command fails the way a cancelled request does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/io.h"

namespace base {

// Unbuffered writes. With a name ("stdout"), a failure reads
// "write <name>: <reason>", so the stream that failed is the one named.
class FdWriter final : public Writer {
 public:
  explicit FdWriter(int fd, std::string name = "", Context ctx = Context())
      : fd_(fd), name_(std::move(name)), ctx_(std::move(ctx)) {}
  Error Write(std::string_view data) override;

 private:
  int fd_;
  std::string name_;
  Context ctx_;
};

// Unbuffered reads. A read waits for input in short slices, looking at the
// context between them, so a cancellation is seen even when its signal came
// just before the read began.
class FdReader final : public Reader {
 public:
  explicit FdReader(int fd, Context ctx = Context()) : fd_(fd), ctx_(std::move(ctx)) {}
  Result<size_t> Read(char* buf, size_t size) override;

 private:
  int fd_;
  Context ctx_;
};

// A file read as its reader asks for it, as FdReader reads. A read failure
// reads "read <path>: <reason>" and is kept, so that the caller can tell it
// from what it made of the data read.
class FileReader final : public Reader {
 public:
  explicit FileReader(std::string path, Context ctx = Context()) : path_(std::move(path)), ctx_(std::move(ctx)) {}
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens the file; failures read "open <path>: <reason>".
  Error Open();
  Result<size_t> Read(char* buf, size_t size) override;
  const Error& ReadError() const { return error_; }

 private:
  std::string path_;
  Context ctx_;
  int fd_ = -1;
  Error error_;
};

}  // namespace base
