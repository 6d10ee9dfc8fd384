/*
 * Turns one or more Res2dInv files into a single own-format text and passes that text to
 * ReadHandOff. One Joiner takes the files in order: ReadFile runs the prescan, the head, the data
 * lines, the surroundings and the chargeability conversion, in an order that matters because they
 * share one cursor and one SharedState. The first file fixes the electrode and value columns, and
 * later files must fit them. Finish adds the topography after all readings. ReadRes2dInvFile then
 * sets pulse time, electrode layout and UTM zone on the session, beside the text.
 */
#include "dataio/readers/res2dinv_reader.h"

#include <cmath>
#include <numbers>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/res2dinv_global.h"
#include "dataio/readers/res2dinv_keyword.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

using namespace res2dinv;

// Slots of Record::x, in the order of the global header (c1, c2, p1, p2). The on-line header runs
// c1, p1, c2, p2 instead, so Electrodes picks the slots by name there.
constexpr int C1 = 0, C2 = 1, P1 = 2, P2 = 3;
constexpr int kWaterSublayers = 5;
constexpr int kGeocoordDecimals = 2;

// An empty value is written as a star, so a line keeps its number of fields and later values stay
// in their columns.
std::string Token(double v) {
  return v == NoValue ? std::string("*") : NumberToken(v);
}

// The value columns, fixed by the first file: the own-format reader reads one header.
struct ValueLayout {
  bool resistances = false;
  // 0 without time sections, otherwise a count that includes the first section, which lies in
  // Record::value and not in Record::sections.
  int sections = 0;
  // Beside apparent resistivities, the resistances derived from them with the factor the
  // file used for its remote electrodes (data preparation would take the flat factor).
  bool derivedResistance = false;
  bool weight = false;
  int ipColumns = 0;  // 0 without IP, else the windows or the one chargeability
  bool windows = false;

  bool operator==(const ValueLayout&) const = default;

  // With time sections the derived resistances stand in their place: one resistance
  // per section, each from the same factor (a second set of columns would be read as
  // further sections).
  bool SectionsAsResistances() const { return derivedResistance && sections > 0; }

  // The names must come in the order in which Values writes the fields. Two sections of apparent
  // resistivity with weight and a single chargeability give "ro_a1 ro_a2 weight eta_a "; with
  // derived resistances the first two become "res1 res2".
  std::string Header() const {
    const std::string name = resistances || SectionsAsResistances() ? "res" : "ro_a";
    std::string h;
    if (sections > 0) {
      for (int k = 1; k <= sections; ++k) h += name + std::to_string(k) + " ";
    } else {
      h += name + " ";
    }
    if (derivedResistance && !SectionsAsResistances()) h += "res ";
    if (weight) h += "weight ";
    if (windows) {
      for (int k = 1; k <= ipColumns; ++k) h += "ipi" + std::to_string(k) + " ";
    } else if (ipColumns > 0) {
      h += "eta_a ";
    }
    return h;
  }
};

// Collects the text of all files. ReadFile must be called with index 0 first, since that call sets
// the layout the later ones are compared with, and Finish after the last file. The log is held by
// reference and must outlive the object.
class Joiner {
 public:
  Joiner(ImportContext& host, const std::string& fileName, int fileCount, ReaderLog& log)
      : fileName_(fileName), fileCount_(fileCount), batch_(host.ScriptRunMode() == 2), log_(log) {}

  bool ReadFile(const std::string& name, int index);
  std::string Finish() const;

  const SharedState& Shared() const { return shared_; }
  std::int32_t UtmZone() const { return utmZone_; }
  bool ExplainedElsewhere() const { return explainedElsewhere_; }

 private:
  // Depends on type_ and the remote electrodes in shared_, so it is called after ReadFileHead. Its
  // branches must match those of Electrodes; a set remote electrode takes two columns (x and y) in
  // place of one.
  std::string ElectrodeHeader(bool global) const {
    if (global) return "c1x c1y c2x c2y p1x p1y p2x p2y ";
    std::string h;
    if (type_ == kEquatorialDipoleDipole)
      h = "c1 c1y p1 p1y ";
    else if (type_ == kOffsetPoleDipole || shared_.subtype == kOffsetPoleDipole)
      h = "c1 c1y p1 ";
    else
      h = "c1 p1 ";
    h += shared_.remoteC2.IsSet() ? "*c2x c2y " : "c2 ";
    h += shared_.remoteP2.IsSet() ? "*p2x p2y " : "p2 ";
    return h;
  }

