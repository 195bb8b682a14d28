/*
 * Tests the zip reader, mostly through extract and once through Entries alone. makeZip builds an
 * archive in memory; a test either asks it for odd entries or overwrites header fields at
 * positions that endRecord, centralHeader and localHeader find in the archive itself. extracted
 * turns an outcome into one string, bytes or error text, so that a table row can state what it
 * expects and the wording shows which check answered.
 */
#include "cli/update/zip.h"

#include <gtest/gtest.h>

#include "cli/update/archive.h"
#include "cli/update/testzip.h"

namespace update {
namespace {

const std::string kExe = "MZ\x90" + std::string(3000, 'x') + "end";

// Works from the highest byte down: the bytes 34 12 give 0x12, then 0x1234. Without the cast a
// byte such as 0x90 could be sign-extended and fill the upper bits with ones. At most four bytes
// fit the result.
uint32_t readLE(const std::string& zip, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(zip[at + i]);
  return v;
}
// Overwrites without moving anything, so positions found earlier stay right. Nothing else is
// adjusted: a value that stands in two headers takes two calls.
void writeLE(std::string& zip, size_t at, uint64_t v, int bytes) {
  std::string field;
  putLE(field, v, bytes);
  zip.replace(at, bytes, field);
}

// Where the records of an archive made by makeZip without a comment are.
size_t endRecord(const std::string& zip) { return zip.size() - 22; }
// Follows the directory offset in the end record, then steps over i headers of 46 bytes plus name:
// past README that is 52. Extra fields and entry comments are not counted, so the archive must
// have none, and i must be below the entry count.
size_t centralHeader(const std::string& zip, int i) {
  size_t at = readLE(zip, endRecord(zip) + 16, 4);
  for (; i > 0; --i) at += 46 + readLE(zip, at + 28, 2);
  return at;
}
size_t localHeader(const std::string& zip, int i) { return readLE(zip, centralHeader(zip, i) + 42, 4); }

// Extract's answer: the executable's bytes, or the error after "r.zip: ".
std::string extracted(const std::string& zip, size_t limit = 1 << 20) {
  const base::Result<std::string> got = extract("r.zip", zip, "ruvelo.exe", limit);
  if (got.ok()) return *got;
  const std::string message = got.error().Message();
  // Cuts the 7 characters of the prefix. A message without it, such as the one for an executable
  // that is not there, gets another mark, so the tests pin that difference too.
  return message.starts_with("r.zip: ") ? "error: " + message.substr(7) : "error? " + message;
}

TEST(Zip, TakesTheFirstRegularFileOfTheExecutablesName) {
  // The false signature in the comment starts 34 bytes before the end, room enough for an end
  // record, but its comment length would be read from two x, 0x7878 or 30840, far past the end. In
  // the fourth row the copy under dist/bin comes before the one at the top: order decides, not
  // depth.
  const struct {
    const char* what;
    std::vector<zipEntry> entries;
    std::string comment;
  } cases[] = {
      {"deflated", {{.name = "ruvelo.exe", .data = kExe}}, ""},
      {"stored", {{.name = "ruvelo.exe", .data = kExe, .method = 0}}, ""},
      {"with a comment that holds an end record's signature",
       {{.name = "ruvelo.exe", .data = kExe}},
       std::string("PK\x05\x06", 4) + std::string(30, 'x')},
      {"after a directory, a link, a pipe and a longer name of the same name",
       {{.name = "ruvelo.exe/", .unixMode = 040755},
        {.name = "a/ruvelo.exe", .data = "C:\\Windows\\notepad.exe", .unixMode = 0120777},
        {.name = "b/ruvelo.exe", .unixMode = 010644},
        {.name = "ruvelo.exe.sig", .data = "sig"},
        {.name = "dist/bin/ruvelo.exe", .data = kExe},
        {.name = "ruvelo.exe", .data = "second copy"}},
       ""},
      {"under a directory named with backslashes", {{.name = "dist\\ruvelo.exe", .data = kExe}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(extracted(makeZip(c.entries, c.comment)), kExe) << c.what;

  const auto empty = extract("r.zip", makeZip({{.name = "ruvelo.exe", .data = ""}}), "ruvelo.exe", 10);
  ASSERT_TRUE(empty.ok()) << empty.error().Message();
  EXPECT_EQ(*empty, "");
  EXPECT_EQ(extracted(makeZip({{.name = "ruvelo", .data = kExe}})), "error? r.zip does not contain ruvelo.exe");
  EXPECT_EQ(extracted(makeZip({})), "error? r.zip does not contain ruvelo.exe");
}

// The name bin/../../x goes one level down and two up, so it leaves only at its second step back.
// Backslashes and drive letters count whatever system the test runs on, and either of the flag
// bits 0 and 6 marks an entry as encrypted.
TEST(Zip, RefusesTheWholeArchiveForOneBadEntry) {
  // The executable comes first, so none of these fails for want of it.
  const struct {
    zipEntry bad;
    std::string message;
  } cases[] = {
      {{.name = "../ruvelo.exe"}, "\"../ruvelo.exe\" leaves the archive's directory"},
      {{.name = "/usr/bin/ruvelo.exe"}, "\"/usr/bin/ruvelo.exe\" leaves the archive's directory"},
      {{.name = "bin/../../x"}, "\"bin/../../x\" leaves the archive's directory"},
      {{.name = "..\\ruvelo.exe"}, "\"..\\\\ruvelo.exe\" leaves the archive's directory"},
      {{.name = "a\\..\\..\\x"}, "\"a\\\\..\\\\..\\\\x\" leaves the archive's directory"},
      {{.name = "\\Windows\\ruvelo.exe"}, "\"\\\\Windows\\\\ruvelo.exe\" leaves the archive's directory"},
      {{.name = "C:\\ruvelo.exe"}, "\"C:\\\\ruvelo.exe\" leaves the archive's directory"},
      {{.name = "c:ruvelo.exe"}, "\"c:ruvelo.exe\" leaves the archive's directory"},
      {{.name = "\\\\host\\share\\x"}, "\"\\\\\\\\host\\\\share\\\\x\" leaves the archive's directory"},
      {{.name = "README", .data = "x", .flags = 1}, "README: encrypted entries are not supported"},
      {{.name = "README", .data = "x", .flags = 1 << 6}, "README: encrypted entries are not supported"},
      {{.name = "README", .data = "x", .method = 12}, "README: compression method 12 is not supported"},
  };
  for (const auto& c : cases) {
    // The entry asked for is sound, so getting kExe here would mean that the reader stopped at the
    // first match and left the rest unchecked.
    EXPECT_EQ(extracted(makeZip({{.name = "ruvelo.exe", .data = kExe}, c.bad})), "error: " + c.message)
        << c.bad.name;
  }
  // Dots and colons inside a name are only a name.
  EXPECT_EQ(extracted(makeZip({{.name = "..a../b:c/ruvelo.exe", .data = kExe}})), kExe);
}

TEST(Zip, RefusesRecordsThatDisagreeOrPointOutside) {
  const std::string good = makeZip({{.name = "README", .data = "read me"}, {.name = "ruvelo.exe", .data = kExe}});
  ASSERT_EQ(extracted(good), kExe);
  const size_t end = endRecord(good), second = centralHeader(good, 1), local = localHeader(good, 1);
  // The directory's offset plus its size must come to the end record's position. One more on the
  // offset or one less on the size breaks that sum by one, so both rows expect the same error.
  const struct {
    const char* what;
    size_t at;
    uint64_t value;
    int bytes;
    std::string message;
  } cases[] = {
      {"on disk 1", end + 4, 1, 2, "archives spread over several disks are not supported"},
      {"directory on disk 1", end + 6, 1, 2, "archives spread over several disks are not supported"},
      {"fewer entries on this disk", end + 8, 1, 2, "archives spread over several disks are not supported"},
      {"an entry on disk 1", second + 34, 1, 2, "archives spread over several disks are not supported"},
      {"zip64 entry count", end + 10, 0xffff, 2, "zip64 archives are not supported"},
      {"zip64 directory offset", end + 16, 0xffffffff, 4, "zip64 archives are not supported"},
      {"zip64 entry size", second + 24, 0xffffffff, 4, "zip64 archives are not supported"},
      {"zip64 local offset", second + 42, 0xffffffff, 4, "zip64 archives are not supported"},
      {"the comment runs past the end", end + 20, 1, 2, "not a zip archive"},
      {"directory offset off by one", end + 16, readLE(good, end + 16, 4) + 1, 4,
       "damaged zip archive: the central directory is not where its end says"},
      {"directory size off by one", end + 12, readLE(good, end + 12, 4) - 1, 4,
       "damaged zip archive: the central directory is not where its end says"},
      {"a name that runs past the directory", second + 28, 0xfff0, 2,
       "damaged zip archive: an entry of the central directory runs past its end"},
      {"a local header beyond the files", second + 42, end, 4,
       "damaged zip archive: ruvelo.exe: no local header where the central directory says"},
      {"a local header at the wrong place", second + 42, local + 1, 4,
       "damaged zip archive: ruvelo.exe: no local header where the central directory says"},
      {"a local header of another name", local + 30, 'R', 1,
       "damaged zip archive: ruvelo.exe: the local header differs from the central directory"},
      {"a local header of another size", local + 22, kExe.size() + 1, 4,
       "damaged zip archive: ruvelo.exe: the local header differs from the central directory"},
      {"a local header of another method", local + 8, 0, 2,
       "damaged zip archive: ruvelo.exe: the local header differs from the central directory"},
      {"a local name that runs past the files", local + 26, 0xffff, 2,
       "damaged zip archive: ruvelo.exe: the local header differs from the central directory"},
      {"a local extra field that runs past the files", local + 28, 0xffff, 2,
       "damaged zip archive: ruvelo.exe: its data runs past the archive's files"},
      {"a stored entry whose sizes differ", second + 10, 0, 2,
       "damaged zip archive: ruvelo.exe: stored, but its two sizes differ"},
  };
  for (const auto& c : cases) {
    std::string zip = good;
    writeLE(zip, c.at, c.value, c.bytes);
    EXPECT_EQ(extracted(zip), "error: " + c.message) << c.what;
  }

  // Counts that disagree with the directory's size.
  std::string more = good, fewer = good;
  // The archive holds two entries. Both counts change together, since a count for this disk that
  // differs from the total is already refused as an archive on several disks. With 1 the directory
  // has an entry left over, with 3 it runs out.
  writeLE(more, end + 8, 1, 2);
  writeLE(more, end + 10, 1, 2);
  writeLE(fewer, end + 8, 3, 2);
  writeLE(fewer, end + 10, 3, 2);
  EXPECT_EQ(extracted(more), "error: damaged zip archive: the central directory holds more entries than its end says");
  EXPECT_EQ(extracted(fewer), "error: damaged zip archive: the central directory holds fewer entries than its end says");

  // A zip64 end record's locator before the end record.
  std::string locator(20, '\0');
  writeLE(locator, 0, 0x07064b50, 4);
  std::string zip64 = good.substr(0, end) + locator + good.substr(end);
  // The locator's 20 bytes now lie between the directory and the end record, so the directory's
  // size grows by 20 to keep offset plus size at the end record. Otherwise its misplacement could
  // be reported instead.
  writeLE(zip64, zip64.size() - 22 + 12, readLE(good, end + 12, 4) + 20, 4);
  EXPECT_EQ(extracted(zip64), "error: zip64 archives are not supported");

  // In none of these does a signature have a whole 22-byte end record behind it: the third lacks
  // just the last byte.
  for (const std::string& notZip : {std::string(), std::string(21, '\0'), good.substr(0, good.size() - 1),
                                    std::string("PK\x05\x06", 4)}) {
    EXPECT_EQ(extracted(notZip), "error: not a zip archive") << notZip.size();
  }
}

// A size given in a row is what the headers declare, whatever the data holds. The limit itself is
// allowed: 1000 bytes pass at 1000, while a declared 1001 fails though its data is one byte. The
// zeros declared as 1000 exceed the limit only while inflating; declared as 10 under a far higher
// limit, they fail by their own declaration.
TEST(Zip, ChecksSizesBeforeAndWhileInflating) {
  const std::string zeros(1 << 20, '\0');  // a ratio of about a thousand when deflated
  const struct {
    const char* what;
    zipEntry entry;
    size_t limit;
    std::string want;
  } cases[] = {
      {"at the limit", {.name = "ruvelo.exe", .data = std::string(1000, 'x')}, 1000, std::string(1000, 'x')},
      {"a declared size over the limit", {.name = "ruvelo.exe", .data = "x", .size = 1001}, 1000,
       "error: ruvelo.exe: larger than 1000 bytes"},
      {"a declared size at the limit over data beyond it",
       {.name = "ruvelo.exe", .data = zeros, .size = 1000}, 1000, "error: ruvelo.exe: larger than 1000 bytes"},
      {"a ratio bomb that understates its size", {.name = "ruvelo.exe", .data = zeros, .size = 10}, 1 << 30,
       "error: damaged zip archive: ruvelo.exe: larger than the 10 bytes it declares"},
      {"a size that overstates", {.name = "ruvelo.exe", .data = "abc", .size = 4}, 1000,
       "error: damaged zip archive: ruvelo.exe: 3 bytes, not the 4 it declares"},
      {"a stored size that overstates", {.name = "ruvelo.exe", .data = "abc", .method = 0, .size = 4}, 1000,
       "error: damaged zip archive: ruvelo.exe: stored, but its two sizes differ"},
  };
  for (const auto& c : cases) EXPECT_EQ(extracted(makeZip({c.entry}), c.limit), c.want) << c.what;
}

TEST(Zip, ChecksTheContents) {
  // The entry z puts bytes between the executable's data and the directory, which the case that
  // lengthens the data by 4 runs into.
  const std::string stored = makeZip({{.name = "ruvelo.exe", .data = kExe, .method = 0}, {.name = "z"}});
  const std::string deflated = makeZip({{.name = "ruvelo.exe", .data = kExe}, {.name = "z"}});
  // The local header's 30 fixed bytes and the name's 10 come before the data. The position serves
  // the deflated archive too, which begins with a header of the same length.
  const size_t data = localHeader(stored, 0) + 30 + 10;
  const size_t compressed = centralHeader(deflated, 0) + 20;
  const uint32_t size = readLE(deflated, compressed, 4);

  std::string flipped = stored, damagedStream = deflated, cut = deflated, followed = deflated;
  // One bit changes and the length does not, so it takes the CRC-32 to notice.
  flipped[data + 100] ^= 1;
  damagedStream[data] = '\xff';  // a reserved block type
  for (std::string* zip : {&cut, &followed}) {
    const uint32_t changed = zip == &cut ? size - 5 : size + 4;  // into the next local header
    // The compressed size stands in both headers and has to change in both, or the reader would
    // stop at their difference and never reach the deflated data.
    writeLE(*zip, compressed, changed, 4);
    writeLE(*zip, localHeader(*zip, 0) + 18, changed, 4);
  }
  EXPECT_EQ(extracted(flipped), "error: damaged zip archive: ruvelo.exe: its CRC-32 does not match its contents");
  EXPECT_TRUE(extracted(damagedStream).starts_with("error: damaged zip archive: ruvelo.exe: ")) << extracted(damagedStream);
  EXPECT_EQ(extracted(cut), "error: damaged zip archive: ruvelo.exe: its deflated data ends early");
  EXPECT_EQ(extracted(followed), "error: damaged zip archive: ruvelo.exe: data follows the end of its deflated data");
}

// A final slash or backslash makes a directory by name alone: bin/ is given no mode, just like
// file, which counts as regular. Otherwise the type in the Unix mode decides, and a mode without
// type bits, such as 0644, is a file's.
TEST(ZipEntries, TellsFilesFromDirectoriesAndLinks) {
  const base::Result<std::vector<zip::Entry>> entries = zip::Entries(makeZip({
      {.name = "bin/"},
      {.name = "lib\\"},
      {.name = "dir", .unixMode = 040755},
      {.name = "link", .data = "target", .unixMode = 0120777},
      {.name = "device", .unixMode = 020644},
      {.name = "file", .data = "abc"},
      {.name = "untyped", .data = "abc", .unixMode = 0644},  // as Windows tools write them
  }));
  ASSERT_TRUE(entries.ok()) << entries.error().Message();
  std::vector<std::pair<std::string, bool>> got;
  for (const zip::Entry& e : *entries) got.emplace_back(e.name, e.regular);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                     {"bin/", false}, {"lib\\", false}, {"dir", false}, {"link", false}, {"device", false}, {"file", true},
                     {"untyped", true}}));
}

}  // namespace
}  // namespace update
