/*
 * Derives a record's geometric factor from the modelled electrode positions, settles its values
 * and M/N order with it, then classifies the array from along-line positions. UpdateRecordGeometry
 * does this for one record, working through a local copy of its four electrode slots that must
 * stay in step with the record whenever M and N are exchanged. Two notions of a missing electrode
 * are used: the factor leaves out only indexes outside the list, while the classification also
 * leaves out remote electrodes. setsymmgrad then evens out kinds and dipole lengths across
 * records, so it needs their geometry computed first.
 */
#include "dataprep/record_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "dataprep/value_completion.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A missing electrode stands this far away, so that its reciprocal terms vanish.
constexpr double kFar = 1e30;

double Sq(double v) {
  return v * v;
}

bool Exists(const elecarray& electrodes, int e) {
  return e >= 0 && e < electrodes.Length();
}

// Present and not remote: the electrodes that take part in the classification.
bool Usable(const elecarray& electrodes, int e) {
  return Exists(electrodes, e) && !IsRemote(electrodes[e]);
}

double XOf(const elecarray& electrodes, int e) {
  return Exists(electrodes, e) ? electrodes[e].x : NoValue;
}

// The record's four electrodes (slots A, B, M, N) with their crossline coordinates.
enum Slot : int { kA = 0, kB = 1, kM = 2, kN = 3 };
struct Quad {
  int index[4];
  double y[4];
  int a() const { return index[kA]; }
  int b() const { return index[kB]; }
  int m() const { return index[kM]; }
  int n() const { return index[kN]; }
};

// Reversing the potential pair changes the sign of the measured difference, so the self-potential
// is negated, but a NoValue must stay recognisable. The resistance is left to the caller, and the
// copy in q is exchanged too because Classify reads it afterwards.
void ExchangeMN(source& s, int r, Quad& q) {
  std::swap(s.mIndex[r], s.nIndex[r]);
  std::swap(s.mX[r], s.nX[r]);
  std::swap(s.mY[r], s.nY[r]);
  std::swap(s.mZ[r], s.nZ[r]);
  grpar& g = s.receivers[r];
  std::swap(g.offsetAM, g.offsetAN);
  std::swap(g.offsetBM, g.offsetBN);
  if (g.selfPotential != NoValue) g.selfPotential = -g.selfPotential;
  std::swap(q.index[kM], q.index[kN]);
  std::swap(q.y[kM], q.y[kN]);
}

// 1/AM - 1/AN - f/BM + f/BN for the distance function d of two slots.
template <class Distance>
double ReciprocalSum(Distance d, double f) {
  return 1.0 / d(kA, kM) - 1.0 / d(kA, kN) - f / d(kB, kM) + f / d(kB, kN);
}

template <class Distance>
bool AnyZero(Distance d) {
  return d(kA, kM) == 0 || d(kA, kN) == 0 || d(kB, kM) == 0 || d(kB, kN) == 0;
}

// The factor with which a file computed its apparent resistivities from distances d
// (horizontal on flat ground, or along the surface).
template <class Distance>
double FlatFactor(Distance d) {
  // Electrodes A, M, N, B at 0, 10, 20, 30 give 0.1 - 0.05 - 0.05 + 0.1 = 0.1 and a factor of
  // about 62.8.
  const double sum = ReciprocalSum(d, 1.0);
  if (AnyZero(d) || sum == 0) return UnsetReceiverSlot;
  return kTwoPi / sum;
}

struct ClassDistances {
  double am = NoValue, an = NoValue, bm = NoValue, mn = NoValue, ab = NoValue;
};

ClassDistances ClassificationDistances(const MainState& st, const Quad& q) {
  const elecarray& el = st.data.Electrodes;
  ClassDistances d;
  // In this mode only the crossline differences count. A pair with a missing electrode gets 1.0
  // for AM, AN and BM, which keeps NoValue out of the spacing, while a missing dipole keeps
  // NoValue.
  if (st.raw.HasYCoordinates && st.prep.Perpendiculararray1) {
    auto usable = [&](int i, int j) { return Usable(el, q.index[i]) && Usable(el, q.index[j]); };
    auto dipole = [&](int i, int j) { return usable(i, j) ? std::abs(q.y[i] - q.y[j]) : NoValue; };
    auto pair = [&](int i, int j) { return usable(i, j) ? std::abs(q.y[i] - q.y[j]) : 1.0; };
    d.mn = dipole(kM, kN);
    d.ab = dipole(kA, kB);
    d.am = pair(kA, kM);
    d.an = pair(kA, kN);
    d.bm = pair(kB, kM);
    return d;
  }
  auto inLine = [&](int i, int j) { return ElectrodeDistance(el, q.index[i], q.index[j]); };
  d.mn = inLine(kM, kN);
  d.ab = inLine(kA, kB);
  // A missing dipole is NoValue and not 0, so a pole alone does not lead here. M and N at one line
  // position with y 0 and 5 get an MN of 5.
  if (d.mn == 0 || d.ab == 0) {
    // Electrodes stacked on the line: the crossline offset tells them apart.
    auto withOffset = [&](int i, int j) {
      const double along = inLine(i, j);
      return along == NoValue ? NoValue : std::sqrt(Sq(along) + Sq(q.y[i] - q.y[j]));
    };
    d.mn = withOffset(kM, kN);
    d.ab = withOffset(kA, kB);
    d.am = withOffset(kA, kM);
    d.an = withOffset(kA, kN);
    d.bm = withOffset(kB, kM);
  } else {
    d.am = inLine(kA, kM);
    d.an = inLine(kA, kN);
    d.bm = inLine(kB, kM);
  }
  return d;
}

