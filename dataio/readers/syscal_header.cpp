/*
 * Finds out which column of a Syscal or Prosys export holds which quantity. The lower-cased header
 * line is first normalised, then split into fields, and the fields are matched to a SyscalColumns
 * map of indices. Data rows are split by parallel rules, so that those indices can address their
 * cells, and text cut at its blanks is joined again where a row has too many fields. The functions
 * keep no state between calls.
 */
#include "dataio/readers/syscal_header.h"

#include <algorithm>
#include <charconv>

#include "dataio/readers/reader_fields.h"
#include "dataio/text_filters.h"
#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Keeps every character of `s` for which drop(s, i) is false.
template <class Drop>
std::string Filtered(const std::string& s, Drop drop) {
  std::string out;
  out.reserve(s.size());
  // The test sees the text as it was before this pass, so a removal never changes the decision for
  // its neighbours. That is why NormaliseSyscalHeader needs two passes for two blanks.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!drop(s, i)) out.push_back(s[i]);
  return out;
}

bool Follows(const std::string& s, std::size_t i, const char* two) {
  return i >= 2 && s[i - 2] == two[0] && s[i - 1] == two[1];
}

// The separator `sep` after "er" before "r" or "c", after "th" before anything but
// `sep`, after "al" before anything but "w".
bool JoinsWords(const std::string& s, std::size_t i, char sep) {
  // A separator at the very end has nothing to join and stays.
  if (s[i] != sep || i + 1 >= s.size()) return false;
  const char next = s[i + 1];
  // The first rule turns "water resi" into "waterresi" and "water column" into "watercolumn", the
  // forms MatchSyscalHeader looks for.
  return (Follows(s, i, "er") && (next == 'r' || next == 'c')) ||
         (Follows(s, i, "th") && next != sep) || (Follows(s, i, "al") && next != 'w');
}

bool IsNumberField(const std::string& field) {
  return FieldNumber(field) != NoValue;
}

// The field as a heading: lower case (already), blanks removed, and the tabs that
// stood for quotes around it gone.
std::string Heading(const std::string& field) {
  std::string out;
  for (char c : field)
    if (c != ' ') out.push_back(c);
  // Only tabs at the ends are cut. In a comma-separated file a quoted "xa(m)" arrives with a tab
  // on each side and so still matches exactly.
  const std::size_t first = out.find_first_not_of('\t');
  if (first == std::string::npos) return {};
  const std::size_t last = out.find_last_not_of('\t');
  return out.substr(first, last - first + 1);
}

// The window number of a heading from its digits taken together; 0 when there is none
// or it is not below 100.
int WindowNumber(const std::string& heading) {
  const std::string digits = DigitsOnly(heading);
  // Nine digits always fit an int, so the conversion below cannot overflow.
  if (digits.empty() || digits.size() > 9) return 0;
  int n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return n > 0 && n < 100 ? n : 0;
}

// Keeps the leftmost match when a heading occurs more than once.
void SetFirst(int& column, int index) {
  if (column < 0) column = index;
}

}  // namespace

// One electrode of each pair is enough, as the other may be remote.
bool SyscalColumns::HasRequiredColumns() const {
  return (x[0] >= 0 || x[1] >= 0) && (x[2] >= 0 || x[3] >= 0) &&
         (apparentResistivity >= 0 || voltage >= 0);
}

// A row has to have more fields than this index for every matched column to exist in it.
int SyscalColumns::LargestIndex() const {
  int m = -1;
  for (int e = 0; e < 4; ++e) m = std::max({m, x[e], y[e], z[e]});
  m = std::max({m, waterDepth, waterResistivity, latitude, longitude, apparentResistivity, delay,
                pulseTime, deviation, voltage, current, selfPotential, chargeability});
  for (int n = 1; n <= SyscalWindowSlots; ++n) m = std::max({m, window[n], width[n]});
  return m;
}

bool SyscalColumns::HasWidths() const {
  // Skips slot 0, which no window uses.
  return std::any_of(width.begin() + 1, width.end(), [](int c) { return c >= 0; });
}

// Expects lower case, as all patterns here and in the matching are lower case. Closing the blank
// before a bracket matters for lines cut at blanks, where "xa (m)" would otherwise become two
// fields. Three or more blanks before a bracket are left as they are.
std::string NormaliseSyscalHeader(std::string_view lowerLine) {
  std::string s(lowerLine);
  // "xa  (m)": the second of two blanks between a heading and its bracket ...
  s = Filtered(s, [](const std::string& t, std::size_t i) {
    return t[i] == ' ' && i >= 2 && t[i - 1] == ' ' && t[i - 2] != ' ' && i + 1 < t.size() &&
           t[i + 1] == '(';
  });
  // ... and then the one blank left.
  s = Filtered(s, [](const std::string& t, std::size_t i) {
    return t[i] == ' ' && i >= 1 && t[i - 1] != ' ' && i + 1 < t.size() && t[i + 1] == '(';
  });
  s = Filtered(s, [](const std::string& t, std::size_t i) { return JoinsWords(t, i, ' '); });
  s = Filtered(s, [](const std::string& t, std::size_t i) { return JoinsWords(t, i, '\t'); });
  // Done last, so the joins above never take a former quote for a separator.
  std::replace(s.begin(), s.end(), '"', '\t');
  return s;
}

