// The baseline for start-up measurements: a program that prints one line,
// linked against the same libraries as ruvelo.
#include <archive.h>
#include <curl/curl.h>
#include <fmt/core.h>
#include <openssl/evp.h>
#include <re2/re2.h>
#include <unistd.h>

#include <pugixml.hpp>

int main() {
  // Reference one symbol of each library so every one stays linked.
  volatile const void* keep[] = {reinterpret_cast<const void*>(&curl_version),
                                 reinterpret_cast<const void*>(&archive_version_string),
                                 reinterpret_cast<const void*>(&EVP_sha256),
                                 reinterpret_cast<const void*>(&fmt::vformat)};
  (void)keep;
  pugi::xml_document doc;
  (void)doc;
  static const char text[] = "hello, world\n";
  return write(1, text, sizeof text - 1) == sizeof text - 1 ? 0 : 1;
}
