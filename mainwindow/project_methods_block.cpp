// The block of the other methods' stores: gravity and magnetics (tag 999), the project
// texts, the time-domain IP settings and the cutting ticks (tag 9991), redox and
// self-potential (tag 565), MT (tag 200) with the model slots' names, the stored
// settings records, the transverse offsets, refraction and TDEM. It follows the data
// set block. The comments number the items in file order.

#include <cmath>
#include <string>

#include "mainwindow/project_blocks.h"
#include "mainwindow/project_method_records.h"
#include "methods/tem_files.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr std::int32_t kGravityTag = 999;
constexpr std::int32_t kTimeDomainTag = 9991;
constexpr std::int32_t kRedoxTag = 565;
constexpr std::int32_t kMTTag = 200;
constexpr std::int32_t kOldMTTag = 199;  // the MT block without its frequencies

// The three cutting ticks of this block and "User defined" of the display block are
// one choice: a tick set chooses its mode; clearing the tick of the chosen mode leaves
// no cutting.
void ApplyCutTick(CutMode& mode, CutMode item, bool ticked) {
  if (ticked)
    mode = item;
  else if (mode == item)
    mode = CutMode::NoCutting;
}

// ---- Gravity and magnetics (items 2 to 7)

void WriteGravityMagnetic(RealWriter& out, const GravityMagneticStore& g, bool synthetic) {
  out.Bool(g.MagneticSurvey);
  out.Bool(g.GravitySurvey);
  out.Reals(g.GMFieldSettings);
  out.Pairs(g.Pairs);
  out.Real(static_cast<double>(g.GMPoints.Length()));
  for (const obs& p : g.GMPoints) WriteGravityPoint(out, p, synthetic);
}

void ReadGravityMagnetic(RealReader& in, GravityMagneticStore& g) {
  g.MagneticSurvey = in.Bool();
  g.GravitySurvey = in.Bool();
  g.GMFieldSettings = in.Reals();
  g.Pairs = in.Pairs();
  DynArray<obs> points(in.RoundedCount(kGravityPointReals, kMaxListLength, "gravity points"));
  for (obs& p : points) p = ReadGravityPoint(in);
  g.GMPoints = points;
}

// ---- Time-domain IP settings (items 11 to 19)

void WriteTimeDomain(RealWriter& out, const TimeDomainCalcSettings& t) {
  for (const ColeColeKindSettings& k : t.kinds) {
    out.Bool(k.flag);
    out.Real(k.real1);
    out.Pair(k.range);
    out.Real(k.real2);
  }
  out.Real(t.real1);
  out.Int(t.int1);
  for (const bool b : t.switches) out.Bool(b);
  for (const double v : t.reals) out.Real(v);
  out.Int(t.int2);
}

void ReadTimeDomain(RealReader& in, TimeDomainCalcSettings& t) {
  for (ColeColeKindSettings& k : t.kinds) {
    k.flag = in.Bool();
    k.real1 = in.Real();
    k.range = in.Pair();
    k.real2 = in.Real();
  }
  t.real1 = in.Real();
  t.int1 = in.Int();
  for (bool& b : t.switches) b = in.Bool();
  for (double& v : t.reals) v = in.Real();
  t.int2 = in.Int();
}

// ---- Redox and self-potential (items 24 to 29)

void WriteRedox(RealWriter& out, const MainState& st, bool synthetic) {
  const RedoxSettings& redox = st.methods.redox;
  out.Real(redox.RedoxA);  // 24
  out.Real(redox.RedoxB);
  out.Real(redox.RedoxC);
  out.Int(redox.RedoxKind);
  out.Int(st.methods.SPPoints.Length());
  for (const sppoint& p : st.methods.SPPoints) WriteSPPoint(out, p, synthetic);
}

void ReadRedox(RealReader& in, MainState& st) {
  RedoxSettings& redox = st.methods.redox;
  redox.RedoxA = in.Real();  // 24
  redox.RedoxB = in.Real();
  redox.RedoxC = in.Real();
  redox.RedoxKind = in.Int();
  SPPointList points(in.Count(kSPPointReals, kMaxListLength, "self-potential points"));
  for (sppoint& p : points) p = ReadSPPoint(in);
  st.methods.SPPoints = points;
}

// ---- MT (items 31 to 42)

bool HoldsValue(const arofdoubleM& values) {
  for (const double v : values)
    if (v != NoValue) return true;
  return false;
}

