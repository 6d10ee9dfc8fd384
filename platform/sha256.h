#pragma once

#include <string>
#include <string_view>

// SHA-256 digests, to check downloads against their published checksums.
namespace qv::platform {

// The digest of `data` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);

}  // namespace qv::platform
