/*
 * Turns a model section into the bytes of a SEG-Y file and writes them. SegyModelOf first copies
 * the mesh, sampled at the trace positions, and the cell values into a plain SegyModel.
 * SegyFileBytes then checks the step and the counts, sizes the buffer once and fills it by fixed
 * offsets. An empty result is the sign of failure, which WriteSegyFile turns into a message.
 */
#include "presentation/exports/segy_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/file_replace.h"
#include "platform/messages.h"
#include "presentation/parameter_grids.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

constexpr int kFileHeader = 3600;
constexpr int kTraceHeader = 240;
constexpr int kMaxCount = 32767;  // the 16-bit fields of the headers
constexpr std::int16_t kIeeeFloat = 5;

// Half to even; NaN gives 0 and values beyond the 32-bit range are held at its ends.
std::int32_t RoundToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::nearbyint(value);
  // Both bounds are exact in a double, so the clamped value fits the cast.
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(r, lo, hi));
}

template <class T>
void Put(std::string& bytes, size_t offset, T value) {
  static_assert(std::endian::native == std::endian::little, "little-endian host assumed");
  // The copy works at unaligned offsets; the caller must keep offset plus the size of T within the
  // buffer.
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// The cell column of a trace position: the first whose x range holds it, else 0.
int ColumnOf(const arofdoubleM& x, double t) {
  // A position on a shared node goes to the column on its left, because the first match wins.
  for (int i = 0; i + 1 < x.Length(); ++i)
    if (x[i] <= t && t <= x[i + 1]) return i;
  return 0;
}

}  // namespace

arofdoubleM SegyTracePositions(const arofdoubleM& x) {
  const int n = x.Length();
  if (n == 0) return {};
  // Nodes 0, 2, 6 give traces at 0, 1, 4, 6. A single node gives two traces at the same place.
  arofdoubleM t(n + 1);
  t[0] = x[0];
  for (int i = 0; i + 1 < n; ++i) t[i + 1] = (x[i] + x[i + 1]) / 2.0;
  t[n] = x[n - 1];
  return t;
}

SegyModel SegyModelOf(const ModelSectionData& section, int paramMode, double shift,
                      const arofcomplexM& geoCoords) {
  SegyModel m;
  m.X = CopyDoubles(section.XNodes);
  m.TraceX = SegyTracePositions(m.X);
  m.LevelZ = ararofdoubleM(section.ZNodes.Length());
  for (int l = 0; l < section.ZNodes.Length(); ++l) {
    m.LevelZ[l] = arofdoubleM(m.TraceX.Length());
    // Topography is evaluated at the trace position, not at the node, so each trace has its own
    // level depths.
    for (int j = 0; j < m.TraceX.Length(); ++j)
      m.LevelZ[l][j] = section.ZWithTopography(section.ZNodes[l], m.TraceX[j]) - shift;
  }
  m.Cells = ParameterGrid(section, paramMode, paramMode);
  for (const complex& p : geoCoords) m.GeoCoords.push_back({p.re, p.im});
  return m;
}

