#pragma once

#include <string>
#include <vector>

#include "platform/chart/style_text.h"

// Reading and writing the "~"-separated fields of series style texts, one setting per
// field. Each reader takes the field at `pos`, advances `pos` and returns false
// (leaving the target unchanged) when the field is missing or not of its kind.
namespace qv::platform::style_fields {

void Put(std::vector<std::string>& fields, int value);
void Put(std::vector<std::string>& fields, bool value);
void Put(std::vector<std::string>& fields, const ChartPen& pen);
void Put(std::vector<std::string>& fields, const ChartBrush& brush);
void Put(std::vector<std::string>& fields, const ChartFont& font);
void Put(std::vector<std::string>& fields, const ChartGradient& gradient);

bool Get(const std::vector<std::string>& fields, size_t& pos, int& value);
// An integer taken at the nearest end of lo..hi.
bool Get(const std::vector<std::string>& fields, size_t& pos, int& value, int lo, int hi);
// A size, offset or margin in pixels (±kMostStylePixels).
bool GetPixels(const std::vector<std::string>& fields, size_t& pos, int& value);
// A percentage (0..100).
bool GetPercent(const std::vector<std::string>& fields, size_t& pos, int& value);
bool Get(const std::vector<std::string>& fields, size_t& pos, bool& value);
bool Get(const std::vector<std::string>& fields, size_t& pos, ChartPen& pen);
bool Get(const std::vector<std::string>& fields, size_t& pos, ChartBrush& brush);
bool Get(const std::vector<std::string>& fields, size_t& pos, ChartFont& font);
bool Get(const std::vector<std::string>& fields, size_t& pos, ChartGradient& gradient);

// An enumeration stored as its integer; values outside 0..last are refused.
template <typename Enum>
bool GetEnum(const std::vector<std::string>& fields, size_t& pos, Enum& value, int last) {
  int v = 0;
  size_t p = pos;
  if (!Get(fields, p, v) || v < 0 || v > last) return false;
  value = static_cast<Enum>(v);
  pos = p;
  return true;
}

}  // namespace qv::platform::style_fields
