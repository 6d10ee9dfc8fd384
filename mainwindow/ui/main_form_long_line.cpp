// "Long line inversion" in the window: the window third asked for, and the model
// section and the inversion command lent to the windowed inversion of
// mainwindow/long_line.h. The calculation object assigns the inversion parameters to
// the cells of the whole line once (cell groups, cut-off cells, the water layer); each
// window is then put into the model section as a mesh of its own and inverted with
// the ordinary command, quietly, on its columns of that assignment. The whole line
// comes back into the section afterwards.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <cmath>
#include <utility>

#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/long_line.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/script_menus.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

template <class T>
DynArray<T> Part(const DynArray<T>& a, int from, int count) {
  DynArray<T> out;
  for (int i = from; i < from + count && i < a.Length(); ++i) out.Append(a[i]);
  return out;
}

template <class T>
DynArray<T> Columns(const DynArray<T>& grid, int from, int count) {
  DynArray<T> out;
  for (int i = from; i < from + count && i < grid.Length(); ++i) out.Append(grid[i].Clone());
  return out;
}

// The model section during a windowed inversion. The full line's per-node and
// per-cell lists that the windows do not carry (the electrode-node marks, the limits of
// the other parameter) are kept here and cut for each window.
class WindowLineHost : public LongLineHost {
 public:
  explicit WindowLineHost(TMainForm& form) : form_(form), section_(*form.TModelSection2d1) {
    section_.MergeValueLayers();
    fullX_ = CopyDoubles(section_.XNodes);
    fullNodeFixed_ = CopyBools(section_.XNodeFixed);
    fullOtherBounds_ = CopyComplexMatrix(section_.OtherBounds);
  }

  // The whole line's cell index map ([row][column]) that the windows take their columns of.
  void SetCellMap(ararofintM map) { fullMap_ = std::move(map); }

  LineModel FullModel() override {
    LineModel m;
    m.XNodes = CopyDoubles(section_.XNodes);
    m.Surface = CopyDoubles(section_.SurfaceDepth);
    m.Values = CopyDoubleMatrix(section_.ValueLayers[0]);
    if (section_.HasOtherParameter) m.Other = CopyDoubleMatrix(section_.OtherValues);
    m.Bounds = CopyComplexMatrix(section_.Bounds);
    m.Fixed = CopyBoolMatrix(section_.Fixed);
    return m;
  }

  void ShowModel(const LineModel& m) override {
    Put(m);
    form_.RefreshModelView();
    QCoreApplication::processEvents();
  }

  bool InvertWindow(LineModel& window) override {
    const int first = Put(window);
    form_.RefreshModelView();
    // The window's columns of the line's cell index map go with the quiet run.
    ararofintM map(fullMap_.Length());
    for (int j = 0; j < fullMap_.Length(); ++j)
      map[j] = Part(fullMap_[j], first, window.Values.Length());
    form_.ForwardInvers->cellMap.cellParameter = map;
    form_.QuietRun = true;
    form_.abcToolbarButton1Click();
    form_.QuietRun = false;
    if (form_.ForwardInvers->inversionFailed) return false;
    window.Values = CopyDoubleMatrix(section_.ValueLayers[0]);
    return true;
  }

  bool StopRequested() const override { return form_.SeriesStop; }
  void RunForward() override { form_.SpeedButton6Click(); }

  // The range note of the windows' runs gives way to the whole line's.
  void ShowRangeNote(bool limitReached) override {
    constexpr int kPhasePanel = 7;
    const std::string note = ResForwardInvers::kParametersOutOfRangeNote;
    std::string text = form_.StatusText(kPhasePanel).toStdString();
    if (text.rfind(note, 0) == 0) {
      text.erase(0, note.size());
      if (text.rfind(". ", 0) == 0) text.erase(0, 2);
    }
    if (limitReached) text = text.empty() ? note : note + ". " + text;
    form_.ShowStatus(kPhasePanel, text);
  }

 private:
  // The section takes the mesh of `m` (the whole line or a window of it) with its cells;
  // returns the line's node (and column) where it starts.
  int Put(const LineModel& m) {
    int first = 0;
    while (first < fullX_.Length() && fullX_[first] != m.XNodes[0]) ++first;
    const int nodes = m.XNodes.Length();
    const int columns = nodes - 1;
    section_.XNodeFixed = fullNodeFixed_.Length() == fullX_.Length()
                              ? Part(fullNodeFixed_, first, nodes)
                              : arofboolM(nodes, false);
    section_.SetMesh(CopyDoubles(m.XNodes), section_.GetDepthNodes(), form_.raw.TopoPoints, 0.0);
    section_.SurfaceDepth = CopyDoubles(m.Surface);
    section_.ValueLayers[0] = CopyDoubleMatrix(m.Values);
    if (!m.Other.IsEmpty()) section_.OtherValues = CopyDoubleMatrix(m.Other);
    if (fullOtherBounds_.Length() == fullX_.Length() - 1 && section_.HasOtherParameter)
      section_.OtherBounds = Columns(fullOtherBounds_, first, columns);
    section_.Bounds = CopyComplexMatrix(m.Bounds);
    section_.Fixed = CopyBoolMatrix(m.Fixed);
    form_.flags.ModelChanged = true;
    return first;
  }

  TMainForm& form_;
  ModelSectionData& section_;
  arofdoubleM fullX_;
  arofboolM fullNodeFixed_;
  ararofcomplexM fullOtherBounds_;
  ararofintM fullMap_;
};

}  // namespace

void TMainForm::Longlineinversion1Click() {
  const arofdoubleM& x = TModelSection2d1->XNodes;
  if (x.Length() < 2 || TModelSection2d1->ValueLayers.IsEmpty()) return;
  const std::string proposed = FormatValue(0.2 * std::abs(x[0] - x[x.High()]), 0, true);
  // Cancel runs nothing. An answer that is no number gives the no-value mark, a window
  // wider than the line, and so a single run.
  const auto answer = platform::InputBox("Set 1/3 window size,m", "", proposed);
  if (answer) Getwindinv(StrToValue(*answer));
}

bool TMainForm::Getwindinv(double W) {
  if (!flags.HasData || CalcRunning || TModelSection2d1->ValueLayers.IsEmpty()) return false;
  abcBiSplit1->setEnabled(false);
  abcBiSplit2->setEnabled(false);
  // The model section keeps its size while the windows pass through it.
  TTModelSection2d& section = *TModelSection2d1;
  const QSize smallest = section.minimumSize(), largest = section.maximumSize();
  section.setFixedSize(section.size());
  SeriesStop = false;
  ForwardInvers->stopRequest = false;
  bool ok = false;
  {
    WindowLineHost host(*this);
    // The calculation object assigns the parameters to the cells of the whole line, as
    // for a run of its own; it says why when it refuses.
    ResForwardInvers& calc = *ForwardInvers;
    CalcRunning = true;
    const bool assigned = HandOverInversion(*this, *TModelSection2d1, CalcOptions(), calc) &&
                          calc.AssignCellsFromPolygons();
    CalcRunning = false;
    if (assigned) {
      host.SetCellMap(CopyIntMatrix(calc.cellMap.cellParameter));
      // One inversion step for a script being recorded, not one per window.
      ScriptMenus1->RecordInversionStep();
      ok = qv::Getwindinv(*this, host, W);
    }
  }
  section.setMinimumSize(smallest);
  section.setMaximumSize(largest);
  QuietRun = false;
  abcBiSplit1->setEnabled(true);
  abcBiSplit2->setEnabled(true);
  return ok;
}

}  // namespace qv
