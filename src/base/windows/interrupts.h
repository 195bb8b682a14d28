// The interrupt flag of base/signals.h, for the reads that Windows does not
// cut short when Ctrl+C comes, so that they look at it themselves.
#pragma once

namespace base {

bool InterruptRequested();

}  // namespace base
