// The data set block: boreholes, boundary lines, electrodes, channels and the records
// with their receivers. The file has its own field order for some records; the
// comments number the fields in file order.

#include <cmath>
#include <string>

#include "mainwindow/project_blocks.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Least reals one entry of each list takes in the file: a count above the rest of the
// file divided by this is impossible.
constexpr std::size_t kBoreholeReals = 20;
// Seventeen fields, with an empty list or text counted as one real, and six reserved reals: 17 + 6
// = 23.
constexpr std::size_t kElectrodeReals = 23;
// Five fields and four reserved reals.
constexpr std::size_t kChannelReals = 9;
// Thirty-one items of at least one real each, then the receiver count.
constexpr std::size_t kSourceReals = 32;
// Thirty-three items, two of them pairs that take two reals each, and three reserved reals: 33 + 2
// + 3 = 38. A field added to WriteReceiver changes this sum.
constexpr std::size_t kReceiverReals = 38;

// Electrode x is stored divided by 1.5 (from version 147).
constexpr double kElectrodeXScale = 1.5;

// ---- Boreholes

void WriteBorehole(RealWriter& out, const carotagedata& b) {
  out.Bytes(b.caption);  // 1
  out.Int(b.displayKind);
  out.Bool(b.logScale);
  out.Real(b.position);
  out.Real(b.x);  // 5
  out.Real(b.y);
  out.Real(b.z);
  out.Pair(b.columnSpan);
  out.Real(b.columnWidth);
  out.Pairs(b.curve);  // 10
  out.Ints(b.layerPatterns);
  out.Ints(b.layerColors);
  out.Pair(b.valueRange);
  out.Bytes(b.text2);
  for (const std::int32_t v : b.ints) out.Int(v);  // 15 .. 17
  out.Real(b.real1);
  out.Strings(b.layerTexts);
  out.Reals(b.layerThicknesses);  // 20
  out.Reals(b.layerDepths);
  out.Reals(arofdoubleM{0.0});  // presence tag of the items that follow
  out.Real(b.inclination);
  // Filler that ReadBorehole passes over with Skip(3): the values are not looked at, but their
  // number must stay three.
  for (int i = 0; i < 3; ++i) out.Real(4.0);
}

carotagedata ReadBorehole(RealReader& in, int version) {
  carotagedata b;
  b.caption = in.Bytes();
  b.displayKind = in.Int();
  b.logScale = in.Bool();
  b.position = in.Real();
  // Older files go straight from the position to the column span, so x, y and z keep the defaults
  // of a new record.
  if (version >= 156) {
    b.x = in.Real();
    b.y = in.Real();
    b.z = in.Real();
  }
  b.columnSpan = in.Pair();
  b.columnWidth = in.Real();
  b.curve = in.Pairs();
  b.layerPatterns = in.Ints();
  b.layerColors = in.Ints();
  b.valueRange = in.Pair();
  b.text2 = in.Bytes();
  for (std::int32_t& v : b.ints) v = in.Int();
  b.real1 = in.Real();
  b.layerTexts = in.Strings();
  b.layerThicknesses = in.Reals();
  b.layerDepths = in.Reals();
  // One entry in this list says that the inclination and three filler reals follow. With another
  // length they are absent, and reading them would take the start of the next borehole.
  if (in.Reals().Length() == 1) {
    b.inclination = in.Real();
    in.Skip(3);
  }
  return b;
}

// ---- Boundary lines

void WriteBoundaryLine(RealWriter& out, const BoundaryLine& line) {
  // The count stands apart from its points, with the text between them, so the points go out one
  // by one and not as a list with Pairs.
  out.Int(line.points.Length());
  out.Bytes(line.seriesText);
  for (const complex& p : line.points) out.Pair(p);
}

