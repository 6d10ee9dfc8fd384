/*
 * Loads and saves borehole lists in a binary form made of 8-byte doubles, and reads a text form
 * that names one data file per borehole. The first double of a file decides which reader runs.
 * Each reader fills a separate list, runs PrepareLogCurves on it and replaces the caller's list at
 * the very end, so a failed load leaves that list as it was. One shared field routine fixes the
 * binary order for reading and writing. Further functions convert between one entry per layer, as
 * the editor needs, and two per layer, one for the top and one for the bottom, as the section
 * needs.
 */
#include "modeltools/borehole_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"

namespace qv {

namespace {

// The version is value 0 and these follow it, which puts the unit code at index 101 and the
// borehole count at 102. SaveBoreholeFile uses those indexes directly when appending, so they must
// change together.
constexpr int kHeaderReserved = 100;
constexpr int kBoreholeReserved = 95;
// The fewest doubles one borehole takes: every array and string empty.
constexpr std::int64_t kMinBoreholeDoubles = 1 + 6 + 1 + 2 + 3 + 2 + 2 + 3 + 1 + 95 + 6 + 1;

// Thrown by DoubleReader::Fail and turned into a message in LoadBoreholeFile, so it does not leave
// this code as an exception.
struct Damaged : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the doubles of a file with every count checked against what is left.
class DoubleReader {
 public:
  explicit DoubleReader(std::vector<double> values) : values_(std::move(values)) {}
  // Can't wrap below zero, because Next and Skip test the bounds before they move next_.
  std::size_t Left() const { return values_.size() - next_; }
  std::size_t Index() const { return next_; }

  void Real(double& v) { v = Next(); }
  void Int(std::int32_t& v) {
    const double d = Next();
    // The finite test is needed separately: a NaN would pass the size comparison, and converting
    // it to an integer is undefined.
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) Fail("an integer out of range");
    v = static_cast<std::int32_t>(std::nearbyint(d));
  }
  void Bool(bool& v) {
    std::int32_t i = 0;
    Int(i);
    // Just the low byte counts, so 1 and 255 are true and 256 is false.
    v = (i & 0xFF) != 0;
  }
  // doublesEach is the least an item can occupy, so a damaged count is refused before an array is
  // allocated for it. With 300 doubles left and 123 per borehole, 2 passes (246) and 3 is refused
  // (369). The product is formed in floating point, where a huge count can't overflow.
  int Count(std::size_t doublesEach, const char* what) {
    const double d = Next();
    if (!std::isfinite(d) || d < 0 || d != std::floor(d) ||
        d * static_cast<double>(doublesEach) > static_cast<double>(Left()))
      Fail(std::string("a count of ") + what + " past the end of the file");
    return static_cast<int>(d);
  }
  void Str(std::string& s) {
    const int n = Count(1, "characters");
    s.resize(static_cast<std::size_t>(n));
    for (char& c : s) {
      const double d = Next();
      // Written as a negated range so that NaN is refused too.
      if (!(d >= 0 && d <= 255)) Fail("a character code out of range");
      c = static_cast<char>(static_cast<unsigned char>(std::nearbyint(d)));
    }
  }
  void Reals(arofdoubleM& a) {
    a = arofdoubleM(Count(1, "values"));
    for (double& v : a) Real(v);
  }
  void Ints(arofintM& a) {
    a = arofintM(Count(1, "integers"));
    for (std::int32_t& v : a) Int(v);
  }
  void Pairs(arofcomplexM& a) {
    a = arofcomplexM(Count(2, "points"));
    for (complex& p : a) {
      Real(p.re);
      Real(p.im);
    }
  }
  void Strings(arofstrM& a) {
    // One double is the least a text takes, its own length; Str then checks the characters.
    a = arofstrM(Count(1, "texts"));
    for (std::string& s : a) Str(s);
  }
  void Skip(std::size_t n) {
    // Compare before adding, so that next_ stays within the values.
    if (n > Left()) Fail("reserved values past the end of the file");
    next_ += n;
  }
  // After a value has been read next_ is already past it, so the message gives that value's number
  // counted from 1.
  [[noreturn]] void Fail(const std::string& why) const {
    throw Damaged("value " + std::to_string(next_) + ": " + why);
  }