  // Writes the positions under the columns of ElectrodeHeader. For an offset pole-dipole with C1
  // at 10, P1 at 20, P2 at 25, an offset of 3 and no remote electrode, the fields are 10, 3, 20,
  // *, 25.
  std::string Electrodes(const Record& r, const GlobalUse& global) const {
    std::string out;
    if (global.electrodes) {
      for (double x : r.x) {
        if (x == NoValue) {
          // A missing electrode still fills both its x and its y column.
          out += "* * ";
          continue;
        }
        const complex p = GlobalPosition(global.table, x);
        out += Token(p.re) + " " + Token(p.im) + " ";
      }
      return out;
    }
    const std::string d = Token(shared_.offset);
    out += Token(r.x[C1]) + " ";
    if (type_ == kEquatorialDipoleDipole)
      out += d + " " + Token(r.x[P1]) + " " + d + " ";
    else if (type_ == kOffsetPoleDipole || shared_.subtype == kOffsetPoleDipole)
      out += d + " " + Token(r.x[P1]) + " ";
    else
      out += Token(r.x[P1]) + " ";
    // A set remote electrode replaces whatever the record holds in that slot, an empty position
    // included.
    auto remoteOr = [&](const RemoteElectrode& remote, double x) {
      return remote.IsSet() ? Token(remote.x) + " " + Token(remote.y) + " " : Token(x) + " ";
    };
    out += remoteOr(shared_.remoteC2, r.x[C2]);
    out += remoteOr(shared_.remoteP2, r.x[P2]);
    return out;
  }

  // The geometric factor with which the file computed the apparent resistivity of a
  // reading whose remote electrodes stand off the line: from the positions written into
  // the own format, the remote electrodes where they stand or, when the file says its
  // factor took them at infinity, left out.
  double RemoteFactor(const Record& r) const {
    // The y values must be the ones Electrodes writes: the equatorial dipole-dipole has C1 and P1
    // at the offset, the offset pole-dipole only C1.
    const bool offsetC1 = type_ == kEquatorialDipoleDipole || type_ == kOffsetPoleDipole ||
                          shared_.subtype == kOffsetPoleDipole;
    const double lineY = type_ == kEquatorialDipoleDipole ? shared_.offset : 0.0;
    struct Point {
      double x, y;
      bool present;
    };
    auto onLine = [](double x, double y) { return Point{x, y, x != NoValue}; };
    auto remoteOr = [&](const RemoteElectrode& remote, double x) {
      if (!remote.IsSet()) return onLine(x, 0.0);
      return Point{remote.x, remote.y, shared_.exactRemoteFactor};
    };
    const Point a = onLine(r.x[C1], offsetC1 ? shared_.offset : 0.0);
    const Point m = onLine(r.x[P1], lineY);
    const Point b = remoteOr(shared_.remoteC2, r.x[C2]);
    const Point n = remoteOr(shared_.remoteP2, r.x[P2]);
    // An electrode that is left out contributes nothing, as if it stood at infinity.
    auto inverse = [](const Point& p, const Point& q) {
      return p.present && q.present ? 1.0 / std::hypot(p.x - q.x, p.y - q.y) : 0.0;
    };
    // With C1 at 0, P1 at 10 and the other two left out, the sum is 0.1 and the factor 2 pi * 10,
    // about 62.8.
    const double sum = inverse(a, m) - inverse(a, n) - inverse(b, m) + inverse(b, n);
    const double k = 2.0 * std::numbers::pi / sum;
    // A sum of 0 has no finite factor; the NoValue returned here makes the resistance column
    // empty.
    return std::isfinite(k) && sum != 0 ? k : NoValue;
  }

