#pragma once

namespace qv {

// A remote electrode (one placed far away, "at infinity") travels through the raw
// table and the readers as its real x minus RemoteShift; any position below
// RemoteMarkBelow carries that mark.
inline constexpr double RemoteShift = 1e8;
inline constexpr double RemoteMarkBelow = -1e7;

inline bool IsRemoteMarked(double x) {
  return x < RemoteMarkBelow;
}

// The real position of a marked x (an unmarked one as it is).
inline double WithoutRemoteMark(double x) {
  return IsRemoteMarked(x) ? x + RemoteShift : x;
}

}  // namespace qv
