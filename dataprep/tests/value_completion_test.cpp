/*
 * Checks that reprocessp derives a record's missing values from those present and leaves present
 * ones alone, and that RecordValueSlots points at the arrays the parameter mode uses. The fixture
 * writes four values through the slots, the test runs reprocessp on the state, and the same slots
 * are read back and compared. Because the slots depend on the mode, writing and reading have to
 * happen under the same ParamMode.
 */
#include <gtest/gtest.h>

#include "dataprep/value_completion.h"
#include "state/main_state.h"

namespace qv {
namespace {

// One record by role; NoValue marks a missing value.
struct Values {
  double r, rho, eta, rEta;
};

class ReprocesspTest : public ::testing::Test {
 protected:
  // A one-receiver data set with the values placed where the parameter mode keeps
  // them.
  void Set(const Values& v, double k, int mode) {
    st.flags.HasData = true;
    st.raw.HasIP = true;
    st.view.ParamMode = mode;
    source s;
    // Set and Get go through all four slots, so each of the four arrays needs its one element.
    for (arofdoubleM* a : {&s.resObs, &s.appObs, &s.resObsAlt, &s.appObsAlt}) a->SetLength(1);
    s.receivers.SetLength(1);
    s.receivers[0].geomFactor = k;
    st.data.Sources = Asource{s};
    const RecordValues slots = Slots();
    *slots.R = v.r;
    *slots.Rho = v.rho;
    *slots.Eta = v.eta;
    *slots.REta = v.rEta;
  }
  RecordValues Slots() { return RecordValueSlots(st.data.Sources[0], 0, st.view.ParamMode); }
  Values Get() {
    const RecordValues s = Slots();
    return {*s.R, *s.Rho, *s.Eta, *s.REta};
  }

  MainState st;
};

TEST_F(ReprocesspTest, CompletesWhatIsMissingAndNothingElse) {
  const double no = NoValue;
  struct Case {
    const char* name;
    int mode;
    Values in;
    Values out;
  };
  // With a factor of 100, R = -0.02 gives rho = 0.02 * 100 = 2, and rho = 50 gives R = 50 / 100 =
  // 0.5. R = 1 with eta = 20 gives 1 / (1 - 0.2) = 1.25; eta = 100 would make that divisor zero.
  const Case cases[] = {
      {"resistivity mode: rho_a from a signed resistance",
       0,
       {-0.02, no, no, no},
       {-0.02, 2, no, no}},
      {"resistivity mode: nothing to derive from", 0, {no, no, 10, no}, {no, no, 10, no}},
      {"resistivity mode: resistance from rho_a", 0, {no, 50, no, no}, {0.5, 50, no, no}},
      {"resistivity mode: present values stay", 0, {1, 70, 20, 3}, {1, 70, 20, 3}},
      {"resistivity mode: IP-corrected resistance", 0, {1, no, 20, no}, {1, 100, 20, 1.25}},
      {"polarisability mode: rho_a present, only R_eta", 1, {1, 70, 20, no}, {1, 70, 20, 1.25}},
      {"polarisability mode: never R from rho_a", 1, {no, 50, 20, no}, {no, 50, 20, no}},
      {"polarisability mode: rho_a from R", 1, {-1, no, no, no}, {-1, 100, no, no}},
      {"eta of 100 has no corrected resistance", 0, {1, 100, 100, no}, {1, 100, 100, no}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(c.in, 100, c.mode);
    reprocessp(st, 0, 0);
    const Values v = Get();
    EXPECT_DOUBLE_EQ(v.r, c.out.r);
    EXPECT_DOUBLE_EQ(v.rho, c.out.rho);
    EXPECT_DOUBLE_EQ(v.eta, c.out.eta);
    EXPECT_DOUBLE_EQ(v.rEta, c.out.rEta);
  }
}

TEST_F(ReprocesspTest, DoesNothingWithoutDataOrInAnotherMode) {
  Set({-0.02, NoValue, 10, NoValue}, 100, 0);
  st.flags.HasData = false;
  reprocessp(st, 0, 0);
  EXPECT_EQ(Get().rho, NoValue);

  Set({-0.02, NoValue, 10, NoValue}, 100, 0);
  st.view.ParamMode = 2;
  reprocessp(st, 0, 0);
  // Get picks its slots by the current mode, so mode 0 is put back to read the ones Set filled.
  st.view.ParamMode = 0;
  EXPECT_EQ(Get().rho, NoValue);

  reprocessp(st, 3, 0);  // no such record: nothing happens
  reprocessp(st, 0, 5);
}

TEST(RecordValueSlots, WithoutIPTheStoredPairIsAbsent) {
  source s;
  s.resObs = arofdoubleM{1};
  s.appObs = arofdoubleM{2};
  const RecordValues resistivity = RecordValueSlots(s, 0, 0);
  EXPECT_EQ(*resistivity.R, 1);
  EXPECT_EQ(resistivity.Eta, nullptr);
  // In mode 1 appObs supplies Eta, while R needs the stored pair, left empty here.
  const RecordValues ip = RecordValueSlots(s, 0, 1);
  EXPECT_EQ(ip.R, nullptr);
  EXPECT_EQ(*ip.Eta, 2);
}

}  // namespace
}  // namespace qv
