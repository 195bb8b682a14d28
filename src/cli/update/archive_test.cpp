/*
 * Builds small zip and tar archives in memory with makeArchive and checks which bytes Extract
 * returns or which error it gives. Most cases use the built-in size limit; the size test calls
 * extract, so that about a thousand bytes are enough to cross the limit. Errors are compared by
 * their text, because the archive's name at its front tells the user which download failed.
 */
#include "cli/update/archive.h"

#include <gtest/gtest.h>

#include "cli/update/limits.h"
#include "cli/update/testarchive.h"

namespace update {
namespace {

// The suffix depends on the system alone, and the version goes in unchanged, with its leading "v"
// and any pre-release part such as "-rc.1".
TEST(ArchiveName, ZipForWindowsTarGzElsewhere) {
  EXPECT_EQ(ArchiveName("v1.2.3", "linux", "amd64"), "ruvelo_v1.2.3_linux_amd64.tar.gz");
  EXPECT_EQ(ArchiveName("v1.3.0-rc.1", "darwin", "arm64"), "ruvelo_v1.3.0-rc.1_darwin_arm64.tar.gz");
  EXPECT_EQ(ArchiveName("v1.2.3", "windows", "amd64"), "ruvelo_v1.2.3_windows_amd64.zip");
  EXPECT_EQ(executableName("windows"), "ruvelo.exe");
  EXPECT_EQ(executableName("linux"), "ruvelo");
}

// The order of the entries matters: Extract returns at the first match, so "second copy" is never
// reached. The trailing slash of the directory entry is ignored when names are compared, so only
// its file type rules it out.
TEST(Extract, FindsTheExecutableInAnyDirectoryOfAZip) {
  const std::vector<testEntry> entries = {
      {"README.md", "read me"},
      {"ruvelo.exe/", "", AE_IFDIR},            // a directory of the same name
      {"dist/ruvelo.exe.sig", "sig"},           // a longer name
      {"dist/bin/ruvelo.exe", "MZ new build"},  // the first match
      {"ruvelo.exe", "second copy"},            // a later match
  };
  const auto got = Extract("r.zip", makeArchive(archiveFormat::zip, entries), "ruvelo.exe");
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_EQ(*got, "MZ new build");
}

// Each entry before the last fails a different part of the match. The hard link is stored with the
// regular file type, so the file type check alone would let it through with no bytes of its own.
TEST(Extract, TakesOnlyARegularFileFromATarGz) {
  // The zero byte is added as a char, since a string built from a literal would end at it. It
  // shows that the executable comes back whole and is not cut like C text.
  const std::string binary = std::string("\177ELF") + '\0' + '\1';
  const std::vector<testEntry> entries = {
      {"ruvelo", "", AE_IFDIR},                       // a directory
      {"a/ruvelo", "", AE_IFLNK, "", "/etc/passwd"},  // a symbolic link
      {"b/ruvelo", "", AE_IFIFO},                     // a named pipe
      {"c/other", "not it"},                          // a hard link's target
      {"c/ruvelo", "", AE_IFREG, "c/other"},          // a hard link
      {"ruvelo_v1/ruvelo", binary},                   // the executable
  };
  const auto got = Extract("r.tar.gz", makeArchive(archiveFormat::tarGz, entries), "ruvelo");
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_EQ(*got, binary);
}

// Rows whose message ends in ": " give only the start, as the rest is libarchive's wording. The
// colon still matters: a missing executable reads "r.zip does not contain", so such a row cannot
// pass for a damaged archive.
TEST(Extract, ReportsMissingExecutablesAndBadArchives) {
  const std::string tgz = makeArchive(archiveFormat::tarGz, {{"ruvelo.exe", "x"}, {"ruvelo/", "", AE_IFDIR}});
  const std::string zip = makeArchive(archiveFormat::zip, {{"ruvelo", "x"}});
  const struct {
    std::string name, data, message;
  } cases[] = {
      {"r.tar.gz", tgz, "r.tar.gz does not contain ruvelo"},
      {"r.zip", zip, "r.zip does not contain ruvelo.exe"},
      {"r.tar.gz", makeArchive(archiveFormat::tarGz, {}), "r.tar.gz does not contain ruvelo"},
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

// The bad path comes before a good "ruvelo", so taking the good one would mean the bad one had
// been skipped. One ".." element is enough to refuse a path, even in "ruvelo/..", which would end
// up inside the directory.
TEST(Extract, RefusesPathsThatLeaveTheArchivesDirectory) {
  for (const char* path : {"../ruvelo", "/usr/bin/ruvelo", "bin/../../ruvelo", "ruvelo/.."}) {
    for (const bool zip : {false, true}) {
      const std::string data = makeArchive(zip ? archiveFormat::zip : archiveFormat::tarGz,
                                           {{"README", "x"}, {path, "evil"}, {"ruvelo", "good"}});
      const char* name = zip ? "r.zip" : "r.tar.gz";
      const auto got = Extract(name, data, "ruvelo");
      ASSERT_FALSE(got.ok()) << path;
      EXPECT_EQ(got.error().Message(), std::string(name) + ": \"" + path + "\" leaves the archive's directory");
    }
  }
  // Dots inside a name are only a name.
  const auto fine = Extract("r.tar.gz", makeArchive(archiveFormat::tarGz, {{"..ruvelo../ruvelo", "good"}}), "ruvelo");
  ASSERT_TRUE(fine.ok()) << fine.error().Message();
}

// libarchive can read this tar without a gzip layer, so the refusal comes from the filter check
// made after opening.
TEST(Extract, RefusesAPlainTarNamedTarGz) {
  const std::string tar = makeArchive(archiveFormat::tar, {{"ruvelo", "x"}});
  const auto got = Extract("r.tar.gz", tar, "ruvelo");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(), "r.tar.gz: not gzip-compressed data");
}

// The limit is inclusive: 1000 bytes pass a limit of 1000, and 1001 fail. The message is the same
// whether the declared size or the reading itself finds the excess, as both use tooLarge.
TEST(Extract, LimitsTheExecutableSize) {
  for (const bool zip : {false, true}) {
    const char* name = zip ? "r.zip" : "r.tar.gz";
    const std::string atLimit =
        makeArchive(zip ? archiveFormat::zip : archiveFormat::tarGz, {{"bin/ruvelo", std::string(1000, 'x')}});
    const auto fits = extract(name, atLimit, "ruvelo", 1000);
    ASSERT_TRUE(fits.ok()) << fits.error().Message();
    EXPECT_EQ(fits->size(), 1000u);

    const std::string over =
        makeArchive(zip ? archiveFormat::zip : archiveFormat::tarGz, {{"bin/ruvelo", std::string(1001, 'x')}});
    const auto got = extract(name, over, "ruvelo", 1000);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().Message(), std::string(name) + ": bin/ruvelo: larger than 1000 bytes");
  }
}

}  // namespace
}  // namespace update