void WriteMT(RealWriter& out, const MainState& st, bool synthetic) {
  const MTStore& mt = st.methods.mt;
  out.Reals(mt.Frequencies);  // 31
  out.Bool(mt.WithStaticShifts);
  out.Real(mt.Weight);
  out.Bool(mt.IvertMTdata1);
  out.Int(mt.Mode);  // 35
  out.Int(mt.Stations.Length());
  for (const MTStation& s : mt.Stations) WriteMTStation(out, s, synthetic);
  out.Bool(mt.Mmode1);  // 38
  out.Bool(mt.Emode1);
  out.Bool(mt.DETinversion1);
  out.Bool(st.flags.MTEffInversion);
  out.Bool(mt.ipper1);
}

void ReadMT(RealReader& in, MainState& st, bool withFrequencies, int version) {
  MTStore& mt = st.methods.mt;
  if (withFrequencies) mt.Frequencies = in.Reals();
  mt.WithStaticShifts = in.Bool();
  mt.Weight = in.Real();
  mt.IvertMTdata1 = in.Bool();
  mt.Mode = in.Int();
  MTStationList stations(in.Count(kMTStationReals, kMaxListLength, "MT stations"));
  for (MTStation& s : stations) s = ReadMTStation(in, version);
  mt.Stations = stations;

  // The second MT calculation object works on the same lists.
  mt.Frequencies2 = mt.Frequencies;
  mt.Stations2 = mt.Stations;
  bool first = false, second = false;
  for (const MTStation& s : mt.Stations) {
    first = first || HoldsValue(s.rhoObserved[0]);
    second = second || HoldsValue(s.rhoObserved[1]);
  }
  mt.DETinversionEnabled = first && second;
  mt.Mmode1 = mt.Mode == 0;
  mt.Emode1 = mt.Mode == 1;
  mt.DETinversion1 = false;
  st.flags.MTEffInversion = false;
  if (version >= 138) {
    mt.Mmode1 = in.Bool();
    mt.Emode1 = in.Bool();
    mt.DETinversion1 = in.Bool();
    st.flags.MTEffInversion = in.Bool();
    mt.ipper1 = in.Bool();
  }
}

// ---- Refraction and TDEM (items 47 to 62)

void WriteRefractionAndTDEM(RealWriter& out, const MainState& st, bool synthetic) {
  const RefractionStore& srt = st.methods.refraction;
  const TDEMStore& tdem = st.methods.tdem;
  out.Bool(st.flags.HasSRT);  // 47
  out.Int(srt.SeismicSurvey.Length());
  for (const aasource& r : srt.SeismicSurvey) WriteRefractionRecord(out, r, synthetic);
  out.Bool(srt.Invertgeometry1);  // 50
  out.Real(st.joint.WeightSRT);
  out.Bool(srt.InvertSRTdata1);
  out.Bool(st.kept.models.layered.LayeredSwitch);
  out.Bool(st.flags.HasTDEM);         // 54
  out.Bool(tdem.Data.TEMTimeDomain);  // the joint's switch of the TDEM data kind
  out.Real(st.joint.WeightTDEM);
  out.Bool(tdem.InvertTDEMdata1);
  // 58 .. 60: the profile record's three arrays (its second is kept in RowCounts).
  const tem::ProfileData& profile = tdem.Data.TEMProfile;
  out.Reals(profile.ChannelList);
  out.Reals(tdem.Data.RowCounts);
  out.Reals(profile.SecondChannelList);
  out.Int(profile.TEMStations.Length());
  for (const tem::StationData& s : profile.TEMStations) WriteTEMStation(out, s, synthetic);
}

void ReadRefractionAndTDEM(RealReader& in, MainState& st, const ProjectReadContext& context) {
  RefractionStore& srt = st.methods.refraction;
  TDEMStore& tdem = st.methods.tdem;
  st.flags.HasSRT = false;
  if (context.Has(127)) {
    st.flags.HasSRT = in.Bool();
    adatasurv records(in.Count(kRefractionReals, kMaxListLength, "refraction records"));
    int count = 0;
    for (aasource& r : records) {
      r = ReadRefractionRecord(in, context.version);
      count += r.RecX.Length();
    }
    srt.SeismicSurvey = records;
    srt.SeismicDataCount = count;
    srt.Invertgeometry1 = in.Bool();
    st.joint.WeightSRT = in.Real();
    srt.InvertSRTdata1 = in.Bool();
  }
  if (context.Has(128)) st.kept.models.layered.LayeredSwitch = in.Bool();
  if (context.Has(129)) {
    st.flags.HasTDEM = in.Bool();
    tdem.Data.TEMTimeDomain = in.Bool();
    st.joint.WeightTDEM = in.Real();
    tdem.InvertTDEMdata1 = in.Bool();
    tem::ProfileData& profile = tdem.Data.TEMProfile;
    profile.ChannelList = in.Reals();
    tdem.Data.RowCounts = in.Reals();
    profile.SecondChannelList = in.Reals();
    tem::arStationData stations(in.Count(kTEMStationReals, kMaxListLength, "TDEM stations"));
    for (tem::StationData& s : stations) s = ReadTEMStation(in, context.version);
    profile.TEMStations = stations;
    tem::SetupRestoredTEMStations(tdem.Data);
  }
}

}  // namespace

