#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// One stream out of a compound file, the sector-based container of binary Excel
// workbooks (".xls"). Nothing the container says is trusted: every sector number is
// checked against the sectors the file holds, every chain is followed at most once
// round the file, and a stream is never taken longer than the sectors it occupies, so
// the bytes of the stream never outgrow the bytes of the file.

namespace qv {

// The first stream whose name is one of `names` (compared without regard to the case
// of ASCII letters; the first name of the list that is present wins). False with the
// reason in `reason` when the container is damaged or holds none of them.
bool ReadCompoundStream(std::string_view file, std::initializer_list<std::string_view> names,
                        std::string& stream, std::string& reason);

}  // namespace qv
