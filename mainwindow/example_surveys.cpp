#include "mainwindow/example_surveys.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "numeric/number_text.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Sixteen cells per electrode spacing, across and down to below the body, then layers
// growing by 8 % to ten spacings below the hill's foot: far finer than the automatic
// mesh (two cells per spacing; eight instead of sixteen move no reading by 0.6 %), with
// the body's edges on mesh lines, so that the readings carry the model, not the mesh.
constexpr int kCellsPerSpacing = 16;
constexpr double kEvenDepth = 6.0;  // metres below the ground with even cells
constexpr double kLayerGrowth = 1.08;
constexpr double kDepthInSpacings = 10.0;

double Elevation(const DipoleDipoleHill& m, double x) {
  const double u = (x - m.hillCentre) / m.hillWidth;
  return std::round((m.baseElevation + m.hillHeight * std::exp(-u * u)) * 100.0) / 100.0;
}

std::string Number(double v) {
  return FormatValue(v, 1, true);
}

// The survey as the program reads it: the readings' electrodes (a placeholder resistance
// for the reader), the geographic ends and the elevations.
std::string GeometryText(const DipoleDipoleHill& m, bool withReadings,
                         const std::vector<std::array<double, 2>>& readings) {
  std::ostringstream out;
  out << "Example:dipole-dipole-hill\n";
  out << "C1 C2 P1 P2 ro_a res\n";
  const double a = m.spacing;
  std::size_t index = 0;
  for (int n = 1; n <= m.maxN; ++n)
    for (int k = 0; k + n + 2 <= m.electrodes - 1; ++k) {
      const double b = k * a;  // C2, then C1 one spacing on, and the dipole n spacings on
      out << Number(b + a) << ' ' << Number(b) << ' ' << Number(b + (n + 1) * a) << ' '
          << Number(b + (n + 2) * a) << ' ';
      if (withReadings && index < readings.size())
        out << ValueToText(readings[index][0], 5) << ' ' << ValueToText(readings[index][1], 5);
      else
        out << "* 1";
      out << '\n';
      ++index;
    }
  const double length = (m.electrodes - 1) * a;
  out << "geocoord " << FormatValue(m.eastStart, 0, true) << ' '
      << FormatValue(m.northStart, 0, true) << ' ' << FormatValue(m.eastStart + length, 0, true)
      << ' ' << FormatValue(m.northStart, 0, true) << '\n';
  out << "topo\n";
  for (int i = 0; i < m.electrodes; ++i)
    out << Number(i * a) << ' ' << Number(Elevation(m, i * a)) << '\n';
  return out.str();
}

// The reading of the data set whose electrodes lie at these four positions.
const source* FindReading(const MainState& st, const std::array<double, 4>& x, int& receiver) {
  const elecarray& el = st.data.Electrodes;
  auto at = [&](int index, double position) {
    return index >= 0 && index < el.Length() && std::abs(el[index].xRead - position) < 1e-6;
  };
  for (const source& s : st.data.Sources) {
    if (!at(s.aIndex, x[0]) || !at(s.bIndex, x[1])) continue;
    for (int r = 0; r < ReceiverCount(s); ++r)
      if (at(s.mIndex[r], x[2]) && at(s.nIndex[r], x[3])) {
        receiver = r;
        return &s;
      }
  }
  return nullptr;
}

}  // namespace

std::string DipoleDipoleHillText(const DipoleDipoleHill& m, const std::string& workFolder,
                                 std::string& error) {
  // 1. The survey read and prepared as the program reads it (the geometric factors with
  // the elevations).
  const std::string geometry = (std::filesystem::path(workFolder) / "geometry.qvd").string();
  std::ofstream(geometry, std::ios::trunc) << GeometryText(m, false, {});
  MainState st;
  HeadlessPrepareHost host;
  HeadlessPrepareContext context(st, host);
  OpenFileList dialog;
  dialog.files = {geometry};
  dialog.filterIndex = openfilter::OwnData;
  ImportSession session{st.raw, dialog, context};
  if (OpenData(session, StandardReaders(), geometry) != readresult::Data) {
    error = geometry + ": the example's geometry could not be read back.";
    return {};
  }

  // 2. The model on a fine mesh under the hill.
  arofdoubleM x;
  for (int i = 0; i <= (m.electrodes - 1) * kCellsPerSpacing; ++i)
    x.Append(i * m.spacing / kCellsPerSpacing);
  const double cell = m.spacing / kCellsPerSpacing;
  arofdoubleM z{0.0};
  while (z.back() < kEvenDepth - 1e-9) z.Append(z.back() + cell);
  for (double step = cell * kLayerGrowth; z.back() < kDepthInSpacings * m.spacing + m.hillHeight;
       step *= kLayerGrowth)
    z.Append(z.back() + step);
  ModelSectionData section;
  // The mesh follows the ground at every depth, as the program lays it for an opened file
  // (its topography coefficient 0): "below the ground" is the same at every resolution.
  section.TopoDecay = 0.0;
  section.ReferenceElevation = st.frame.TopographyShift;
  section.SetMesh(x, z, st.raw.TopoPoints, m.background);
  for (int c = 0; c <= section.LastColumn; ++c) {
    const double cx = 0.5 * (x[c] + x[c + 1]);
    if (cx < m.bodyLeft || cx > m.bodyRight) continue;
    for (int r = 0; r <= section.LastRow; ++r) {
      const double top = 0.5 * (section.NodeZ(c, r) + section.NodeZ(c + 1, r));
      const double bottom = 0.5 * (section.NodeZ(c, r + 1) + section.NodeZ(c + 1, r + 1));
      const double surface = 0.5 * (section.NodeZ(c, 0) + section.NodeZ(c + 1, 0));
      const double depth = 0.5 * (top + bottom) - surface;
      if (depth > m.bodyTop && depth < m.bodyBottom)
        section.ValueLayers[0][c][r] = m.bodyResistivity;
    }
  }

  // 3. Its response in the secondary-potential scheme.
  st.inversion.SecondaryPotential = true;
  st.flags.ModelChanged = true;
  ResForwardInvers calc;
  if (!RunForwardCalculation(st, section, CalcRunOptions{}, calc)) {
    error = "The forward calculation of the example's model failed.";
    return {};
  }

  // 4. The readings in the file's order.
  std::vector<std::array<double, 2>> readings;
  const double a = m.spacing;
  for (int n = 1; n <= m.maxN; ++n)
    for (int k = 0; k + n + 2 <= m.electrodes - 1; ++k) {
      const double b = k * a;
      int r = -1;
      const source* s = FindReading(st, {b + a, b, b + (n + 1) * a, b + (n + 2) * a}, r);
      if (!s || s->appCalc[r] == NoValue || s->dvCalc[r] == NoValue) {
        error = "A reading of the example has no calculated value.";
        return {};
      }
      readings.push_back({s->appCalc[r], s->dvCalc[r]});
    }
  return GeometryText(m, true, readings);
}

}  // namespace qv
