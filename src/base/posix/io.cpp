#include "base/io.h"

#include <unistd.h>

#include <cerrno>

namespace base {

Error FdWriter::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return Error();
}

Result<size_t> FdReader::Read(char* buf, size_t size) {
  while (true) {
    const ssize_t n = ::read(fd_, buf, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return SystemError(errno);
  }
}

}  // namespace base
