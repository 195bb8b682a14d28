// What scripts/release makes of a Windows build: the ctest fixture
// windows_release_tree runs it on the build of the ruvelo.exe under test as
// v99.0.0, for a release site no test reaches, signed with a key it made
// then. The tree holds a .zip of ruvelo.exe and its man page as text, listed
// in the signed checksum list, and a copy of ruvelo.exe updates itself from
// it under Wine: the old executable stays as ruvelo.exe.old, which the next
// update removes.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/fs.h"
#include "base/text.h"
#include "cli/update/archive.h"
#include "cli/update/signature.h"
#include "cli/update/testdir.h"
#include "cli/update/testsite.h"
#include "cli/update/zip.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/release_stamp.h"

namespace {

using namespace testing_support;

const std::string kVersion = "v99.0.0";
const std::string kArchive = "ruvelo_v99.0.0_windows_amd64.zip";
const std::filesystem::path kTree = RUVELO_WINDOWS_RELEASE_TREE;
const std::filesystem::path kKeys = RUVELO_RELEASE_KEYS_DIR;
const std::filesystem::path kSource = RUVELO_SOURCE_DIR;

std::string publicKey() {
  std::string out;
  for (const std::string& line : base::Split(*base::ReadFile(kKeys / "windows.pub"), "\n")) {
    if (!line.empty() && !line.starts_with("-----")) out += line;
  }
  return out;
}

class WindowsRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kTree / kVersion))
        << "run through ctest, whose windows_release_tree fixture makes " << kTree;
  }
  // The client's version that `ruvelo version` reports.
  std::string versionOf(const std::string& exe) const {
    Ruvelo r;
    r.program = exe;
    r.env = {{"RUVELO_CONFIG_DIR", dir / "config"}};
    const Outcome o = r({"version", "-o", "json"});
    EXPECT_EQ(o.code, 0) << o.err;
    const auto view = json::Parse(o.out);
    return view.ok() ? (*view)["client"]["version"].get<std::string>() : "<" + o.out + ">";
  }

  update::TestDir dir;
};

TEST_F(WindowsRelease, ASignedZipOfTheExecutableAndItsManPage) {
  EXPECT_EQ(update::dirNames(kTree / kVersion),
            (std::vector<std::string>{"SHA256SUMS", "SHA256SUMS.sig", "release.json", kArchive}));
  const Outcome sums = runTool("sha256sum", {"--check", "SHA256SUMS"}, kTree / kVersion);
  EXPECT_EQ(sums.code, 0) << sums.err;
  EXPECT_EQ(sums.out, kArchive + ": OK\n");
  const std::string list = *base::ReadFile(kTree / kVersion / "SHA256SUMS");
  const base::Result<update::Signature> sig = update::ParseSignature(*base::ReadFile(kTree / kVersion / "SHA256SUMS.sig"));
  ASSERT_TRUE(sig.ok()) << sig.error().Message();
  EXPECT_TRUE(update::SignerOf({*update::ParsePublicKey(publicKey())}, list, *sig).has_value());

  const std::string zip = *base::ReadFile(kTree / kVersion / kArchive);
  const base::Result<std::vector<update::zip::Entry>> entries = update::zip::Entries(zip);
  ASSERT_TRUE(entries.ok()) << entries.error().Message();
  std::vector<std::string> names;
  for (const auto& e : *entries) names.push_back(e.name);
  const std::string top = "ruvelo_v99.0.0_windows_amd64/";
  EXPECT_EQ(names, (std::vector<std::string>{top + "LICENSE", top + "README.md", top + "ruvelo.exe", top + "ruvelo.txt"}));
  for (const auto& e : *entries) {
    const base::Result<std::string> bytes = update::zip::Read(zip, e, 200 << 20);
    ASSERT_TRUE(bytes.ok()) << bytes.error().Message();
    if (e.name.ends_with("ruvelo.exe")) {
      EXPECT_TRUE(bytes->starts_with("MZ"));
    }
    if (e.name.ends_with("LICENSE")) {
      EXPECT_EQ(*bytes, *base::ReadFile(kSource / "LICENSE"));
    }
    if (e.name.ends_with("ruvelo.txt")) {
      // Plain text: no formatting requests, no overstrikes, no escapes.
      EXPECT_TRUE(bytes->starts_with("RUVELO(1)")) << bytes->substr(0, 200);
      EXPECT_NE(bytes->find("\nNAME\n"), std::string::npos);
      EXPECT_EQ(bytes->find_first_of(std::string("\b\x1b\r", 3)), std::string::npos);
      EXPECT_EQ(bytes->find("\n.TH"), std::string::npos);
    }
  }
}

TEST_F(WindowsRelease, UpdatesUnderWineLeavingTheOldOneForTheNextUpdateToRemove) {
  update::TestSite site;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTree)) {
    if (entry.is_regular_file()) {
      site.put("/" + std::filesystem::relative(entry.path(), kTree).string(), *base::ReadFile(entry.path()));
    }
  }
  const std::string exe = dir / "ruvelo.exe";
  stampedCopy(exe, {.keys = {publicKey()}});
  const std::string original = *base::ReadFile(exe);
  const std::string current = versionOf(exe);
  Ruvelo r;
  r.program = exe;
  r.env = {{"RUVELO_RELEASES_URL", site.url()}, {"RUVELO_CONFIG_DIR", dir / "config"}};

  // A development build installs only a version it is given.
  const Outcome first = r({"update", kVersion});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(first.out.starts_with("Previous:   " + current + "\nInstalled:  " + kVersion + "\n")) << first.out;
  EXPECT_EQ(update::dirNames(dir.path()), (std::vector<std::string>{"config", "ruvelo.exe", "ruvelo.exe.old"}));
  EXPECT_EQ(*base::ReadFile(exe + ".old"), original);
  EXPECT_EQ(versionOf(exe), kVersion);
  const std::string installed = *base::ReadFile(exe);

  // The next update removes that .old, and keeps the one it replaces.
  const Outcome second = r({"update", "--force"});
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(update::dirNames(dir.path()), (std::vector<std::string>{"config", "ruvelo.exe", "ruvelo.exe.old"}));
  EXPECT_EQ(*base::ReadFile(exe + ".old"), installed) << "the original executable is gone";
  EXPECT_EQ(versionOf(exe), kVersion);
}

}  // namespace
