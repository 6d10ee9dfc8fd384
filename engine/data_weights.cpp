#include "engine/data_weights.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "platform/messages.h"

// The weights, kinds and damping factors of every row of the joint data system, fixed
// once per run on its first iteration.
namespace qv {
namespace {

struct RowList {
  std::vector<double> weight;
  std::vector<std::int32_t> kind;
  std::vector<float> factor;
  void Add(double w, std::int32_t k, float f = 1.0f) {
    weight.push_back(w);
    kind.push_back(k);
    factor.push_back(f);
  }
  int Count() const { return static_cast<int>(weight.size()); }
};

bool Present(const arofdoubleM& values, int j) {
  return j < values.Length() && values[j] != NoValue;
}

bool NotFinite(const arofdoubleM& values, int j) {
  return Present(values, j) && !std::isfinite(values[j]);
}

}  // namespace

float DatumDamping(const grpar& receiver) {
  return std::abs(receiver.geomFactor - UnsetReceiverSlot) < kUnsetFactorTolerance
             ? kUnsetFactorDamping
             : 1.0f;
}

bool ListedDatum(const arofdoubleM& values, int j) {
  return Present(values, j) && std::isfinite(values[j]);
}

bool ResForwardInvers::BuildDataWeights() {
  const int n1 = DatumCount(data);
  const arofboolM mask = host_->GetArrayofHidden(n1);
  const double ipFactor = ipMode == 1 ? kIPDataWeight : 1.0;
  RowList rows;

  int q = 0;
  nonFiniteDataLeftOut = 0;
  for (const source& rec : data)
    for (int j = 0; j < ReceiverCount(rec); ++j, ++q) {
      const float factor = j < rec.receivers.Length() ? DatumDamping(rec.receivers[j]) : 1.0f;
      const bool taking = j < rec.receivers.Length() && rec.receivers[j].activeRes &&
                          (q >= mask.Length() || mask[q]) && j < rec.weight.Length();
      const bool used = taking && ListedDatum(rec.appObs, j) && ListedDatum(rec.resObs, j) &&
                        std::isfinite(rec.weight[j]);
      // Counted apart from the missing ones: the run reports what it left out.
      const bool missing = !Present(rec.appObs, j) || !Present(rec.resObs, j);
      if (taking && !missing &&
          (NotFinite(rec.appObs, j) || NotFinite(rec.resObs, j) || NotFinite(rec.weight, j)))
        ++nonFiniteDataLeftOut;
      rows.Add(used ? rec.weight[j] * ipFactor : 0.0, MainDatum, factor);
    }

  // Each joint term's rows at its place: its first row follows the rows before it.
  const JointTerm* partner = CrossGradientTerm();
  std::vector<JointRow> termRows;
  for (const JointPlace& place : jointTerms.Layout()) {
    const JointTerm& term = *place.term;
    if (!term.RowWeights(termRows)) return false;
    const int count = static_cast<int>(termRows.size());
    if (place.row0 != rows.Count() || count != term.RowCount()) {
      platform::ShowMessage("The " + term.Name() + " rows are " + std::to_string(place.row0) +
                                " .. " + std::to_string(place.row0 + term.RowCount() - 1) +
                                " of the joint system, but their weights describe rows " +
                                std::to_string(rows.Count()) + " .. " +
                                std::to_string(rows.Count() + count - 1) +
                                ": the inversion was stopped.",
                            platform::MessageKind::Error);
      return false;
    }
    // The second method weighs as much as the main data, whatever its count.
    const bool balanced = &term == partner && count > 3;
    const double balance = balanced ? std::sqrt(static_cast<double>(n1) / count) : 1.0;
    for (const JointRow& row : termRows)
      rows.Add(balanced ? row.weight * balance : row.weight, row.kind, row.damping);
  }

  // The Jacobian and the residuals are sized for dataRowCount rows; weights for any
  // other count would not line up with them.
  const int N = rows.Count();
  if (N != dataRowCount) {
    platform::ShowMessage("The joint data system has " + std::to_string(dataRowCount) +
                              " rows, but its methods describe " + std::to_string(N) +
                              ": the inversion was stopped.",
                          platform::MessageKind::Error);
    return false;
  }
  baseWeights = arofdoubleM::FromVector(rows.weight);
  DatumKind = arofintM::FromVector(rows.kind);
  if (!DataFactors) DataFactors = std::make_shared<TSSEVector>(N);
  DataFactors->SetSize(N);
  if (N > 0) {
    DataFactors->Clear();
    for (int a = 0; a < N; ++a) DataFactors->SetValue(a, rows.factor[static_cast<std::size_t>(a)]);
  }
  initialWeights = baseWeights.Clone();
  currentWeights = baseWeights.Clone();
  return true;
}

}  // namespace qv
