#pragma once

// What the TEM readers share: lower-case keyword tests, the failure that names the file
// and the line, and the reader of numbered lines with one line to hand back.

#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv::tem {

inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

inline bool Has(const std::string& s, const char* what) {
  return s.find(what) != std::string::npos;
}

// A failed read: the message names the file and the line.
struct TdfError {
  std::string text;
};

// The lines of the file with their numbers, and one line that can be handed back.
class LineReader {
 public:
  LineReader(const std::string& path, std::ifstream& in) : path_(path), in_(in) {}
  bool AtEnd() {
    if (pending_) return false;
    return in_.peek() == std::char_traits<char>::eof();
  }
  std::optional<std::string> TryNext() {
    if (pending_) {
      std::string s = std::move(*pending_);
      pending_.reset();
      return s;
    }
    std::string s;
    if (!std::getline(in_, s)) return std::nullopt;
    ++line_;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
  }
  std::string Next(const char* what) {
    auto s = TryNext();
    if (!s) Fail(std::string("the file ends where ") + what + " was expected");
    return *s;
  }
  void PutBack(std::string s) { pending_ = std::move(s); }
  // Passes over empty lines; false at the end of the file.
  bool SkipBlankLines() {
    while (auto s = TryNext()) {
      if (s->find_first_not_of(" \t") != std::string::npos) {
        PutBack(*s);
        return true;
      }
    }
    return false;
  }
  [[noreturn]] void Fail(const std::string& reason) const {
    throw TdfError{path_ + ", line " + std::to_string(line_) + ": " + reason};
  }
  // The numbers of a line, at least `least` of them.
  arofdoubleM Numbers(const std::string& s, int least, const char* what) const {
    arofdoubleM a = SplitToDoubles(s, 0);
    if (a.Length() < least)
      Fail(std::string(what) + " needs " + std::to_string(least) + " number" +
           (least > 1 ? "s" : "") + ", the line holds " + std::to_string(a.Length()));
    return a;
  }
  int Count(const std::string& s, const char* what, int low, int high) const {
    double v = Numbers(s, 1, what)[0];
    if (!(v >= low && v <= high))
      Fail(std::string(what) + " must be " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(std::lround(v));
  }

 private:
  std::string path_;
  std::ifstream& in_;
  std::optional<std::string> pending_;
  int line_ = 0;
};

// The closed rectangle of sides sx, sy around (x0, y0), its first corner repeated.
inline arofcomplexM Rectangle(double x0, double y0, double sx, double sy) {
  return {MakeComplex(x0 - sx / 2, y0 - sy / 2), MakeComplex(x0 + sx / 2, y0 - sy / 2),
          MakeComplex(x0 + sx / 2, y0 + sy / 2), MakeComplex(x0 - sx / 2, y0 + sy / 2),
          MakeComplex(x0 - sx / 2, y0 - sy / 2)};
}

}  // namespace qv::tem
