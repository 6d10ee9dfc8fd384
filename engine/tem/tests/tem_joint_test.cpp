#include "engine/joint/tem_term.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"
#include "engine/tem/tem_waveforms.h"
#include "engine/tem/tests/loop_station.h"
#include "engine/testing/forward_setup.h"
#include "numeric/array_helpers.h"

// The TDEM soundings on the mesh model: numbering, layers cut out of the grid, and the
// Jacobian rows against central differences of the stations' responses.
namespace qv::tem {
namespace {

const arofdoubleM kTimes{1e-6, 3e-6, 1e-5, 3e-5};

StationData LoopStation(double x) {
  return test_stations::LoopStation(x, kTimes);
}

struct JointFixture {
  TEMData data;
  TEMTables tables;
  TEMModelSettings model;
  ResForwardInvers calc{1};
  TEMTerm* joint = nullptr;

  // A 20 m grid of 1 m columns and `rows` rows from 0.5 m growing by 1.2.
  explicit JointFixture(int rows = 8) {
    data.TEMProfile.ChannelList = kTimes;
    data.TEMProfile.SecondChannelList = arofdoubleM(kTimes.Length(), 1.0);
    data.TEMTimeDomain = true;
    model.TEMLinearZone = 1e-3;
    for (int k = 0; k <= 20; ++k) calc.gridX.Append(k);
    calc.gridDepth = fixtures::LayerDepths(0.5, 1.2, rows);
    calc.gridTopo = arofdoubleM(calc.gridX.Length());
    calc.model = fixtures::UniformModel(calc.gridX, calc.gridDepth, 100.0);
    auto term = std::make_unique<TEMTerm>(calc.jointRows, data, tables, model);
    joint = term.get();
    calc.jointTerms.Put(std::move(term));
  }
  StationData& Station(int i = 0) { return data.TEMProfile.TEMStations[i]; }

  // Every cell its own parameter, the TDEM set-up on that map, and Jacobian columns of
  // dataRowCount rows.
  void SetUpOnEveryCell() {
    const int C = calc.model.Length(), R = calc.model[0].Length();
    calc.cellMap.cellParameter = MakeMatrix<arofintM>(R, C);
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) calc.cellMap.cellParameter[r][c] = r * C + c;
    calc.SetupTDEMJoint();
    calc.JacobianColumns = arTSSEVector(R * C);
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) {
        calc.JacobianColumns[r * C + c] = std::make_shared<TSSEVector>(calc.dataRowCount);
        calc.JacobianColumns[r * C + c]->Clear();
      }
  }
};

TEST(TEMJoint, SetupNumbersTheBlockAndCutsLayersUnderTheStation) {
  JointFixture f;
  f.data.TEMProfile.TEMStations = {LoopStation(10.5)};
  f.Station().ObservedValues[1][0][2] = NoValue;
  // Sloping ground with flattening: each row's depth under the nearest node (x 10).
  for (int i = 0; i < f.calc.gridTopo.Length(); ++i) f.calc.gridTopo[i] = 0.1 * i;
  f.calc.topoFlattening = 0.5;
  // A narrow cone in metres holds the station's own column alone.
  CalcSettings s;
  s.TEMCone = {true, 0.5, 0.8};
  f.calc.ApplySettings(s);
  f.calc.model[10] = arofdoubleM(f.calc.model[10].Length(), 37.0);
  f.calc.dataRowCount = 7;
  f.calc.SetupTDEMJoint();

  EXPECT_EQ(f.calc.TEMRowOffset, 7);
  EXPECT_EQ(f.calc.dataRowCount, 10);
  const StationData& st = f.Station();
  for (int k = 0; k < kTimes.Length(); ++k) EXPECT_EQ(st.DataIndex[0][0][k], -1);
  EXPECT_EQ(st.DataIndex[1][0][0], 0);
  EXPECT_EQ(st.DataIndex[1][0][2], -1);
  EXPECT_EQ(st.DataIndex[1][0][3], 2);

  const arofdoubleM& d = f.calc.gridDepth;
  const double sg = 1.0, S = 2.0, zLast = d.back();
  auto depth = [&](double z) { return std::min(sg + z * (1 + 0.5 * (S - sg) / zLast), S + z); };
  ASSERT_EQ(st.Thicknesses.Length(), d.Length() - 2);
  for (int j = 0; j < st.Thicknesses.Length(); ++j)
    EXPECT_NEAR(st.Thicknesses[j], depth(d[j + 1]) - depth(d[j]), 1e-12) << j;

  ASSERT_TRUE(f.calc.UpdateTEMStationModels());
  ASSERT_EQ(st.Resistivities.Length(), d.Length() - 1);
  for (double rho : st.Resistivities) EXPECT_DOUBLE_EQ(rho, 37.0);
  EXPECT_TRUE(st.Computed);
  // The joint rows see the new responses.
  const TEMStationRows& rows = f.calc.jointRows.temStations[0];
  EXPECT_TRUE(f.calc.jointRows.TEM3Data);
  EXPECT_EQ(rows.secondCalculated[0][1], st.CalculatedValues[1][0][1]);
  EXPECT_NE(rows.secondCalculated[0][1], NoValue);
}

