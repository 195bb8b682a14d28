#include "client/posix/cert_dir.h"

#include <dirent.h>

#include <string_view>

namespace client {
namespace {

// Eight hex digits, a dot and a number: the name a certificate's subject
// hash gives it (the number tells apart subjects of one hash).
bool isHashedName(std::string_view name) {
  if (name.size() < 10 || name[8] != '.') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool digit = c >= '0' && c <= '9';
    if (i == 8) continue;
    if (i > 8 ? !digit : !(digit || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

bool IsHashedCertDirectory(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    found = isHashedName(entry->d_name);
  }
  closedir(dir);
  return found;
}

TrustPaths ChooseTrust(const std::string& file, const std::string& dir, const std::string& systemDir) {
  TrustPaths out;
  if (!file.empty()) out.file = file;
  if (!dir.empty()) out.dir = dir;
  if (file.empty() && dir.empty() && IsHashedCertDirectory(systemDir)) {
    out.file = "";
    out.dir = systemDir;
  }
  return out;
}

}  // namespace client
