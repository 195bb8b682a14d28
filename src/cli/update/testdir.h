// A fresh temporary directory for one test, removed with everything in it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace update {

// The names in a directory, sorted.
inline std::vector<std::string> dirNames(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  // The iterator's order is unspecified and it does not enter subdirectories, so the names are
  // sorted for tests to compare with a fixed list.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class TestDir {
 public:
  TestDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = std::filesystem::temp_directory_path() / ("ruvelo-test-" + std::to_string(random()));
      // False means the directory already existed, so another number is tried and no other test's
      // directory is taken over; other failures throw.
      if (std::filesystem::create_directory(path_)) return;
    }
    std::abort();
  }
  ~TestDir() {
    // The overload that takes an error code keeps a failed removal from throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time.
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace update
