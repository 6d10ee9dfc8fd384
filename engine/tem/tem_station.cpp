/*
 * Carries a station's layered model through the kernel and back. Masks pick each item's channels
 * from the common list, TEMFrequencyLoop leaves compact results in the items, and these are spread
 * over the common list again. TEMStationResponse returns the responses themselves, while
 * TEMStationDerivatives reshapes them by OutputType into a Jacobian. Both write into the
 * configuration and the run's tables, so concurrent calls must not share them. For
 * frequency-domain types 5 and 7 the derivatives read TEMChannelPositions, which is set by
 * TEMStationResponse, so a response run on the same masks must come first.
 */
#include "engine/tem/tem_station.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/tem/tem_complex.h"

namespace qv::tem {

namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.1415926535897932385;

cplx D(complex c) {
  return ToStd(c);
}

// The mask of item i: an item past the last data row uses the last row.
const arofdoubleM& MaskOf(const ararofdoubleM& masks, int item) {
  // With two rows, items 1, 2 and 3 all read row 1. The list must not be empty, which CheckMasks
  // has ruled out before this is reached.
  return masks[std::min(item, masks.High())];
}

// An empty string means the masks can be used. Equal lengths matter because mask, channel list and
// Jacobian block are later indexed by the same channel number.
std::string CheckMasks(const ararofdoubleM& masks, const arofdoubleM& channelList,
                       const std::string& stationName) {
  const std::string who = "TEM station \"" + stationName + "\": ";
  if (masks.IsEmpty()) return who + "it has no data rows";
  for (const arofdoubleM& m : masks) {
    if (m.Length() != channelList.Length()) {
      return who + "a data row has " + std::to_string(m.Length()) + " values for " +
             std::to_string(channelList.Length()) + " channels";
    }
  }
  return {};
}

// Every item's channels from the common list; in the frequency domain the frequencies
// of the first item's periods.
void SelectChannels(TEMRunContext& run, multireceiver& config, const ararofdoubleM& masks,
                    const arofdoubleM& channelList, const arofdoubleM& secondList) {
  for (int i = 0; i < config.Items.Length(); ++i) {
    ABCDMNOPrecords& item = config.Items[i];
    const arofdoubleM& mask = MaskOf(masks, i);
    item.Times = SelectValid(mask, channelList);
    // Without a key list of matching length, the item keeps the keys it already has.
    if (secondList.Length() == channelList.Length())
      item.ChannelKeys = SelectValid(mask, secondList);
  }
  if (!run.timeDomain) {
    arofdoubleM omega;
    if (!config.Items.IsEmpty()) {
      // The tables hold one frequency list for all items, so the first item's periods stand for
      // the station. A period of 0.01 s gives 628.3 rad/s; zero, negative and non-finite periods
      // are left out.
      for (double period : config.Items[0].Times) {
        if (period > 0.0 && std::isfinite(period)) omega.Append(2 * kPi / period);
      }
    }
    run.tables.TEMFrequencies = omega;
  }
}

// A quotient that is 0 (and noted) when its denominator vanishes.
struct Guard {
  // Stays set once any quotient fails, so a whole Jacobian yields a single note.
  bool hit = false;
  double Div(double a, double b) {
    // The second test also catches overflow and NaN: 1 / 1e-320 is infinite although the
    // denominator is not zero.
    if (b == 0.0 || !std::isfinite(a / b)) {
      hit = true;
      return 0.0;
    }
    return a / b;
  }
};

}  // namespace

// Only the NoValue test counts, not the mask's numbers: mask {5, NoValue, 7} on {10, 20, 30} gives
// {10, 30}.
arofdoubleM SelectValid(const arofdoubleM& mask, const arofdoubleM& values) {
  arofdoubleM out;
  for (int i = 0; i < mask.Length() && i < values.Length(); ++i) {
    if (mask[i] != NoValue) out.Append(values[i]);
  }
  return out;
}