BoundaryLine ReadBoundaryLine(RealReader& in, int version) {
  BoundaryLine line;
  // A point takes two reals: with 100 reals left in the file, a count above 50 is impossible. The
  // test comes before the array is sized.
  const int n = in.Count(2, kMaxArrayLength, "boundary points");
  if (version >= 150) line.seriesText = in.Bytes();
  arofcomplexM points(n);
  for (complex& p : points) p = in.Pair();
  line.points = points;
  return line;
}

// ---- Electrodes

// The stored quotient x / 1.5 times 1.5 is not always x again (about one position in
// ten loses its last bit). The record keeps two plain copies of x; a copy that gives
// the very same quotient is the value that was divided, so it is taken exactly.
double RestoreElectrodeX(double stored, const elecrec& e) {
  // The exact comparison is intended: if the copy equals the x that was saved, the same division
  // gives the same bits. With stored = 2.0 and x0 = 3.0 the quotient is 2.0 and 3.0 is returned. A
  // copy that differs from x, say 4.5, gives 3.0 and is passed over.
  for (const double copy : {e.x0, e.xRead})
    if (copy / kElectrodeXScale == stored) return copy;
  // Neither copy matches, for instance after the electrode was moved: the product is then the
  // nearest that the file can give.
  return stored * kElectrodeXScale;
}

// The order must stay that of ReadElectrode, since nothing in the record names a field. xRead and
// x0 go out undivided, which gives RestoreElectrodeX its two candidates.
void WriteElectrode(RealWriter& out, const elecrec& e) {
  out.Real(e.xRead);  // 1
  out.Real(e.x / kElectrodeXScale);
  out.Real(e.y);
  out.Real(e.depth);
  out.Real(e.topoAtX);  // 5
  out.Real(e.surfaceZ);
  out.Real(e.zModel);
  out.Int(e.keptInt);
  out.Int(e.nearestNode);
  out.Pairs(e.nodeWeights);  // 10
  out.Bool(e.onSurface);
  out.Real(e.x0);
  out.Real(e.depth0);
  out.Bytes(e.keptText);
  out.Real(e.keptReal);  // 15
  out.Int(e.kind);
  out.Real(e.zImage);
  out.Reserved(6);
}

// The electrode's place on the mesh it was last mapped to: node indexes (the node of a
// weight is a real) must be whole numbers a node list can have, the weights numbers.
void CheckMeshPlace(RealReader& in, const elecrec& e, int electrode) {
  // The value -1 passes as the lowest index allowed.
  bool ok = e.nearestNode >= -1;
  // The real part is the node number and the imaginary part its weight. A node of 17.0 passes,
  // 17.5 fails on trunc, and 2147483648 (2 to the power 31) fails because it no longer fits a
  // 32-bit index. An empty list passes.
  for (const complex& w : e.nodeWeights)
    ok = ok && std::isfinite(w.re) && w.re >= 0.0 && w.re < 2147483648.0 &&
         std::trunc(w.re) == w.re && std::isfinite(w.im);
  // One message serves both kinds of bad index; it counts electrodes from 1.
  if (!ok)
    in.Fail("electrode " + std::to_string(electrode + 1) +
            " names a mesh node that no mesh can have");
}

elecrec ReadElectrode(RealReader& in, int version, int electrode) {
  elecrec e;
  e.xRead = in.Real();
  // Kept aside, because x can be restored only when x0, ten fields further on, has been read.
  const double stored = in.Real();
  e.y = in.Real();
  e.depth = in.Real();
  e.topoAtX = in.Real();
  e.surfaceZ = in.Real();
  e.zModel = in.Real();
  e.keptInt = in.Int();
  e.nearestNode = in.Int();
  e.nodeWeights = in.Pairs();
  CheckMeshPlace(in, e, electrode);
  e.onSurface = in.Bool();
  e.x0 = in.Real();
  e.depth0 = in.Real();
  e.keptText = in.Bytes();
  e.keptReal = in.Real();
  e.kind = in.Int();
  e.zImage = in.Real();
  in.Skip(6);
  // Must follow the reading of xRead and x0, which RestoreElectrodeX compares. Before version 147
  // the file holds x itself, and multiplying it would move the electrode.
  e.x = version >= 147 ? RestoreElectrodeX(stored, e) : stored;
  return e;
}

