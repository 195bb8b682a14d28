// Removing a file from a signal handler (or a console control handler):
// with no allocation and no lock, so that it works whatever the
// interrupted thread holds.
#pragma once

namespace base {

// Removes the file at path, a UTF-8 path; failures are ignored.
void RemoveFileSignalSafe(const char* path);

}  // namespace base