// The inverse of SelectValid under the same mask: {5, NoValue, 7} spreads {1, 2} to {1, NoValue,
// 2}. Surplus compact values are dropped.
arofdoubleM ExpandValid(const arofdoubleM& mask, const arofdoubleM& compact) {
  arofdoubleM out(mask.Length(), NoValue);
  int k = 0;
  for (int i = 0; i < mask.Length(); ++i) {
    if (mask[i] != NoValue && k < compact.Length()) out[i] = compact[k++];
  }
  return out;
}

arofcomplexM ExpandValidComplex(const arofdoubleM& mask, const arofcomplexM& compact) {
  // Both parts are marked, but readers here and in ComputeTEMStation test only the real part.
  arofcomplexM out(mask.Length(), MakeComplex(NoValue, NoValue));
  int k = 0;
  for (int i = 0; i < mask.Length(); ++i) {
    if (mask[i] != NoValue && k < compact.Length()) out[i] = compact[k++];
  }
  return out;
}

arofdoubleM ComplexRealParts(const arofcomplexM& values) {
  arofdoubleM out(values.Length());
  for (int i = 0; i < values.Length(); ++i) out[i] = values[i].re;
  return out;
}

// The number and length of the rows come from values alone; further rows or channels of second are
// ignored. In the frequency domain a channel with an amplitude but no phase still counts as valid,
// so the kernel computes it.
ararofdoubleM TEMStationMasks(const ararofdoubleM& values, const ararofdoubleM& second,
                              bool timeDomain) {
  if (timeDomain) {
    ararofdoubleM masks(values.Length());
    for (int i = 0; i < values.Length(); ++i) masks[i] = values[i].Clone();
    return masks;
  }
  ararofdoubleM masks(values.Length());
  for (int i = 0; i < values.Length(); ++i) {
    masks[i] = arofdoubleM(values[i].Length(), NoValue);
    for (int c = 0; c < values[i].Length(); ++c) {
      const bool other = i < second.Length() && c < second[i].Length() && second[i][c] != NoValue;
      if (values[i][c] != NoValue || other) masks[i][c] = 1.0;
    }
  }
  return masks;
}

TEMRunResult TEMStationResponse(TEMRunContext& run, multireceiver& config,
                                const ararofdoubleM& masks, const arofdoubleM& channelList,
                                DynArray<arofcomplexM>& responses, const arofdoubleM& thicknesses,
                                const arofdoubleM& resistivities, const arofdoubleM& secondList,
                                const std::string& stationName) {
  TEMRunResult result;
  result.error = CheckMasks(masks, channelList, stationName);
  if (!result.Ok()) return result;
  // Allocated after the mask check, so bad masks leave the caller's list as it was, while a kernel
  // refusal leaves one empty array per item.
  responses = DynArray<arofcomplexM>(config.Items.Length());
  SelectChannels(run, config, masks, channelList, secondList);
  // Selecting from 0, 1, 2, ... records where each compact channel sits in the common list: a mask
  // valid at channels 0 and 2 gives {0, 2}. The last item's mask decides. The positions are
  // doubles because SelectValid works on doubles.
  arofdoubleM positions(channelList.Length());
  for (int i = 0; i < positions.Length(); ++i) positions[i] = i;
  run.tables.TEMChannelPositions =
      SelectValid(MaskOf(masks, std::max(0, config.Items.Length() - 1)), positions);
  result = TEMFrequencyLoop(run.tables, config, false, resistivities, thicknesses, run.timeDomain,
                            stationName, run.pool);
  if (!result.Ok()) return result;
  for (int j = 0; j < config.Items.Length(); ++j) {
    const ABCDMNOPrecords& item = config.Items[j];
    responses[j] = ExpandValidComplex(MaskOf(masks, j), item.Response);
    if (!run.timeDomain) continue;
    for (complex& v : responses[j]) {
      // NoValue is skipped so that scaling cannot turn the marker into a number.
      if (v.re != NoValue) v = MakeComplex(v.re * item.Scale, v.im * item.Scale);
    }
  }
  return result;
}