void WriteMethodsBlock(RealWriter& out, const MainState& st, const ProjectWriteContext& context) {
  const bool synthetic = context.mode == 1;
  const OtherMethodStores& m = st.methods;
  out.Int(kGravityTag);  // 1
  WriteGravityMagnetic(out, m.gravityMagnetic, synthetic);
  out.Strings(st.ProjectInfo);  // 8
  out.WideStrings(st.kept.display.viewer3d.SectionNames);
  out.Int(kTimeDomainTag);  // 10
  WriteTimeDomain(out, m.timeDomain);
  out.Bool(st.cut.Mode == CutMode::BySensitivity);  // 20
  out.Bool(st.cut.Mode == CutMode::ByAngle);
  out.Bool(st.cut.Mode == CutMode::NoCutting);
  out.Int(kRedoxTag);  // 23
  WriteRedox(out, st, synthetic);
  out.Int(kMTTag);  // 30
  WriteMT(out, st, synthetic);
  for (const buffrec& slot : st.ModelSlots) out.Bytes(slot.name);  // 43
  for (const arofdoubleM& record : st.scripts.ParamSettings) out.Reals(record);
  out.Reals(st.crossline.CrosslineOffsets);  // 46
  WriteRefractionAndTDEM(out, st, synthetic);
}

void ReadMethodsBlock(RealReader& in, MainState& st, ProjectReadContext& context) {
  const int version = context.version;
  if (ReadFramingTag(in, context, kGravityTag)) ReadGravityMagnetic(in, st.methods.gravityMagnetic);
  st.ProjectInfo = in.Strings();  // 8
  st.kept.display.viewer3d.SectionNames = in.WideStrings(version);
  // Without the time-domain tag, the redox block is not in the file either.
  if (ReadFramingTag(in, context, kTimeDomainTag)) {
    ReadTimeDomain(in, st.methods.timeDomain);
    ApplyCutTick(st.cut.Mode, CutMode::BySensitivity, in.Bool());  // 20
    ApplyCutTick(st.cut.Mode, CutMode::ByAngle, in.Bool());
    ApplyCutTick(st.cut.Mode, CutMode::NoCutting, in.Bool());
    if (ReadFramingTag(in, context, kRedoxTag)) ReadRedox(in, st);
  }

  // Files of the oldest layout end here. A later file always goes on (with the stored
  // settings records at least): one that ends here was cut short, and the read of the
  // tag refuses it.
  bool mtBlock = false;
  if (in.RealsLeft() == 0 && version < 124) {
    context.contentEnded = true;
  } else {
    // Truncated, as every tag is read.
    const double real = in.Real();
    const double tag = std::isfinite(real) ? std::trunc(real) : 0.0;
    const bool withFrequencies = tag == kMTTag;
    mtBlock = withFrequencies || tag == kOldMTTag;
    // 199 belongs to older files only (see ReadFramingTag).
    if (!withFrequencies && version >= kProjectVersion)
      in.Fail("the tag " + std::to_string(kMTTag) + " that files of version " +
              std::to_string(version) + " carry is missing");
    if (mtBlock) {
      ReadMT(in, st, withFrequencies, version);
      for (buffrec& slot : st.ModelSlots) slot.name = in.Bytes();  // 43
    }
  }
  // Another tag: an unknown layout of the MT block, whose items up to 46 are left out.
  if (mtBlock || context.contentEnded) {
    for (arofdoubleM& record : st.scripts.ParamSettings)
      record = context.Has(124) ? in.Reals() : arofdoubleM();
    context.paramSettingsRead = true;
    st.crossline.CrosslineOffsets = context.Has(125) ? in.Reals() : arofdoubleM{0.0};
  }
  ReadRefractionAndTDEM(in, st, context);
}

}  // namespace qv