  // The number of fields follows layout_, the first file's columns, and not what this file holds:
  // missing values become stars, a missing weight becomes 1, and surplus sections or windows are
  // not written.
  std::string Values(const Record& r, const Prescan& scan, const FileHead& head) const {
    // The resistance of an apparent resistivity of the file, by the file's own factor.
    const double factor = layout_.derivedResistance ? RemoteFactor(r) : NoValue;
    auto resistance = [factor](double v) {
      return v == NoValue || factor == NoValue ? NoValue : v / factor;
    };
    const bool converted = layout_.SectionsAsResistances();
    std::string out = Token(converted ? resistance(r.value) : r.value) + " ";
    // Record::sections starts with the second section, so three sections in the layout take
    // entries 0 and 1 here.
    for (int k = 0; k + 1 < layout_.sections; ++k) {
      const double v = k < static_cast<int>(r.sections.size()) ? r.sections[k] : NoValue;
      out += Token(converted ? resistance(v) : v) + " ";
    }
    if (layout_.derivedResistance && !converted) {
      const double k = r.value == NoValue ? NoValue : RemoteFactor(r);
      out += Token(k == NoValue ? NoValue : r.value / k) + " ";
    }
    if (layout_.weight) {
      // Uses the error kind of the current file, which may differ from the first file's. Without
      // an error or a value the reading gets the neutral weight 1.
      const double w = scan.errors && r.error != NoValue && r.value != NoValue
                           ? ErrorWeight(scan.errorKind == 0, r.error, r.value)
                           : 1.0;
      out += Token(w) + " ";
    }
    std::vector<double> ip;
    // Stays empty for a file without IP, so that the loop below fills the first file's IP columns
    // with stars.
    if (head.hasIP) ip = head.windows ? r.windows : std::vector<double>{r.chargeability};
    for (int i = 0; i < layout_.ipColumns; ++i)
      out += Token(i < static_cast<int>(ip.size()) ? ip[i] : NoValue) + " ";
    return out;
  }

  // The shift lets files of one line follow each other. It is asked only when several files are
  // joined and the run is not a batch run; no answer counts as 0.
  double AskShift(const std::string& name) {
    if (fileCount_ < 2 || batch_) return 0.0;
    const auto answer =
        platform::InputBox(NameWithoutFolder(name), "First electrode position shift", "0");
    const double shift = answer ? PositionShiftFromAnswer(*answer) : 0.0;
    // The comparison also fails for a value that is not a number. Without an answer the shift is 0
    // and returns here, so the note below can rely on an answer being there.
    if (std::fabs(shift) < kLargestPosition) return shift;
    log_.Note(0,
              "the position shift " + *answer + " would move the electrodes off the line; not used",
              NameWithoutFolder(name));
    return 0.0;
  }

  std::string fileName_;
  int fileCount_;
  bool batch_;
  ReaderLog& log_;
  // Not reset between files: each step gets the same object, and a later file starts with what the
  // earlier ones left in it.
  SharedState shared_;
  // Array type of the file being read; ReadFile sets it before any line is composed.
  int type_ = 0;
  std::string preamble_;
  std::string body_;
  std::string firstElectrodes_;
  ValueLayout layout_;
  arofcomplexM topography_;
  std::int32_t utmZone_ = 0;
  bool explainedElsewhere_ = false;
};