// ---- Channels (their grids belong to the model block)

void WriteChannel(RealWriter& out, const timelapsrec& c) {
  out.Real(c.Time);
  out.Real(c.Aux1);
  out.Real(c.Aux2);
  out.Bytes(c.Name);
  out.Int(c.Kind);
  out.Reserved(4);
}

// Fills a record given by the caller and does not return a new one: ReadDataSetBlock has already
// put the channel's grid into it, and a fresh record would lose that grid.
void ReadChannel(RealReader& in, timelapsrec& c) {
  c.Time = in.Real();
  c.Aux1 = in.Real();
  c.Aux2 = in.Real();
  c.Name = in.Bytes();
  c.Kind = in.Int();
  in.Skip(4);
}

// ---- Synthetic save: calculated values in place of the observed ones

struct SyntheticValues {
  // From dvCalc, with noise where asked for.
  arofdoubleM resistance;     // source item 23
  arofdoubleM apparent;       // item 27
  // From appCalcAlt, in percent, as the division by 100 in MakeSynthetic shows.
  arofdoubleM chargeability;  // item 29
};

// Builds the lists that WriteSource puts in the places of the observed values. It works on clones,
// because the untouched calculated lists are written beside them.
SyntheticValues MakeSynthetic(const source& s, bool signedResistance,
                              const ProjectWriteContext& context) {
  const double a = context.noiseAmplitude;
  // Noise needs both an amplitude and a generator; without the generator the resistances and
  // chargeabilities stay as calculated.
  const bool noisy = a != 0.0 && context.noise;
  SyntheticValues v;
  v.resistance = s.dvCalc.Clone();
  for (double& r : v.resistance) {
    // The marker of a missing value must stay exact: noise or abs would turn it into an ordinary
    // number.
    if (r == NoValue) continue;
    if (noisy) r += a * context.noise();
    // Comes after the noise, which can turn a small value negative: 0.5 with a noise of -0.8 gives
    // -0.3 and is stored as 0.3.
    if (!signedResistance) r = std::abs(r);
  }
  // appCalc holds values without noise, so with an amplitude the list keeps its length but each
  // entry becomes NoValue.
  v.apparent = a != 0.0 ? arofdoubleM(s.appCalc.Length(), NoValue) : s.appCalc.Clone();
  v.chargeability = s.appCalcAlt.Clone();
  if (noisy) {
    for (int j = 0; j < v.chargeability.Length(); ++j) {
      double& eta = v.chargeability[j];
      if (eta == NoValue) continue;
      // The resistance is the calculated one, before noise and abs. An index beyond dvCalc counts
      // as a missing resistance.
      const double r = j < s.dvCalc.Length() ? s.dvCalc[j] : NoValue;
      // Noise in volts over the resistance; without a usable resistance the value
      // stays noiseless rather than infinite.
      if (r == NoValue || r == 0.0 || !std::isfinite(r)) continue;
      // Percent to volts per ampere, add the noise, and back to percent. With a = 2, a noise of
      // 0.5, eta = 5 and r = 10: 0.01 + 0.5 = 0.51, times 100 over 10 gives 5.1.
      eta = ((context.noise() * a / 100.0 + eta / 100.0 * r) * 100.0) / r;
    }
  }
  return v;
}

// ---- Records

