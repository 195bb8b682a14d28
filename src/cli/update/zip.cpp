/*
 * Lists the entries of a zip archive held in memory and unpacks them one at a time. Entries
 * locates the end record, takes the central directory's place from it and walks the headers there,
 * checking each against its local header without unpacking anything. Read then takes one of those
 * entries with the same archive bytes, unpacks it within a limit and checks its length and CRC-32.
 * The field readers check no bounds themselves, so each offset has to be tested before it is read.
 */
#include "cli/update/zip.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "cli/update/limits.h"

namespace update::zip {

namespace {

// The records of the format and the offsets of their fields.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kLocalSize = 30;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr size_t kCentralSize = 46;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr size_t kEndSize = 22;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kMaxComment = 0xffff;

constexpr uint16_t kFlagEncrypted = 1 << 0;
constexpr uint16_t kFlagSizesAfterData = 1 << 3;  // a data descriptor follows; the local header's sizes are zero
constexpr uint16_t kFlagStrongEncryption = 1 << 6;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr unsigned kMadeOnUnix = 3;
constexpr uint32_t kDosDirectory = 0x10;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixRegular = 0100000;

// A little-endian field of n bytes at offset at; the caller has checked
// that it lies inside data.
uint32_t field(std::string_view data, size_t at, size_t n) {
  uint32_t v = 0;
  // Goes from the last byte down, so the first ends up lowest: the bytes 50 4b 03 04 give
  // 0x04034b50. More than four bytes would not fit the result.
  for (size_t i = n; i > 0; --i) v = v << 8 | static_cast<unsigned char>(data[at + i - 1]);
  return v;
}
uint16_t u16(std::string_view data, size_t at) { return static_cast<uint16_t>(field(data, at, 2)); }
uint32_t u32(std::string_view data, size_t at) { return field(data, at, 4); }

// Whether the n bytes from at lie inside a buffer of size bytes.
bool inside(uint64_t at, uint64_t n, uint64_t size) { return at <= size && n <= size - at; }

base::Error damaged(const std::string& what) { return base::New("damaged zip archive: " + what); }
base::Error zip64() { return base::New("zip64 archives are not supported"); }
base::Error multiDisk() { return base::New("archives spread over several disks are not supported"); }

// The end-of-central-directory record: the last place in data where its
// signature stands with a comment that reaches exactly to the end.
base::Result<size_t> findEnd(std::string_view data) {
  if (data.size() < kEndSize) return base::New("not a zip archive");
  // The comment's length is a 16-bit field, which bounds the search: 100 bytes of data give 0,
  // 100000 give 34443.
  const size_t lowest = data.size() - kEndSize - std::min(data.size() - kEndSize, kMaxComment);
  // The decrement happens inside the test, so the first place tried is the last one where a whole
  // record fits, and lowest is tried too, even when it is 0.
  for (size_t at = data.size() - kEndSize + 1; at-- > lowest;) {
    // Signature bytes that merely occur inside a comment are passed over unless the length after
    // them also fits exactly.
    if (u32(data, at) == kEndSignature && at + kEndSize + u16(data, at + 20) == data.size()) return at;
  }
  return base::New("not a zip archive");
}

// The central directory's place, from its end record at end.
struct directory {
  size_t offset = 0;
  size_t size = 0;
  size_t entries = 0;
};

base::Result<directory> readEnd(std::string_view data, size_t end) {
  // A zip64 locator stands directly before the end record; the size test keeps the subtraction
  // from wrapping.
  if (end >= kZip64LocatorSize && u32(data, end - kZip64LocatorSize) == kZip64LocatorSignature) return zip64();
  const uint16_t disk = u16(data, end + 4), directoryDisk = u16(data, end + 6);
  const uint16_t entriesHere = u16(data, end + 8), entries = u16(data, end + 10);
  const uint32_t size = u32(data, end + 12), offset = u32(data, end + 16);
  // A field of all ones means that the real value is in a zip64 record, so 65535 entries are
  // refused as well.
  if (entries == 0xffff || entriesHere == 0xffff || size == 0xffffffff || offset == 0xffffffff) return zip64();
  if (disk != 0 || directoryDisk != 0 || entriesHere != entries) return multiDisk();
  // The directory ends where its end record begins: nothing lies between
  // them, and nothing before the archive shifts its offsets.
  if (static_cast<uint64_t>(offset) + size != end) return damaged("the central directory is not where its end says");
  // Here offset + size equals end, so whatever is later found to lie before the directory's end
  // also lies inside data.
  return directory{offset, size, entries};
}

// The entry whose central directory header is at at, checked against its
// local header; next is set to the header that follows.
base::Result<Entry> readEntry(std::string_view data, const directory& dir, size_t at, size_t& next) {
  const size_t dirEnd = dir.offset + dir.size;
  if (!inside(at, kCentralSize, dirEnd) || u32(data, at) != kCentralSignature) {
    return damaged("the central directory holds fewer entries than its end says");
  }
  const uint16_t madeBy = u16(data, at + 4), flags = u16(data, at + 8), method = u16(data, at + 10);
  const uint32_t crc = u32(data, at + 16), compressed = u32(data, at + 20), size = u32(data, at + 24);
  const uint16_t nameSize = u16(data, at + 28), extraSize = u16(data, at + 30), commentSize = u16(data, at + 32);
  const uint16_t disk = u16(data, at + 34);
  const uint32_t attributes = u32(data, at + 38), local = u32(data, at + 42);
  const uint64_t headerSize = uint64_t{kCentralSize} + nameSize + extraSize + commentSize;
  if (!inside(at, headerSize, dirEnd)) return damaged("an entry of the central directory runs past its end");
  // Entries passes one variable as both at and next; at is a copy, so the reads below still use
  // this header's place.
  next = at + headerSize;

  Entry e;
  e.name = std::string(data.substr(at + kCentralSize, nameSize));
  if (compressed == 0xffffffff || size == 0xffffffff || local == 0xffffffff || disk == 0xffff) return zip64();
  if (disk != 0) return multiDisk();
  if ((flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0) return base::New(e.name + ": encrypted entries are not supported");
  if (method != kStored && method != kDeflated) {
    return base::New(e.name + ": compression method " + std::to_string(method) + " is not supported");
  }
  // Read relies on this when it copies size bytes straight out of the stored data.
  if (method == kStored && compressed != size) return damaged(e.name + ": stored, but its two sizes differ");

  // The local header must tell the same story, and the data it announces
  // must end before the central directory begins.
  if (!inside(local, kLocalSize, dir.offset) || u32(data, local) != kLocalSignature) {
    return damaged(e.name + ": no local header where the central directory says");
  }
  const uint16_t localFlags = u16(data, local + 6), localMethod = u16(data, local + 8);
  const uint16_t localNameSize = u16(data, local + 26), localExtraSize = u16(data, local + 28);
  // The local header's own name and extra lengths count here, since its extra field may differ
  // from the central one. With local 0, a 5-byte name and no extra field, the data starts at 35.
  const uint64_t dataOffset = uint64_t{local} + kLocalSize + localNameSize + localExtraSize;
  // With sizes after the data, the local fields are not compared and the central directory's
  // values stand.
  const bool sizesAgree = (localFlags & kFlagSizesAfterData) != 0 ||
                          (u32(data, local + 14) == crc && u32(data, local + 18) == compressed &&
                           u32(data, local + 22) == size);
  // The order matters: the name has to be known to lie before the directory when substr reads it.
  if (localMethod != method || (localFlags & kFlagEncrypted) != (flags & kFlagEncrypted) || !sizesAgree ||
      !inside(local + kLocalSize, localNameSize, dir.offset) ||
      data.substr(local + kLocalSize, localNameSize) != e.name) {
    return damaged(e.name + ": the local header differs from the central directory");
  }
  if (!inside(dataOffset, compressed, dir.offset)) return damaged(e.name + ": its data runs past the archive's files");

  // The upper half of the attributes holds the Unix mode when the archive was made on Unix, as the
  // upper byte of madeBy tells.
  const uint32_t unixMode = attributes >> 16;
  const bool directory = e.name.ends_with('/') || e.name.ends_with('\\') || (attributes & kDosDirectory) != 0;
  // Mode 0120777 has type 0120000, a link, and is special; 0100644 is regular, and a mode without
  // type bits is not held against the entry.
  const bool special = madeBy >> 8 == kMadeOnUnix && (unixMode & kUnixTypeMask) != 0 &&
                       (unixMode & kUnixTypeMask) != kUnixRegular;  // a link, a directory, a device
  e.regular = !directory && !special;
  e.size = size;
  e.method = method;
  e.crc = crc;
  e.dataOffset = static_cast<size_t>(dataOffset);
  e.compressedSize = compressed;
  return e;
}

// The deflated bytes in, inflated to at most most + 1 bytes, so that a
// size the archive understates is caught before it costs more memory.
base::Result<std::string> inflateAtMost(std::string_view in, uint64_t most, const std::string& name) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return base::New(name + ": cannot start inflating");
  // Frees zlib's state on each return below.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, inflateEnd);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::string out;
  constexpr size_t kChunk = 256 << 10;
  int r = Z_OK;
  while (r != Z_STREAM_END && out.size() <= most) {
    const size_t at = out.size();
    // Room is never 0 inside the loop, as out holds at most most bytes there. An entry declared
    // empty still gets one byte, which lets zlib reach the end of its stream.
    const size_t room = static_cast<size_t>(std::min<uint64_t>(kChunk, most + 1 - at));
    out.resize(at + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
    z.avail_out = static_cast<uInt>(room);
    r = inflate(&z, Z_NO_FLUSH);
    out.resize(at + room - z.avail_out);
    // Output room was given, so no progress means that the input ran out before the stream's end.
    if (r == Z_BUF_ERROR) return damaged(name + ": its deflated data ends early");
    if (r != Z_OK && r != Z_STREAM_END) return damaged(name + ": " + (z.msg ? z.msg : "bad deflated data"));
  }
  // When the loop stopped for size instead, out holds most + 1 bytes and Read refuses it by its
  // length.
  if (r == Z_STREAM_END && z.avail_in != 0) return damaged(name + ": data follows the end of its deflated data");
  return out;
}

}  // namespace

base::Result<std::vector<Entry>> Entries(std::string_view data) {
  const base::Result<size_t> end = findEnd(data);
  if (!end.ok()) return end.error();
  const base::Result<directory> dir = readEnd(data, *end);
  if (!dir.ok()) return dir.error();
  std::vector<Entry> entries;
  size_t at = dir->offset;
  for (size_t i = 0; i < dir->entries; ++i) {
    base::Result<Entry> e = readEntry(data, *dir, at, at);
    if (!e.ok()) return e.error();
    entries.push_back(std::move(*e));
  }
  // Too few headers already fail in readEntry; bytes left over after the last counted one fail
  // here.
  if (at != dir->offset + dir->size) return damaged("the central directory holds more entries than its end says");
  return entries;
}

base::Result<std::string> Read(std::string_view data, const Entry& e, size_t limit) {
  // Refuses by the declared size before anything is unpacked.
  if (e.size > limit) return tooLarge(e.name, limit);
  if (!inside(e.dataOffset, e.compressedSize, data.size())) return damaged(e.name + ": its data lies outside the archive");
  const std::string_view in = data.substr(e.dataOffset, e.compressedSize);
  std::string out;
  if (e.method == kStored) {
    out = std::string(in.substr(0, static_cast<size_t>(e.size)));
  } else {
    base::Result<std::string> inflated = inflateAtMost(in, e.size, e.name);
    if (!inflated.ok()) return inflated.error();
    out = std::move(*inflated);
  }
  // Out can exceed e.size by one byte, so this applies when e.size equals limit. With both at 10,
  // 11 bytes are too large; with 8 declared and a limit of 10, 9 bytes are damage.
  if (out.size() > limit) return tooLarge(e.name, limit);
  if (out.size() > e.size) return damaged(e.name + ": larger than the " + std::to_string(e.size) + " bytes it declares");
  if (out.size() < e.size) {
    return damaged(e.name + ": " + std::to_string(out.size()) + " bytes, not the " + std::to_string(e.size) + " it declares");
  }
  if (crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size()) != e.crc) {
    return damaged(e.name + ": its CRC-32 does not match its contents");
  }
  return out;
}

}  // namespace update::zip
