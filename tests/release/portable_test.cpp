// What makes the released executables portable: they need of the system
// only the C library's own objects, none of its symbols newer than glibc
// 2.34, and they run in a root that holds nothing else (plus libcurl and
// what libcurl needs, for the commands that make requests). Checked on the
// portable builds (RUVELO_PORTABLE) only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "base/fs.h"
#include "buildinfo/buildinfo.h"
#include "cli/update/archive.h"
#include "cli/update/testdir.h"
#include "support/cli.h"
#include "support/mock_service.h"

namespace {

using namespace testing_support;

const std::filesystem::path kPortableTree = RUVELO_RELEASE_TREE;
const std::string kPortableVersion = "v99.0.0";

bool portableBuild() { return RUVELO_PORTABLE_BUILD; }

// The archive's executable, written to path.
void extractExecutable(const std::filesystem::path& path) {
  const std::string archive = update::ArchiveName(kPortableVersion, buildinfo::OS(), buildinfo::Arch());
  const base::Result<std::string> exe =
      update::Extract(archive, *base::ReadFile(kPortableTree / kPortableVersion / archive), "ruvelo");
  ASSERT_TRUE(exe.ok()) << exe.error().Message();
  std::filesystem::create_directories(path.parent_path());
  ASSERT_FALSE(base::WriteFileAtomic(path, *exe, 0755, ".copy-"));
}

// The words of readelf's lines that carry marker, each the text between
// open and close after the marker.
std::vector<std::string> readelfFields(const std::vector<std::string>& args, const std::string& marker,
                                       const std::string& open, const std::string& close) {
  const Outcome o = runTool("readelf", args);
  EXPECT_EQ(o.code, 0) << o.err;
  std::vector<std::string> fields;
  size_t at = 0;
  while ((at = o.out.find(marker, at)) != std::string::npos) {
    const size_t from = o.out.find(open, at);
    const size_t to = from == std::string::npos ? from : o.out.find(close, from + open.size());
    if (to == std::string::npos) break;
    fields.push_back(o.out.substr(from + open.size(), to - from - open.size()));
    at = to;
  }
  return fields;
}

std::vector<std::string> neededLibraries(const std::string& file) {
  return readelfFields({"-d", "-W", file}, "(NEEDED)", "[", "]");
}

std::string interpreter(const std::string& file) {
  const std::vector<std::string> found =
      readelfFields({"-l", "-W", file}, "Requesting program interpreter", ": ", "]");
  return found.empty() ? "" : found[0];
}

TEST(PortableRelease, NeedsOnlyTheCLibraryUpToGlibc234) {
  if (!portableBuild()) GTEST_SKIP() << "this build is not the portable one (RUVELO_PORTABLE=OFF)";
  update::TestDir dir;
  const std::string exe = dir / "ruvelo";
  extractExecutable(exe);

  const std::set<std::string> cLibrary = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2",
                                          "ld-linux-aarch64.so.1"};
  const std::vector<std::string> needed = neededLibraries(exe);
  EXPECT_FALSE(needed.empty());
  for (const std::string& lib : needed) EXPECT_TRUE(cLibrary.contains(lib)) << lib;

  // Symbol versions read "name@GLIBC_2.17 (3)".
  const std::vector<std::string> versions = readelfFields({"--dyn-syms", "-W", exe}, "@GLIBC_", "@GLIBC_", " ");
  EXPECT_FALSE(versions.empty());
  for (const std::string& v : versions) {
    int minor = 0;
    const bool numbered = std::sscanf(v.c_str(), "2.%d", &minor) == 1;
    EXPECT_TRUE(numbered && minor <= 34) << "GLIBC_" << v;
  }
}

// A root directory for chroot with the executable at /ruvelo, its loader
// and the C library, and the libraries named, each with what it needs,
// copied from this system to where the loader looks for them.
class portableRoot {
 public:
  portableRoot(const std::filesystem::path& root, const std::vector<std::string>& libraries) : root_(root) {
    extractExecutable(root_ / "ruvelo");
    std::filesystem::create_directories(root_ / "config");
    copy(interpreter(root_ / "ruvelo"));
    for (const std::string& lib : neededLibraries(root_ / "ruvelo")) addLibrary(lib);
    for (const std::string& lib : libraries) addLibrary(lib);
  }

  Outcome run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) const {
    args.insert(args.begin(), {root_.string(), "/ruvelo"});
    env.merge(std::map<std::string, std::string>{
        {"PATH", "/"}, {"HOME", "/"}, {"RUVELO_CONFIG_DIR", "/config"}, {"RUVELO_NO_UPDATE_CHECK", "1"}});
    return testing_support::run({.program = "/usr/sbin/chroot", .args = args, .env = env});
  }

 private:
  std::filesystem::path root_;
  std::set<std::string> added_;

  void addLibrary(const std::string& soname) {
    if (!added_.insert(soname).second) return;
    const std::string triplet = buildinfo::Arch() == "arm64" ? "aarch64-linux-gnu" : "x86_64-linux-gnu";
    for (const std::string dir : {"/lib/" + triplet, "/usr/lib/" + triplet}) {
      if (std::filesystem::exists(dir + "/" + soname)) {
        copy(dir + "/" + soname);
        for (const std::string& lib : neededLibraries(dir + "/" + soname)) addLibrary(lib);
        return;
      }
    }
    ADD_FAILURE() << "no " << soname << " on this system";
  }

  void copy(const std::string& path) {
    ASSERT_FALSE(path.empty());
    const std::filesystem::path to = root_ / std::filesystem::path(path).relative_path();
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(path, to, std::filesystem::copy_options::overwrite_existing);
  }
};

TEST(PortableRelease, RunsWithOnlyTheCLibraryAndLibcurl) {
  if (!portableBuild()) GTEST_SKIP() << "this build is not the portable one (RUVELO_PORTABLE=OFF)";
  if (::geteuid() != 0) GTEST_SKIP() << "chroot needs root";
  update::TestDir dir;

  // Commands that make no request need no libcurl; one that does says
  // what is missing.
  const portableRoot bare(dir / "bare", {});
  Outcome o = bare.run({"help"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(o.out.starts_with("ruvelo")) << o.out;
  MockService mock;
  const std::map<std::string, std::string> signedIn = {
      {"RUVELO_SERVER", mock.url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
  o = bare.run({"req", "list"}, signedIn);
  EXPECT_NE(o.code, 0);
  EXPECT_NE(o.err.find(": cannot load libcurl: libcurl.so.4: "), std::string::npos) << o.err;

  const portableRoot withCurl(dir / "curl", {"libcurl.so.4"});
  o = withCurl.run({"version"}, signedIn);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(o.out.starts_with("Client:  " + kPortableVersion)) << o.out;
  o = withCurl.run({"req", "list"}, signedIn);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(o.out.starts_with("ID ")) << o.out;
}

}  // namespace
