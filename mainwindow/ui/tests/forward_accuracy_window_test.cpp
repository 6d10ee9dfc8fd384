#include "platform/tests/test_paths.h"
#include <QAction>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "engines64/tests/engine_process.h"
#include "mainwindow/engine_result.h"
#include "mainwindow/engine_task.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kElectrodes = 48;
constexpr double kSpacing = 2.0;
constexpr int kLevels = 8;

enum Array { Wenner, Schlumberger, DipoleDipole, PoleDipole, ArrayCount };
const char* const kArrayNames[] = {"Wenner", "Schlumberger", "dipole-dipole", "pole-dipole"};

struct Reading {
  Array array;
  int n;
  double a, b, m, nx;  // NoValue: no B (pole)
};

std::vector<Reading> Readings() {
  std::vector<Reading> out;
  const double last = (kElectrodes - 1) * kSpacing;
  for (int n = 1; n <= kLevels; ++n) {
    const double a = n * kSpacing;
    for (double x = 0; x + 3 * a <= last + 1e-9; x += kSpacing)
      out.push_back({Wenner, n, x, x + 3 * a, x + a, x + 2 * a});
    for (double x = 0; x + 2 * a + kSpacing <= last + 1e-9; x += kSpacing)
      out.push_back({Schlumberger, n, x, x + 2 * a + kSpacing, x + a, x + a + kSpacing});
    for (double x = 0; x + (n + 2) * kSpacing <= last + 1e-9; x += kSpacing)
      out.push_back(
          {DipoleDipole, n, x + kSpacing, x, x + (n + 1) * kSpacing, x + (n + 2) * kSpacing});
    for (double x = 0; x + (n + 1) * kSpacing <= last + 1e-9; x += kSpacing)
      out.push_back({PoleDipole, n, x, NoValue, x + n * kSpacing, x + (n + 1) * kSpacing});
  }
  return out;
}

// Potential of a unit current at the surface of rho1 (thickness h) over rho2, at r.
double TwoLayerPotential(double rho1, double rho2, double h, double r) {
  const double k = (rho2 - rho1) / (rho2 + rho1);
  double sum = 1.0 / r, kn = 1.0;
  if (h > 0)
    for (int i = 1; i <= 4000 && std::abs(kn) > 1e-14; ++i) {
      kn *= k;
      sum += 2.0 * kn / std::hypot(r, 2.0 * i * h);
    }
  return rho1 / (2 * kPi) * sum;
}

double Apparent(const Reading& q, double rho1, double rho2, double h) {
  auto v = [&](double from, double at) {
    return from == NoValue || at == NoValue ? 0.0
                                            : TwoLayerPotential(rho1, rho2, h, std::abs(at - from));
  };
  auto g = [&](double from, double at) {
    return from == NoValue || at == NoValue ? 0.0 : 1.0 / std::abs(at - from);
  };
  const double dv = v(q.a, q.m) - v(q.a, q.nx) - v(q.b, q.m) + v(q.b, q.nx);
  const double k = 2 * kPi / (g(q.a, q.m) - g(q.a, q.nx) - g(q.b, q.m) + g(q.b, q.nx));
  return k * dv;
}