void Classify(const MainState& st, const Quad& q, const ClassDistances& d, grpar& g) {
  const elecarray& el = st.data.Electrodes;
  const double water = st.raw.WaterLevel;
  const double pa = PseudoPosition(el, q.a(), water);
  const double pb = PseudoPosition(el, q.b(), water);
  const double pm = PseudoPosition(el, q.m(), water);
  const double pn = PseudoPosition(el, q.n(), water);
  const double xa = XOf(el, q.a()), xb = XOf(el, q.b()), xm = XOf(el, q.m()), xn = XOf(el, q.n());
  const bool hasB = Usable(el, q.b());
  const bool hasN = Usable(el, q.n());

  if (!hasN && !hasB) {  // pole-pole
    g.pseudoX = (xm + xa) / 2;
    g.secondX = g.pseudoX;
    g.spacing = d.am / 2;
    g.receiverDipole = 1.0;
    g.sourceDipole = 1.0;
    g.arrayKind = pm > pa ? arraykind::PolePoleF : arraykind::PolePoleR;
  } else if (hasN && !hasB) {  // pole-dipole
    if (st.prep.AM21) {
      // Between A and the potential electrode farther from it in the electrode list.
      const int far = std::abs(q.m() - q.a()) > std::abs(q.n() - q.a()) ? q.m() : q.n();
      g.pseudoX = (xa + XOf(el, far)) / 2;
    } else {
      g.pseudoX = (xm + xn) / 2;
    }
    g.secondX = xa;
    g.spacing = d.am / 2 + d.an / 2;
    g.receiverDipole = d.mn;
    g.sourceDipole = 1.0;
    g.arrayKind = pm > pa ? arraykind::PoleDipoleF : arraykind::PoleDipoleR;
  } else if (!hasN && hasB) {  // dipole-pole
    // The record is treated as a pole-dipole with the roles exchanged: the data point lies at the
    // middle of AB, and receiverDipole holds the AB length.
    g.pseudoX = (xa + xb) / 2;
    g.secondX = xm;
    g.spacing = d.am / 2 + d.bm / 2;
    g.receiverDipole = d.ab;
    g.sourceDipole = 1.0;
    g.arrayKind = pa > pm ? arraykind::PoleDipoleF : arraykind::PoleDipoleR;
  } else {  // four electrodes
    const std::int32_t reassign = st.prep.ArrayReassign;
    const std::int32_t dataX = st.prep.DataXMode;
    const bool automatic = reassign <= arrayreassign::Automatic;
    const double cab = (pa + pb) / 2;
    const double cmn = (pm + pn) / 2;
    // Symmetric means that the dipole centres lie closer than the shorter dipole's length. A, B at
    // 0, 30 and M, N at 10, 20 share the centre 15 and qualify; A, B at 0, 10 and M, N at 20, 30
    // are 20 apart against a length of 10 and do not.
    const bool symmetric = reassign == arrayreassign::Symmetric ||
                           (automatic && std::abs(cab - cmn) / std::min(d.ab, d.mn) < 1);
    // The floor of 0.01 keeps a zero MN out of the divisor. In the Auto mode an AB over three
    // times MN means gradient; an MN over three times AB meets neither this nor the dipole-dipole
    // ratio and ends as Undefined unless the symmetric test took it.
    const bool gradient =
        reassign == arrayreassign::Gradient ||
        (automatic && (dataX == dataxmode::MON ||
                       (dataX == dataxmode::Auto && d.ab / std::max(d.mn, 0.01) > 3)));
    const bool dipoleDipole = (automatic && std::max(d.mn, d.ab) / std::min(d.mn, d.ab) <= 3) ||
                              (automatic && dataX == dataxmode::ABOMN) ||
                              reassign == arrayreassign::DipoleDipole;
    const double middle = (xa + xb + xm + xn) / 4;
    // The flags can overlap, so the order of the tests decides: a record that is both gradient and
    // dipole-dipole becomes gradient. Dipole-dipole also needs the two pairs apart on the line;
    // interleaved pairs fall to the last branch.
    if (symmetric) {
      g.arrayKind = arraykind::Symmetric;
      g.pseudoX = (xm + xn) / 2;
      g.secondX = xa;
      g.spacing = d.am / 2 + d.an / 2;
    } else if (gradient) {
      g.arrayKind = arraykind::Gradient;
      g.pseudoX = (xm + xn) / 2;
      const double toA = std::abs(pa - cmn);
      const double toB = std::abs(pb - cmn);
      // The nearer current electrode gives both the spacing and the second position; a tie goes to
      // B.
      g.spacing = std::min(toA, toB);
      g.secondX = toA < toB ? xa : xb;
    } else if (dipoleDipole && std::max(pm, pn) < std::min(pa, pb)) {
      g.arrayKind = arraykind::DipoleDipoleR;
    } else if (dipoleDipole && std::min(pm, pn) > std::max(pa, pb)) {
      g.arrayKind = arraykind::DipoleDipoleF;
    } else {
      g.arrayKind = arraykind::Undefined;
      g.pseudoX = g.secondX = middle;
      g.spacing =
          (std::abs(pa - pm) + std::abs(pa - pn) + std::abs(pb - pm) + std::abs(pb - pn)) / 4;
    }
    if (g.arrayKind == arraykind::DipoleDipoleF || g.arrayKind == arraykind::DipoleDipoleR) {
      g.pseudoX = g.secondX = middle;
      g.spacing = std::abs(cab - cmn);
    }
    g.receiverDipole = d.mn;
    g.sourceDipole = d.ab;
  }
  if (g.receiverDipole == 0) g.receiverDipole = 1.0;
  if (g.sourceDipole == 0) g.sourceDipole = 1.0;
  g.receiverPair = complex{pm, pn};
}

}  // namespace