void WriteReceiver(RealWriter& out, const grpar& g, bool synthetic) {
  out.Int(g.offsetAM);  // 1
  out.Int(g.offsetBM);
  out.Int(g.offsetAN);
  out.Int(g.offsetBN);
  out.Real(g.receiverDipole);  // 5
  out.Real(g.sourceDipole);
  out.Real(g.spacing);
  out.Real(g.pseudoDepth);
  out.Real(g.pseudoX);
  out.Real(g.secondX);
  out.Real(g.geomFactor);
  out.Pair(g.receiverPair);
  out.Int(g.spacingLevel);  // 13
  out.Int(g.arrayKind);
  out.Int(g.receiverPairIndex);
  out.Int(g.coefficientLevel);
  out.Bool(g.activeRes);  // 17
  out.IntPair(g.keptPair);
  // In a synthetic save the calculated channels stand in the observed place as well as in their
  // own, the next item.
  out.Reals(synthetic ? g.channelsCalc : g.channels);
  out.Reals(g.channelsCalc);  // 20
  out.Reals(g.channelWeights);
  out.Real(g.current);
  out.Real(g.selfPotential);
  out.Reals(g.channelsRead);
  out.Real(g.resRead);  // 25
  out.Real(g.etaRead);
  // Items 27 to 31 are written empty to hold their places; ReadReceiver reads five lists and drops
  // them.
  for (int i = 0; i < 5; ++i) out.Reals({});
  out.Bool(g.activeIP);  // 32
  out.Real(g.ipWeight);
  out.Reserved(3);
}

// Needs the record's weight list read and checked beforehand, with an entry for receiver j,
// because the last step may take the weight from it.
grpar ReadReceiver(RealReader& in, const source& s, int j) {
  grpar g;
  g.offsetAM = in.Int();
  g.offsetBM = in.Int();
  g.offsetAN = in.Int();
  g.offsetBN = in.Int();
  g.receiverDipole = in.Real();
  g.sourceDipole = in.Real();
  g.spacing = in.Real();
  g.pseudoDepth = in.Real();
  g.pseudoX = in.Real();
  g.secondX = in.Real();
  g.geomFactor = in.Real();
  g.receiverPair = in.Pair();
  g.spacingLevel = in.Int();
  g.arrayKind = in.Int();
  g.receiverPairIndex = in.Int();
  g.coefficientLevel = in.Int();
  g.activeRes = in.Bool();
  g.keptPair = in.IntPair();
  g.channels = in.Reals();
  g.channelsCalc = in.Reals();
  g.channelWeights = in.Reals();
  g.current = in.Real();
  g.selfPotential = in.Real();
  g.channelsRead = in.Reals();
  g.resRead = in.Real();
  g.etaRead = in.Real();
  // Read as lists and not skipped by a fixed number of reals, since their length in the file
  // decides where the next item starts.
  for (int i = 0; i < 5; ++i) in.Reals();
  g.activeIP = in.Bool();
  g.ipWeight = in.Real();
  // Zero counts as not given: with s.weight[j] = 0.8 and a stored 0 the receiver gets 0.8.
  if (g.ipWeight == 0.0) g.ipWeight = s.weight[j];
  in.Skip(3);
  return g;
}

void WriteSource(RealWriter& out, const source& s, bool signedResistance,
                 const ProjectWriteContext& context) {
  const bool synthetic = context.mode == 1;
  out.Int(s.firstDatum);  // 1
  out.Int(s.aIndex);
  out.Int(s.bIndex);
  out.Ints(s.mIndex);
  out.Ints(s.nIndex);
  out.Real(s.aX);  // 6
  out.Real(s.bX);
  out.Reals(s.mX);
  out.Reals(s.nX);
  out.Real(s.aY);  // 10
  out.Real(s.bY);
  out.Reals(s.mY);
  out.Reals(s.nY);
  out.Real(s.aZ);  // 14
  out.Real(s.bZ);
  out.Reals(s.mZ);
  out.Reals(s.nZ);
  for (int i = 0; i < 5; ++i) out.Reals({});  // 18 .. 22
  // Both branches must write eight lists in the same order of observed and calculated, since
  // ReadSource does not know which branch wrote the file.
  if (synthetic) {
    const SyntheticValues v = MakeSynthetic(s, signedResistance, context);
    out.Reals(v.resistance);  // 23
    out.Reals(s.dvCalc);
    // The first copy stands in the place of resObsAlt, without noise; the second is the item's
    // own.
    out.Reals(s.dvCalcAlt);
    out.Reals(s.dvCalcAlt);
    out.Reals(v.apparent);  // 27
    out.Reals(s.appCalc);
    out.Reals(v.chargeability);
    out.Reals(s.appCalcAlt);
  } else {
    out.Reals(s.resObs);  // 23
    out.Reals(s.dvCalc);
    out.Reals(s.resObsAlt);
    out.Reals(s.dvCalcAlt);
    out.Reals(s.appObs);  // 27
    out.Reals(s.appCalc);
    out.Reals(s.appObsAlt);
    out.Reals(s.appCalcAlt);
  }
  out.Reals(s.weight);  // 31
  // Must equal the length of mIndex, or ReadSource refuses the file.
  out.Int(s.receivers.Length());
  for (const grpar& g : s.receivers) WriteReceiver(out, g, synthetic);
}

