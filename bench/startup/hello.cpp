// The baseline for start-up measurements: a program that prints one line,
// linked against (and so loading) the libraries ruvelo links. libcurl and
// libarchive are not among them: ruvelo loads them when it first needs them.
#include <fmt/core.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <pugixml.hpp>

int main(int argc, char**) {
  // Never true; the calls keep every library a real dependency.
  if (argc > 1000) {
    EVP_sha256();
    pugi::xml_document doc;
    fmt::print("{}", argc);
  }
  static const char text[] = "hello, world\n";
  return write(1, text, sizeof text - 1) == sizeof text - 1 ? 0 : 1;
}