std::vector<std::string> SplitSyscalHeader(std::string_view normalised, bool commaSeparated,
                                           std::vector<std::string>* withShortFields) {
  // Emptied first, so the caller never sees fields of an earlier header, whichever path is taken.
  if (withShortFields) withShortFields->clear();
  if (commaSeparated) return SplitKeepingEmpty(normalised, ',');
  const arofstrM tabFields = SplitTabFields(normalised, 0);
  std::vector<std::string> fields(tabFields.begin(), tabFields.end());
  if (fields.size() > 1) {
    std::vector<std::string> kept;
    // Dropping moves later headings forward: of "xa(m)", "m" and "vp", the last goes from index 2
    // to 1. The list in withShortFields keeps the unshifted places. If every field is short, the
    // result is empty.
    for (const std::string& f : fields)
      if (f.size() >= 2) kept.push_back(f);
    if (kept.size() != fields.size() && withShortFields) *withShortFields = fields;
    fields = std::move(kept);
  }
  // Also reached when dropping short fields left just one. The fields are then cut anew, so the
  // tab fields saved above no longer apply.
  if (fields.size() == 1) {
    if (withShortFields) withShortFields->clear();
    const arofstrM blankFields = SplitToStrings(normalised, 0);
    fields.assign(blankFields.begin(), blankFields.end());
  }
  return fields;
}

// Short fields are kept here, unlike in the header, since a value such as "5" is a single
// character.
std::vector<std::string> SplitSyscalRow(std::string_view lowerLine, bool commaSeparated) {
  if (commaSeparated) return SplitKeepingEmpty(lowerLine, ',');
  arofstrM fields = SplitTabFields(lowerLine, 0);
  if (fields.Length() == 1) fields = SplitToStrings(lowerLine, 0);
  return std::vector<std::string>(fields.begin(), fields.end());
}

// With three headings, the row "line", "a", "5", "7" has one field too many: "a" is joined to
// "line", and the numbers move to indices 1 and 2. Joining goes from the left, and a number is
// never joined.
void JoinTextFields(std::vector<std::string>& fields, std::size_t headings) {
  std::vector<std::string> kept;
  std::size_t excess = fields.size() > headings ? fields.size() - headings : 0;
  for (std::string& f : fields) {
    if (excess > 0 && !kept.empty() && !IsNumberField(f) && !IsNumberField(kept.back())) {
      --excess;
      kept.back() += f;
      continue;
    }
    kept.push_back(std::move(f));
  }
  fields = std::move(kept);
}

// Headings that match nothing are ignored, and their columns stay -1.
SyscalColumns MatchSyscalHeader(const std::vector<std::string>& fields) {
  static const char* const kSpa[12] = {"spa.1", "spa.2", "spa.3", "spa.4",  "spa.5",  "spa.6",
                                       "spa.7", "spa.8", "spa.9", "spa.10", "spa.11", "spa.12"};
  static const char* const kX[4] = {"xa(m)", "xb(m)", "xm(m)", "xn(m)"};
  static const char* const kY[4] = {"ya(m)", "yb(m)", "ym(m)", "yn(m)"};
  static const char* const kZ[4] = {"za(m)", "zb(m)", "zm(m)", "zn(m)"};

  SyscalColumns c;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const int i = static_cast<int>(index);
    const std::string h = Heading(fields[index]);
    if (h.empty()) continue;
    for (int e = 0; e < 4; ++e) {
      // Whole headings are compared, so "spa.1" is not taken for "spa.10". The twelve numbers run
      // through x, then y, then z, four electrodes each.
      if (h == kSpa[e] || h == kX[e]) SetFirst(c.x[e], i);
      if (h == kSpa[4 + e] || h == kY[e]) SetFirst(c.y[e], i);
      if (h == kSpa[8 + e] || h == kZ[e]) SetFirst(c.z[e], i);
    }
    if (Contains(h, "watercolumn")) SetFirst(c.waterDepth, i);
    if (Contains(h, "waterresi")) SetFirst(c.waterResistivity, i);
    if (Contains(h, "latitude")) SetFirst(c.latitude, i);
    if (Contains(h, "longitude")) SetFirst(c.longitude, i);
    if (Contains(h, "rho")) SetFirst(c.apparentResistivity, i);
    // These three are plain assignments, so the last matching column wins, unlike the others.
    if (Contains(h, "mdly")) c.delay = i;
    if (Contains(h, "time")) c.pulseTime = i;
    if (Contains(h, "dev.")) c.deviation = i;
    if (h == "vp" || h == "vmn(mv)") SetFirst(c.voltage, i);
    if (h == "in" || h == "iab(ma)") SetFirst(c.current, i);
    if (h == "sp" || h == "sp(mv)") SetFirst(c.selfPotential, i);
    // The total is accepted only among the first twenty columns. Such a heading has no digit, so
    // it gets window number 0 below and fills no slot.
    if ((h == "m" || h == "m(mv/v)") && i < 20) SetFirst(c.chargeability, i);

    const std::string letters = NonDigitsOnly(h);
    const bool hasDigit = letters.size() != h.size();
    const bool isTm = Contains(h, "tm");
    // The digits are taken out to compare the rest: "m5" and "m5(mv/v)" are window 5, and "tm5" is
    // the width of window 5. The check for "tm" keeps the two kinds apart.
    const bool isWindow = !isTm && (letters == "m" || (letters == "m(mv/v)" && hasDigit));
    const bool isWidth = isTm && (letters == "tm" || (letters == "tm(ms)" && hasDigit));
    if (isWindow || isWidth) {
      const int n = WindowNumber(h);
      // Numbers 31 to 99 are listed by heading, for windows and widths alike; a number of 0 is
      // passed over.
      if (n > SyscalWindowSlots) {
        c.unreadWindows.push_back(h);
      } else if (n > 0) {
        SetFirst(
            isWindow ? c.window[static_cast<std::size_t>(n)] : c.width[static_cast<std::size_t>(n)],
            i);
      }
    }
  }
  return c;
}

}  // namespace qv