// An electrode index must name an electrode of the list or be -1 (none).
void CheckElectrode(RealReader& in, std::int32_t index, int electrodeCount, int record) {
  // With 48 electrodes the indexes 0 to 47 and -1 pass, and 48 fails. The message counts records
  // from 1 but shows the index as stored.
  if (index == NoElectrode || (index >= 0 && index < electrodeCount)) return;
  in.Fail("record " + std::to_string(record + 1) + " uses electrode " + std::to_string(index) +
          ", but the file lists " + std::to_string(electrodeCount) + " electrodes");
}

// Every list of a record that is indexed by receiver has one entry per receiver;
// the twins of the other parameter (and the values the engine sizes itself) may also
// be empty.
void CheckReceiverLists(RealReader& in, const source& s, int record) {
  // The length of mIndex is the measure for the other lists.
  const int n = s.mIndex.Length();
  // Generic, because nIndex holds integers and the other lists hold reals.
  auto full = [n](const auto& a) { return a.Length() == n; };
  auto fullOrEmpty = [n](const arofdoubleM& a) { return a.IsEmpty() || a.Length() == n; };
  bool ok = full(s.nIndex) && full(s.mX) && full(s.nX) && full(s.resObs) && full(s.appObs) &&
            full(s.weight);
  for (const arofdoubleM* a : {&s.mY, &s.nY, &s.mZ, &s.nZ, &s.dvCalc, &s.appCalc, &s.resObsAlt,
                               &s.dvCalcAlt, &s.appObsAlt, &s.appCalcAlt})
    ok = ok && fullOrEmpty(*a);
  if (!ok)
    in.Fail("record " + std::to_string(record + 1) + " has " + std::to_string(n) +
            " receivers, but one of its receiver lists has another length");
}

source ReadSource(RealReader& in, int electrodeCount, int record) {
  source s;
  s.firstDatum = in.Int();
  s.aIndex = in.Int();
  s.bIndex = in.Int();
  s.mIndex = in.Ints();
  s.nIndex = in.Ints();
  // Checked as soon as they are read, so that a bad index is reported as such and not as a later
  // misfit of the lists.
  for (const std::int32_t e : {s.aIndex, s.bIndex}) CheckElectrode(in, e, electrodeCount, record);
  for (const arofintM* list : {&s.mIndex, &s.nIndex})
    for (const std::int32_t e : *list) CheckElectrode(in, e, electrodeCount, record);
  s.aX = in.Real();
  s.bX = in.Real();
  s.mX = in.Reals();
  s.nX = in.Reals();
  s.aY = in.Real();
  s.bY = in.Real();
  s.mY = in.Reals();
  s.nY = in.Reals();
  s.aZ = in.Real();
  s.bZ = in.Real();
  s.mZ = in.Reals();
  s.nZ = in.Reals();
  for (int i = 0; i < 5; ++i) in.Reals();
  s.resObs = in.Reals();
  s.dvCalc = in.Reals();
  s.resObsAlt = in.Reals();
  s.dvCalcAlt = in.Reals();
  s.appObs = in.Reals();
  s.appCalc = in.Reals();
  s.appObsAlt = in.Reals();
  s.appCalcAlt = in.Reals();
  s.weight = in.Reals();
  // Must come before the receivers are read: ReadReceiver indexes the weight list without a test
  // of its own.
  CheckReceiverLists(in, s, record);
  const int n = in.Count(kReceiverReals, kMaxListLength, "receivers");
  // Together with the check above this ties the receivers to the lists: each j below n is a valid
  // index in weight and in the other full lists.
  if (n != s.mIndex.Length())
    in.Fail("record " + std::to_string(record + 1) + " has " + std::to_string(n) +
            " receivers but " + std::to_string(s.mIndex.Length()) + " potential electrodes");
  DynArray<grpar> receivers(n);
  for (int j = 0; j < n; ++j) receivers[j] = ReadReceiver(in, s, j);
  s.receivers = receivers;
  return s;
}

}  // namespace

