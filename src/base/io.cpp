#include "base/io.h"

#include <cerrno>
#include <cstring>

namespace base {

Result<std::string> ReadAll(Reader& r) {
  std::string out;
  char buf[64 * 1024];
  while (true) {
    Result<size_t> n = r.Read(buf, sizeof buf);
    if (!n.ok()) return n.error();
    if (*n == 0) return out;
    out.append(buf, *n);
  }
}

Result<size_t> StringReader::Read(char* buf, size_t size) {
  // At the end of the text n becomes 0, which callers take as the end of the input.
  const size_t n = std::min(size, text_.size() - pos_);
  std::memcpy(buf, text_.data() + pos_, n);
  pos_ += n;
  return n;
}

OSError::OSError(int code) : code_(code), message_(std::strerror(code)) {
  // Lower-case, as command-line tools print these ("no such file or directory").
  if (message_.size() > 1 && message_[0] >= 'A' && message_[0] <= 'Z' && !(message_[1] >= 'A' && message_[1] <= 'Z')) {
    // Two leading capitals suggest an abbreviation, so such a message is left as it is.
    message_[0] = static_cast<char>(message_[0] - 'A' + 'a');
  }
}

Error SystemError(int err) { return Make<OSError>(err); }

Error PathError(std::string_view op, std::string_view path, int err) { return PathError(op, path, SystemError(err)); }

Error PathError(std::string_view op, std::string_view path, Error cause) {
  std::string text;
  text.append(op).append(" ").append(path).append(": ").append(cause.Message());
  return Wrap(std::move(cause), std::move(text));
}

bool IsOSError(const Error& e, int code) {
  const OSError* os = e.As<OSError>();
  // Only the first OSError in depth-first order is compared, so a join of several is judged by its
  // first.
  return os != nullptr && os->Code() == code;
}

}  // namespace base
