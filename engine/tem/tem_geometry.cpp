/*
 * Prepares the geometry of a TEM station's transmitter and receivers for the wavenumber
 * integration. Each item is checked, then every source segment is turned onto the x axis and the
 * offsets between source and receiver quadrature points are tabulated. Offsets are stored as
 * indices into one distance list shared through TEMTables, so that equal lengths share one row of
 * Hankel weights. Filters are designed for the new distances only, and after that the loop filters
 * can sum those rows into a single set of weights per geometry. A refusal is returned as text; an
 * empty string means success.
 */
#include "engine/tem/tem_geometry.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/tem/tem_complex.h"
#include "engine/tem/tem_gauss.h"

namespace qv::tem {

namespace {

using cplx = std::complex<double>;

constexpr double kPi = 3.1415926535897932385;

cplx C(complex c) {
  return ToStd(c);
}
complex Q(cplx c) {
  return FromStd(c);
}

bool IsPointSource(int kind) {
  return kind == kVerticalDipoleSource || kind == kCurrentElementSource ||
         kind == kSecondDipoleSource;
}
// A current element counts both as a point source and as a segment source: it gets one quadrature
// point, yet its two ends are tabulated like those of a wire.
bool IsSegmentSource(int kind) {
  return kind == kCurrentElementSource || kind == kGroundedWireSource || kind == kLoopSource;
}

// The source points and receiver points an item is computed with: its own source when it
// has one, a wire with code -2 exchanged with the receiver points.
struct ItemPoints {
  arofcomplexM source;
  arofcomplexM receiver;
};

// An item's own vertices are put in last, so they take the source place even after an exchange.
// With exchange false the points come back as read, which is what the sizes need.
ItemPoints PointsOf(const multireceiver& config, const ABCDMNOPrecords& item,
                    bool exchange = true) {
  ItemPoints p{config.SourceVertices, item.ReceiverPoints};
  if (exchange && config.SourceKind == kGroundedWireSource && config.SourceCode == -2) {
    std::swap(p.source, p.receiver);
  }
  if (!item.OwnSourceVertices.IsEmpty()) p.source = item.OwnSourceVertices;
  return p;
}

// A loop's area is the sum of the two triangles on either side of the diagonal r[0] to r[2]: a
// square of side 10 gives 50 + 50 = 100. A line gives its length; other kinds, and point counts
// that do not fit, give 1 so that the size can be used as a plain factor.
double ReceiverSizeOf(int receiverKind, const arofcomplexM& r) {
  if (receiverKind == kReceiverLoop && r.Length() == 4) {
    return std::abs(TEMTriangleArea(r[0], r[1], r[2]) + TEMTriangleArea(r[2], r[3], r[0]));
  }
  if (receiverKind == kReceiverLine && r.Length() == 2) return std::abs(C(r[1]) - C(r[0]));
  return 1.0;
}

// The receiver quadrature dimensions (q, m) of a kind.
int QuadratureRows(const ABCDMNOPrecords& item) {
  // Only a loop needs a grid of n x n points. A line has 1 x n and a point receiver 1 x 1, which
  // is why code for those kinds may read row 0 alone.
  return item.ReceiverKind == kReceiverLoop ? item.ReceiverGaussPoints : 1;
}
int QuadratureColumns(const ABCDMNOPrecords& item) {
  return (item.ReceiverKind == kReceiverLoop || item.ReceiverKind == kReceiverLine)
             ? item.ReceiverGaussPoints
             : 1;
}

bool AllFinite(const arofcomplexM& points) {
  for (const complex& c : points) {
    if (!std::isfinite(c.re) || !std::isfinite(c.im)) return false;
  }
  return true;
}

std::string Count(int n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string Refusal(const std::string& station, int item, const std::string& reason) {
  return "TEM station \"" + station + "\", receiver " + std::to_string(item + 1) + ": " + reason;
}

// Registers the length of an offset: its index in the distance list, and in the
// configuration's used list. False for an offset too short to divide by.
bool Register(arofdoubleM& distances, arofintM& used, cplx offset, std::int32_t& index) {
  const double r = std::abs(offset);
  // Written as a negated comparison so that NaN is refused as well.
  if (!(r >= kTEMShortestOffset) || !std::isfinite(r)) return false;
  index = FindOrAddDistance(distances, r);
  FindOrAddIndex(used, index);
  return true;
}

// Builds an item's segment tables against the working distance list; false (with the
// reason) when a receiver point falls on a source point or a wire end.
bool BuildItemGeometry(const multireceiver& config, ABCDMNOPrecords& item, const ItemPoints& pts,
                       arofdoubleM& distances, arofintM& used, std::string& reason) {
  const int sourceKind = config.SourceKind;
  const int rk = item.ReceiverKind;
  item.ReceiverSize = ReceiverSizeOf(rk, pts.receiver);
  item.SourceGaussPoints = IsPointSource(sourceKind) ? 1 : kTEMGaussPoints;
  item.ReceiverGaussPoints = (rk == kElectricDipoleReceiver || rk == kVerticalMagneticReceiver ||
                              rk == kHorizontalMagneticReceiver)
                                 ? 1
                                 : kTEMGaussPoints;
  // The item may carry tables from an earlier preparation; as the loop below appends, they have to
  // be emptied or old segments would be counted again.
  item.SegmentLengths = {};
  item.SegmentEnds = {};
  item.SegmentReceivers = {};
  item.ReceiverDirections = {};
  item.Offsets = {};
  item.DistanceIndex = {};
  item.OffsetsFromStart = {};
  item.OffsetsFromEnd = {};
  item.StartDistanceIndex = {};
  item.EndDistanceIndex = {};

  const int nq = QuadratureRows(item);
  const int nm = QuadratureColumns(item);
  // Consecutive vertices form the segments, so a loop of five points with the first repeated has
  // four. A point source is handled as one segment made from its position and its second entry.
  const int segments = IsPointSource(sourceKind) ? 1 : pts.source.Length() - 1;
  for (int s = 0; s < segments; ++s) {
    const cplx p0 = C(pts.source[s]);
    const cplx p1 = C(pts.source[s + 1]);
    cplx m, a, b;
    double length = 1.0;
    if (sourceKind == kGroundedWireSource || sourceKind == kLoopSource) {
      // The midpoint becomes the origin of the segment's frame. A wire from 0 to 10i has m = 5i, a
      // = -5i, b = 5i and length 10.
      m = (p0 + p1) / 2.0;
      a = p0 - m;
      b = p1 - m;
      length = std::abs(b - a);
      // Skipped segments get no table entry, so an index into the segment tables is not always a
      // vertex index. Loops over segments therefore take their count from the tables.
      if (!(length > 0.0)) continue;  // a repeated vertex carries no current path
    } else if (sourceKind == kVerticalDipoleSource) {
      m = p0;
    } else {
      m = p0;
      a = -p1 / 2.0;
      b = p1 / 2.0;
    }
    // Rotate so that the segment lies along the x axis: multiply by conj(direction).
    cplx turn = 1.0;
    if (sourceKind != kVerticalDipoleSource) {
      // For the wire from 0 to 10i the factor is conj(i) = -i, which moves the ends to -5 and 5. A
      // receiver at 3 + 5i becomes 3 after subtracting m and -3i after the turn, so the imaginary
      // part is the signed distance from the segment's line.
      turn = std::conj((b - a) / length);
    }
    auto frame = [&](cplx z) { return z * turn; };
    const cplx fa = frame(a), fb = frame(b);

    arofcomplexM receivers;
    // Stays zero for loops and vertical magnetic receivers, whose flags and weights do not use a
    // direction. Otherwise it is a unit vector in the segment's frame: real part along the
    // segment, imaginary part across it.
    cplx direction = 0.0;
    if (rk == kReceiverLine || rk == kReceiverLoop || rk == kVerticalMagneticReceiver) {
      const int count = rk == kVerticalMagneticReceiver ? 1 : pts.receiver.Length();
      for (int i = 0; i < count; ++i) receivers.Append(Q(frame(C(pts.receiver[i]) - m)));
      if (rk == kReceiverLine) {
        const cplx d = C(receivers[1]) - C(receivers[0]);
        direction = d / std::abs(d);
      }
    } else {
      // Here the first entry is the position and the second the direction vector, unlike a line,
      // whose entries are its two electrodes. The vector is centred on the position, so the
      // one-point rule, whose abscissa is 0.5, falls on the position itself.
      const cplx r0 = C(pts.receiver[0]), r1 = C(pts.receiver[1]);
      const cplx first = frame(r0 - r1 / 2.0 - m), second = frame(r0 + r1 / 2.0 - m);
      receivers = {Q(first), Q(second)};
      direction = (second - first) / std::abs(second - first);
    }

    // Receiver quadrature points r[q][m].
    std::vector<std::vector<cplx>> rp(nq, std::vector<cplx>(nm));
    if (rk == kReceiverLoop) {
      const cplx c0 = C(receivers[0]), c1 = C(receivers[1]), c2 = C(receivers[2]),
                 c3 = C(receivers[3]);
      for (int q = 0; q < nq; ++q) {
        const double xq = GaussPoint01(item.ReceiverGaussPoints, q);
        // Maps the unit square onto the four corners: q runs along the sides 0-3 and 1-2, j from
        // one of these sides to the other. The corners must therefore be listed in order round the
        // loop. Abscissae of 0.5 and 0.5 give the mean of the four corners.
        const cplx ea = c0 + (c3 - c0) * xq, eb = c1 + (c2 - c1) * xq;
        for (int j = 0; j < nm; ++j)
          rp[q][j] = ea + (eb - ea) * GaussPoint01(item.ReceiverGaussPoints, j);
      }
    } else if (receivers.Length() < 2) {
      rp[0][0] = C(receivers[0]);
    } else {
      const cplx first = C(receivers[0]), second = C(receivers[1]);
      for (int j = 0; j < nm; ++j) {
        rp[0][j] = first + (second - first) * GaussPoint01(item.ReceiverGaussPoints, j);
      }
    }

    DynArray<ararofcomplexM> offsets(item.SourceGaussPoints);
    DynArray<ararofintM> indices(item.SourceGaussPoints);
    for (int l = 0; l < item.SourceGaussPoints; ++l) {
      // A point source has a single point halfway between fa and fb, which is the frame's origin.
      const cplx pl = fa + (fb - fa) * GaussPoint01(item.SourceGaussPoints, l);
      offsets[l] = MakeMatrix<arofcomplexM>(nq, nm);
      indices[l] = MakeMatrix<arofintM>(nq, nm);
      for (int q = 0; q < nq; ++q) {
        for (int j = 0; j < nm; ++j) {
          const cplx o = rp[q][j] - pl;
          offsets[l][q][j] = Q(o);
          // Registering may already have lengthened both lists when a later offset is refused, so
          // callers must pass lists they can throw away, as TEMPrepareGeometry does.
          if (!Register(distances, used, o, indices[l][q][j])) {
            reason = "a receiver point lies on a source point";
            return false;
          }
        }
      }
    }

    arofcomplexM fromStart, fromEnd;
    arofintM startIndex, endIndex;
    // The ends are needed for horizontal field components of a source with ends. All three
    // receiver kinds named here have one quadrature row, hence rp[0] below.
    const bool ends =
        IsSegmentSource(sourceKind) &&
        (rk == kElectricDipoleReceiver || rk == kReceiverLine || rk == kHorizontalMagneticReceiver);
    if (ends) {
      fromStart.SetLength(nm);
      fromEnd.SetLength(nm);
      startIndex.SetLength(nm);
      endIndex.SetLength(nm);
      for (int j = 0; j < nm; ++j) {
        fromStart[j] = Q(rp[0][j] - fa);
        fromEnd[j] = Q(rp[0][j] - fb);
        if (!Register(distances, used, rp[0][j] - fa, startIndex[j]) ||
            !Register(distances, used, rp[0][j] - fb, endIndex[j])) {
          reason = "a receiver point lies on an end of the source wire";
          return false;
        }
      }
    }

    // Every table grows by one entry for each segment kept, with empty end tables where none
    // apply. This keeps them parallel: entry s of each belongs to the same segment.
    item.SegmentLengths.Append(length);
    item.SegmentEnds.Append(arofcomplexM{Q(fa), Q(fb)});
    item.SegmentReceivers.Append(receivers);
    item.ReceiverDirections.Append(Q(direction));
    item.Offsets.Append(offsets);
    item.DistanceIndex.Append(indices);
    item.OffsetsFromStart.Append(fromStart);
    item.OffsetsFromEnd.Append(fromEnd);
    item.StartDistanceIndex.Append(startIndex);
    item.EndDistanceIndex.Append(endIndex);
  }
  return true;
}

// Marks, for each distance the configuration uses, which field components its receivers ask for.
// The flags run parallel to UsedDistances, not to the station-wide distance list: with
// UsedDistances {7, 2}, the flags of distance 2 are at position 1. Several items can share a
// distance, so flags are only ever switched on after the initial reset.
void SetNeedFlags(multireceiver& config) {
  const int n = config.UsedDistances.Length();
  for (arofboolM* flags :
       {&config.NeedElectricAlong, &config.NeedElectricAcross, &config.NeedMagneticAlong,
        &config.NeedMagneticAcross, &config.NeedMagneticVertical, &config.AtSegmentEnd,
        &config.AlongSegment}) {
    *flags = arofboolM(n, false);
  }
  auto position = [&](int d) {
    for (int i = 0; i < n; ++i) {
      if (config.UsedDistances[i] == d) return i;
    }
    return 0;  // every index was registered in UsedDistances
  };
  for (const ABCDMNOPrecords& item : config.Items) {
    const int rk = item.ReceiverKind;
    for (int s = 0; s < item.DistanceIndex.Length(); ++s) {
      const complex e = item.ReceiverDirections[s];
      // The comparison is with exact zero, so a component left over from rounding in the rotation
      // also switches its flag on. A receiver at an angle to the segment sets both the along and
      // the across flag.
      auto directional = [&](int d, bool electric) {
        if (electric) {
          if (e.re != 0.0) config.NeedElectricAlong[d] = true;
          if (e.im != 0.0) config.NeedElectricAcross[d] = true;
        } else {
          if (e.re != 0.0) config.NeedMagneticAlong[d] = true;
          if (e.im != 0.0) config.NeedMagneticAcross[d] = true;
        }
      };
      for (const ararofintM& byL : item.DistanceIndex[s]) {
        for (const arofintM& byQ : byL) {
          for (int d : byQ) {
            const int p = position(d);
            // A distance can be marked both here and as a segment end, since equal lengths share
            // one index.
            config.AlongSegment[p] = true;
            if (rk == kElectricDipoleReceiver || rk == kReceiverLine) directional(p, true);
            if (rk == kReceiverLoop || rk == kVerticalMagneticReceiver) {
              config.NeedMagneticVertical[p] = true;
            }
            if (rk == kHorizontalMagneticReceiver) directional(p, false);
          }
        }
      }
      if (!IsSegmentSource(config.SourceKind)) continue;
      for (const arofintM* ends : {&item.StartDistanceIndex[s], &item.EndDistanceIndex[s]}) {
        for (int d : *ends) {
          const int p = position(d);
          if (rk == kElectricDipoleReceiver || rk == kReceiverLine) {
            directional(p, true);
            config.AtSegmentEnd[p] = true;
          } else if (rk == kHorizontalMagneticReceiver) {
            directional(p, false);
            config.AtSegmentEnd[p] = true;
          }
        }
      }
    }
  }
}

}  // namespace

// Half the absolute cross product of two sides, so the order of the corners does not matter: 0, 4
// and 3i give |4 · 3 - 0| / 2 = 6.
double TEMTriangleArea(complex a, complex b, complex c) {
  return std::abs((b.re - a.re) * (c.im - a.im) - (a.re - c.re) * (a.im - b.im)) / 2.0;
}

int FindOrAddDistance(arofdoubleM& list, double value) {
  for (int i = 0; i < list.Length(); ++i) {
    const double v = list[i];
    const double scale = std::max({std::abs(value), std::abs(v), 1e-20});
    // The difference is in percent, so lengths agreeing to about 1e-13 of their size count as one:
    // 100 and 100 + 5e-12 share an entry. The floor of 1e-20 in the scale avoids 0 / 0. New values
    // go to the end, which keeps indices handed out earlier valid.
    if (std::abs(v - value) / scale * 100.0 < 1e-11) return i;
  }
  list.Append(value);
  return list.High();
}

int FindOrAddIndex(arofintM& list, int value) {
  for (int i = 0; i < list.Length(); ++i) {
    if (list[i] == value) return i;
  }
  list.Append(value);
  return list.High();
}

// Returns the first reason found, or an empty string when the item can be computed. The order
// matters: point counts are tested before a second point is read, and BuildItemGeometry indexes
// the points without checks of its own. The points tested are those after a possible exchange, the
// same ones the tables are built from.
std::string TEMCheckItemGeometry(const multireceiver& config, int itemIndex,
                                 const std::string& stationName) {
  const ABCDMNOPrecords& item = config.Items[itemIndex];
  auto refuse = [&](const std::string& reason) { return Refusal(stationName, itemIndex, reason); };
  auto refuseSource = [&](const std::string& reason) {
    return "TEM station \"" + stationName + "\": " + reason;
  };
  // A range test, which relies on the vertical dipole having the lowest source kind number and the
  // second dipole the highest; the receiver kinds below are bounded in the same way.
  if (config.SourceKind < kVerticalDipoleSource || config.SourceKind > kSecondDipoleSource) {
    return refuseSource("unknown transmitter kind " + std::to_string(config.SourceKind));
  }
  if (item.ReceiverKind < kElectricDipoleReceiver ||
      item.ReceiverKind > kHorizontalMagneticReceiver) {
    return refuse("unknown receiver kind " + std::to_string(item.ReceiverKind));
  }
  const ItemPoints pts = PointsOf(config, item);
  const int ns = pts.source.Length();
  if (config.SourceKind == kLoopSource) {
    if (ns < 4) {
      return refuseSource("the transmitter loop has " + Count(ns, "point") +
                          "; a closed loop needs at least four (the first repeated)");
    }
  } else if (ns != 2) {
    return refuseSource("the transmitter has " + Count(ns, "point") + "; it needs two");
  }
  if (config.SourceKind == kGroundedWireSource || config.SourceKind == kLoopSource) {
    // Single repeated vertices are allowed, because BuildItemGeometry skips them. One segment with
    // length must remain, or the item would end up with empty tables.
    bool anyLength = false;
    for (int i = 0; i + 1 < ns; ++i) {
      anyLength = anyLength || pts.source[i].re != pts.source[i + 1].re ||
                  pts.source[i].im != pts.source[i + 1].im;
    }
    if (!anyLength) return refuseSource("the transmitter's points all coincide");
  }
  if ((config.SourceKind == kCurrentElementSource || config.SourceKind == kSecondDipoleSource) &&
      pts.source[1].re == 0.0 && pts.source[1].im == 0.0) {
    return refuseSource("the transmitter's direction vector is zero");
  }
  const int nr = pts.receiver.Length();
  const int rk = item.ReceiverKind;
  if (rk == kReceiverLoop && nr != 4) {
    return refuse("the receiver loop has " + Count(nr, "corner") + "; it needs four");
  }
  if ((rk == kElectricDipoleReceiver || rk == kReceiverLine || rk == kHorizontalMagneticReceiver) &&
      nr != 2) {
    return refuse("the receiver has " + Count(nr, "point") + "; it needs two");
  }
  if (rk == kVerticalMagneticReceiver && nr < 1) return refuse("the receiver has no point");
  if ((rk == kElectricDipoleReceiver || rk == kHorizontalMagneticReceiver) &&
      pts.receiver[1].re == 0.0 && pts.receiver[1].im == 0.0) {
    return refuse("the receiver's direction vector is zero");
  }
  // Two equal electrodes would make the line's direction a division by zero.
  if (rk == kReceiverLine && pts.receiver[0].re == pts.receiver[1].re &&
      pts.receiver[0].im == pts.receiver[1].im) {
    return refuse("the receiver line has two equal electrodes");
  }
  // NaN passes the equality tests above, since it compares unequal to everything, so it has to be
  // caught here.
  if (!AllFinite(pts.source) || !AllFinite(pts.receiver) || !std::isfinite(config.SourceHeight) ||
      !std::isfinite(config.ReceiverHeight)) {
    return refuse("a coordinate or height is not a number");
  }
  return {};
}

void TEMSourceSizes(multireceiver& config) {
  for (int i = 0; i < config.Items.Length(); ++i) {
    ABCDMNOPrecords& item = config.Items[i];
    item.SourceSize = 1.0;
    item.ReceiverSize = 1.0;
    // A refused item keeps both sizes at 1; the refusal text is dropped here and comes up again in
    // TEMPrepareGeometry.
    if (!TEMCheckItemGeometry(config, i, {}).empty()) continue;
    // The sizes of the source and receiver as read, not as exchanged for the kernel.
    const ItemPoints pts = PointsOf(config, item, false);
    const arofcomplexM& p = pts.source;
    if (config.SourceKind == kLoopSource) item.SourceSize = 0.0;
    if (p.Length() >= 4) {
      // A fan of triangles from the first vertex. For the closed loop 0, 10, 10 + 10i, 10i, 0 the
      // index a takes 1 and 2 and gives 50 + 50 = 100; the repeated last vertex is left out as it
      // would add nothing.
      for (int a = 1; a <= p.Length() - 3; ++a) {
        item.SourceSize += TEMTriangleArea(p[0], p[a], p[a + 1]);
      }
    }
    if (config.SourceKind == kGroundedWireSource) item.SourceSize = std::abs(C(p[1]) - C(p[0]));
    // BuildItemGeometry later sets ReceiverSize anew from the exchanged points, while SourceSize
    // stays as set here.
    item.ReceiverSize = ReceiverSizeOf(item.ReceiverKind, pts.receiver);
  }
}

// Checks all items before building any, so that bad input is reported without work on the tables.
// On a refusal config and the distance and weight tables keep their former contents.
std::string TEMPrepareGeometry(TEMTables& tables, multireceiver& config, bool timeDomain,
                               const std::string& stationName) {
  for (int i = 0; i < config.Items.Length(); ++i) {
    std::string reason = TEMCheckItemGeometry(config, i, stationName);
    if (!reason.empty()) return reason;
  }
  // Everything is built on copies and taken over only when every item succeeded.
  arofdoubleM distances = tables.TEMDistances.Clone();
  // Distances below this index already have their weight rows. With 12 known and 15 after
  // building, only 3 are designed, and their rows are appended as 12 to 14.
  const int known = distances.Length();
  multireceiver work = config;
  work.Items = config.Items.Clone();
  work.UsedDistances = {};
  work.NeedTM = false;
  for (int i = 0; i < work.Items.Length(); ++i) {
    ABCDMNOPrecords& item = work.Items[i];
    const ItemPoints pts = PointsOf(work, item);
    // Depends on the numbering of the receiver kinds: those below the vertical magnetic receiver,
    // together with a source that has ends, switch NeedTM on.
    if (item.ReceiverKind < kVerticalMagneticReceiver && IsSegmentSource(work.SourceKind)) {
      work.NeedTM = true;
    }
    std::string reason;
    if (!BuildItemGeometry(work, item, pts, distances, work.UsedDistances, reason)) {
      return Refusal(stationName, i, reason);
    }
  }
  SetNeedFlags(work);

  if (distances.Length() > known) {
    arofdoubleM fresh(distances.Length() - known);
    for (int i = 0; i < fresh.Length(); ++i) fresh[i] = distances[known + i];
    arofdoubleM lambdas;
    ararofdoubleM w0, w1;
    // Both kinds must succeed before the first row is appended; otherwise the J0 and J1 tables
    // would differ in length and no longer match the distance indices.
    if (!DesignHankelFilterLog(tables.Filters, 0, kTEMWavenumberCount, kTEMWavenumberCount, w0,
                               lambdas, fresh, kTEMLambdaHigh, kTEMLambdaLow, timeDomain) ||
        !DesignHankelFilterLog(tables.Filters, 1, kTEMWavenumberCount, kTEMWavenumberCount, w1,
                               lambdas, fresh, kTEMLambdaHigh, kTEMLambdaLow, timeDomain)) {
      return "TEM station \"" + stationName + "\": the Hankel filters could not be designed";
    }
    // The count and limits are constants, so each design yields the same wavenumbers and the older
    // rows still belong to them.
    tables.TEMLambdas = lambdas;
    for (int i = 0; i < fresh.Length(); ++i) {
      tables.TEMWeightsJ0.Append(w0[i]);
      tables.TEMWeightsJ1.Append(w1[i]);
    }
    tables.TEMDistances = distances;
  }

  config = work;
  // Has to come after the weights are appended and config is taken over, because TEMLoopFilter
  // reads the J1 rows of all the item's distances and the finished segment tables.
  for (int i = 0; i < config.Items.Length(); ++i) TEMLoopFilter(tables, config, i);
  // Starts false for a configuration without items, so that an empty one does not count as fully
  // filtered.
  config.AllLoopFiltered = !config.Items.IsEmpty();
  config.AnyLoopFiltered = false;
  for (const ABCDMNOPrecords& item : config.Items) {
    config.AllLoopFiltered = config.AllLoopFiltered && item.UsesLoopFilter;
    config.AnyLoopFiltered = config.AnyLoopFiltered || item.UsesLoopFilter;
  }
  return {};
}

// Collapses the sums over segments and quadrature points into one weight per wavenumber, for wires
// and loops seen by a loop or a vertical magnetic receiver. Results are kept in TEMLoopFilters and
// shared by items of equal geometry. Other combinations leave UsesLoopFilter false and
// LoopFilterIndex untouched, so the index may be read only when the flag is set.
void TEMLoopFilter(TEMTables& tables, multireceiver& config, int itemIndex) {
  ABCDMNOPrecords& item = config.Items[itemIndex];
  item.UsesLoopFilter = false;
  const bool loopSource =
      config.SourceKind == kGroundedWireSource || config.SourceKind == kLoopSource;
  const bool loopReceiver =
      item.ReceiverKind == kReceiverLoop || item.ReceiverKind == kVerticalMagneticReceiver;
  if (!loopSource || !loopReceiver) return;
  const arofcomplexM& source =
      item.OwnSourceVertices.IsEmpty() ? config.SourceVertices : item.OwnSourceVertices;
  const double dh = config.SourceHeight - config.ReceiverHeight;
  item.UsesLoopFilter = true;
  for (int f = 0; f < tables.TEMLoopFilters.Length(); ++f) {
    const loopoptfilt& e = tables.TEMLoopFilters[f];
    // Coordinates and heights are compared exactly, so the slightest difference gives an entry of
    // its own.
    if (e.SourceKind == config.SourceKind && e.ReceiverKind == item.ReceiverKind &&
        e.HeightDifference == dh && SameComplexes(e.SourceVertices, source) &&
        SameComplexes(e.ReceiverPoints, item.ReceiverPoints)) {
      item.LoopFilterIndex = f;
      return;
    }
  }
  loopoptfilt e;
  e.SourceKind = config.SourceKind;
  e.ReceiverKind = item.ReceiverKind;
  // Cloned so that later changes to the configuration's points cannot alter the key of a stored
  // filter.
  e.SourceVertices = source.Clone();
  e.ReceiverPoints = item.ReceiverPoints.Clone();
  e.HeightDifference = dh;
  const int nk = tables.TEMLambdas.Length();
  e.Weights = arofdoubleM(nk, 0.0);
  const int nq = QuadratureRows(item);
  const int nm = QuadratureColumns(item);
  for (int s = 0; s < item.SegmentLengths.Length(); ++s) {
    for (int q = 0; q < nq; ++q) {
      for (int m = 0; m < nm; ++m) {
        for (int l = 0; l < item.SourceGaussPoints; ++l) {
          const complex o = item.Offsets[s][l][q][m];
          const double r = std::hypot(o.re, o.im);
          const int d = item.DistanceIndex[s][l][q][m];
          // The product of the rule weights on [0, 1], scaled by the segment's length to an
          // integral along the wire. The receiver's size is applied separately.
          const double w = GaussWeight01(nq == 1 ? 1 : item.ReceiverGaussPoints, q) *
                           GaussWeight01(nm == 1 ? 1 : item.ReceiverGaussPoints, m) *
                           GaussWeight01(item.SourceGaussPoints, l) * item.SegmentLengths[s];
          const arofdoubleM& j1 = tables.TEMWeightsJ1[d];
          for (int k = 0; k < nk; ++k) {
            // The factor o.im / r is the sine of the angle between offset and segment: 3 + 4i
            // gives 4 / 5 = 0.8, and a receiver point on the segment's line adds nothing. Register
            // has already refused offsets too short for this division.
            e.Weights[k] += item.ReceiverSize / (2.0 * kPi) * w * (o.im / r) * j1[k];
          }
          // The vertical field of a straight current element after Biot-Savart, with the height
          // difference in the distance. For dh = 0, o = 3 + 4i and w = 1 this adds 4 / 125 / 2 =
          // 0.016; the remaining factor follows once after the loops.
          e.Primary += w * o.im / std::pow(dh * dh + r * r, 1.5) / 2.0;
          const int at = FindOrAddIndex(e.Distances, d);
          // An index equal to the length means the distance is new, so its factor starts at zero.
          // Indices 7, 9, 7 use positions 0, 1, 0, and the third adds to the first.
          if (at == e.DistanceFactors.Length()) e.DistanceFactors.Append(0.0);
          // Must stay the same factor as in Weights, which equals the sum of these factors times
          // the J1 rows of their distances.
          e.DistanceFactors[at] += item.ReceiverSize / (2.0 * kPi) * w * (o.im / r);
          e.LongestDistance = std::max(e.LongestDistance, r);
        }
      }
    }
  }
  e.Primary *= item.ReceiverSize / (2.0 * kPi);
  tables.TEMLoopFilters.Append(e);
  item.LoopFilterIndex = tables.TEMLoopFilters.High();
}

}  // namespace qv::tem