// Each list is a count followed by its entries, which is why the item numbers come in pairs. The
// order is fixed by ReadDataSetBlock: electrodes must precede the records that point to them.
void WriteDataSetBlock(RealWriter& out, const MainState& st, const ProjectWriteContext& context) {
  out.Int(st.kept.Boreholes.Length());  // 1, 2
  for (const carotagedata& b : st.kept.Boreholes) WriteBorehole(out, b);
  out.Int(st.boundaries.Lines.Length());  // 3, 4
  for (const BoundaryLine& line : st.boundaries.Lines) WriteBoundaryLine(out, line);
  out.Int(st.data.Electrodes.Length());  // 5, 6
  for (const elecrec& e : st.data.Electrodes) WriteElectrode(out, e);
  out.Int(st.raw.ChannelList.Length());  // 7, 8
  for (const timelapsrec& c : st.raw.ChannelList) WriteChannel(out, c);
  out.Int(st.data.Sources.Length());  // 9, 10
  for (const source& s : st.data.Sources) WriteSource(out, s, st.raw.SignedResistance, context);
}

// Reads the five lists in the order they were written. Each is filled in a local array and put
// into the state when complete.
void ReadDataSetBlock(RealReader& in, MainState& st, const ProjectReadContext& context) {
  const int version = context.version;

  DynArray<carotagedata> boreholes(in.Count(kBoreholeReals, kMaxListLength, "boreholes"));
  for (carotagedata& b : boreholes) b = ReadBorehole(in, version);
  st.kept.Boreholes = boreholes;

  // One real is a very low bound for a line; the points are checked by their own count in
  // ReadBoundaryLine.
  DynArray<BoundaryLine> lines(in.Count(1, kMaxListLength, "boundary lines"));
  for (BoundaryLine& line : lines) line = ReadBoundaryLine(in, version);
  st.boundaries.Lines = lines;

  elecarray electrodes(in.Count(kElectrodeReals, kMaxListLength, "electrodes"));
  for (int i = 0; i < electrodes.Length(); ++i) electrodes[i] = ReadElectrode(in, version, i);
  st.data.Electrodes = electrodes;

  // The channels' grids came with the model block: a new list keeps those it read.
  const arofchannelM previous = context.channelGridsRead ? st.raw.ChannelList : arofchannelM();
  arofchannelM channels(in.Count(kChannelReals, kMaxListLength, "channels"));
  for (int c = 0; c < channels.Length(); ++c) {
    // Grids are matched by position. If the file lists more channels than the model block left,
    // the extra ones keep the grid of a new record.
    if (c < previous.Length()) channels[c].ChannelGrid = previous[c].ChannelGrid;
    ReadChannel(in, channels[c]);
  }
  st.raw.ChannelList = channels;

  Asource sources(in.Count(kSourceReals, kMaxListLength, "records"));
  // The length of the list just read is the limit for the electrode indexes of each record.
  for (int r = 0; r < sources.Length(); ++r) sources[r] = ReadSource(in, electrodes.Length(), r);
  st.data.Sources = sources;
}

}  // namespace qv
