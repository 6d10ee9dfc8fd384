#include "engine/sensitivity_section.h"

#include <algorithm>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"

// The sensitivity section of the current model: the record's reset, and the run that
// fills the cumulative sensitivity and the model quality from a fresh Jacobian.
namespace qv {
namespace {

// The unset geometric factor of a receiver (1.2345678), compared within 1e-10.
bool UnsetGeometricFactor(double k) {
  return std::abs(k - 1.2345678) < 1e-10;
}

// Per receiver the data norm of the sensitivity run: pseudo-logarithmic (1) for signed
// resistances and receivers without a geometric factor, logarithmic (0) otherwise. The
// pseudo-log scales stay those of the last inversion; before any inversion they are
// computed as an inversion's first iteration does.
void SetSectionNormKinds(ResForwardInvers& engine) {
  const int count = DatumCount(engine.data);
  if (engine.normScales.Length() != count) {
    const std::int32_t iteration = engine.IterationNumber;
    engine.IterationNumber = 1;
    engine.SetDataNormKinds();
    engine.IterationNumber = iteration;
  }
  const bool signedData = engine.Settings().SignedResistanceData;
  engine.normKinds = arofintM(count);
  int q = 0;
  for (const source& s : engine.data)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
      const bool unset =
          j < s.receivers.Length() && UnsetGeometricFactor(s.receivers[j].geomFactor);
      engine.normKinds[q] = signedData || unset ? 1 : 0;
    }
}

// Sizes a work vector to `length` and clears it.
void PrepareWorkVector(TSSEVector& v, int length) {
  if (v.Length() != length) v.SetSize(length);
  if (length > 0) v.Clear();
}

// The model quality of every parameter: sqrt of |w J_p| with the datum weights w.
arofdoubleM ModelQualities(ResForwardInvers& engine, int parameters) {
  sensrecord& record = engine.sensRecord;
  const int N = engine.dataRowCount;
  PrepareWorkVector(record.datumWeights, N);
  PrepareWorkVector(record.weightedColumn, N);
  int q = 0;
  for (const source& s : engine.data)
    for (int j = 0; j < ReceiverCount(s) && q < N; ++j, ++q) {
      const double observed = j < s.appObs.Length() ? s.appObs[j] : NoValue;
      const double calculated = j < s.appCalc.Length() ? s.appCalc[j] : NoValue;
      const double weight = j < s.weight.Length() ? s.weight[j] : 1.0;
      record.datumWeights.SetValue(q,
                                   static_cast<float>(QualityWeight(observed, calculated, weight)));
    }
  arofdoubleM quality(parameters);
  for (int p = 0; p < parameters; ++p) {
    record.weightedColumn.Mul3(record.datumWeights, *engine.JacobianColumns[p]);
    quality[p] = std::sqrt(static_cast<double>(record.weightedColumn.Dot(record.weightedColumn)));
  }
  return quality;
}

// Ends the run: busy cleared; the result passed on.
bool EndRun(ResForwardInvers& engine, bool result) {
  engine.busy = false;
  return result;
}

}  // namespace

double AutomaticIPCoefficient(const Asource& data) {
  arofdoubleM values;
  for (const source& s : data)
    for (int j = 0; j < std::min(ReceiverCount(s), s.appObs.Length()); ++j)
      if (s.appObs[j] != NoValue) values.Append(std::abs(s.appObs[j]));
  if (values.Length() < 3) return 1.0;
  SortDoubles(values);
  const double median = values[(values.Length() - 1) / 2];
  return median > 0.0 ? median : 1.0;
}

double QualityWeight(double observed, double calculated, double weight) {
  if (observed == NoValue || calculated == NoValue) return 0.0;
  const double size = std::max(std::abs(observed), std::abs(calculated));
  const double difference = std::abs(observed - calculated);
  // An exact fit (and 0 against 0) has no finite ratio: it takes the cap.
  const double ratio = difference * kQualityRatioCap > size ? size / difference : kQualityRatioCap;
  return ratio * weight;
}

void ResetSensitivity(ResForwardInvers& engine) {
  sensrecord& record = engine.sensRecord;
  int xNode = 0, zNode = 0;
  SectionLastNodes(engine, xNode, zNode);
  if (xNode == record.seenXNodes && zNode == record.seenZNodes) return;
  record.cutPolygon = arofcomplexM();
  record.modelCopy = ararofdoubleM();
  for (int mode = kSensitivityMode; mode <= kDOIMode; ++mode)
    record.nodeGrids[mode] = ararofdoubleM();
}

bool CalcSensitivitySection(ResForwardInvers& engine, ararofdoubleM& grid) {
  engine.crossGradientJoint = false;
  engine.busy = true;
  if (!engine.SetupWavenumbers(engine.geometryChanged) || !engine.BuildMesh())
    return EndRun(engine, false);

  if (engine.ipMode == 1 &&
      (engine.Settings().Automaticethascale1 || engine.ipPseudoLogCoefficient == 0.0)) {
    engine.ipPseudoLogCoefficient = 0.0;
    engine.ipPseudoLogCoefficient = AutomaticIPCoefficient(engine.data);
  }
  engine.WholeModel = false;
  SetSectionNormKinds(engine);
  if (!engine.AssignCellsFromPolygons()) return EndRun(engine, false);
  ResetSensitivity(engine);

  // The run has no joint rows: one row per receiver.
  engine.dataRowCount = engine.receiverTotal;
  engine.jointTerms.ClearLayout();
  engine.JacobianColumns = arTSSEVector(engine.parameterCount);
  if (!engine.CalcForward(false)) return EndRun(engine, false);
  engine.progressSteps = engine.waveCount + 2;
  grid = ararofdoubleM(engine.model.Length());
  for (int c = 0; c < engine.model.Length(); ++c) grid[c] = arofdoubleM(engine.model[c].Length());

  engine.IterationNumber = 1;
  if (!engine.CalcJacobian()) return EndRun(engine, false);

  const int P = std::min(engine.parameterCount, engine.JacobianColumns.Length());
  arofdoubleM squares(P);
  for (int p = 0; p < P; ++p)
    squares[p] = engine.JacobianColumns[p]->Dot(*engine.JacobianColumns[p]);
  CalcDOIIndexes(engine, kSensitivityMode, &squares);
  const arofdoubleM quality = ModelQualities(engine, P);
  CalcDOIIndexes(engine, kQualityMode, &quality);

  if (engine.OnAfterCalc) engine.OnAfterCalc(engine);
  return EndRun(engine, true);
}

}  // namespace qv
