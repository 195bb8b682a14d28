#include "base/process_start.h"

#include "base/windows/win32.h"

#include <shellapi.h>

namespace base {

// CommandLineToArgvW splits as the C runtime does, so the arguments are
// the ones main would see, in full Unicode.
std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return args;
}

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const std::wstring key = Widen(name);
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(key.c_str(), value.data(), size));
  return Narrow(value);
}

}  // namespace base