double ElectrodeDistance(const elecarray& electrodes, int i, int j) {
  if (!Usable(electrodes, i) || !Usable(electrodes, j)) return NoValue;
  const elecrec& a = electrodes[i];
  const elecrec& b = electrodes[j];
  if (a.onSurface && b.onSurface) return std::abs(a.xRead - b.xRead);
  return std::sqrt(Sq(a.xRead - b.xRead) + Sq(a.depth - b.depth));
}

double PseudoPosition(const elecarray& electrodes, int e, double waterLevel) {
  if (!Usable(electrodes, e)) return NoValue;
  const double s = electrodes[e].xRead;
  if (waterLevel != NoValue) return s;
  // Position 0 counts as positive: s = 0 at depth 4 gives 4, while s = -3 at depth 4 gives -5.
  const double sign = s >= 0 ? 1.0 : -1.0;
  return sign * std::sqrt(Sq(s) + Sq(electrodes[e].depth));
}

void UpdateRecordGeometry(MainState& st, int si, int r) {
  if (si < 0 || si >= st.data.Sources.Length()) return;
  source& s = st.data.Sources[si];
  if (r < 0 || r >= s.receivers.Length() || r >= s.mIndex.Length()) return;
  const elecarray& el = st.data.Electrodes;
  grpar& g = s.receivers[r];
  Quad q{{s.aIndex, s.bIndex, s.mIndex[r], s.nIndex[r]}, {s.aY, s.bY, s.mY[r], s.nY[r]}};
  RecordValues v = RecordValueSlots(s, r, SlotLayoutMode(st));
  const bool alongSurface = st.raw.FreshRes2dInvData;

  auto exists = [&](int i, int j) { return Exists(el, q.index[i]) && Exists(el, q.index[j]); };
  const elecrec* e[4];
  for (int i = 0; i < 4; ++i) e[i] = Exists(el, q.index[i]) ? &el[q.index[i]] : nullptr;

  auto alongSurfaceDistance = [&](int i, int j) {
    return exists(i, j) ? std::abs(e[i]->xRead - e[j]->xRead) : kFar;
  };
  const double kAlongSurface = alongSurface ? FlatFactor(alongSurfaceDistance) : NoValue;

  // The geometric factor, with the mirror image of a buried current electrode.
  auto distance3d = [&](int i, int j, bool image) {
    if (!exists(i, j)) return kFar;
    const double vi = image && !e[i]->onSurface ? e[i]->zImage : e[i]->zModel;
    return std::sqrt(Sq(e[i]->x - e[j]->x) + Sq(q.y[i] - q.y[j]) + Sq(vi - e[j]->zModel));
  };
  auto direct = [&](int i, int j) { return distance3d(i, j, false); };
  // Each half carries the direct or the mirrored distance. For a surface electrode the two are
  // equal and add up to the plain 1/d, so one formula serves both cases.
  auto halfSum = [&](int i, int j) {
    return 0.5 / distance3d(i, j, false) + 0.5 / distance3d(i, j, true);
  };
  double k;
  if (AnyZero(direct) || std::abs(ReciprocalSum(direct, st.raw.NTermSign)) == 0) {
    k = UnsetReceiverSlot;
  } else {
    k = kTwoPi / (halfSum(kA, kM) - halfSum(kA, kN) - halfSum(kB, kM) + halfSum(kB, kN));
  }

  // Dividing the file's value by the flat-ground factor gives back the resistance: 100 with a
  // factor of 62.8 is about 1.59, and a true factor of 70 then makes it 111. A later pass would
  // find a value that already belongs to the true factor, hence the FreshRecords condition.
  if (st.prep.FreshRecords && st.raw.TopoPoints.Length() >= 2 && st.raw.FlatApparentResistivity &&
      v.R && v.Rho && *v.Rho != NoValue) {
    auto horizontal = [&](int i, int j) {
      return exists(i, j) ? std::abs(e[i]->x - e[j]->x) : kFar;
    };
    *v.R = *v.Rho / FlatFactor(horizontal);
    *v.Rho = NoValue;  // recomputed below with the true factor
  }

  const bool hasN = Exists(el, q.n());
  // Without signs in the data a negative factor is taken to mean that M and N are in reverse
  // order, so the pair is exchanged before the sign is dropped.
  if (!st.raw.SignedResistance && hasN && k < 0) {
    ExchangeMN(s, r, q);
    k = std::abs(k);
    if (v.R) *v.R = std::abs(*v.R);
  }
  if (st.raw.SignedResistance && hasN && v.R && *v.R < 0 && st.prep.CorrectPolarity) {
    ExchangeMN(s, r, q);
    *v.R = std::abs(*v.R);
  }
  k = std::abs(k);
  g.geomFactor = k;

  if (st.flags.HasData) {
    if (v.R && v.Rho) {
      // The resistance leads: it is filled from the apparent resistivity only when missing, and
      // the apparent resistivity is then recomputed from it. With along-surface distances the
      // first step uses the file's factor and the second the true one.
      if (std::abs(*v.R) == NoValue && *v.Rho != NoValue)
        *v.R = *v.Rho / (alongSurface ? kAlongSurface : k);
      if (std::abs(*v.R) != NoValue) *v.Rho = std::abs(*v.R * k);
    }
    if (!st.raw.SignedResistance) {
      if (v.R) *v.R = std::abs(*v.R);
      const arofchannelM& channels = st.raw.ChannelList;
      if (channels.Length() >= 2)
        for (int c = 0; c < g.channels.Length() && c < channels.Length(); ++c)
          if (channels[c].Kind == channelkind::ResistanceSet)
            g.channels[c] = std::abs(g.channels[c]);
    }
    if (st.raw.HasIP && v.R && v.Eta && v.REta && *v.R != NoValue && *v.Eta != NoValue)
      *v.REta = IpCorrectedResistance(*v.R, *v.Eta);
  }

  // Comes last because M and N may have been exchanged above, which decides their order in
  // receiverPair.
  Classify(st, q, ClassificationDistances(st, q), g);
}

