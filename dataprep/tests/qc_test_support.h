#pragma once

#include "dataprep/qc/qc_point_table.h"
#include "dataprep/tests/prep_test_support.h"

namespace qv::testing {

// A dipole-dipole line of dipole length 10 m: sources at 0 .. 50 m, receivers n = 1 .. 4
// past B where the line has room; resistance about 10 / n (varying along the line) with
// eta n percent and weight 1.
class QcLineTest : public PrepTest {
 protected:
  void AddDipoleDipoleLine(bool withIP) {
    st.raw.HasIP = withIP;
    for (int i = 0; i <= 5; ++i)
      for (int n = 1; n <= 4; ++n) {
        const double a = 10.0 * i, b = a + 10, m = b + 10.0 * n, nn = m + 10;
        if (nn > 100) continue;
        const double res = 10.0 / n * (1.0 + 0.2 * std::sin(i + n));
        arofdoubleM& row = Add(a, b, m, nn, res * std::abs(FlatFactor(a, b, m, nn)), res);
        row[rawcol::Weight] = 1.0;
        if (withIP) row[rawcol::Chargeability] = n;
      }
    Prepare();
  }
  void Build() { BuildPointTable(qc, st); }

  QcState qc;
};

}  // namespace qv::testing
