#include "base/path_style.h"

namespace base {

PathStyle SystemPathStyle() { return PathStyle::Posix; }

}  // namespace base
