/*
 * Reports Windows as the path style of the running system.
 */
#include "base/path_style.h"

namespace base {

PathStyle SystemPathStyle() { return PathStyle::Windows; }

}  // namespace base