std::string SegyFileBytes(const SegyModel& m, const SegyOptions& o, std::string& error) {
  const double s = o.Step;
  // A step that is no positive number (the unreadable entry gives the no-value mark)
  // would divide by zero or give no samples.
  if (!std::isfinite(s) || s == NoValue || s <= 0.0 || std::nearbyint(s * 1000.0) < 1.0) {
    error = "The depth step must be a positive number of metres, at least 0.001.";
    return {};
  }
  const int nx = m.X.Length();
  const int traces = m.TraceX.Length();
  const int levels = m.LevelZ.Length();
  // The trace count must be one more than the node count, as SegyTracePositions makes it; the
  // first node, last node and last level are indexed below.
  if (nx < 1 || traces != nx + 1 || levels < 1) {
    error = "The model has no mesh to export.";
    return {};
  }
  if (traces > kMaxCount) {
    error = "The model has " + std::to_string(traces) + " traces; SEG-Y holds at most " +
            std::to_string(kMaxCount) + ".";
    return {};
  }
  // Starting from 0 leaves at least one sample per trace. With the lowest level at 10 m and a step
  // of 0.3 m the quotient 33.3 is floored to 33, giving 34 samples, the last at 9.9 m.
  double deepest = 0.0;
  for (int j = 0; j < traces; ++j)
    deepest = std::max(deepest, std::floor(m.LevelZ[levels - 1][j] / s));
  // The limit is tested on the double, before the conversion to int, which a huge quotient would
  // overflow.
  if (!(deepest + 1.0 <= kMaxCount)) {
    error = "A depth step of " + std::to_string(s) + " m gives more than " +
            std::to_string(kMaxCount) + " samples per trace; choose a larger step.";
    return {};
  }
  const int ns = 1 + static_cast<int>(deepest);
  const std::int32_t stepMm = RoundToInt32(s * 1000.0);
  const size_t traceBytes = kTraceHeader + 4 * static_cast<size_t>(ns);
  // Zero filling supplies the header bytes not set below. With 4 traces of 34 samples a trace
  // takes 240 + 136 = 376 bytes and the file 3600 + 1504 = 5104.
  std::string bytes(kFileHeader + traces * traceBytes, '\0');
  Put<std::int16_t>(bytes, 3212, static_cast<std::int16_t>(traces));
  Put<std::int32_t>(bytes, 3216, stepMm);
  Put<std::int16_t>(bytes, 3220, static_cast<std::int16_t>(ns));
  Put<std::int16_t>(bytes, 3224, kIeeeFloat);
  Put<std::int16_t>(bytes, 3254, 0);
  const bool geo = o.XYCoordinates && m.GeoCoords.size() >= 2;
  const double span = m.X[nx - 1] - m.X[0];
  for (int j = 0; j < traces; ++j) {
    const size_t start = kFileHeader + j * traceBytes;
    const double t = m.TraceX[j];
    double x = t, y = 0.0;
    if (geo) {
      // The trace's share of the x range is used as its share of the map line, so the line need
      // not have the same length as the profile.
      const PlanPoint p = PolylinePointAt(m.GeoCoords, span != 0.0 ? (t - m.X[0]) / span : 0.0);
      x = p.x;
      y = p.y;
    }
    Put<std::int32_t>(bytes, start + 8, j + 1);
    Put<std::int16_t>(bytes, start + 68, 1);
    Put<std::int16_t>(bytes, start + 70, 1);
    // The coordinate fields are integers and the scalars are 1, so positions are kept to whole
    // units.
    Put<std::int32_t>(bytes, start + 80, RoundToInt32(x));
    Put<std::int32_t>(bytes, start + 84, RoundToInt32(y));
    Put<std::int16_t>(bytes, start + 114, static_cast<std::int16_t>(ns));
    Put<std::int32_t>(bytes, start + 116, stepMm);
    const int c = ColumnOf(m.X, t);
    for (int k = 0; k < ns; ++k) {
      const double d = k * s;
      double value = 0.0;
      for (int l = 0; l + 1 < levels; ++l) {
        // A sample exactly on a level takes the cell above it, since the search stops at the first
        // match. Samples above the first level or below the last keep 0.
        if (m.LevelZ[l][j] <= d && d <= m.LevelZ[l + 1][j]) {
          const bool cell = c < m.Cells.Length() && l < m.Cells[c].Length();
          value = cell ? m.Cells[c][l] : 0.0;
          break;
        }
      }
      // A value without a logarithm (a negative chargeability) is written as 0.
      if (o.Logarithms && value != 0.0) value = value > 0.0 ? std::log10(value) : 0.0;
      Put<float>(bytes, start + kTraceHeader + 4 * static_cast<size_t>(k),
                 static_cast<float>(value));
    }
  }
  return bytes;
}

bool WriteSegyFile(const std::string& fileName, const SegyModel& model,
                   const SegyOptions& options) {
  std::string error;
  const std::string bytes = SegyFileBytes(model, options, error);
  if (bytes.empty()) {
    platform::ShowMessage(error + " " + fileName + " was not written.",
                          platform::MessageKind::Error);
    return false;
  }
  return platform::WriteFileReplacing(fileName, bytes);
}

}  // namespace qv