bool Joiner::ReadFile(const std::string& name, int index) {
  // Empty for the file the log is named after, whose notes need no file name.
  const std::string label = name == fileName_ ? std::string() : NameWithoutFolder(name);
  auto lines = ReadTextLines(name);
  if (!lines) {
    log_.Fail((label.empty() ? std::string() : label + ": ") + "the file cannot be opened");
    return false;
  }
  Res2dInvCursor file(std::move(*lines), label);
  Prescan scan;
  if (!PrescanFile(file, shared_, scan, log_)) return false;
  FileHead head;
  const HeadOutcome outcome = ReadFileHead(file, shared_, head, log_);
  if (outcome != HeadOutcome::Read) {
    // The borehole form is the general-array reader's: it has given its reasons.
    explainedElsewhere_ =
        outcome == HeadOutcome::Refused && label.empty() && (head.type == 12 || head.type == 13);
    return false;
  }
  type_ = head.type;

  const GlobalUse global = DecideGlobalUse(scan.global, batch_, log_, label);
  if (global.utmZone != 0) utmZone_ = global.utmZone;
  const std::string electrodes = ElectrodeHeader(global.electrodes);
  // An error block found in the head takes precedence over the prescan. This must happen before
  // the layout is built and the data lines are read, as both look at scan.errors.
  if (head.errorBlock) {
    scan.errors = true;
    scan.errorKind = head.errorKind;
  }
  const bool remote = shared_.remoteC2.IsSet() || shared_.remoteP2.IsSet();
  // The values are matched to ValueLayout's fields by position, and several neighbours are bool,
  // so a changed field order there would go through here unnoticed. Global coordinates exclude
  // derived resistances because RemoteFactor calculates with positions along the line.
  ValueLayout layout{shared_.measurementKind != 0,
                     shared_.timeSections,
                     remote && shared_.measurementKind == 0 && !global.electrodes,
                     scan.errors,
                     head.hasIP ? (head.windows ? shared_.windowCount : 1) : 0,
                     head.hasIP && head.windows};
  if (index == 0) {
    layout_ = layout;
    // The window times come from the first file alone and go ahead of its header line.
    if (layout.windows) {
      preamble_ = "#chan_time ";
      for (double t : shared_.windowTimes) preamble_ += NumberToken(t) + " ";
      preamble_ += "\n";
    }
    firstElectrodes_ = electrodes;
    body_ += electrodes + layout_.Header() + "\n";
  } else {
    // The own-format reader takes every column from the first header line.
    if (electrodes != firstElectrodes_) {
      log_.Fail(file.Lead() + "its electrodes are given as \"" + electrodes +
                "\", those of the first file as \"" + firstElectrodes_ +
                "\"; the files cannot be joined");
      return false;
    }
    if (layout.resistances != layout_.resistances) {
      log_.Fail(file.Lead() + (layout.resistances ? "resistances" : "apparent resistivities") +
                ", where the first file gives " +
                (layout_.resistances ? "resistances" : "apparent resistivities") +
                "; the files cannot be joined");
      return false;
    }
    if (!(layout == layout_))
      log_.Note(0,
                "its time sections, error estimates or IP values differ from the first "
                "file's; what the first file's columns do not hold is left empty",
                label.empty() ? NameWithoutFolder(name) : label);
    // Repeats only the electrode columns; the value columns remain those named in the first
    // header.
    body_ += electrodes + "\n";
  }
  if (global.geocoord) {
    body_ += "geocoord ";
    for (const GlobalPoint& p : global.table)
      body_ += FormatValue(p.x, kGeocoordDecimals, true) + " " +
               FormatValue(p.y, kGeocoordDecimals, true) + " ";
    body_ += "\n";
  }

  FileData data;
  // Starts where ReadFileHead left the cursor and stops after the announced data lines, where
  // ReadSurroundings goes on. It also collects the elevations and the range of positions which
  // that step needs.
  ReadRecords(file, head, shared_, scan, data, log_);
  std::string failure;
  if (!ReadSurroundings(file, head, scan, batch_, shared_, data, log_, failure)) {
    log_.Fail(failure);
    return false;
  }
  // Changes the values in place, so it must run exactly once per file and before the lines are
  // written.
  ConvertChargeabilities(head, shared_, data, log_, label);
  // Has to follow ReadSurroundings, which may have set the flag: for this kind of x location the
  // distances count as horizontal whatever was found there.
  if (head.type == kGeneralArray && head.xLocation == 1) shared_.slopeDistances = false;

  // Added to the distances along the line, before Electrodes looks up global positions; empty
  // slots must stay NoValue and are passed over.
  const double shift = AskShift(name);
  for (Record& r : data.records) {
    if (shift != 0.0)
      for (double& x : r.x)
        if (x != NoValue) x += shift;
    body_ += Electrodes(r, global) + Values(r, scan, head) + "\n";
  }

  // The topography of the last file is the one written.
  if (global.electrodes) {
    // Different distances may land on nearly the same global x; the list then keeps only the first
    // of them. The elevation is carried over unchanged.
    XPointList mapped(kPointTolerance);
    for (const complex& p : data.topography.Points())
      mapped.Add(GlobalPosition(global.table, p.re).re, p.im);
    topography_ = mapped.Points();
  } else {
    topography_ = data.topography.Points();
  }
  return true;
}