 private:
  double Next() {
    if (next_ >= values_.size()) Fail("the file ends early");
    return values_[next_++];
  }
  std::vector<double> values_;
  std::size_t next_ = 0;
};

// Has the same method names as DoubleReader, which is what lets BoreholeFields run with either. A
// change to how one of them encodes a type must be made in the other.
class DoubleWriter {
 public:
  void Real(const double& v) {
    char bytes[8];
    std::memcpy(bytes, &v, 8);  // little-endian hosts only, as the file
    out_.append(bytes, 8);
  }
  void Int(const std::int32_t& v) { Real(static_cast<double>(v)); }
  void Bool(const bool& v) { Real(v ? 1.0 : 0.0); }
  void Str(const std::string& s) {
    Real(static_cast<double>(s.size()));
    // Going through unsigned char keeps codes above 127 positive; as negative numbers the reader
    // would refuse them.
    for (const char c : s) Real(static_cast<double>(static_cast<unsigned char>(c)));
  }
  void Reals(const arofdoubleM& a) {
    Real(a.Length());
    for (const double v : a) Real(v);
  }
  void Ints(const arofintM& a) {
    Real(a.Length());
    for (const std::int32_t v : a) Int(v);
  }
  void Pairs(const arofcomplexM& a) {
    Real(a.Length());
    for (const complex& p : a) {
      Real(p.re);
      Real(p.im);
    }
  }
  void Strings(const arofstrM& a) {
    Real(a.Length());
    for (const std::string& s : a) Str(s);
  }
  void Skip(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Real(NoValue);
  }
  std::string& Bytes() { return out_; }

 private:
  std::string out_;
};

// Items 1 to 19 of a borehole, in file order; the reader and the writer both go through
// here. `B` is carotagedata or const carotagedata.
template <class IO, class B>
void BoreholeFields(IO& io, B& b) {
  // The sequence of these calls is the file format. Adding, dropping or moving one makes existing
  // files unreadable, and kMinBoreholeDoubles has to agree with it.
  io.Str(b.caption);
  io.Real(b.position);
  io.Real(b.columnWidth);
  io.Int(b.displayKind);
  io.Int(b.ints[0]);  // scaling mode
  io.Int(b.ints[1]);  // data index
  io.Bool(b.logScale);
  io.Str(b.text2);  // source name
  io.Real(b.columnSpan.re);
  io.Real(b.columnSpan.im);
  io.Pairs(b.curve);
  io.Ints(b.layerColors);
  io.Ints(b.layerPatterns);
  io.Strings(b.layerTexts);
  io.Real(b.valueRange.re);
  io.Real(b.valueRange.im);
  io.Int(b.ints[2]);  // curve colour
  io.Real(b.real1);   // robust mean
  io.Reals(b.layerThicknesses);
  io.Reals(b.layerDepths);
  io.Real(b.spareValue);
}

bool ReadAllBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Bytes after the last whole double are dropped: 20 bytes give two values.
std::vector<double> ToDoubles(const std::string& bytes) {
  std::vector<double> values(bytes.size() / 8);
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 8);
  return values;
}

double FirstDouble(const std::string& bytes) {
  if (bytes.size() < 8) return 0.0;
  double v = 0.0;
  std::memcpy(&v, bytes.data(), 8);
  return v;
}

double UnitCode(bool kilometres) {
  return kilometres ? 1000.0 : 1.0;
}

// Factor from the file's unit to the program's. A depth of 250 under code 1 becomes 0.25 in a
// kilometre program, and 0.25 under code 1000 becomes 250 in a metre program. A missing code
// leaves lengths unchanged, and other codes count as kilometres.
double UnitFactor(double code, bool kilometres) {
  if (code == NoValue) return 1.0;
  if (code == 1.0) return kilometres ? 0.001 : 1.0;
  return kilometres ? 1.0 : 1000.0;
}

// NoValue is a mark and not a length, so scaling must leave it recognisable.
double Scaled(double v, double f) {
  return v == NoValue ? NoValue : v * f;
}

// Expands a per-layer array of `layers` entries to two entries per layer.
template <class A>
A TwoPerLayer(const A& a, int layers) {
  A out(2 * layers);
  // {7, 9} with two layers gives {7, 7, 9, 9}; layers beyond the end of a keep the default entry.
  for (int j = 0; j < layers && j < a.Length(); ++j) out[2 * j] = out[2 * j + 1] = a[j];
  return out;
}

