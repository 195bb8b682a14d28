#include "cli/update/archive.h"

#include <gtest/gtest.h>

#include "cli/update/limits.h"
#include "cli/update/testarchive.h"

namespace update {
namespace {

TEST(ArchiveName, ZipForWindowsTarGzElsewhere) {
  EXPECT_EQ(ArchiveName("v1.2.3", "linux", "amd64"), "ruvelo_v1.2.3_linux_amd64.tar.gz");
  EXPECT_EQ(ArchiveName("v1.3.0-rc.1", "darwin", "arm64"), "ruvelo_v1.3.0-rc.1_darwin_arm64.tar.gz");
  EXPECT_EQ(ArchiveName("v1.2.3", "windows", "amd64"), "ruvelo_v1.2.3_windows_amd64.zip");
  EXPECT_EQ(executableName("windows"), "ruvelo.exe");
  EXPECT_EQ(executableName("linux"), "ruvelo");
}

TEST(Extract, FindsTheExecutableInAnyDirectoryOfAZip) {
  const std::string zip = makeArchive(true, {
                                                {"README.md", "read me"},
                                                {"ruvelo.exe/", "", AE_IFDIR},
                                                {"dist/ruvelo.exe.sig", "sig"},
                                                {"dist/bin/ruvelo.exe", "MZ new build"},
                                                {"ruvelo.exe", "second copy"},
                                            });
  const auto got = Extract("r.zip", zip, "ruvelo.exe");
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_EQ(*got, "MZ new build");
}

TEST(Extract, TakesOnlyARegularFileFromATarGz) {
  const std::string tgz = makeArchive(false, {
                                                 {"ruvelo", "", AE_IFDIR},
                                                 {"a/ruvelo", "", AE_IFLNK, "", "/etc/passwd"},
                                                 {"b/ruvelo", "", AE_IFIFO},
                                                 {"c/other", "not it"},
                                                 {"c/ruvelo", "", AE_IFREG, "c/other"},
                                                 {"ruvelo_v1/ruvelo", std::string("\x7f" "ELF\0\1", 6)},
                                             });
  const auto got = Extract("r.tar.gz", tgz, "ruvelo");
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_EQ(*got, std::string("\x7f" "ELF\0\1", 6));
}

TEST(Extract, ReportsMissingExecutablesAndBadArchives) {
  const std::string tgz = makeArchive(false, {{"ruvelo.exe", "x"}, {"ruvelo/", "", AE_IFDIR}});
  const std::string zip = makeArchive(true, {{"ruvelo", "x"}});
  const struct {
    std::string name, data, message;
  } cases[] = {
      {"r.tar.gz", tgz, "r.tar.gz does not contain ruvelo"},
      {"r.zip", zip, "r.zip does not contain ruvelo.exe"},
      {"r.tar.gz", makeArchive(false, {}), "r.tar.gz does not contain ruvelo"},
      {"r.tar", tgz, "r.tar: unknown archive format"},
      {"r.tgz", tgz, "r.tgz: unknown archive format"},
      {"r.zip", "definitely not a zip", "r.zip: "},
      {"r.zip", tgz, "r.zip: "},
      {"r.tar.gz", "definitely not gzip", "r.tar.gz: "},
      {"r.tar.gz", zip, "r.tar.gz: "},
      {"r.tar.gz", tgz.substr(0, tgz.size() / 2), "r.tar.gz: "},
      {"r.zip", zip.substr(0, zip.size() - 10), "r.zip: "},
  };
  for (const auto& c : cases) {
    const auto got = Extract(c.name, c.data, c.name.ends_with(".zip") ? "ruvelo.exe" : "ruvelo");
    ASSERT_FALSE(got.ok()) << c.name << " " << c.message;
    EXPECT_TRUE(got.error().Message().starts_with(c.message)) << got.error().Message();
  }
}

TEST(Extract, RefusesAPlainTarNamedTarGz) {
  std::string tar;
  {
    struct archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    auto append = [](struct archive*, void* sink, const void* buf, size_t n) -> la_ssize_t {
      static_cast<std::string*>(sink)->append(static_cast<const char*>(buf), n);
      return static_cast<la_ssize_t>(n);
    };
    archive_write_open(a, &tar, nullptr, append, nullptr);
    archive_write_close(a);
    archive_write_free(a);
  }
  const auto got = Extract("r.tar.gz", tar, "ruvelo");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(), "r.tar.gz: not gzip-compressed data");
}

TEST(Extract, LimitsTheExecutableSize) {
  for (const bool zip : {false, true}) {
    const char* name = zip ? "r.zip" : "r.tar.gz";
    const std::string atLimit = makeArchive(zip, {{"bin/ruvelo", std::string(1000, 'x')}});
    const auto fits = extract(name, atLimit, "ruvelo", 1000);
    ASSERT_TRUE(fits.ok()) << fits.error().Message();
    EXPECT_EQ(fits->size(), 1000u);

    const std::string over = makeArchive(zip, {{"bin/ruvelo", std::string(1001, 'x')}});
    const auto got = extract(name, over, "ruvelo", 1000);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().Message(), std::string(name) + ": bin/ruvelo: larger than 1000 bytes");
  }
}

}  // namespace
}  // namespace update