// With fewer than two topography points the text ends after the readings, without a water line
// either.
std::string Joiner::Finish() const {
  std::string out = preamble_ + body_;
  if (topography_.Length() < 2) return out;
  // The letters after "topo" carry the settings. Resistances with distances along the slope, a
  // water level of 12 and a water resistivity of 30 give "topow^ 12 30 5"; "^" and "*" exclude
  // each other.
  const bool water = shared_.waterLevel != NoValue;
  out += "topo";
  if (water) out += "w";
  if (shared_.slopeDistances && !shared_.electrodesOnWaterBottom) out += "^";
  if (shared_.electrodesOnWaterBottom) out += "*";
  // Apparent resistivities from horizontal distances: data preparation takes the
  // resistances back with the flat-ground factor before the topography applies.
  if (shared_.geometricFactorKind == 0 && shared_.measurementKind == 0) out += "%";
  if (water)
    out += " " + Token(shared_.waterLevel) + " " + Token(shared_.waterResistivity) + " " +
           std::to_string(kWaterSublayers);
  out += "\n";
  for (const complex& p : topography_) out += Token(p.re) + " " + Token(p.im) + "\n";
  return out;
}

}  // namespace

Res2dInvConversion ConvertRes2dInvFiles(ImportContext& host, const std::vector<std::string>& names,
                                        const std::string& fileName, ReaderLog& log) {
  Res2dInvConversion conversion;
  Joiner joiner(host, fileName, static_cast<int>(names.size()), log);
  // The first file that fails ends the loop, and the text of the files before it is dropped: the
  // result then has converted false and an empty text.
  for (std::size_t f = 0; f < names.size(); ++f)
    if (!joiner.ReadFile(names[f], static_cast<int>(f))) {
      conversion.explainedElsewhere = joiner.ExplainedElsewhere();
      return conversion;
    }
  // An empty list of names converts nothing and counts as not converted.
  conversion.converted = !names.empty();
  conversion.text = joiner.Finish();
  conversion.pulseTime = joiner.Shared().pulseTime;
  conversion.electrodeLayout = joiner.Shared().electrodeLayout;
  conversion.utmZone = joiner.UtmZone();
  return conversion;
}

int ReadRes2dInvFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  std::vector<std::string> names = session.dialog.files;
  if (names.empty()) names = {fileName};
  const Res2dInvConversion conversion = ConvertRes2dInvFiles(session.host, names, fileName, log);
  if (!conversion.converted) {
    // When the borehole reader has already given its reasons, a report here would tell the user
    // twice.
    if (!conversion.explainedElsewhere) log.Report(session, ReaderName(ReaderId::Res2dInv));
    return readresult::Failed;
  }
  int result = ReadHandOff(session, conversion.text, log);
  if (result == readresult::Failed) {
    log.Fail("no data line holds a usable reading");
  } else {
    RawImport& raw = session.raw;
    raw.FreshRes2dInvData = true;
    // -1 means that the files said nothing about the layout, and the mode already in raw stays.
    if (conversion.electrodeLayout != -1) raw.ElectrodeLayoutMode = conversion.electrodeLayout;
    // The host is asked for a model only after the data were read and only for an inversion file;
    // if it finds none, the result of the data stands.
    if (Contains(LowerExtension(fileName), "inv") && session.host.readres2dmod(fileName, raw))
      result = readresult::DataAndModel;
    raw.DataFileName = fileName;
    if (conversion.pulseTime != NoValue) session.host.SetPulseTime(conversion.pulseTime);
    if (conversion.utmZone != 0) session.host.SetUtmZone(conversion.utmZone);
  }
  // Reached after success too, so that notes on left-out lines are reported with the data.
  log.Report(session, ReaderName(ReaderId::Res2dInv));
  return result;
}

}  // namespace qv
