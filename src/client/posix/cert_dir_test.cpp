#include "client/posix/cert_dir.h"

#include <gtest/gtest.h>

#include "base/fs_testing.h"

namespace client {
namespace {

TEST(CertDir, OnlyHashedNamesMakeAHashedDirectory) {
  struct Case {
    std::string name;  // the one file in the directory; "" for none
    bool hashed;
  };
  const std::vector<Case> cases = {
      {"", false},
      {"ca-certificates.crt", false},
      {"5ad8a5d6.0", true},
      {"5ad8a5d6.12", true},
      {"5AD8A5D6.0", false},  // the hash is spelled in lower case
      {"5ad8a5d6.r0", false},  // a revocation list
      {"5ad8a5d.0", false},
      {"5ad8a5d6.", false},
  };
  for (const Case& c : cases) {
    const std::string dir = base::testing::TempDir();
    if (!c.name.empty()) base::testing::WriteTextFile(dir + "/" + c.name, "");
    EXPECT_EQ(IsHashedCertDirectory(dir), c.hashed) << c.name;
  }
  EXPECT_FALSE(IsHashedCertDirectory("/nonexistent/ruvelo-certs"));
}

TEST(CertDir, TheSystemDirectoryAloneOnlyWhenNothingIsGiven) {
  const std::string hashed = base::testing::TempDir();
  base::testing::WriteTextFile(hashed + "/5ad8a5d6.0", "");
  const std::string plain = base::testing::TempDir();

  const TrustPaths system = ChooseTrust("", "", hashed);
  EXPECT_EQ(system.file, "");  // no bundle read
  EXPECT_EQ(system.dir, hashed);

  const TrustPaths defaults = ChooseTrust("", "", plain);
  EXPECT_FALSE(defaults.file);
  EXPECT_FALSE(defaults.dir);

  // What the environment names is used as given, with libcurl's default
  // for the other, as before.
  const TrustPaths file = ChooseTrust("/tmp/ca.pem", "", hashed);
  EXPECT_EQ(file.file, "/tmp/ca.pem");
  EXPECT_FALSE(file.dir);
  const TrustPaths dir = ChooseTrust("", "/opt/certs", hashed);
  EXPECT_FALSE(dir.file);
  EXPECT_EQ(dir.dir, "/opt/certs");
}

}  // namespace
}  // namespace client
