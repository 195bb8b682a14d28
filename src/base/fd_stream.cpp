// The parts of base/fd_stream.h that every system shares.
#include "base/fd_stream.h"

namespace base {

Result<size_t> FileReader::Read(char* buf, size_t size) {
  Result<size_t> n = FdReader(fd_, ctx_).Read(buf, size);
  if (!n.ok()) error_ = Wrap(n.error(), "read " + path_ + ": " + n.error().Message());
  return n;
}

}  // namespace base