// Works on one layer parameter at a time: copies each item's values F and derivatives dF, applies
// the derivative of the output type's formula in place, then writes the results as one matrix row.
// The formulas work on compact channel numbers, so items combined with each other need the same
// valid channels.
TEMRunResult TEMStationDerivatives(TEMRunContext& run, multireceiver& config,
                                   const ararofdoubleM& masks, const arofdoubleM& channelList,
                                   TEMJacobian& jacobian, const arofdoubleM& thicknesses,
                                   const arofdoubleM& resistivities, const arofdoubleM& secondList,
                                   const std::string& stationName,
                                   const TEMReferenceFactors& factors) {
  TEMRunResult result;
  result.error = CheckMasks(masks, channelList, stationName);
  if (!result.Ok()) return result;
  SelectChannels(run, config, masks, channelList, secondList);
  // The true asks the kernel for the derivative tables read below.
  result = TEMFrequencyLoop(run.tables, config, true, resistivities, thicknesses, run.timeDomain,
                            stationName, run.pool);
  if (!result.Ok()) return result;

  const int layers = resistivities.Length();
  const int items = config.Items.Length();
  const int channels = channelList.Length();
  const int maskCount = masks.Length();
  const bool td = run.timeDomain;
  // With 30 channels and 2 masks in the frequency domain a row has 120 columns: group 1 starts at
  // 60 and its phases at 90.
  const int columns = (td ? 1 : 2) * channels * maskCount;
  jacobian.byResistivity = MakeMatrix<arofdoubleM>(layers, columns);
  // A lone half-space has no thickness, so this matrix gets no rows and the second pass does
  // nothing.
  jacobian.byThickness = MakeMatrix<arofdoubleM>(std::max(0, layers - 1), columns);
  Guard guard;
  const int type = config.OutputType;
  auto count = [&](int m) { return config.Items[m].Response.Length(); };

  // One pass: p 0 the resistivities (N), 1 the thicknesses (N - 1).
  for (int pass = 0; pass < 2; ++pass) {
    const int params = pass == 0 ? layers : layers - 1;
    ararofdoubleM& matrix = pass == 0 ? jacobian.byResistivity : jacobian.byThickness;
    for (int j = 0; j < params; ++j) {
      // Per item the derivative row and the value row of this parameter, transformed.
      std::vector<std::vector<cplx>> dF(items), F(items);
      for (int m = 0; m < items; ++m) {
        const ABCDMNOPrecords& it = config.Items[m];
        const arofcomplexM& table = pass == 0 ? it.DerivRhoTable[j] : it.DerivThickTable[j];
        for (int c = 0; c < count(m); ++c) {
          dF[m].push_back(D(table[c]));
          F[m].push_back(D(it.Response[c]));
        }
      }
      // How many leading entries of dF hold finished outputs; branches that merge items lower it.
      int groups = items;
      auto staticDeriv = [&](int m) {
        const ABCDMNOPrecords& it = config.Items[m];
        return pass == 0 ? it.StaticDerivRho[j] : it.StaticDerivThick[j];
      };
      if (td) {
        if (type == 1 && items > 0) {
          for (int c = 0; c < count(0); ++c) {
            // The derivative of sqrt(sum F²) is sum(F dF) / sqrt(sum F²): F = 3, 4 with dF = 1, 2
            // gives 11 / 5 = 2.2.
            double num = 0.0, sum = 0.0;
            for (int m = 0; m < items; ++m) {
              if (c >= count(m)) continue;
              num += F[m][c].real() * dF[m][c].real();
              sum += F[m][c].real() * F[m][c].real();
            }
            dF[0][c] = guard.Div(num, std::sqrt(sum));
          }
          groups = 1;
        } else if ((type == 2 || type == 3) && items >= 2) {
          for (int c = 0; c < std::min(count(0), count(1)); ++c) {
            // Copied out first, because dF is overwritten while both formulas still need the old
            // values.
            const double f0 = F[0][c].real(), f1 = F[1][c].real();
            const double d0 = dF[0][c].real(), d1 = dF[1][c].real();
            if (type == 2) {
              dF[0][c] = guard.Div(d0 * f1 - d1 * f0, f1 * f1);
            } else {
              // The quotient rule for (f0 - f1) / (f0 + f1) reduces to this: f = 3, 1 and d = 1, 0
              // give 2 · 1 / 16 = 0.125.
              dF[0][c] = 2 * guard.Div(d0 * f1 - d1 * f0, (f0 + f1) * (f0 + f1));
              dF[1][c] = d0 + d1;
            }
          }
          groups = type == 2 ? 1 : 2;
        } else if (type == 4) {
          for (int m = 0; m < items; ++m) {
            // The static field depends on the layers too, so its derivative enters the quotient
            // rule.
            const double s = config.Items[m].StaticField, ds = staticDeriv(m);
            for (int c = 0; c < count(m); ++c) {
              dF[m][c] = guard.Div(dF[m][c].real() * s - F[m][c].real() * ds, s * s);
            }
          }
        } else if (type == 6 && items > 0) {
          double s2 = 0.0, sds = 0.0;
          for (int m = 0; m < std::min(items, 3); ++m) {
            s2 += config.Items[m].StaticField * config.Items[m].StaticField;
            sds += config.Items[m].StaticField * staticDeriv(m);
          }
          const double S = std::sqrt(s2);
          for (int c = 0; c < count(0); ++c) {
            // The derivative of F / S, where dS = sds / S. With static fields 3, 4, 0 and
            // derivatives 1, 0, 0, S is 5 and sds 3; F = 10 and dF = 1 then give 0.2 - 0.24 =
            // -0.04.
            dF[0][c] = guard.Div(dF[0][c].real(), S) - F[0][c].real() * guard.Div(sds, S * S * S);
          }
          groups = 1;
        }
      } else {
        const arofdoubleM& pos = run.tables.TEMChannelPositions;
        // Factor lists follow the common channel list, while c is compact: with positions {0, 2},
        // c = 1 reads entry 2. Anything out of range, as with the default empty factors, reads as
        // 0.
        auto at = [&](const arofcomplexM& list, int c) {
          const int p = c < pos.Length() ? static_cast<int>(pos[c]) : -1;
          return p >= 0 && p < list.Length() ? D(list[p]) : cplx(0.0, 0.0);
        };
        auto iwm = [&](int m, int c) {
          const double period = config.Items[m].Times[c];
          return cplx(0.0, 2 * kPi / period * MU0);
        };
        if (type == 5 && items >= 2) {
          for (int m = 0; m < 2; ++m) {
            for (int c = 0; c < count(m); ++c) {
              // The output is k F - R. The factors k and R are held constant here, so only k F
              // contributes to the derivative; the second item is then subtracted from the first.
              const cplx k = -iwm(m, c) * at(factors.B[m], c);
              dF[m][c] = k * dF[m][c];
              F[m][c] = k * F[m][c] - at(factors.R[m], c);
            }
          }
          for (int c = 0; c < std::min(count(0), count(1)); ++c) {
            dF[0][c] -= dF[1][c];
            F[0][c] -= F[1][c];
          }
          groups = 1;
        } else if (type == 7) {
          for (int m = 0; m < items; ++m) {
            for (int c = 0; c < count(m); ++c) {
              const cplx r0 = at(factors.R[0], c);
              // Guard.Div takes real numbers only, so a zero complex reference is caught and noted
              // by hand.
              if (r0 == cplx(0.0, 0.0)) {
                guard.hit = true;
                dF[m][c] = F[m][c] = 0.0;
                continue;
              }
              dF[m][c] = -dF[m][c] / r0;
              F[m][c] = 1.0 - F[m][c] / r0;
            }
          }
          groups = 1;
        } else if (type == 9 && items >= 2) {
          for (int c = 0; c < std::min(count(0), count(1)); ++c) {
            const double a0 = std::abs(F[0][c]), a1 = std::abs(F[1][c]);
            // Re(dF conj F) equals a · da, which gives the change of an amplitude without its
            // phase. For F = 6, 3 and dF = 1, 1 the result is 6 / 18 - 6 · 3 / 27 = -1/3.
            const double t0 = (dF[0][c] * std::conj(F[0][c])).real();
            const double t1 = (dF[1][c] * std::conj(F[1][c])).real();
            dF[0][c] = guard.Div(t0, a0 * a1) - a0 * guard.Div(t1, a1 * a1 * a1);
            F[0][c] = guard.Div(a0, a1);
          }
          groups = 1;
        }
      }

      // Assemble: block g of every row.
      for (int g = 0; g < std::min(groups, maskCount); ++g) {
        const arofdoubleM& mask = MaskOf(masks, g);
        const double scale = td ? config.Items[g].Scale : 1.0;
        const int n = count(g);
        arofdoubleM first(n), second(n);
        for (int c = 0; c < n; ++c) {
          if (td) {
            first[c] = dF[g][c].real() * scale;
          } else if (type == 9) {
            first[c] = dF[g][c].real();
            // A ratio of amplitudes has no phase, so its phase columns are 0 at valid channels.
            second[c] = 0.0;
          } else {
            const cplx f = F[g][c], d = dF[g][c];
            const double a = std::abs(f);
            // Amplitude and phase changes are the parts of d along and across f. For f = 1 and d =
            // 0.1i the amplitude derivative is 0 and the phase derivative 0.1 · 180 / pi = 5.73
            // degrees.
            first[c] = guard.Div((d * std::conj(f)).real(), a);
            second[c] = guard.Div(d.imag() * f.real() - d.real() * f.imag(), a * a) * 180 / kPi;
          }
        }
        const int block = (td ? 1 : 2) * channels;
        // Expanded to the mask's length, which CheckMasks has matched to channels, so the copy
        // below stays in range.
        const arofdoubleM a = ExpandValid(mask, first);
        for (int c = 0; c < channels; ++c) matrix[j][g * block + c] = a[c];
        if (!td) {
          const arofdoubleM b = ExpandValid(mask, second);
          for (int c = 0; c < channels; ++c) matrix[j][g * block + channels + c] = b[c];
        }
      }
    }
  }
  if (guard.hit) {
    const std::string note = "TEM station \"" + stationName +
                             "\": a zero denominator of the output quantity; its derivatives "
                             "there are 0";
    // Appended, so that notes from the kernel survive.
    result.notes = result.notes.empty() ? note : result.notes + "\n" + note;
  }
  return result;
}

TEMRunResult TEMStationSensitivity(TEMRunContext& run, ProfileData& profile, int station,
                                   TEMJacobian& jacobian, const TEMReferenceFactors& factors) {
  if (station < 0 || station >= profile.TEMStations.Length()) {
    // The message counts stations from 1, the index from 0.
    return {"TEM station " + std::to_string(station + 1) + " does not exist", {}};
  }
  StationData& s = profile.TEMStations[station];
  // The same masks as in ComputeTEMStation, which keeps the channel positions of its response run
  // valid here. The data kind is taken from run as the caller set it.
  const ararofdoubleM masks =
      TEMStationMasks(s.ObservedValues[1], s.ObservedValues[0], run.timeDomain);
  return TEMStationDerivatives(run, s.Configuration, masks, profile.ChannelList, jacobian,
                               s.Thicknesses, s.Resistivities, profile.SecondChannelList,
                               s.StationName, factors);
}

}  // namespace qv::tem
