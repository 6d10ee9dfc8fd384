/*
 * Records processing settings as steps of a script, keeps scripts in a binary file and replays
 * them on a list of data files. A step's settings are an array of reals indexed by slot; a single
 * slot list both fills it from the working state and writes it back under per-slot rules. The file
 * likewise has a single item list, walked by a writer and by a reader that throws on the first bad
 * item. The batch opens a data file, applies the current script's steps in order, then saves a
 * project and a grid. ScriptMode is 1 while recording and 2 during a batch.
 */
#include "mainwindow/script.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "platform/file_replace.h"
#include "state/main_state.h"

namespace qv {

namespace {

// What loading does with a slot.
enum class Rule {
  // The slot is filled when a record is built but skipped on loading, so the record still shows
  // the value while the state keeps its own.
  NotApplied,
  Always,
  NonZero,        // only when not 0
  LowerResLimit,  // resistivity step, only when not above the current value
  UpperIPLimit,   // polarizability step, only when above the current value
  LowerIPLimit,   // polarizability step, only when not above the current value
  UpperResLimit,  // resistivity step, only when not below the current value
  Damping,        // then a value <= 0.00001 or > 100 becomes 0.1
  Flatness,       // then a value <= 0.001 or > 10 becomes 0.5
};

// Both ends are inclusive. A value outside is dropped, not clamped, and the field keeps what it
// had.
struct Range {
  double lo;
  double hi;
};
constexpr Range kAnyReal{-1e300, 1e300};

// The one list of the record's slots, in slot order: both the record builder and the
// loader walk it, so the two cannot drift apart. `f` is called as
// f(slot, field, rule, range) with field a double&, std::int32_t& or bool&; `inverted`
// booleans (the record holds the opposite of the tick) are passed as InvertedBool.
template <class B>
struct InvertedBool {
  // A reference, so that the loader can write the tick through this temporary wrapper.
  B& tick;
};
struct Fixed {
  double value;  // a slot the record always holds this value in
};

// Slot numbers are positions in stored records, so renumbering one changes the meaning of scripts
// already saved. State is deduced const when a record is built and mutable when one is loaded,
// which lets the same list serve both.
template <class State, class F>
void ForEachSetting(State& st, F&& f) {
  auto& inv = st.inversion;
  auto& menus = st.inversionMenus;
  auto& ticks = st.kept.menus;
  f(0, st.water.WaterResistivity, Rule::NotApplied, kAnyReal);
  f(1, st.water.InvertWater, Rule::Always, kAnyReal);
  f(2, st.water.WaterSublayers, Rule::NonZero, Range{1, 1000});
  f(3, st.kept.StoredNumber, Rule::Always, kAnyReal);
  f(4, inv.minRMS, Rule::Always, Range{0, 1e6});
  f(5, inv.useRms, Rule::Always, kAnyReal);
  f(6, inv.RMSred, Rule::Always, Range{0, 1e6});
  f(7, inv.UseRMSred, Rule::Always, kAnyReal);
  f(8, inv.IterNumb, Rule::Always, Range{0, 100000});
  f(9, inv.FlatnessFilterSource, Rule::Always, Range{0, 10});
  f(10, inv.UseIterNumb, Rule::Always, kAnyReal);
  f(11, inv.robustweights, Rule::Always, kAnyReal);
  f(12, st.startModel.minres0, Rule::LowerResLimit, Range{0, 1e12});
  f(13, st.startModel.maxres1, Rule::UpperIPLimit, Range{-1e6, 1e6});
  f(14, inv.DampingFac, Rule::Damping, kAnyReal);
  f(15, inv.FlatnessRatio, Rule::Flatness, kAnyReal);
  f(16, inv.InversionStyle, Rule::Always, Range{0, 20});
  f(17, st.raw.HasIP, Rule::Always, kAnyReal);
  f(18, inv.StartModelAsApriori, Rule::Always, Range{0, 2});
  f(19, inv.AverageWindowX, Rule::Always, Range{1, 30});
  f(20, inv.AverageWindowZ, Rule::Always, Range{1, 30});
  f(21, ticks.Diagonalflatnessfilter1, Rule::Always, kAnyReal);
  f(22, menus.l2smooth1, Rule::Always, Range{0, 2});
  f(23, menus.StaticShiftFactor, Rule::Always, Range{0, 1e6});
  f(24, inv.GroupCells, Rule::Always, kAnyReal);
  f(25, st.cut.CuttingAngle, Rule::NotApplied, kAnyReal);
  f(26, inv.es, Rule::Always, Range{0, 1e6});
  f(27, inv.alfa, Rule::Always, kAnyReal);
  f(28, inv.esOther, Rule::Always, Range{0, 1e6});
  f(29, ticks.Averagewindow1, Rule::Always, kAnyReal);
  f(30, menus.StaticShiftMode, Rule::Always, Range{0, 2});
  f(31, Fixed{0.0}, Rule::NotApplied, kAnyReal);
  f(32, menus.ResolutionLevel, Rule::Always, Range{0, 4});
  f(33, st.cut.PseudosectionBounded, Rule::Always, kAnyReal);
  f(34, ticks.Lengthstepoptimize1, Rule::Always, kAnyReal);
  f(35, inv.StoredSwitch, Rule::Always, kAnyReal);
  f(36, st.kept.MaxIterNext, Rule::Always, Range{0, 123456789});
  f(37, inv.QNewtoniteration1, Rule::NotApplied, kAnyReal);
  f(38, st.channels.NextFromPrevious, Rule::Always, kAnyReal);
  f(39, Fixed{0.0}, Rule::NotApplied, kAnyReal);
  f(40, menus.ResolutionLevel, Rule::Always, Range{0, 4});
  // Slots 32 and 40 hold the same field. Loading walks upwards, so a valid value in slot 40 has
  // the last word.
  f(41, Fixed{0.0}, Rule::NotApplied, kAnyReal);
  f(42, st.startModel.minres1, Rule::LowerIPLimit, Range{-1e6, 1e6});
  f(43, st.startModel.maxres0, Rule::UpperResLimit, Range{0, 1e12});
  f(44, menus.Wholemodelinv1, Rule::Always, kAnyReal);
  // Slot 45 below holds the opposite of its tick. The decltype gives InvertedBool a const bool for
  // a const state and a plain bool otherwise; naming bool outright would not compile when a record
  // is built.
  f(45, InvertedBool<std::remove_reference_t<decltype((menus.Limbasedinv1))>>{menus.Limbasedinv1},
    Rule::Always, kAnyReal);
  f(46, inv.Groupcells1, Rule::Always, kAnyReal);
  f(47, st.setup.CheckBox4, Rule::Always, kAnyReal);
}

double AsReal(double v) {
  return v;
}
double AsReal(std::int32_t v) {
  return v;
}
double AsReal(bool v) {
  return v ? 1.0 : 0.0;
}
template <class B>
double AsReal(const InvertedBool<B>& b) {
  return b.tick ? 0.0 : 1.0;
}
double AsReal(const Fixed& c) {
  return c.value;
}

// Whether value v passes the slot's rule for a step of `parameter`; `current` is the
// field's present value.
bool RulePasses(Rule rule, int parameter, double v, double current) {
  switch (rule) {
    case Rule::NotApplied:
      return false;
    case Rule::NonZero:
      return v != 0.0;
    case Rule::LowerResLimit:
      return parameter == 0 && v <= current;
    case Rule::UpperIPLimit:
      return parameter == 1 && v > current;
    case Rule::LowerIPLimit:
      return parameter == 1 && v <= current;
    case Rule::UpperResLimit:
      return parameter == 0 && v >= current;
    default:
      return true;
  }
}

// Runs after the assignment and works on the stored field: a recorded damping of 250 passes the
// slot's open range, is stored and then becomes 0.1. When the slot is missing from the record this
// is not reached, and the present value stays unchecked.
void Settle(Rule rule, double& field) {
  if (rule == Rule::Damping && (field <= 0.00001 || field > 100)) field = 0.1;
  if (rule == Rule::Flatness && (field <= 0.001 || field > 10)) field = 0.5;
}

bool IsBoolValue(double v) {
  return v == 0.0 || v == 1.0;
}

// Called by ForEachSetting once per slot; the field's type picks the overload. A value that fails
// a test leaves its field alone without any report, so a partly usable record loads partly.
struct SlotLoader {
  const arofdoubleM& record;
  int parameter;
  bool Take(int slot, double& v) const {
    // A record may be shorter than the slot list; fields past its end keep their values, and an
    // empty record changes nothing.
    if (slot >= record.Length()) return false;
    v = record[slot];
    return v != NoValue && std::isfinite(v);
  }
  void operator()(int slot, double& field, Rule rule, Range r) const {
    double v = 0;
    if (!Take(slot, v) || v < r.lo || v > r.hi || !RulePasses(rule, parameter, v, field)) return;
    field = v;
    Settle(rule, field);
  }
  void operator()(int slot, std::int32_t& field, Rule rule, Range r) const {
    double v = 0;
    if (!Take(slot, v)) return;
    // Rounding comes before the range test, so 4.4 passes a range of 0 to 4 as 4. The range test
    // in turn keeps the cast to 32 bits within bounds.
    v = std::nearbyint(v);
    if (v < r.lo || v > r.hi || !RulePasses(rule, parameter, v, field)) return;
    field = static_cast<std::int32_t>(v);
  }
  void operator()(int slot, bool& field, Rule rule, Range) const {
    double v = 0;
    if (!Take(slot, v)) return;
    v = std::nearbyint(v);
    if (!IsBoolValue(v) || !RulePasses(rule, parameter, v, AsReal(field))) return;
    field = v == 1.0;
  }
  void operator()(int slot, InvertedBool<bool> b, Rule rule, Range r) const {
    // The rules work on the value as recorded, hence the flip before and after. With the tick on,
    // stored starts false; a recorded 1 makes it true and the tick goes off. A refused value
    // leaves stored as it was, and the second flip restores the tick.
    bool stored = !b.tick;
    (*this)(slot, stored, rule, r);
    b.tick = !stored;
  }
  void operator()(int, Fixed, Rule, Range) const {}
};

}  // namespace

arofdoubleM BuildSettingsRecord(const MainState& state) {
  // Starts as NoValue throughout, so a slot the list does not visit is read back as absent rather
  // than as zero.
  arofdoubleM record(kSettingsRecordLength, NoValue);
  ForEachSetting(state,
                 [&](int slot, const auto& field, Rule, Range) { record[slot] = AsReal(field); });
  return record;
}

// With `header` the whole step is filled and `target` is ignored. Without it the step stays as it
// is and only `target`, if given, receives a record. Kinds above 4 carry no settings: their step
// gets an empty record, and `target` is left alone.
void Saveinvtoscript(const MainState& state, invrec& step, int kind, bool header,
                     arofdoubleM* target, int channel) {
  if (header) {
    step.parameter = state.view.ParamMode;
    step.channel = channel;
    step.kind = kind;
    // Cloned so that a later change of the grouping in the state cannot alter the recorded step.
    step.groups = state.inversion.LayerGroups.Clone();
    step.settings = kind <= 4 ? BuildSettingsRecord(state) : arofdoubleM{};
  } else if (target && kind <= 4) {
    *target = BuildSettingsRecord(state);
  }
}

// With `apply` false only the slot values are loaded and the host is not called. With it true the
// step is replayed: mode, channel and groups first, then the values, then the inversion.
// `settings`, when given, takes the place of the step's own record.
void Loadinvfromscript(MainState& state, ScriptHost& host, const invrec& step,
                       const arofdoubleM* settings, bool apply) {
  const arofdoubleM& record = settings ? *settings : step.settings;
  if (apply) {
    // Comes before the switch, so on data without IP an IP step of kind 5, 6 or 7 is skipped as
    // well.
    if (step.parameter == 1 && !state.raw.HasIP) return;
    switch (step.kind) {
      case 5:
        host.FitColourRange();
        return;
      case 6:
        host.DirectDrawing();
        return;
      case 7:
        host.RemoveBigMisfit();
        return;
      default:
        break;
    }
    // A step without a record ends here, so even kinds 0 and 1 start no inversion then.
    if (record.IsEmpty()) return;
    if (step.parameter != state.view.ParamMode && (step.parameter == 0 || step.parameter == 1))
      host.PressParameterMode(step.parameter);
    // A channel of -1, or one this data file does not have, leaves the selection as it is; the
    // step still runs.
    if (host.ChannelListVisible() && step.channel >= 0 && step.channel < host.ChannelCount())
      host.SelectChannel(step.channel);
    if (state.scripts.CurrentScript.keepMesh) state.inversion.LayerGroups = step.groups.Clone();
  }
  // Has to follow the mode and channel switches, so that the recorded values are the last ones
  // written before the inversion starts.
  ForEachSetting(state, SlotLoader{record, step.parameter});
  if (!apply) return;
  // Kinds 2 to 4 stop after loading their settings; only 0 and 1 run something.
  if (step.kind == 0) host.PressInversion();
  if (step.kind == 1) {
    if (host.ChannelListVisible())
      host.RunTimeLapse();
    else
      host.PressInversion();
  }
}

// Starts a script afresh: the steps recorded so far are dropped, so this belongs before the first
// RecordScriptStep.
void Savemeshtoscript(const MeshConstructorState& m, script& target, bool keepMesh) {
  arofdoubleM r(kMeshRecordLength, NoValue);
  r[0] = m.FirstLayerHeight;
  r[1] = m.LayerCount;
  r[2] = m.MinCellsBetweenElectrodes;
  r[3] = m.XStep;
  r[4] = m.ZStep;
  r[5] = m.RegularHorizontal ? 1 : 0;
  r[6] = m.InElec ? 1 : 0;
  r[7] = m.RegularVertical ? 1 : 0;
  r[8] = m.RegularByCount ? 1 : 0;
  r[9] = m.RegularNodeCount;
  r[10] = m.RegularByCount ? 1 : 0;
  target.meshSettings = r;
  target.keepMesh = keepMesh;
  target.ScriptSteps = {};
}

void loadmeshfromscript(const script& s, MeshConstructorState& m) {
  const arofdoubleM& r = s.meshSettings;
  // Lets NoValue through, because for the two spacings it is a meaningful setting; the other
  // readers below reject it themselves.
  auto at = [&](int i, double& v) {
    if (i >= r.Length() || !std::isfinite(r[i])) return false;
    v = r[i];
    return true;
  };
  auto integer = [&](int i, int& field, int lo, int hi) {
    double v = 0;
    if (!at(i, v) || v == NoValue) return;
    v = std::nearbyint(v);
    if (v >= lo && v <= hi) field = static_cast<int>(v);
  };
  auto boolean = [&](int i, bool& field) {
    double v = 0;
    if (!at(i, v) || v == NoValue) return;
    v = std::nearbyint(v);
    if (IsBoolValue(v)) field = v == 1.0;
  };
  double v = 0;
  if (at(0, v) && v != NoValue && v > 0) m.FirstLayerHeight = v;
  integer(1, m.LayerCount, 1, 500);
  integer(2, m.MinCellsBetweenElectrodes, 1, 100);
  if (at(3, v) && (v == NoValue || v > 0)) m.XStep = v;  // NoValue: no chosen spacing
  if (at(4, v) && (v == NoValue || v > 0)) m.ZStep = v;
  boolean(5, m.RegularHorizontal);
  boolean(6, m.InElec);
  boolean(7, m.RegularVertical);
  boolean(8, m.RegularByCount);
  integer(9, m.RegularNodeCount, 2, 100000);
  // The same field as entry 8. Being read later, this entry wins if the two differ and both are
  // valid.
  boolean(10, m.RegularByCount);
}

// Does nothing unless a script is being recorded, so callers need not test the mode. In a batch
// run (mode 2) the replayed steps are therefore not appended to the script again.
void RecordScriptStep(MainState& state, int kind, int channel) {
  if (state.flags.ScriptMode != 1) return;
  invrec step;
  Saveinvtoscript(state, step, kind, true, nullptr, channel);
  state.scripts.CurrentScript.ScriptSteps.Append(step);
}

// ---- the script file ------------------------------------------------------------

namespace {

// The cells grouping's rule: indexes start at 0 or 1 and rise by at most one from entry
// to entry; the entries of one new layer share one width.
bool GroupsFollowRule(const Points& g) {
  // Layer indexes 0, 0, 1, 2 pass, while 0, 2 and 1, 0 fail; widths 2, 3 under one index fail too.
  // Negative indexes are not tested here, as the reader's range for the index has already refused
  // them. An empty grouping passes.
  for (int i = 0; i < g.Length(); ++i) {
    if (i == 0 ? g[0].y > 1 : (g[i].y < g[i - 1].y || g[i].y > g[i - 1].y + 1)) return false;
    if (i > 0 && g[i].y == g[i - 1].y && g[i].x != g[i - 1].x) return false;
  }
  return true;
}

// The file's items in order, for both directions. Io offers Int (with its range), Bool,
// Reals (with a cap on the count), List (a count, then each element) and Check.
template <class Io>
void ScriptFields(Io& io, script& s, int channelLimit) {
  io.Int(s.dataFilterIndex, 0, 1000, "data filter index");
  io.Reals(s.meshSettings, kMeshRecordLength, "mesh settings");
  io.Reals(s.spareValues, 1 << 20, "spare values");
  io.Bool(s.keepMesh, "keep mesh");
  io.Int(s.plotType, 0, 1, "plot type");
  // The 5 is the least number of reals a step takes: parameter, channel, kind and the two counts
  // of its empty lists. It must follow any change to the step's items, since the reader uses it to
  // judge the count.
  io.List(s.ScriptSteps, 5, "step count", [&](invrec& step) {
    io.Int(step.parameter, 0, 1, "step parameter");
    io.Int(step.channel, -1, channelLimit - 1, "step channel");
    io.Int(step.kind, 0, 7, "step kind");
    io.Reals(step.settings, kSettingsRecordLength, "step settings");
    io.List(step.groups, 2, "group count", [&](IntPoint& p) {
      io.Int(p.x, 1, 100, "group width");
      io.Int(p.y, 0, 100000, "group layer index");
    });
    io.Check(GroupsFollowRule(step.groups), "groups break the cells-grouping rule");
  });
}

// Offers the same calls as ScriptReader but ignores ranges, caps and checks; those are enforced on
// reading only. Reals are written as their bytes in memory, so the file has the machine's byte
// order.
class ScriptWriter {
 public:
  void Real(double v) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
  }
  void Int(std::int32_t& v, int, int, const char*) { Real(v); }
  void Bool(bool& v, const char*) { Real(v ? 1.0 : 0.0); }
  void Reals(arofdoubleM& a, int, const char*) {
    Real(a.Length());
    for (double v : a) Real(v);
  }
  template <class T, class F>
  void List(DynArray<T>& a, int, const char*, F each) {
    Real(a.Length());
    for (T& e : a) each(e);
  }
  void Check(bool, const char*) {}
  std::vector<unsigned char> out;
};

class ScriptReader {
 public:
  ScriptReader(const unsigned char* d, std::size_t n) : data_(d), size_(n) {}
  double Real(const char* what) {
    // pos_ moves only after this test, so it never passes size_ and the unsigned subtraction
    // cannot wrap.
    if (size_ - pos_ < 8) Fail(std::string("the file ends inside the ") + what);
    double v;
    std::memcpy(&v, data_ + pos_, 8);
    pos_ += 8;
    if (!std::isfinite(v)) Fail(std::string("no number as the ") + what, pos_ - 8);
    return v;
  }
  void Int(std::int32_t& v, int lo, int hi, const char* what) {
    const double r = std::nearbyint(Real(what));
    // Compared as reals before the cast, since converting a double that does not fit the integer
    // is undefined. The position minus 8 makes the message point at the start of the value just
    // read.
    if (r < lo || r > hi) Fail(std::string(what) + " out of range", pos_ - 8);
    v = static_cast<std::int32_t>(r);
  }
  void Bool(bool& v, const char* what) {
    std::int32_t i = 0;
    Int(i, 0, 1, what);
    v = i == 1;
  }
  // Bounds a count by the data left before anything is allocated, so a damaged count cannot ask
  // for a huge array. With 100 bytes left there are 12 whole reals: a step count of 2 needs at
  // least 10 and passes, 3 needs 15 and fails.
  int Count(int minReals, int cap, const char* what) {
    const double c = std::nearbyint(Real(what));
    const double left = static_cast<double>((size_ - pos_) / 8);
    if (c < 0 || c > cap || c * minReals > left)
      Fail(std::string(what) + " " + std::to_string(static_cast<long long>(c)) +
               " does not fit the file",
           pos_ - 8);
    return static_cast<int>(c);
  }
  void Reals(arofdoubleM& a, int cap, const char* what) {
    const int n = Count(1, cap, what);
    a = arofdoubleM(n);
    for (int i = 0; i < n; ++i) a[i] = Real(what);
  }
  template <class T, class F>
  void List(DynArray<T>& a, int minReals, const char* what, F each) {
    const int n = Count(minReals, 1 << 24, what);
    a = DynArray<T>(n);
    for (int i = 0; i < n; ++i) each(a[i]);
  }
  void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
  }
  bool AtEnd() const { return pos_ == size_; }
  [[noreturn]] void Fail(const std::string& why) { Fail(why, pos_); }
  [[noreturn]] void Fail(const std::string& why, std::size_t at) {
    throw ScriptFormatError(why + " (byte " + std::to_string(at) + ")");
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<unsigned char> EncodeScript(const script& s) {
  ScriptWriter w;
  // ScriptFields takes the script by non-const reference because the reader fills it; the copy
  // keeps the caller's const script out of that.
  script copy = s;
  ScriptFields(w, copy, kMaxScriptChannels + 1000000);
  // `out` is a member, not a local variable, so without the move the bytes would be copied.
  return std::move(w.out);
}

script DecodeScript(const unsigned char* data, std::size_t size, int channelLimit) {
  ScriptReader r(data, size);
  script s;
  ScriptFields(r, s, channelLimit);
  return s;
}

// `error` is set only on failure; after a success it still holds whatever the caller had in it.
bool SaveScriptFile(const std::string& path, const script& s, std::string& error) {
  const auto bytes = EncodeScript(s);
  if (platform::WriteFileReplacing(
          path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return true;
  error = "Cannot write the script file " + path;
  return false;
}

bool LoadScriptFile(const std::string& path, int channelLimit, script& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Cannot open the script file " + path;
    return false;
  }
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  try {
    // Assigned only once decoding has succeeded, so a malformed file leaves the caller's script as
    // it was. An empty file fails at the first item.
    out = DecodeScript(bytes.data(), bytes.size(), channelLimit);
    return true;
  } catch (const ScriptFormatError& e) {
    error = "Error in script file " + path + ": " + e.what();
    return false;
  }
}

// ---- the batch ------------------------------------------------------------------

std::string BatchOutputName(const std::string& input, std::string_view extension) {
  // A dot counts only after the last slash; "/data.old/line1" has none in its file name, so the
  // suffix goes at the very end.
  const std::size_t slash = input.find_last_of('/');
  const std::size_t dot = input.find_last_of('.');
  const std::size_t cut = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                              ? dot
                              : input.size();
  return input.substr(0, cut) + "_" + std::string(extension);
}

std::string BatchSummary::Text() const {
  std::string t = "Batch processing: " + std::to_string(written.size()) + " file(s) written.";
  if (!skipped.empty()) {
    t += "\nNot readable, skipped:";
    for (const auto& f : skipped) t += "\n  " + f;
  }
  if (!failedSaves.empty()) {
    t += "\nCould not be saved:";
    for (const auto& f : failedSaves) t += "\n  " + f;
  }
  return t;
}

// A file that does not open or a failed save is noted in the summary and the run goes on. The two
// saves are independent: the grid is attempted even when the project could not be written, so one
// input adds up to two names to `written`.
BatchSummary RunPacketProcessing(MainState& state, BatchHost& host,
                                 const std::vector<std::string>& files) {
  BatchSummary summary;
  auto& session = state.scripts;
  const script& s = session.CurrentScript;
  // Set before the first file is opened, so that host calls made during the run can see they are
  // in a batch; it returns to 0 after the last file.
  state.flags.ScriptMode = 2;
  for (const std::string& file : files) {
    session.BatchFileName = file;
    if (!host.OpenData(file, s.dataFilterIndex)) {
      summary.skipped.push_back(file);
      continue;
    }
    // Only plot type 0 asks for a switch of view; with type 1 the view stays as opening the file
    // left it.
    if (!host.CrossBoreholeSurvey() && s.plotType == 0 && s.plotType != state.view.DataPlotType)
      host.ShowPseudoSection();
    host.RefreshModelView();
    const DynArray<invrec> steps = s.ScriptSteps;
    for (const invrec& step : steps) Loadinvfromscript(state, host, step, nullptr, true);
    const std::string project = BatchOutputName(file, ".qvd");
    if (host.SaveProject(project))
      summary.written.push_back(project);
    else
      summary.failedSaves.push_back(project);
    const std::string grid = BatchOutputName(file, ".xyz");
    if (host.SaveGrid(grid))
      summary.written.push_back(grid);
    else
      summary.failedSaves.push_back(grid);
  }
  session.BatchFileName.clear();
  state.flags.ScriptMode = 0;
  return summary;
}

}  // namespace qv
