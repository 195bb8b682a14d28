// .zip archives written for tests, on zlib: each entry's method, flags,
// Unix mode and declared size can be chosen, so that tests can make the
// archives a careless or hostile release maker would.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace update {

struct zipEntry {
  std::string name;
  std::string data;
  uint16_t method = 8;            // 0: stored, 8: deflated
  uint16_t flags = 0;             // bit 0: encrypted
  uint32_t unixMode = 0100644;    // the file type and permissions, in the external attributes
  std::optional<uint32_t> size;   // the uncompressed size both headers declare, when not the data's
};

// Little-endian fields.
inline void putLE(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xff);
}

inline std::string rawDeflate(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The archive of the entries, in order, made on a Unix system.
inline std::string makeZip(const std::vector<zipEntry>& entries, const std::string& comment = "") {
  std::string files, directory;
  for (const zipEntry& e : entries) {
    const std::string stored = e.method == 8 ? rawDeflate(e.data) : e.data;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                     static_cast<uInt>(e.data.size())));
    const uint32_t size = e.size.value_or(static_cast<uint32_t>(e.data.size()));
    auto common = [&](std::string& out) {  // from "version needed" to the extra field's length
      putLE(out, 20, 2);
      putLE(out, e.flags, 2);
      putLE(out, e.method, 2);
      putLE(out, 0, 4);  // time and date
      putLE(out, crc, 4);
      putLE(out, stored.size(), 4);
      putLE(out, size, 4);
      putLE(out, e.name.size(), 2);
      putLE(out, 0, 2);
    };
    const size_t offset = files.size();
    putLE(files, 0x04034b50, 4);
    common(files);
    files += e.name + stored;

    putLE(directory, 0x02014b50, 4);
    putLE(directory, 3 << 8 | 20, 2);  // made by: Unix
    common(directory);
    putLE(directory, 0, 2);  // comment
    putLE(directory, 0, 2);  // disk
    putLE(directory, 0, 2);  // internal attributes
    putLE(directory, uint64_t{e.unixMode} << 16, 4);
    putLE(directory, offset, 4);
    directory += e.name;
  }
  std::string out = files + directory;
  putLE(out, 0x06054b50, 4);
  putLE(out, 0, 4);  // this disk, the directory's disk
  putLE(out, entries.size(), 2);
  putLE(out, entries.size(), 2);
  putLE(out, directory.size(), 4);
  putLE(out, files.size(), 4);
  putLE(out, comment.size(), 2);
  return out + comment;
}

}  // namespace update
