/*
 * Hashes the bytes in one OpenSSL call and spells the digest in hexadecimal; a failed call gives
 * an empty text.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

namespace qv::platform {

std::string Sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first: 0x1f gives "1f".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace qv::platform