void CompleteSectionForm(BoreholeList& list) {
  if (list.IsEmpty()) return;
  // The first borehole decides for the whole list whether curves already hold two points per
  // layer. If they don't, columns that have a curve are left alone and those without one still get
  // theirs.
  const bool regular = list[0].curve.Length() == 2 * list[0].layerDepths.Length();
  for (carotagedata& b : list) {
    const int layers = b.layerDepths.Length();
    if (b.displayKind == 0 || layers == 0 || !(b.curve.IsEmpty() || regular)) continue;
    arofcomplexM curve(2 * layers);
    for (int i = 0; i < curve.Length() && i < b.curve.Length(); ++i) curve[i] = b.curve[i];
    const arofcomplexM steps = StepCurve(b.layerDepths);
    // Depths come from the layers, while the values copied from the old curve stay.
    for (int i = 0; i < curve.Length(); ++i) curve[i].re = steps[i].re;
    b.curve = curve;
    // The length test keeps an array that already has two entries per layer from being doubled
    // again.
    if (b.layerColors.Length() != curve.Length())
      b.layerColors = TwoPerLayer(b.layerColors, layers);
    if (b.layerPatterns.Length() != curve.Length())
      b.layerPatterns = TwoPerLayer(b.layerPatterns, layers);
    if (b.layerTexts.Length() != curve.Length()) b.layerTexts = TwoPerLayer(b.layerTexts, layers);
  }
}

std::string DamagedMessage(const std::string& path, const std::string& where) {
  return "The borehole file " + path + " is damaged at " + where + ".";
}

}  // namespace

// The unit follows from the program's file name: "mt" anywhere in it, in either case, means
// kilometres. Folder names don't count.
bool ProgramWorksInKilometres(const std::string& programPath) {
  std::string name = std::filesystem::path(programPath).filename().string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("mt") != std::string::npos;
}

// Each layer gives a point at its top and one at its bottom: depths {2, 5} become 0, 2, 2, 5.
// Values are not set here.
arofcomplexM StepCurve(const arofdoubleM& depths) {
  const int layers = depths.Length();
  arofcomplexM curve(2 * layers);
  for (int j = 0; j < layers; ++j) {
    curve[2 * j].re = j == 0 ? 0.0 : depths[j - 1];
    curve[2 * j + 1].re = depths[j];
  }
  return curve;
}

// A plain copy shares its arrays with the source, so each one is cloned. A new array member of
// carotagedata needs its own line here, or edits to the copy would reach the original.
carotagedata CopyBorehole(const carotagedata& b) {
  carotagedata c = b;
  c.curve = b.curve.Clone();
  c.displayCurve = b.displayCurve.Clone();
  c.layerColors = b.layerColors.Clone();
  c.layerPatterns = b.layerPatterns.Clone();
  c.layerTexts = b.layerTexts.Clone();
  c.layerThicknesses = b.layerThicknesses.Clone();
  c.layerDepths = b.layerDepths.Clone();
  return c;
}

BoreholeList CopyBoreholeArray(const BoreholeList& source) {
  BoreholeList target(source.Length());
  for (int i = 0; i < source.Length(); ++i) target[i] = CopyBorehole(source[i]);
  return target;
}

std::string LoadBoreholeFile(const std::string& path, BoreholeList& list,
                             const BoreholeFileContext& context) {
  std::string bytes;
  // An unreadable file also goes to the text reader, which reports that it could not be opened.
  if (!ReadAllBytes(path, bytes) || FirstDouble(bytes) != kBoreholeFileVersion)
    return ReadCarotageFile(path, list);

  BoreholeList read;
  try {
    DoubleReader in(ToDoubles(bytes));
    in.Skip(1 + kHeaderReserved);
    double code = 0.0;
    in.Real(code);
    const double f = UnitFactor(code, context.kilometres);
    const int n = in.Count(kMinBoreholeDoubles, "boreholes");
    // Entries that already existed keep what the file does not set.
    read = BoreholeList(n);
    // Matched by index, not by caption or position. The deep copy keeps a load that fails halfway
    // from changing the caller's arrays.
    for (int i = 0; i < n && i < list.Length(); ++i) read[i] = CopyBorehole(list[i]);
    for (carotagedata& b : read) {
      BoreholeFields(in, b);
      in.Skip(kBoreholeReserved);
      double z = 0.0, x = 0.0, y = 0.0, angle = 0.0, ignored = 0.0;
      in.Real(z);
      in.Real(x);
      in.Real(y);
      // The writer puts the inclination here and a zero after it; the angle used is the sixth
      // value.
      in.Real(ignored);
      in.Real(ignored);
      in.Real(angle);
      arofdoubleM spare;
      // Read just to move past the array to the next borehole; the writer stores it empty.
      in.Reals(spare);
      b.z = Scaled(z, f);
      b.x = Scaled(x, f);
      b.y = Scaled(y, f);
      if (angle != NoValue) b.inclination = angle;
      b.position *= f;
      for (double& t : b.layerThicknesses) t *= f;
      for (double& d : b.layerDepths) d *= f;
      // Curve points are depth and logged value, so the unit applies to the first part alone.
      for (complex& p : b.curve) p.re *= f;
    }
  } catch (const Damaged& e) {
    return DamagedMessage(path, e.what());
  }
  // Boreholes with map coordinates may be put on the profile line by the user.
  if (context.projectOnProfile && !read.IsEmpty()) {
    std::vector<PlanPoint> points;
    for (const carotagedata& b : read) points.push_back({b.x, b.y});
    const std::optional<std::vector<double>> along = context.projectOnProfile(points);
    // No result, or one of another length, leaves the positions from the file.
    if (along && static_cast<int>(along->size()) == read.Length())
      for (int i = 0; i < read.Length(); ++i)
        read[i].position = (*along)[static_cast<std::size_t>(i)];
  }
  // The editor works with one entry per layer, so the expansion is done just for the section.
  if (!context.editorShowing) CompleteSectionForm(read);
  PrepareLogCurves(read);
  list = read;
  return {};
}