TEST(TEMJoint, ASingleRowModelIsAHalfSpaceOnTheTopEdges) {
  JointFixture f(1);
  f.data.TEMProfile.TEMStations = {LoopStation(10.5)};
  // The top footprint (±L/8 = ±0.0625 m) holds column 10 alone; column 9 stays out.
  f.calc.model[9][0] = 10.0;
  f.calc.SetupTDEMJoint();
  const StationData& st = f.Station();
  EXPECT_EQ(st.Thicknesses.Length(), 0);
  ASSERT_EQ(f.joint->TEMLayerCells[0].Length(), 1);
  ASSERT_TRUE(f.calc.UpdateTEMStationModels());
  ASSERT_EQ(st.Resistivities.Length(), 1);
  EXPECT_DOUBLE_EQ(st.Resistivities[0], 100.0);
}

// A trial step not taken leaves the responses of the model it started from.
TEST(TEMJoint, RestoredResponsesAreThoseSaved) {
  JointFixture f(4);
  f.data.TEMProfile.TEMStations = {LoopStation(9.7)};
  f.calc.SetupTDEMJoint();
  ASSERT_TRUE(f.calc.UpdateTEMStationModels());
  const arofdoubleM before = f.Station().CalculatedValues[1][0].Clone();
  f.joint->SaveResponses();
  f.calc.model = fixtures::UniformModel(f.calc.gridX, f.calc.gridDepth, 10.0);
  ASSERT_TRUE(f.calc.UpdateTEMStationModels());
  ASSERT_NE(f.Station().CalculatedValues[1][0][1], before[1]);
  f.joint->RestoreResponses();
  for (int k = 0; k < before.Length(); ++k) {
    EXPECT_EQ(f.Station().CalculatedValues[1][0][k], before[k]);
    EXPECT_EQ(f.calc.jointRows.temStations[0].secondCalculated[0][k], before[k]);
  }
}

// A calculated modulus of 0 has no logarithm: its row gets no derivative, never inf.
TEST(TEMJoint, AZeroModulusGivesNoDerivative) {
  JointFixture f(3);
  f.data.TEMTimeDomain = false;
  f.data.TEMProfile.ChannelList = {1e-7, 1e-6, 1e-5, 1e-4};
  f.data.TEMProfile.TEMStations = {LoopStation(9.7)};
  f.Station().ObservedValues[0] = {arofdoubleM(kTimes.Length(), 1.0)};
  f.SetUpOnEveryCell();
  ASSERT_TRUE(f.calc.UpdateTEMStationModels());
  f.Station().CalculatedValues[0][0][2] = 0.0;
  ASSERT_TRUE(f.calc.AddJointBlocks());
  const int row = f.calc.TEMRowOffset + f.Station().DataIndex[0][0][2];
  const int other = f.calc.TEMRowOffset + f.Station().DataIndex[0][0][1];
  bool anyOther = false;
  for (const TSSEVectorRef& column : f.calc.JacobianColumns) {
    EXPECT_EQ(column->Data()[row], 0.0f);
    anyOther = anyOther || column->Data()[other] != 0.0f;
  }
  EXPECT_TRUE(anyOther);
}

