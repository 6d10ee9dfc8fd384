/*
 * Exercises the layered inversion end to end on synthetic profiles: its Jacobian against finite
 * differences, the recovery of a known model, the number and order of engine runs, and how state
 * is left after a stop or a refusal. A LayeredProfile ties together form, section, data, inversion
 * and a toy engine that counts runs and records status texts. Where a start model is built,
 * ObserveLayers must come first, because the data have to stem from the true layers before the
 * start model replaces them. Several tests reset the engine counters just before the call they
 * measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "layered/layer_geometry.h"
#include "layered/tests/layered_inversion_fixture.h"
#include "platform/messages.h"

namespace qv {
namespace {

using testing_support::LayeredProfile;

// Captures platform messages for the lifetime of the object. The destructor body puts the earlier
// handler back before the log member is destroyed, so the platform does not keep a pointer to a
// dead log.
class Messages {
 public:
  Messages() { previous_ = platform::InstallMessageHandler(&log); }
  ~Messages() { platform::InstallMessageHandler(previous_); }
  platform::ScriptedMessages log;

 private:
  platform::MessageHandler* previous_;
};

// The arguments stand in the order resistivity, IP, refraction: Methods(true, false, true) leaves
// out IP.
LayeredMethods Methods(bool rho, bool ip, bool srt) {
  LayeredMethods f;
  f.Resistivity = rho;
  f.IP = ip;
  f.Refraction = srt;
  return f;
}

// Keeps the order of LayerData, so entry d belongs to the same datum as jacobian[p][d].
std::vector<double> CalculatedT(const LayeredInversion& inv) {
  std::vector<double> v;
  for (const LayerDatum& d : inv.LayerData) v.push_back(d.CalculatedT);
  return v;
}

// Every free column of the Jacobian against central differences of the forward runs in
// the parameter's own transformed unit; fixed parameters have zero columns.
TEST(LayeredSensitivities, ColumnsMatchCentralDifferencesOfTheForwardRuns) {
  struct Case {
    bool depthMode, limBased;
  } cases[] = {{false, false}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    const bool depthMode = c.depthMode;
    SCOPED_TRACE(std::string(depthMode ? "depth mode" : "thickness mode") +
                 (c.limBased ? ", bounded transform" : ""));
    LayeredProfile m;
    m.SetLayers({100, 10, 300}, {2, 8, 4}, {0.5, 1.5, 3}, {5, 15});
    m.ObserveLayers();
    m.form.ThicknessMode = !depthMode;
    m.form.BuildLayers();
    for (layer& l : m.form.Layers) l.ParLimits[2] = {0.1, 5.0};
    // A low resistivity contrast: the chain rule is linear in the cell values, and a
    // boundary step moves a whole mesh row.
    m.SetLayers({80, 72, 90}, {1, 5, 2}, {0.6, 1.2, 2.5}, {4.37, 13.63});
    // The other nodes of this boundary stay at 4.37, so the slope beside node 3 makes the boundary
    // cut mesh cells at an angle.
    m.form.Layers[1].Boundary[3].im = 5.21;  // a bend
    m.form.Layers[1].ValueFixed[0][0] = true;
    m.form.Layers[2].ValueFixed[2][1] = true;
    m.form.Layers[2].BoundaryFixed[4] = true;  // fixed in depth mode only
    m.section.Layers = CopyLayers(m.form.Layers);
    LayeredInversion& inv = m.inversion;
    inv.Options.InvertBoundaries = true;
    inv.Options.LimBasedInv = c.limBased;
    // A named variable is needed because StartInversion may change the flags, and the
    // sensitivities must see the changed ones.
    LayeredMethods flags = Methods(true, true, true);
    ASSERT_TRUE(inv.StartInversion(flags));
    // The calculated data must belong to the current parameters before the sensitivities are
    // taken; otherwise the Jacobian and the differences below would describe different models.
    inv.ParamsToLayers();
    inv.UpdateCalculatedData();
    inv.IterCount = 1;
    ASSERT_TRUE(inv.CalcLayeredSensitivities(flags));
    // Taken by value, so the many forward runs below cannot alter the matrix under test.
    const std::vector<std::vector<float>> jacobian = inv.Jacobian;

    int fixedSeen = 0;
    for (int p = 0; p < inv.ParamCount; ++p) {
      // A copy as well, since LayerParams is reassigned as a whole inside the differencing.
      const par q = inv.LayerParams[p];
      SCOPED_TRACE("parameter " + std::to_string(p) + " kind " + std::to_string(q.Kind));
      if (!q.Free) {
        ++fixedSeen;
        // Compared exactly: a fixed parameter must add nothing at all, not merely little.
        for (const float v : jacobian[p]) ASSERT_EQ(v, 0.0f);
        continue;
      }
      // The parameters and layers to return to after each shifted run, so that both sides are
      // measured from the same point.
      const std::vector<par> kept = inv.LayerParams;
      const alayers keptLayers = CopyLayerArray(m.form.Layers);
      // d CalculatedT / d Value by central differences, for boundaries of a physical step.
      const double v0 = inv.PhysicalValue(kept[p], kept[p].Value);
      // Runs the forward model at plus and minus h and returns one derivative per datum. With
      // physical set, h is a step in the boundary's own value, which is transformed before it is
      // stored; otherwise h is added to the transformed value directly.
      const auto difference = [&](double h, bool physical) {
        std::vector<double> side[2];
        for (int k = 0; k < 2; ++k) {
          const double sign = k == 0 ? 1.0 : -1.0;
          inv.LayerParams[p].Value =
              physical ? inv.TransformedValue(kept[p], v0 + sign * h) : kept[p].Value + sign * h;
          inv.ParamsToLayers();
          inv.UpdateCalculatedData();
          side[k] = CalculatedT(inv);
          // Only the model goes back here. The calculated data stay those of the shifted run,
          // which does no harm because each side recalculates them before reading.
          inv.LayerParams = kept;
          m.form.Layers = CopyLayerArray(keptLayers);
        }
        std::vector<double> d(side[0].size());
        // Turns a derivative by the physical value into one by the transformed value. For the
        // logarithm dv / d(ln v) = v, so at v0 = 5 a slope of 0.2 per unit becomes 1.0; the
        // bounded transform supplies its own factor.
        const double scale = !physical    ? 1.0
                             : c.limBased ? BoundedDerivative(kept[p].Transform, v0)
                                          : v0;
        for (std::size_t i = 0; i < d.size(); ++i)
          d[i] = (side[0][i] - side[1][i]) / (2 * h) * scale;
        return d;
      };
      std::vector<double> fd = difference(1e-3, false);
      if (q.Kind == 2) {
        // The cell grid follows a boundary by whole mesh rows: resistivity and IP rows are
        // differenced over the row step the chain rule takes, refraction rows locally.
        const double v = m.form.GetBoundaryValue(q.Layer, q.Node);
        // The boundary value is a thickness or a depth depending on the mode, and BoundaryStep
        // answers in the same unit, so their distance serves as the step h.
        const std::vector<double> coarse =
            difference(std::fabs(m.form.BoundaryStep(q.Layer, q.Node) - v), true);
        // Entries before SRTDataStart are replaced by the coarse differences; the refraction
        // entries behind it keep those of the small step.
        std::copy(coarse.begin(), coarse.begin() + inv.SRTDataStart, fd.begin());
      }
      // The error is measured against the largest entry of the column, so data that hardly react
      // need no relative accuracy of their own. With a largest entry of 2, each datum may be off
      // by 0.1.
      double largest = 0.0, worst = 0.0;
      for (std::size_t d = 0; d < fd.size(); ++d) {
        largest = std::max(largest, std::fabs(fd[d]));
        worst = std::max(worst, std::fabs(fd[d] - jacobian[p][d]));
      }
      // Without this, a free parameter that moves no datum would pass with a zero column, as 0 <=
      // 0.05 * 0.
      ASSERT_GT(largest, 0.0);
      EXPECT_LE(worst, 0.05 * largest);
    }
    // Two values are locked in both modes and the boundary node counts in depth mode only. The
    // total shows that the zero-column branch was really taken.
    EXPECT_EQ(fixedSeen, depthMode ? 3 : 2);
  }
}

// Noise-free resistivity and refraction data of three layers, inverted from the built
// start model for values, boundaries and velocities.
TEST(LayeredInversion, RecoversThreeLayersFromTheBuiltStart) {
  for (const bool depthMode : {false, true}) {
    SCOPED_TRACE(depthMode ? "depth mode" : "thickness mode");
    LayeredProfile m;
    m.SetLayers({100, 10, 300}, {0, 0, 0}, {0.5, 1.5, 3}, {5, 15});
    m.ObserveLayers();
    m.form.ThicknessMode = !depthMode;
    m.form.BuildLayers();
    // The range has to contain the true velocities 0.5, 1.5 and 3, or the inversion could not
    // reach them.
    for (layer& l : m.form.Layers) l.ParLimits[2] = {0.1, 5.0};
    m.section.Layers = CopyLayers(m.form.Layers);
    LayeredInversion& inv = m.inversion;
    inv.Options.InvertBoundaries = true;
    inv.Options.IterNumb = 8;
    ASSERT_TRUE(inv.InvertLayered(Methods(true, false, true)));
    EXPECT_LT(inv.DataRMS(), inv.StartRMS / 4);
    const alayers& result = m.section.Layers;
    const double bottom = m.section.ZWithTopography(m.section.ZNodes[m.section.ZNodes.High()], 0);
    // Boundary nodes hold depths in thickness mode too, so the same limits apply to both runs: 4
    // to 6 for the first boundary and 12 to 18 for the second. The strict comparisons also demand
    // that the boundaries keep their order inside the mesh.
    for (int j = 0; j < result[1].Boundary.Length(); ++j) {
      const double z1 = result[1].Boundary[j].im, z2 = result[2].Boundary[j].im;
      EXPECT_NEAR(z1, 5.0, 1.0) << "node " << j;
      EXPECT_NEAR(z2, 15.0, 3.0) << "node " << j;
      EXPECT_LT(0.0, z1);
      EXPECT_LT(z1, z2);
      EXPECT_LT(z2, bottom);
    }
    // A finished run must hand the host back idle, with the gauge at zero.
    EXPECT_EQ(m.engine.gauge, 0);
    EXPECT_FALSE(m.engine.busy);
  }
}

// Starts the inversion once by hand to inspect its parameters and data, then runs it whole to
// count the work of a single iteration.
TEST(LayeredInversion, OnlyIPWithBoundariesJoinsResistivityAndMakesOneUpdate) {
  LayeredProfile m;
  m.SetLayers({100, 10, 300}, {2, 8, 4}, {0.5, 1.5, 3}, {5, 15});
  m.ObserveLayers();
  m.form.Layers = CopyLayers(m.section.Layers);
  LayeredInversion& inv = m.inversion;
  inv.Options.InvertBoundaries = true;
  inv.Options.IterNumb = 1;
  LayeredMethods flags = Methods(false, true, false);
  ASSERT_TRUE(inv.StartInversion(flags));
  EXPECT_TRUE(flags.Resistivity);
  const auto count = [&](int kind) {
    return std::count_if(inv.LayerParams.begin(), inv.LayerParams.end(),
                         [&](const par& p) { return p.Kind == kind; });
  };
  // The totals equal those of a built start model: 5 + 3 + 3 value nodes for each kind, and two
  // movable boundaries of ten nodes. The surface itself is no parameter.
  EXPECT_EQ(count(0), 11);
  EXPECT_EQ(count(1), 11);
  EXPECT_EQ(count(2), 20);
  // Resistivity data come first and IP data last, although only IP was asked for.
  EXPECT_EQ(inv.LayerData.front().DataKind, 0);
  EXPECT_EQ(inv.LayerData.back().DataKind, 1);

  // Drops what the preparation recorded. The cell run counter is not reset, so the check of it
  // below covers the preparation too.
  m.engine.forwardRuns = 0;
  m.engine.statusTexts.clear();
  ASSERT_TRUE(inv.InvertLayered(Methods(false, true, false)));
  EXPECT_EQ(std::count(m.engine.statusTexts.begin(), m.engine.statusTexts.end(),
                       "Smoothing factor optimize Iter 1 100%"),
            1);
  // Matches by prefix, so every progress text of the search counts, one for each of the eight
  // trials, whatever its percentage.
  EXPECT_EQ(std::count_if(m.engine.statusTexts.begin(), m.engine.statusTexts.end(),
                          [](const std::string& t) {
                            return t.rfind("Smoothing factor optimize Iter 1 ", 0) == 0;
                          }),
            8);
  const auto at = [&](const std::string& text) {
    return std::find(m.engine.statusTexts.begin(), m.engine.statusTexts.end(), text) -
           m.engine.statusTexts.begin();
  };
  const auto dots = {"Sensitivity calculation Iter 1", "Sensitivity calculation. Iter 1",
                     "Sensitivity calculation.. Iter 1", "Sensitivity calculation... Iter 1",
                     "Sensitivity calculation.... Iter 1"};
  // Starts below the first index, so a text at position 0 passes; after that each text must stand
  // behind the one before it.
  long previous = -1;
  for (const char* text : dots) {
    EXPECT_GT(at(text), previous) << text;
    previous = at(text);
  }
  // Two runs (resistivity and IP) at the start, for each of 8 trials and the final solve.
  EXPECT_EQ(m.engine.forwardRuns, 2 * (1 + 8 + 1));
  // One cell sensitivity run for each kind in the single iteration; the trials of the smoothing
  // factor reuse them.
  EXPECT_EQ(m.engine.cellRuns, 2);
  EXPECT_EQ(m.form.Context.ParamMode, 0);
}

// Records a copy of the section's layers whenever the model is shown, and raises the stop flag
// once a chosen cell run has finished. The run's own result is passed on unchanged, so the
// inversion learns of the stop from the flag and not from a failed call.
struct SnapshotEngine : testing_support::ToyEngine {
  std::vector<alayers> shown;
  int stopAtCellRun = 0;
  void ShowLayeredModel(bool) override { shown.push_back(CopyLayers(form->Section->Layers)); }
  bool CalcCellSensitivities(int kind, const ararofdoubleM& grid, const ararofdoubleM& res,
                             bool first, CellSensitivitySet& out) override {
    const bool ok = ToyEngine::CalcCellSensitivities(kind, grid, res, first, out);
    if (cellRuns == stopAtCellRun) stop = true;
    return ok;
  }
};

// Compares boundary depths and the first three value kinds bit for bit, since an untouched model
// has no rounding to allow for. A NaN counts as a difference. Node x, limits and locks are not
// compared.
bool SameModel(const alayers& a, const alayers& b) {
  for (int i = 0; i < a.Length(); ++i) {
    for (int j = 0; j < a[i].Boundary.Length(); ++j)
      if (a[i].Boundary[j].im != b[i].Boundary[j].im) return false;
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < a[i].Values[k].Length(); ++j)
        if (a[i].Values[k][j] != b[i].Values[k][j]) return false;
  }
  return a.Length() == b.Length();
}

TEST(LayeredInversion, StopInTheSensitivitiesKeepsThePreviousModelAndClearsTheFlags) {
  LayeredProfile m;
  m.SetLayers({100, 10, 300}, {2, 8, 4}, {0.5, 1.5, 3}, {5, 15});
  m.ObserveLayers();
  // Takes the place of the fixture's engine and so needs its footprint and rows, which are copied
  // after the data have been made.
  SnapshotEngine engine;
  engine.form = &m.form;
  engine.data = &m.data;
  engine.footprint = m.engine.footprint;
  engine.rows = m.engine.rows;
  engine.stopAtCellRun = 3;  // in the second iteration, resistivity and IP each one run
  m.inversion.Host = &engine;
  m.inversion.Options.InvertBoundaries = true;
  // More iterations than are reached: runs 1 and 2 belong to the first, and run 3 raises the stop
  // in the second.
  m.inversion.Options.IterNumb = 4;
  EXPECT_FALSE(m.inversion.InvertLayered(Methods(true, true, false)));
  ASSERT_EQ(engine.shown.size(), 2u);  // after the first iteration and at the end
  // The snapshot after the first iteration equals the final model, so the interrupted second one
  // left no trace.
  EXPECT_TRUE(SameModel(engine.shown[0], m.section.Layers));
  EXPECT_EQ(engine.gauge, 0);
  EXPECT_FALSE(engine.busy);
  // The engine raised this flag itself; the inversion has to lower it, or the next run would stop
  // at once.
  EXPECT_FALSE(engine.stop);
  EXPECT_EQ(m.form.Context.ParamMode, 0);
  ASSERT_FALSE(engine.statusTexts.empty());
  EXPECT_EQ(engine.statusTexts.back(), "");
}

TEST(LayeredInversion, HostileSetUpsAreRefusedWithTheModelUnchanged) {
  // Each case damages a sound profile in one way; the limits case also needs the bounded
  // transform, which cannot be set up over an empty range.
  struct Case {
    const char* name;
    void (*damage)(LayeredProfile&);
    LayeredMethods flags;
    bool limBased;
  } cases[] = {
      {"depth limit 0", [](LayeredProfile& m) { m.section.Layers[1].BoundaryMin = 0.0; },
       Methods(true, false, false), false},
      {"equal limits",
       [](LayeredProfile& m) {
         m.section.Layers[2].ParLimits[0] = {50.0, 50.0};
       },
       Methods(true, false, false), true},
      {"all fixed",
       [](LayeredProfile& m) {
         for (layer& l : m.section.Layers)
           for (int j = 0; j < l.ValueFixed[0].Length(); ++j) l.ValueFixed[0][j] = true;
       },
       Methods(true, false, false), false},
      {"flag without data", [](LayeredProfile& m) { m.survey = adatasurv(); },
       Methods(false, false, true), false},
      {"data all outside the inversion",
       [](LayeredProfile& m) { m.engine.membership = arofboolM(63, false); },
       Methods(true, false, false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so each case begins with an empty log and has to give its own
    // message.
    Messages messages;
    LayeredProfile m;
    m.ObserveLayers();
    c.damage(m);
    // Copied after the damage, because the refusal must preserve the model exactly as it was
    // handed over.
    const alayers before = CopyLayers(m.section.Layers);
    // Boundaries take part only where their limit is the fault. In the case with all values fixed
    // they must stay out, or free parameters would remain.
    m.inversion.Options.InvertBoundaries = std::string(c.name) == "depth limit 0";
    m.inversion.Options.LimBasedInv = c.limBased;
    m.engine.forwardRuns = 0;
    EXPECT_FALSE(m.inversion.InvertLayered(c.flags));
    EXPECT_FALSE(messages.log.Messages().empty());
    EXPECT_TRUE(SameModel(before, m.section.Layers));
    // Set-ups are refused before any calculation; data that weigh nothing stop the first
    // iteration before its update.
    if (m.engine.membership.IsEmpty()) {
      EXPECT_EQ(m.engine.forwardRuns, 0);
    }
    EXPECT_FALSE(m.engine.busy);
    // The gauge stays at -1 where no calculation began; the case with excluded data did begin and
    // must return it to 0.
    EXPECT_EQ(m.engine.gauge, m.engine.membership.IsEmpty() ? -1 : 0);
  }
}

// A forward run borrows the active parameter and the cell grids for the layer values; with either
// parameter active, both must come back as they were.
TEST(LayeredForward, ActiveParameterAndCellGridsEndAsTheyWere) {
  for (const int mode : {0, 1}) {
    LayeredProfile m;
    if (mode == 1) m.engine.SwitchParameter(1);
    // One odd cell makes the grid differ from anything the layers would produce, so a grid that
    // was not restored shows up.
    m.section.ValueLayers[0][3][4] = 77.0;
    const ararofdoubleM values = CopyDoubleMatrix(m.section.ValueLayers[0]);
    const ararofdoubleM other = CopyDoubleMatrix(m.section.OtherValues);
    m.SetLayers({100, 10, 300}, {2, 8, 4}, {0.5, 1.5, 3}, {5, 15});
    ASSERT_TRUE(m.inversion.CalcLayeredForward(Methods(true, true, true), true));
    EXPECT_EQ(m.form.Context.ParamMode, mode);
    EXPECT_FALSE(GridsDiffer(values, m.section.ValueLayers[0]));
    EXPECT_FALSE(GridsDiffer(other, m.section.OtherValues));
    // One run each for resistivity and IP; the refraction calculation is not part of this counter.
    EXPECT_EQ(m.engine.forwardRuns, 2);
    // Both responses are those of the layers.
    const ararofdoubleM rho = m.form.LayersToGrid(0), eta = m.form.LayersToGrid(1);
    // The two kinds are 0 and 1, so 1 - mode is the inactive one. Both are checked, as they are
    // read from the source in a different way depending on the mode.
    const int active = mode, otherKind = 1 - mode;
    const source& s = m.data[2];
    EXPECT_NEAR(ReceiverCalculated(s, 3, active, mode),
                m.engine.Response(active == 0 ? rho : eta, active, 17), 1e-9);
    EXPECT_NEAR(ReceiverCalculated(s, 3, otherKind, mode),
                m.engine.Response(otherKind == 0 ? rho : eta, otherKind, 17), 1e-9);
    for (const aasource& shot : m.survey)
      for (int r = 0; r < shot.Calculated.Length(); ++r)
        EXPECT_GT(shot.Calculated[r], 0.0) << shot.X << " " << shot.RecX[r];
  }
}

}  // namespace
}  // namespace qv