std::string SaveBoreholeFile(const std::string& path, BoreholeList& list, bool append,
                             const BoreholeFileContext& context) {
  DoubleWriter out;
  std::string existing;
  // Appending to a path that doesn't exist starts a new file.
  const bool adding = append && std::filesystem::exists(path);
  if (adding) {
    if (!ReadAllBytes(path, existing)) return "The borehole file " + path + " could not be read.";
    const std::vector<double> header = ToDoubles(existing.substr(0, 103 * 8));
    if (header.size() < 103 || header[0] != kBoreholeFileVersion)
      return "Boreholes can be added only to a borehole file of this program: " + path +
             " is of another form.";
    // One code covers the whole file, so lengths in two units can't be mixed in it.
    if (header[101] != UnitCode(context.kilometres))
      return "Boreholes can be added only to a borehole file of the same unit: " + path +
             " uses another one.";
    const double count = header[102];
    if (!(count >= 0 && count == std::floor(count) && count < 2147483647.0))
      return DamagedMessage(path, "value 102: a count out of range");
    out.Bytes() = existing;
    const double total = count + list.Length();
    // The count is patched inside the copied bytes at offset 816 (102 * 8); the new boreholes then
    // follow the existing ones.
    std::memcpy(&out.Bytes()[102 * 8], &total, 8);
  } else {
    out.Real(kBoreholeFileVersion);
    out.Skip(kHeaderReserved);
    out.Real(UnitCode(context.kilometres));
    out.Int(list.Length());
  }
  for (carotagedata& held : list) {
    // This changes the caller's list: a borehole without a caption keeps its position as caption
    // after saving.
    if (held.caption.empty()) held.caption = FormatValue(held.position, 0, true);
    carotagedata b = held;  // shares the arrays; only rebinds below
    // For a lithological column the layer depths are decisive, so the stored curve is rebuilt from
    // them.
    if (b.displayKind == 2) b.curve = StepCurve(held.layerDepths);
    double z = held.z;
    if (z == NoValue && !context.topoPoints.IsEmpty())
      z = InterpolatePairs(context.topoPoints, held.position);
    double x = held.x, y = held.y;
    // If either coordinate is missing both are taken from the profile, so the pair describes one
    // point. The results go to the file and the held borehole keeps its marks.
    if (x == NoValue || y == NoValue) {
      const complex p =
          context.profilePoint ? context.profilePoint(held.position) : complex{NoValue, NoValue};
      x = p.re;
      y = p.im;
    }
    BoreholeFields(out, static_cast<const carotagedata&>(b));
    out.Skip(kBoreholeReserved);
    out.Real(z);
    out.Real(x);
    out.Real(y);
    out.Real(held.inclination);
    out.Real(0.0);
    // This is the copy of the inclination that LoadBoreholeFile takes back.
    out.Real(held.inclination);
    out.Reals(arofdoubleM());
  }
  // The complete contents are built in memory first, so the earlier returns leave the existing
  // file untouched.
  return platform::ReplaceFileContents(path, out.Bytes()).empty()
             ? std::string()
             : "The borehole file " + path + " could not be written.";
}