// The model variable of every cell moved by ±h: the station's data on the inversion's
// scale (as the residuals take them) against the Jacobian rows, for time-domain voltages
// and frequency-domain moduli and phases, with and without the bounded transform.
TEST(TEMJoint, RowsMatchCentralDifferencesOfTheResponses) {
  struct Case {
    const char* what;
    bool timeDomain;
    bool bounded;
  };
  for (const Case& test : {Case{"time domain", true, false}, Case{"bounded", true, true},
                           Case{"frequency domain", false, false}}) {
    SCOPED_TRACE(test.what);
    JointFixture f(6);
    f.data.TEMProfile.TEMStations = {LoopStation(9.7)};
    if (!test.timeDomain) {
      // Periods of skin depths of a few metres; moduli and phases observed.
      f.data.TEMTimeDomain = false;
      f.data.TEMProfile.ChannelList = {1e-7, 1e-6, 1e-5, 1e-4};
      f.Station().ObservedValues[0] = {arofdoubleM(kTimes.Length(), 1.0)};
    }
    // Cells differ inside the footprint, so every layer is a true mean.
    for (int c = 0; c < f.calc.model.Length(); ++c)
      for (int r = 0; r < f.calc.model[c].Length(); ++r)
        f.calc.model[c][r] = 20.0 * std::exp(0.15 * c + 0.4 * r - 0.03 * c * r);
    if (test.bounded) {
      f.calc.transforms.BoundedInversion = true;
      f.calc.transforms.ResistivityTransform.Init(true, 1.0, 10000.0, 0.0);
    }
    f.SetUpOnEveryCell();
    const int rows = f.calc.dataRowCount;
    ASSERT_EQ(rows, test.timeDomain ? 4 : 8);
    ASSERT_TRUE(f.calc.UpdateTEMStationModels());
    ASSERT_TRUE(f.calc.AddJointBlocks());

    // Per datum index its value on the inversion's scale.
    auto values = [&] {
      EXPECT_TRUE(f.calc.UpdateTEMStationModels());
      const JointDataRows& joint = f.calc.jointRows;
      arofdoubleM out(rows);
      for (int list = 0; list < 2; ++list) {
        const ararofintM& index = f.Station().DataIndex[list];
        for (int k = 0; k < index[0].Length(); ++k)
          if (index[0][k] >= 0)
            out[index[0][k]] = TEMDatumValue(joint, joint.temStations[0], list, 0, k, true);
      }
      return out;
    };
    const double h = 1e-4;
    int checked = 0;
    const int C = f.calc.model.Length();
    for (int c = 7; c <= 12; ++c)
      for (int r = 0; r < f.calc.model[c].Length(); ++r) {
        double& rho = f.calc.model[c][r];
        const double y = f.calc.ResToModel(rho), keep = rho;
        rho = f.calc.ModelToRes(y + h);
        const arofdoubleM up = values();
        rho = f.calc.ModelToRes(y - h);
        const arofdoubleM down = values();
        rho = keep;
        const float* column = f.calc.JacobianColumns[r * C + c]->Data();
        for (int q = 0; q < rows; ++q) {
          const double fd = (up[q] - down[q]) / (2 * h);
          const double j = column[f.calc.TEMRowOffset + q];
          EXPECT_NEAR(j, fd, 1e-3 * std::max(std::fabs(fd), 1e-3)) << c << " " << r << " " << q;
          if (fd != 0.0) ++checked;
        }
      }
    EXPECT_GT(checked, 20);
  }
}

}  // namespace
}  // namespace qv::tem