std::string Field(double x) {
  if (x == NoValue) return "*";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

std::string WriteSurvey(const std::string& name, double rho1, double rho2, double h) {
  const std::string path = std::string(QV_BINARY_DIR) + "/" + name + ".qvd";
  std::ofstream out(path, std::ios::trunc);
  out << "Example:accuracy\nC1 C2 P1 P2 ro_a\n";
  for (const Reading& q : Readings())
    out << Field(q.a) << ' ' << Field(q.b) << ' ' << Field(q.m) << ' ' << Field(q.nx) << ' '
        << Field(Apparent(q, rho1, rho2, h)) << '\n';
  return path;
}

class ForwardAccuracy : public testing::MainFormTest {
 protected:
  void TearDown() override {
    TMainForm::WriteEngineTask = writeTask_;
    MainFormTest::TearDown();
  }
  void Open(const std::string& path) {
    Create({}, {path});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  }

  // The engine's forward of the window's model: the task the window writes, the engine
  // stopped before its first iteration (so that "resp.bin" holds the start model's data).
  std::vector<double> EngineApparent() {
    std::string bytes;
    TMainForm::WriteEngineTask = [&bytes](TMainForm& f, const std::string&) {
      std::string error;
      const auto image = EncodeEngineTask(f, *f.ForwardInvers, &error);
      if (!image) return false;
      bytes = *image;
      return true;
    };
    EXPECT_TRUE(form->Save64pr(std::string(QV_BINARY_DIR) + "/unused_calc64.bin"));
    testing::TempFolder folder;
    std::ofstream(folder.Path() + "calc64.bin", std::ios::binary) << bytes;
    std::ofstream(folder.Path() + "stop.tmp") << "stop\n";
    const testing::ProcessRun run =
        testing::RunProgram(QV_ENGINE64, {folder.Path()}, folder.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream in(folder.Path() + "resp.bin", std::ios::binary);
    const std::string resp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto result = ParseEngineResult(resp, form->data.Sources, {}, &error);
    std::vector<double> out;
    if (!result) {
      ADD_FAILURE() << error;
      return out;
    }
    for (const auto& r : result->records)
      for (double v : r.appCalc) out.push_back(v);
    return out;
  }

  std::vector<double> WindowApparent() {
    std::vector<double> out;
    for (const source& s : form->data.Sources)
      for (int j = 0; j < ReceiverCount(s); ++j) out.push_back(s.appCalc[j]);
    return out;
  }
  std::vector<double> Observed() {
    std::vector<double> out;
    for (const source& s : form->data.Sources)
      for (int j = 0; j < ReceiverCount(s); ++j) out.push_back(s.appObs[j]);
    return out;
  }
  // Arrays and levels of every datum, from its electrode positions (the Wenner and the
  // Schlumberger reading of the first level share their electrodes).
  std::vector<std::vector<std::pair<int, int>>> Kinds() {
    std::map<std::vector<double>, std::vector<std::pair<int, int>>> byPosition;
    for (const Reading& q : Readings()) byPosition[{q.a, q.b, q.m, q.nx}].push_back({q.array, q.n});
    std::vector<std::vector<std::pair<int, int>>> out;
    const elecarray& e = form->data.Electrodes;
    auto x = [&](int i) { return i == NoElectrode ? NoValue : e[i].x; };
    for (const source& s : form->data.Sources)
      for (int j = 0; j < ReceiverCount(s); ++j) {
        std::vector<double> key{x(s.aIndex), x(s.bIndex), x(s.mIndex[j]), x(s.nIndex[j])};
        auto it = byPosition.find(key);
        if (it == byPosition.end()) {
          std::swap(key[0], key[1]);
          it = byPosition.find(key);
        }
        out.push_back(it == byPosition.end() ? std::vector<std::pair<int, int>>{} : it->second);
      }
    return out;
  }

  // Prints the worst departure (%) from the closed form per array and level; returns the
  // worst of all.
  double Table(const char* title, const std::vector<double>& calc) {
    const std::vector<double> obs = Observed();
    const auto kinds = Kinds();
    EXPECT_EQ(calc.size(), obs.size()) << title;
    double worst[ArrayCount][kLevels + 1] = {};
    std::vector<double> all;
    for (std::size_t i = 0; i < calc.size() && i < obs.size(); ++i) {
      const double e = 100.0 * std::abs(calc[i] / obs[i] - 1.0);
      all.push_back(e);
      EXPECT_FALSE(kinds[i].empty()) << title << ": reading " << i << " is of no array";
      for (const auto& [array, n] : kinds[i]) worst[array][n] = std::max(worst[array][n], e);
    }
    std::sort(all.begin(), all.end());
    std::printf("%s: median %.2f %%, p90 %.2f %%, worst %.2f %%\n", title,
                all.empty() ? 0.0 : all[all.size() / 2],
                all.empty() ? 0.0 : all[all.size() * 9 / 10], all.empty() ? 0.0 : all.back());
    for (int a = 0; a < ArrayCount; ++a) {
      std::printf("  %-14s", kArrayNames[a]);
      for (int n = 1; n <= kLevels; ++n) std::printf(" %5.2f", worst[a][n]);
      std::printf("\n");
    }
    return all.empty() ? 100.0 : all.back();
  }

 private:
  TMainForm::ExchangeFileHandler writeTask_ = TMainForm::WriteEngineTask;
};

// A half-space and two two-layer earths (a conductive and a resistive basement, the
// closed form an image series) under Wenner, Schlumberger, dipole-dipole and pole-dipole
// readings, n = 1 .. 8, on the automatic mesh of a freshly opened file: with the default
// scheme (the secondary potential) every reading is within 1 % of the closed form, in
// the program's "Forward problem" and in the console engine. The total scheme (the
// default before, which a stored project may still choose) is measured beside it: its
// point source leaves the shortest spacings up to 10 % off on this mesh.
TEST_F(ForwardAccuracy, EveryReadingOfTheDefaultForwardIsWithinOnePercentOfTheClosedForm) {
  struct Earth {
    const char* name;
    double rho1, rho2, h;
  };
  for (const Earth& earth :
       {Earth{"half-space", 100, 100, 0}, Earth{"100 over 10 at 4 m", 100, 10, 4},
        Earth{"100 over 1000 at 4 m", 100, 1000, 4}}) {
    // The mesh puts the layer boundary on its node row nearest to 4 m: the closed form
    // is that of the boundary the mesh has.
    double h = earth.h;
    if (h > 0) {
      Open(WriteSurvey("forward_accuracy", earth.rho1, earth.rho2, h));
      const TTModelSection2d& s = *form->TModelSection2d1;
      int best = 1;
      for (int r = 1; r < s.ZNodes.Length(); ++r)
        if (std::abs(s.ZNodes[r] - earth.h) < std::abs(s.ZNodes[best] - earth.h)) best = r;
      h = s.ZNodes[best];
    }
    Open(WriteSurvey("forward_accuracy", earth.rho1, earth.rho2, h));
    EXPECT_TRUE(form->inversion.SecondaryPotential) << "the default scheme of a new data set";
    TTModelSection2d& s = *form->TModelSection2d1;
    std::printf("== %s (boundary at %.3f m); mesh %d x %d cells\n", earth.name, h, s.LastColumn + 1,
                s.LastRow + 1);
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r)
        s.SetCellValue(c, r, h > 0 && s.ZNodes[r] >= h - 1e-9 ? earth.rho2 : earth.rho1);
    for (bool secondary : {true, false}) {
      form->inversion.SecondaryPotential = secondary;
      form->flags.ModelChanged = true;
      form->Forwardproblem1->trigger();
      const double program = Table(
          secondary ? " in process, secondary (default)" : " in process, total", WindowApparent());
      const double engine =
          Table(secondary ? " engine, secondary (default)" : " engine, total", EngineApparent());
      if (secondary) {
        EXPECT_LT(program, 1.0) << earth.name;
        EXPECT_LT(engine, 1.0) << earth.name;
      }
    }
  }
}

}  // namespace
}  // namespace qv
