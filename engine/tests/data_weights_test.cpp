/*
 * Checks how the data rows of an inversion get their weights, kinds and damping factors. Record
 * turns plain data into a survey record, the joint terms place their rows behind the main ones,
 * and BuildDataWeights then fills baseWeights, DatumKind and DataFactors, which share one row
 * index. Terms have to be joined and dataRowCount set before that call, because a layout that
 * disagrees with the row count is refused with a message. The TDEM and MT tests skip the joined
 * system and ask the term itself for its rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_weights.h"
#include "engine/joint/mt_term.h"
#include "engine/joint/tem_term.h"
#include "engine/testing/mt_joint_setup.h"
#include "engine/tests/inversion_test_support.h"
#include "platform/messages.h"

namespace qv {
namespace {

using inversion_testing::InversionCalc;

// The defaults describe a datum that counts in full, with weight 1 and factor 1, so a test case
// names just the fields that depart from this. NoValue in an observed field, or UnsetReceiverSlot
// in geomFactor, stands for a missing value.
struct Datum {
  double weight = 1.0;
  double appObs = 100.0;
  double resObs = 1.0;
  bool active = true;
  double geomFactor = 50.0;
  double appObsAlt = 5.0;
  double resObsAlt = 1.05;
};

// The data share the electrode indexes 0 to 3, so they differ in their values alone. The lists run
// in parallel: entry j of each belongs to datum j, and with a single record j is also the main row
// number.
source Record(const std::vector<Datum>& data) {
  source s;
  s.aIndex = 0;
  s.bIndex = 1;
  for (const Datum& d : data) {
    s.mIndex.Append(2);
    s.nIndex.Append(3);
    s.weight.Append(d.weight);
    s.appObs.Append(d.appObs);
    s.resObs.Append(d.resObs);
    s.appObsAlt.Append(d.appObsAlt);
    s.resObsAlt.Append(d.resObsAlt);
    grpar g;
    g.activeRes = d.active;
    g.geomFactor = d.geomFactor;
    s.receivers.Append(g);
  }
  return s;
}

std::vector<float> Factors(const ResForwardInvers& calc) {
  std::vector<float> out;
  for (int a = 0; a < calc.DataFactors->Length(); ++a) out.push_back(calc.DataFactors->GetValue(a));
  return out;
}

// Weight and factor follow separate rules. An inactive, hidden or unobserved datum keeps its row
// at weight 0, so the rows after it do not shift; a missing geometric factor leaves the weight
// alone and lowers the factor from 1 to 0.01. The fourth case needs both effects at once, and the
// 5e-5 case shows that the unset mark is matched with a tolerance.
TEST(DataWeights, MainRowsWeightsAndFactors) {
  struct Case {
    const char* what;
    Datum datum;
    bool visible;
    double weight;  // resistivity mode; IP mode takes 0.3 of it
    float factor;
  };
  const std::vector<Case> cases = {
      {"used datum", {.weight = 2.0}, true, 2.0, 1.0f},
      {"no geometric factor: damped",
       {.weight = 2.0, .geomFactor = UnsetReceiverSlot},
       true,
       2.0,
       0.01f},
      {"nearly the unset mark", {.geomFactor = UnsetReceiverSlot + 5e-5}, true, 1.0, 0.01f},
      {"inactive, and without a factor",
       {.active = false, .geomFactor = UnsetReceiverSlot},
       true,
       0.0,
       0.01f},
      {"observed apparent value missing", {.appObs = NoValue}, true, 0.0, 1.0f},
      {"observed resistance missing", {.resObs = NoValue}, true, 0.0, 1.0f},
      {"hidden by \"Invert only visible data\"", {}, false, 0.0, 1.0f},
  };
  for (int ipMode : {0, 1}) {
    InversionCalc f;
    std::vector<Datum> data;
    for (const Case& tc : cases) {
      data.push_back(tc.datum);
      // The host's list takes one flag per datum, and false is the value that takes the datum out,
      // as the last case expects.
      f.host.hidden.Append(tc.visible);
    }
    f.calc.data.Append(Record(data));
    f.calc.ipMode = ipMode;
    f.calc.dataRowCount = static_cast<int>(cases.size());
    ASSERT_TRUE(f.calc.BuildDataWeights());
    const std::vector<float> factors = Factors(f.calc);
    for (std::size_t a = 0; a < cases.size(); ++a) {
      // In IP mode the first case gives 2.0 * 0.3 = 0.6; rows at weight 0 stay at 0 in both modes.
      const double expected = cases[a].weight * (ipMode == 1 ? 0.3 : 1.0);
      EXPECT_DOUBLE_EQ(f.calc.baseWeights[static_cast<int>(a)], expected) << cases[a].what;
      EXPECT_EQ(factors[a], cases[a].factor) << cases[a].what;
      EXPECT_EQ(f.calc.DatumKind[static_cast<int>(a)], MainDatum);
    }
    EXPECT_TRUE(SameValues(f.calc.initialWeights, f.calc.baseWeights));
    EXPECT_TRUE(SameValues(f.calc.currentWeights, f.calc.baseWeights));
    // Equal values must lie in separate storage, or a change to the current weights would also
    // alter the initial ones.
    EXPECT_FALSE(f.calc.currentWeights.SharesWith(f.calc.initialWeights));
  }
}

// A term that gives the rows it is told; Tag tells two of them apart in a term list.
template <int Tag>
class ListedTerm final : public JointTerm {
 public:
  ListedTerm(PartnerKind kind, std::vector<JointRow> rows, bool refuses = false)
      : kind_(kind), rows_(std::move(rows)), refuses_(refuses) {}
  std::string Name() const override { return "Listed"; }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  int ParameterCount() const override { return 0; }
  bool Setup(const PartnerGrid&, CalcHost&) override { return true; }
  void TakeModel(ararofdoubleM&) override {}
  bool Forward() override { return true; }
  bool AddJacobianBlock(arTSSEVector&, int, int) const override { return true; }
  void Data(arofdoubleM&, arofdoubleM&) const override {}
  // A refusal shows its message and leaves the caller's list untouched; otherwise the list is
  // replaced as a whole, not appended to.
  bool RowWeights(std::vector<JointRow>& rows) const override {
    if (refuses_) {
      platform::ShowMessage("refused", platform::MessageKind::Error);
      return false;
    }
    rows = rows_;
    return true;
  }
  void WriteBack(CalcHost&, const ararofdoubleM&) const override {}
  bool ServesAs(PartnerKind kind) const override { return kind == kind_; }

 private:
  PartnerKind kind_;
  std::vector<JointRow> rows_;
  bool refuses_;
};

// The main rows, then the cross-gradient partner's rows and another term's, at their
// places.
struct JoinedTerms {
  InversionCalc f;
  int mainRows;
  // The terms are joined by plain pointer while the unique_ptrs still own them, and row counts are
  // read before Put takes them over; after std::move both local pointers are null. With 4 main, 6
  // partner and 2 later rows the places start at 0, 4 and 10, and dataRowCount is 12.
  JoinedTerms(int mainRows, std::vector<JointRow> partnerRows, std::vector<JointRow> laterRows)
      : mainRows(mainRows) {
    ResForwardInvers& calc = f.calc;
    calc.data.Append(Record(std::vector<Datum>(static_cast<std::size_t>(mainRows))));
    calc.jointTerms.ChoosePartner(PartnerKind::Gravity);
    auto partner = std::make_unique<ListedTerm<0>>(PartnerKind::Gravity, std::move(partnerRows));
    auto later = std::make_unique<ListedTerm<1>>(PartnerKind::None, std::move(laterRows));
    const int n2 = partner->RowCount();
    calc.jointTerms.Join({partner.get(), mainRows, 0, nullptr});
    calc.jointTerms.Join({later.get(), mainRows + n2, 0, nullptr});
    calc.dataRowCount = mainRows + n2 + later->RowCount();
    calc.jointTerms.Put(std::move(partner));
    calc.jointTerms.Put(std::move(later));
  }
};

// The partner's weights are multiplied by sqrt(main rows / partner rows): sqrt(400 / 100) = 2,
// sqrt(400 / 4) = 10, sqrt(25 / 100) = 0.5. With 3 partner rows the factor stays 1 instead of
// sqrt(400 / 3), about 11.5, so the two neighbouring cases pin the limit between 3 and 4.
TEST(DataWeights, TheTermsRowsFollowAtTheirPlacesThePartnersBalancedAgainstTheMainData) {
  struct Case {
    const char* what;
    int mainRows, partnerRows;
    double balance;  // of every partner row
  };
  const std::vector<Case> cases = {
      {"400 main, 100 partner rows: factor 2", 400, 100, 2.0},
      {"3 partner rows are not rescaled", 400, 3, 1.0},
      {"4 partner rows are", 400, 4, 10.0},
      {"more partner rows than main rows", 25, 100, 0.5},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    const JointRow partner{3.0, PartnerDatum, 0.01f};
    // Mixed kinds and a zero weight between nonzero ones show that values are taken row by row. No
    // damping is given here, so these rows are expected at factor 1.
    const std::vector<JointRow> later = {
        {7.0, MTPhaseDatum}, {0.0, MTTipperDatum}, {7.0, MTPhaseDatum}, {8.0, MTPhaseDatum}};
    JoinedTerms t(tc.mainRows, std::vector<JointRow>(tc.partnerRows, partner), later);
    ResForwardInvers& calc = t.f.calc;
    ASSERT_TRUE(calc.BuildDataWeights());
    const int n1 = tc.mainRows, n2 = tc.partnerRows;
    EXPECT_EQ(calc.baseWeights[0], 1.0);
    EXPECT_EQ(calc.DatumKind[n1 - 1], MainDatum);
    // The first partner row sits directly behind the last main row. In the first case its weight
    // is 3.0 * 2 = 6, while its damping of 0.01 passes through unscaled.
    for (int a = n1; a < n1 + n2; ++a) {
      ASSERT_DOUBLE_EQ(calc.baseWeights[a], 3.0 * tc.balance);
      ASSERT_EQ(calc.DatumKind[a], PartnerDatum);
      ASSERT_EQ(Factors(calc)[static_cast<std::size_t>(a)], 0.01f);
    }
    // Only the partner weighs against the main data.
    for (std::size_t k = 0; k < later.size(); ++k) {
      const int a = n1 + n2 + static_cast<int>(k);
      EXPECT_EQ(calc.baseWeights[a], later[k].weight);
      EXPECT_EQ(calc.DatumKind[a], later[k].kind);
      EXPECT_EQ(Factors(calc)[static_cast<std::size_t>(a)], 1.0f);
    }
  }
}

// The undamaged system has 4 + 6 + 2 = 12 rows. Each case spoils one thing before the build, which
// then has to fail with a single message and leave no weights behind.
TEST(DataWeights, TermRowsThatDoNotLineUpWithTheSystemAreRefused) {
  const std::vector<JointRow> rows(6, JointRow{1.0, PartnerDatum});
  struct Case {
    const char* what;
    std::function<void(ResForwardInvers&)> damage;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"the system sized without the later rows",
       [](ResForwardInvers& calc) { calc.dataRowCount -= 2; }, "The joint data system has 10 rows"},
      {"the later term placed one row down",
       [](ResForwardInvers& calc) {
         // The second place in the layout is the later term's, as it was joined second. Moving it
         // from row 10 to 11 leaves row 10 without an owner, although the number of weights still
         // fits.
         const JointPlace later = calc.jointTerms.Layout()[1];
         calc.jointTerms.Join({later.term, later.row0 + 1, 0, nullptr});
       },
       "The Listed rows are 11 .. 12 of the joint system, but their weights describe rows 10 .. "
       "11"},
      {"a term refusing its rows",
       [](ResForwardInvers& calc) {
         calc.jointTerms.Put(
             std::make_unique<ListedTerm<1>>(PartnerKind::None, std::vector<JointRow>{}, true));
         // The place joined earlier was made for the earlier term, so the refusing one has to be
         // joined itself, again at row 4 + 6 = 10.
         calc.jointTerms.Join({calc.jointTerms.Find<ListedTerm<1>>(), 10, 0, nullptr});
       },
       "refused"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    JoinedTerms t(4, rows, {{1.0, MTPhaseDatum}, {1.0, MTPhaseDatum}});
    tc.damage(t.f.calc);
    EXPECT_FALSE(t.f.calc.BuildDataWeights());
    ASSERT_EQ(t.f.messages.Messages().size(), 1u);
    EXPECT_NE(t.f.messages.Messages()[0].find(tc.message), std::string::npos)
        << t.f.messages.Messages()[0];
    // A failed build must not leave part of the weights, which a caller could take for a full set.
    EXPECT_TRUE(t.f.calc.baseWeights.IsEmpty());
  }
}

TEST(DataWeights, IPAndSeismicPartnerRows) {
  InversionCalc f;
  CalcSettings s;
  // This setting matters in the second half of the test, where it scales the seismic rows.
  s.SeismicDataWeight = 2.0;
  f.Apply(s);
  ResForwardInvers& calc = f.calc;
  calc.crossGradientJoint = true;
  calc.jointTerms.ChoosePartner(PartnerKind::IP);
  // Each datum after the first has one defect. A missing appObsAlt or resObsAlt zeroes the partner
  // row alone, while an inactive datum zeroes both. The partner row takes 0.3 of the datum's
  // weight, so datum 0 gives 2 in row 0 and 0.6 in row 5.
  calc.data.Append(Record({{.weight = 2.0},
                           {.geomFactor = UnsetReceiverSlot},
                           {.appObsAlt = NoValue},
                           {.active = false},
                           {.resObsAlt = NoValue}}));
  calc.SetupIPJoint();
  calc.jointTerms.Join({calc.PolarizabilityTerm(), 5, 0, nullptr});
  calc.dataRowCount = 10;
  ASSERT_TRUE(calc.BuildDataWeights());
  // Five partner rows as many as the main rows: the balance is 1.
  EXPECT_TRUE(SameValues(calc.baseWeights, arofdoubleM{2, 1, 1, 0, 1, 0.6, 0.3, 0, 0, 0}));
  // Row 6 is 5 main rows plus datum 1, the one without a geometric factor.
  EXPECT_EQ(Factors(calc)[6], 0.01f);  // the factor rule holds for the partner rows too

  // Seismic: a pick at the shot or without a time keeps its row at weight 0.
  calc.jointTerms.ChoosePartner(PartnerKind::Seismic);
  // The IP rows were placed at row 5 too, so their place has to go before the seismic rows take
  // it.
  calc.jointTerms.ClearLayout();
  SeismicShot shot;
  shot.receiverX = arofdoubleM(20, 1.0);
  calc.jointRows.SRTSources = DynArray<SeismicShot>{shot};
  calc.SetupRefractionJoint();
  // One flag per pick of the 20 receivers; the false at index 1 is the pick whose row 5 + 1 = 6 is
  // expected at weight 0.
  calc.jointRows.seismicPickUsable =
      arofboolM{true, false, true, true, true, true, true, true, true, true,
                true, true,  true, true, true, true, true, true, true, true};
  calc.jointTerms.Join({calc.SeismicTerm(), 5, 0, nullptr});
  calc.dataRowCount = 25;
  ASSERT_TRUE(calc.BuildDataWeights());
  // The balance is sqrt(5 / 20) = 0.5, which together with the seismic weight 2 gives 1.
  EXPECT_DOUBLE_EQ(calc.baseWeights[5], 2.0 * std::sqrt(5.0 / 20.0));
  EXPECT_EQ(calc.baseWeights[6], 0.0);

  // Flags of another trace than the shots' picks are refused.
  calc.jointRows.seismicPickUsable.SetLength(19);
  // The term is asked directly, since a count of 19 flags against 20 picks is refused by the term
  // itself.
  std::vector<JointRow> rows;
  EXPECT_FALSE(calc.SeismicTerm()->RowWeights(rows));
  ASSERT_EQ(f.messages.Messages().size(), 1u);
  EXPECT_NE(f.messages.Messages()[0].find("seismic picks traced (19)"), std::string::npos);
}

// A TDEM term on a store of its own, with the weights of the run's settings.
struct TDEMRows {
  InversionCalc f;
  tem::TEMData data;
  tem::TEMTables tables;
  tem::TEMModelSettings model;
  // The settings are applied before SetupTDEMJoint, and the term is put in place before it as
  // well; the rows are then expected at weight 5.
  TDEMRows() {
    CalcSettings s;
    s.TDEMDataWeight = 5.0;
    s.Invertvisible1 = true;
    f.Apply(s);
    f.calc.jointTerms.Put(std::make_unique<TEMTerm>(f.calc.jointRows, data, tables, model));
    f.calc.SetupTDEMJoint();
  }
  bool Rows(std::vector<JointRow>& rows) const { return f.calc.TDEMTerm()->RowWeights(rows); }
};

// The TDEM stations number the second lists before the first ones; every row sits at
// its datum index, the place its Jacobian row and residual take too.
TEST(DataWeights, TDEMRowsAtTheirDatumIndex) {
  for (bool tem3 : {false, true}) {
    TDEMRows t;
    JointDataRows& rows = t.f.calc.jointRows;
    TEMStationRows a, b;
    // An entry is the datum index of that station and time, and -1 means no datum there. The
    // second lists hold 0, 1 and 2 and the first lists 3, 4 and 5, so together they number the
    // rows without gaps.
    a.secondList = ararofintM{arofintM{0, 1}};
    b.secondList = ararofintM{arofintM{-1, 2}};
    a.firstList = ararofintM{tem3 ? arofintM{-1, -1, -1} : arofintM{3, -1, 4}};
    b.firstList = ararofintM{arofintM{tem3 ? -1 : 5}};
    rows.temStations = DynArray<TEMStationRows>{a, b};
    rows.TEM3Data = tem3;
    rows.temWindowVisible = true;
    rows.temHiddenCurves = arofboolM{false, true};  // the curve of time 1 is hidden
    std::vector<JointRow> listed;
    ASSERT_TRUE(t.Rows(listed));
    arofdoubleM weights;
    arofintM kinds;
    for (const JointRow& row : listed) {
      weights.Append(row.weight);
      kinds.Append(row.kind);
      EXPECT_EQ(row.damping, 1.0f);
    }
    if (tem3) {
      // Only the second lists, with the hidden curve's rows at weight 0.
      EXPECT_TRUE(SameValues(weights, arofdoubleM{5, 0, 0}));
      // With TEM3Data the second lists' rows have kind 2; without it they have kind 3, and kind 2
      // belongs to the first lists. Row 0 is time 0 and stays visible, while rows 1 and 2 are both
      // time 1, the hidden curve.
      EXPECT_TRUE(SameValues(kinds, arofintM{2, 2, 2}));
    } else {
      // Nothing hidden without TEM3Data; the second lists' rows come first, as numbered.
      EXPECT_TRUE(SameValues(weights, arofdoubleM(6, 5.0)));
      EXPECT_TRUE(SameValues(kinds, arofintM{3, 3, 3, 2, 2, 2}));
    }
  }
}

TEST(DataWeights, TDEMNumberingWithGapsIsRefused) {
  // The three lists hold a repeated index, an index beyond the last row, and a negative one.
  // Unlike -1, the -2 still counts as a datum: the message speaks of 0 to 1, that is of two data.
  for (const arofintM& second : {arofintM{0, 0}, arofintM{0, 2}, arofintM{-2, 1}}) {
    TDEMRows t;
    TEMStationRows a;
    a.secondList = ararofintM{second};
    t.f.calc.jointRows.temStations = DynArray<TEMStationRows>{a};
    std::vector<JointRow> rows;
    EXPECT_FALSE(t.Rows(rows));
    ASSERT_EQ(t.f.messages.Messages().size(), 1u);
    EXPECT_EQ(t.f.messages.Messages()[0],
              "The TDEM data are not numbered 0 to 1 without gaps: the inversion was stopped.");
    EXPECT_TRUE(rows.empty());
  }
}

// One station of two frequencies with weights of its own per mode and frequency, set up
// as a run sets it up (MT weight 2, apparent resistivities 0.5 on top): each row takes
// the station's weight of its mode at its frequency, the effective impedance the mean of
// both modes', a tipper row the tipper's weight where one is given.
TEST(DataWeights, MTRowsInSixBlocks) {
  // A weight is the station's own times 2, and for apparent resistivity times 0.5 more. Mode 0
  // thus gives 0.5 * 2 * 0.5 = 0.5 for resistivity and 0.2 * 2 = 0.4 for phase. With effective
  // impedance the modes are averaged first: (0.2 + 0.6) / 2 * 2 = 0.8. That leaves four blocks of
  // two frequencies, 8 rows instead of 12.
  struct Case {
    const char* what;
    bool effective;
    std::vector<double> weights;
    std::vector<std::int32_t> kinds;
  };
  const Case cases[] = {
      {"both modes",
       false,
       {0.5, 1.0, 0.25, 0.75, 0.4, 0.8, 1.2, 1.6, 2.0, 0.5, 2.0, 0.5},
       {4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6}},
      {"effective impedance",
       true,
       {0.375, 0.875, 0.8, 1.2, 2.0, 0.5, 2.0, 0.5},
       {4, 4, 5, 5, 6, 6, 6, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Collected anew for each case, so that the count of one message below holds. The handler
    // refers to this object and is therefore declared after it.
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scope(messages);
    fixtures::MTJointSetup f;
    f.first.omegas = arofdoubleM{2 * std::numbers::pi, 20 * std::numbers::pi};
    f.first.stations = tstations(1);
    tstation& st = f.first.stations[0];
    st.x = 75.0;
    for (int m = 0; m < 2; ++m) {
      st.rhoObserved[m] = arofdoubleM(2, 80.0);
      st.phaseObserved[m] = arofdoubleM(2, 45.0);
    }
    st.rhoWeights[0] = arofdoubleM{0.5, 1.0};
    st.rhoWeights[1] = arofdoubleM{0.25, 0.75};
    st.phaseWeights[0] = arofdoubleM{0.2, 0.4};
    st.phaseWeights[1] = arofdoubleM{0.6, 0.8};
    st.tipperObserved = arofcomplexM(2, complex{0.1, -0.05});
    // The first frequency has no tipper weight and counts as 1, giving 1 * 2 = 2; the second gives
    // 0.25 * 2 = 0.5. Both values appear twice, once for each part of the complex tipper.
    st.tipperWeights = arofdoubleM{NoValue, 0.25};
    CalcSettings s;
    s.Mmode1 = s.Emode1 = s.ipper1 = true;
    s.MTEffInversion = c.effective;
    s.MTWeight = 2.0;
    s.MTResistivityWeight = 0.5;
    f.Setup(s);
    ASSERT_EQ(f.calc.MagnetotelluricTerm()->RowCount(), static_cast<int>(c.weights.size()));
    std::vector<JointRow> rows;
    ASSERT_TRUE(f.Rows(rows));
    std::vector<double> weights;
    std::vector<std::int32_t> kinds;
    for (const JointRow& row : rows) {
      weights.push_back(row.weight);
      kinds.push_back(row.kind);
    }
    EXPECT_EQ(kinds, c.kinds);
    ASSERT_EQ(weights.size(), c.weights.size());
    for (std::size_t k = 0; k < weights.size(); ++k)
      EXPECT_DOUBLE_EQ(weights[k], c.weights[k]) << "row " << k;

    // A repeated index is refused.
    arofintM& imaginary = f.calc.jointRows.mtStations[0].tipperImagIndex;
    // The list keeps its length, so the total still fits; the fault is that one row is named twice
    // and another not at all.
    imaginary[1] = imaginary[0];
    EXPECT_FALSE(f.Rows(rows));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0], "The MT data are not numbered 0 to " +
                                          std::to_string(c.weights.size() - 1) +
                                          " without gaps: the inversion was stopped.");
  }
}

}  // namespace
}  // namespace qv