void setsymmgrad(Asource& sources) {
  for (source& s : sources) {
    bool symmetric = false, gradient = false;
    for (const grpar& g : s.receivers) {
      symmetric |= g.arrayKind == arraykind::Symmetric;
      gradient |= g.arrayKind == arraykind::Gradient;
    }
    if (!symmetric || !gradient) continue;
    for (grpar& g : s.receivers)
      if (g.arrayKind == arraykind::Symmetric) g.arrayKind = arraykind::Gradient;
  }

  // Records without both M and N are left out, as their length is the fixed 1 or, for dipole-pole
  // records, that of AB.
  auto isDipole = [](const source& s, int r) {
    return r < s.mIndex.Length() && r < s.nIndex.Length() && s.mIndex[r] != NoElectrode &&
           s.nIndex[r] != NoElectrode;
  };
  double smallest = 1e10;
  for (const source& s : sources)
    for (int r = 0; r < s.receivers.Length(); ++r)
      if (isDipole(s, r) && s.receivers[r].receiverDipole > 0.1)
        smallest = std::min(smallest, s.receivers[r].receiverDipole);
  if (!(smallest < 10000)) return;
  const double step = smallest / 2;
  for (source& s : sources)
    for (int r = 0; r < s.receivers.Length(); ++r) {
      double& length = s.receivers[r].receiverDipole;
      // With 10 as the smallest length the step is 5: 20.3 / 5 = 4.06 rounds to 4 and gives 20.
      if (isDipole(s, r) && length > 0.1) length = step * std::nearbyint(length / step);
    }
}

}  // namespace qv
