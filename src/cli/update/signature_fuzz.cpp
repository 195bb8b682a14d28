// Fuzzes what the updater reads of a release's signature before it trusts
// the checksum list: the signature file and the public keys. Both formats
// have one encoding for each value, so whatever parses must encode back to
// the very bytes it came from.
#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/update/signature.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  out.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                             reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())));
  return out;
}

// A number's DER INTEGER: without leading zeros, but with one when the top
// bit is set.
std::string integer(std::string_view n) {
  while (n.size() > 1 && n[0] == '\0') n.remove_prefix(1);
  std::string contents = (static_cast<unsigned char>(n[0]) & 0x80) ? std::string(1, '\0') : "";
  contents += n;
  return std::string{'\x02', static_cast<char>(contents.size())} + contents;
}

// A key to verify against: a public key only, so nothing is secret here.
const update::PublicKey& someKey() {
  static const update::PublicKey key = *update::ParsePublicKey(
      "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAErYekE8vFzkTYxWQykj9uMIr/UraNeI7kvrqJ95IoqmupHsUt02FvnoUWTx6wKKRAxHanPhDlpjj0elDh40kw6A==");
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto bytes = update::decodeBase64(text)) check(base64(*bytes) == text);

  const base::Result<update::Signature> sig = update::ParseSignature(text);
  if (sig.ok()) {
    check(sig->r.size() == 32 && sig->s.size() == 32);
    const std::string body = integer(sig->r) + integer(sig->s);
    std::string file = base64(std::string{'\x30', static_cast<char>(body.size())} + body);
    check(text == file || text == file + "\n" || text == file + "\r\n");
    // Whatever it says, it is not a signature of this key over the input.
    check(!update::SignerOf({someKey()}, text, *sig));
  }

  const base::Result<update::PublicKey> key = update::ParsePublicKey(text);
  if (key.ok()) check(base64(key->der) == text && key->point().size() == 64 && key->fingerprint.size() == 16);
  return 0;
}