std::string ReadCarotageFile(const std::string& path, BoreholeList& list) {
  std::ifstream in(path);
  if (!in) return "The borehole file " + path + " could not be opened.";
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  BoreholeList read;
  arofstrM sources;
  std::string file, caption, numbers;
  int line = 0;
  while (std::getline(in, file)) {
    // Counted ahead for the three lines of a borehole, so line - 2 is its first line in the
    // message: 1 for the first, 4 for the second.
    line += 3;
    if (!file.empty() && file.back() == '\r') file.pop_back();
    const bool complete = static_cast<bool>(std::getline(in, caption)) &&
                          static_cast<bool>(std::getline(in, numbers));
    if (!complete)
      return "The borehole file " + path + " ends inside the borehole starting at line " +
             std::to_string(line - 2) + ".";
    if (!caption.empty() && caption.back() == '\r') caption.pop_back();
    std::filesystem::path data(file);
    // Relative names are resolved against the folder of the list file, not the working directory.
    if (data.is_relative()) data = folder / data;
    std::error_code ec;
    // A borehole whose data file is missing is left out without an error.
    if (file.empty() || !std::filesystem::is_regular_file(data, ec)) continue;
    const arofdoubleM d = SplitToDoubles(numbers, 0);
    if (d.Length() < 7) continue;  // an older line without every number: skipped
    carotagedata b;
    b.caption = caption;
    b.position = d[0];
    b.columnWidth = d[1];
    b.displayKind = static_cast<std::int32_t>(std::nearbyint(d[2]));
    b.ints = {static_cast<std::int32_t>(std::nearbyint(d[3])),
              static_cast<std::int32_t>(std::nearbyint(d[4])),
              static_cast<std::int32_t>(std::nearbyint(d[5]))};
    b.logScale = (static_cast<std::int64_t>(std::nearbyint(d[6])) & 0xFF) != 0;
    b.x = b.y = NoValue;
    read.Append(b);
    // Appended together with the borehole, after all the skips, so that sources[i] belongs to
    // read[i].
    sources.Append(data.string());
  }
  for (int i = 0; i < read.Length(); ++i) {
    carotagedata& b = read[i];
    std::ifstream data(sources[i]);
    // Colour and pattern carry over: a line that omits them repeats the last ones given, and -1
    // stands until the first. They start anew for each borehole.
    std::int32_t colour = -1, pattern = -1;
    std::string text;
    while (std::getline(data, text)) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      const arofdoubleM v = SplitToDoubles(text, 0);
      if (v.Length() < 2) continue;
      b.curve.Append(complex{v[0], v[1]});
      const arofstrM words = SplitToStrings(text, 0);
      std::string word = words.IsEmpty() ? std::string() : words.back();
      // The last word is a layer text unless it is a number. Underscores stand for spaces because
      // words are split at blanks: fine_sand becomes "fine sand".
      if (StrToValue(word) != NoValue) word.clear();
      std::replace(word.begin(), word.end(), '_', ' ');
      b.layerTexts.Append(word);
      if (v.Length() >= 3) colour = static_cast<std::int32_t>(std::nearbyint(v[2]));
      if (v.Length() >= 4) pattern = static_cast<std::int32_t>(std::nearbyint(v[3]));
      b.layerColors.Append(colour);
      b.layerPatterns.Append(pattern);
    }
  }
  // Boreholes scaled with their group are shifted onto the group's mean.
  arofdoubleM means(read.Length());
  for (int i = 0; i < read.Length(); ++i) {
    arofdoubleM values(read[i].curve.Length());
    for (int k = 0; k < values.Length(); ++k) {
      const double v = read[i].curve[k].im;
      // Logarithmic curves are averaged as logarithms; values of zero or less have none and are
      // marked as missing.
      values[k] = read[i].logScale ? (v > 0 ? std::log(v) : NoValue) : v;
    }
    means[i] = TrimmedMeanValid(values);
    read[i].real1 = means[i];
  }
  for (int i = 0; i < read.Length(); ++i) {
    carotagedata& b = read[i];
    if ((b.ints[0] != 1 && b.ints[0] != 2) || means[i] == NoValue) continue;
    double sum = 0.0;
    int count = 0;
    // The group is the same data index and display kind, whatever the scaling mode. Borehole i
    // meets the test itself, so count is at least 1 and the division is defined.
    for (int j = 0; j < read.Length(); ++j)
      if (read[j].ints[1] == b.ints[1] && read[j].displayKind == b.displayKind &&
          means[j] != NoValue) {
        sum += means[j];
        ++count;
      }
    // With means 10 and 14 the group mean is 12 and the shifts are -2 and 2, so the first curve
    // rises by 2 and the second drops by 2. Subtracting a shift from logarithms equals multiplying
    // the raw value by exp(-shift).
    const double shift = means[i] - sum / count;
    for (complex& p : b.curve) p.im = b.logScale ? p.im * std::exp(-shift) : p.im - shift;
  }
  PrepareLogCurves(read);
  list = read;
  return {};
}

