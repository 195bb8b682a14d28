// Fuzzes the two settings files: the repository file and the user file,
// with the token lookups a command makes on what was read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/config/settings.h"
#include "json/decode_text.h"
#include "json/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)json::DecodeText<config::Repo>(text);
  base::Result<config::User> user = json::DecodeText<config::User>(text);
  if (user.ok()) {
    for (const auto& [server, credentials] : user->Servers) (void)user->Token(server);
    (void)user->Token("https://ruvelo.example.com");
  }
  return 0;
}