// Derives the display curve, mean and value range from the raw curve, which stays unchanged, so it
// can be run again after any edit. The order matters: logarithm first, then the mean, then
// centring, then the range of the result.
void PrepareLogCurves(BoreholeList& list) {
  for (carotagedata& b : list) {
    b.displayCurve = b.curve.Clone();
    if (b.logScale)
      for (complex& p : b.displayCurve) p.im = p.im > 0 ? std::log(p.im) : NoValue;
    arofdoubleM values(b.displayCurve.Length());
    for (int k = 0; k < values.Length(); ++k) values[k] = b.displayCurve[k].im;
    b.real1 = TrimmedMeanValid(values);
    // Scaling modes 1 and 2 show deviations from the borehole's own mean; missing points must keep
    // their mark.
    if ((b.ints[0] == 1 || b.ints[0] == 2) && b.real1 != NoValue)
      for (complex& p : b.displayCurve)
        if (p.im != NoValue) p.im -= b.real1;
    // Starts inverted so that the first valid value sets both limits. It stays inverted when there
    // is none.
    b.valueRange = {1e19, -1e19};
    for (const complex& p : b.displayCurve) {
      if (p.im == NoValue || !std::isfinite(p.im)) continue;
      b.valueRange.re = std::min(b.valueRange.re, p.im);
      b.valueRange.im = std::max(b.valueRange.im, p.im);
    }
  }
}

// Takes each layer's bottom from the second point of its pair; a leftover single point is dropped.
// The curve itself is kept, and FromEditorLayers later takes its values from there.
void ToEditorLayers(carotagedata& b) {
  if (b.displayKind == 0) return;
  const int n = b.curve.Length() / 2;
  arofdoubleM depths(n), thick(n);
  arofintM colours(n), patterns(n);
  arofstrM texts(b.layerTexts.IsEmpty() ? 0 : n);
  for (int j = 0; j < n; ++j) {
    depths[j] = b.curve[2 * j + 1].re;
    thick[j] = depths[j] - (j == 0 ? 0.0 : depths[j - 1]);
    const bool model = b.displayKind == 3;
    // Kind 3 gets one fixed colour and pattern for all layers, whatever its arrays hold.
    colours[j] = model ? 0xFF0000 : (2 * j < b.layerColors.Length() ? b.layerColors[2 * j] : 0);
    patterns[j] = model ? 1 : (2 * j < b.layerPatterns.Length() ? b.layerPatterns[2 * j] : 0);
    if (!texts.IsEmpty() && 2 * j < b.layerTexts.Length()) texts[j] = b.layerTexts[2 * j];
  }
  // Assigned after the loop, because the loop still reads the old two-per-layer arrays.
  b.layerDepths = depths;
  b.layerThicknesses = thick;
  b.layerColors = colours;
  b.layerPatterns = patterns;
  b.layerTexts = texts;
}

// Expects arrays with one entry per layer, as ToEditorLayers leaves them. A second run in a row
// would spread {7, 7, 9, 9} over two layers as {7, 7, 7, 7} and lose the 9.
void FromEditorLayers(carotagedata& b) {
  if (b.displayKind == 0) return;
  const int n = b.layerDepths.Length();
  arofcomplexM curve = StepCurve(b.layerDepths);
  // Values are carried over by index, so layers added beyond the old curve's end get the default
  // value.
  for (int i = 0; i < curve.Length() && i < b.curve.Length(); ++i) curve[i].im = b.curve[i].im;
  b.curve = curve;
  b.layerColors = TwoPerLayer(b.layerColors, n);
  b.layerPatterns = TwoPerLayer(b.layerPatterns, n);
  if (!b.layerTexts.IsEmpty()) b.layerTexts = TwoPerLayer(b.layerTexts, n);
}

}  // namespace qv
