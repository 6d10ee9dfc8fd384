// The tools and exports of the full-waveform window: "Optimize", "Q", "Calc median",
// "Calc2Meas" and "Save data file".
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <filesystem>

#include "dataio/ansi_safe_files.h"
#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"
#include "tdip/td_apparent.h"
#include "tdip/ui/td_form.h"

namespace qv {

// Accepts the parameters 1 to 3, so resistivity (0) is refused. The progress callback processes
// window events, which can deliver another press in the middle of the search; running_ and the
// disabled buttons keep that press from starting a second one.
void TTDform::OptimizeParam(int p) {
  if (running_ || !host_ || p < 1 || p > 3) return;
  running_ = true;
  SetCalculationButtonsEnabled(false);
  ShowStatus(7, "Optimization...");
  RebuildTDStartParam(p);
  ReadTDParamGrid();
  // The full set-up is needed when the object does not fit the survey or the mesh, judged by the
  // number of sources and of grid columns. An object without data (0 sources against 30, say)
  // therefore gets it.
  const bool full = TDInvers->Data.Length() != host_->State().data.Sources.Length() ||
                    TDInvers->ResGrid.Length() != Grids.ModelRes.Length();
  if (Prepare(full)) {
    std::string last;
    const TDOptimizeResult r = OptimizeTDParam(*TDInvers, p, ChargeScale, {}, [&](int percent) {
      last = "Optimization..." + std::to_string(percent) + "% done";
      ShowStatus(7, last);
      QApplication::processEvents();
    });
    if (!r.Done) {
      platform::ShowMessage(r.Message);
    } else {
      // The search answers in one of two ways: a new factor for the chargeability scale, or a new
      // start value for parameter p. The other one keeps its old value.
      if (r.ScaleMode)
        ChargeScale = r.ChargeScale;
      else
        TDInvers->StartValues[p] = r.StartValue;
      FillTDParamGrid();
      RebuildTDStartParam(p);
      // The flag is lowered just for the forward run and raised again, so that the rest of this
      // method still counts as running.
      running_ = false;
      ForwardCalculation();
      running_ = true;
      ShowStatus(7, "Optimization...100% done");
    }
  }
  ShowStatus(7, "");
  SetCalculationButtonsEnabled(true);
  running_ = false;
}

// Collects the grids of the channels of kind 2 and 5 and derives chargeability, time constant and
// exponent from them together; the resistivity grid stays as it is. Each grid must have the cell
// counts of the main section, otherwise the method returns before it has changed anything.
void TTDform::ApproximateModel() {
  if (running_ || !host_) return;
  MainState& st = host_->State();
  const TTModelSection2d& main = host_->ModelSection();
  const int columns = main.LastColumn + 1, rows = main.LastRow + 1;
  DynArray<ararofdoubleM> cube;
  for (const timelapsrec& c : st.raw.ChannelList) {
    if (c.Kind != 2 && c.Kind != 5) continue;
    const ararofdoubleM& g = c.ChannelGrid;
    // The length tests stand before g[0], so a grid without columns is not indexed.
    if (g.Length() != columns || columns == 0 || g[0].Length() != rows) return;
    cube.Append(g);
  }
  if (cube.Length() < 2) return;
  running_ = true;
  SetCalculationButtonsEnabled(false);
  ReadTDParamGrid();
  const bool full = TDInvers->Data.Length() != st.data.Sources.Length();
  ararofdoubleM charge, tau, exponent;
  // The results go to local grids first, so a refused preparation or a failed deconvolution leaves
  // the window's model untouched.
  if (Prepare(full) && DeconvolveTDSections(*TDInvers, cube, charge, tau, exponent)) {
    Grids.ModelCharge = charge;
    Grids.ModelTau = tau;
    Grids.ModelExp = exponent;
    for (int p = 1; p < 4; ++p) DrawTDModelSection(*ModelSections[p], p);
    // The model grids have changed since the first preparation, so the object is prepared again
    // before the forward run.
    if (Prepare(true)) {
      TDInvers->CalcForward(true);
      DrawTDData(false);
      CalcMisfit();
    }
  }
  SetCalculationButtonsEnabled(true);
  running_ = false;
}

void TTDform::CalcMedian() {
  const bool tau = Apptau1->isChecked();
  if (!tau && !AppC1->isChecked()) return;
  const TPseudoSection2d& pane = *PseudoSection2d5;
  std::vector<double> values;
  // Vertex 0 is left out, and the smaller of the two counts keeps the index inside the array: with
  // a PointCount of 5 and 8 vertices, entries 1 to 4 are read.
  for (int i = 1; i < std::min(pane.PointCount, pane.Vertices.Length()); ++i)
    values.push_back(pane.Vertices[i].Value);
  const double v = TDMedianStartValue(values, tau);
  // NoValue means that no median could be formed, so no question is asked.
  if (v == NoValue) return;
  if (!Ask("Would you like use median " + FormatValue(v, 1, true) + " as start value?")) return;
  TDInvers->StartValues[tau ? KindTau : KindExponent] = v;
  FillTDParamGrid();
}

void TTDform::Calc2Meas() {
  if (running_ || !host_) return;
  MainState& st = host_->State();
  TDCalcToMeasured(*TDInvers, st.data.Sources, st.view.ParamMode == 0);
  TTModelSection2d& main = host_->ModelSection();
  main.OtherValues = CopyDoubleMatrix(Grids.ModelRes);
  // A section without layers gets one first, because the next line writes to index 0.
  if (main.ValueLayers.IsEmpty()) main.ValueLayers = arararofdoubleM(1);
  main.ValueLayers[0] = CopyDoubleMatrix(Grids.ModelCharge);
  host_->RefreshModelView();
  DrawTDData(true);
}

TDNodeTable TTDform::NodeTable() const {
  TDNodeTable t;
  if (!host_) return t;
  const TTModelSection2d& main = host_->ModelSection();
  t.X = CopyDoubles(main.XNodes);
  t.Depth = ararofdoubleM(main.XNodes.Length());
  for (int i = 0; i < main.XNodes.Length(); ++i) {
    t.Depth[i] = arofdoubleM(main.ZNodes.Length());
    for (int j = 0; j < main.ZNodes.Length(); ++j) t.Depth[i][j] = main.NodeZ(i, j);
  }
  return t;
}

// Needs host_ to be set, which the exports check before they call it.
TDExportFrame TTDform::ExportFrame(bool forFiltering) {
  TDExportFrame f;
  const MainState& st = host_->State();
  const TTModelSection2d& main = host_->ModelSection();
  f.WriteOutOfCut = st.kept.display.ticks.writepointsoutofcut1;
  f.LeftAxisOffset = main.LeftAxis().LabelOffset;
  const bool cutMode = st.cut.Mode == CutMode::ByAngle || st.cut.Mode == CutMode::BySensitivity;
  // The polygon is filled for a section with topography unless points out of the cut are to be
  // written, and for the two cutting modes whatever that tick says. A flat section without such a
  // cut gets an empty polygon.
  if (forFiltering && ((!f.WriteOutOfCut && main.HasTopography) || cutMode)) {
    // The axis label offset is taken off the vertical coordinate: with an offset of 100, a corner
    // at 103 becomes 3.
    for (complex p : host_->CuttingPolygon()) f.CutPolygon.Append({p.re, p.im - f.LeftAxisOffset});
  }
  // A position along the line needs two geographic points and two nodes; with fewer, GeoLine stays
  // empty.
  if (st.raw.GeoCoords.Length() >= 2 && main.XNodes.Length() >= 2) {
    for (const complex& g : st.raw.GeoCoords) f.GeoLine.push_back({g.re, g.im});
    f.FirstX = main.XNodes[0];
    f.LastX = main.XNodes[main.XNodes.High()];
  }
  return f;
}

namespace {

bool WriteExport(const std::string& fileName, const std::string& text) {
  // Written beside the target and renamed over it when complete.
  const std::string target = GetAnsiSafeFileName(fileName);
  if (!platform::WriteFileReplacing(target, text)) return false;
  // The commit takes the caller's file name, not the target's, and follows a successful write.
  CommitAnsiSafeFile(fileName);
  return true;
}

}  // namespace

bool TTDform::ExportTDModelXYZ(const std::string& fileName) {
  if (!host_) return false;
  const TTModelSection2d& main = host_->ModelSection();
  TDNodeTable t = NodeTable();
  // The last argument is true for resistivity and time constant, the two parameters whose sections
  // have a logarithmic scale.
  for (int p = 0; p < 4; ++p)
    t.Values[p] = TDNodeGrid(GridOf(p), main.XNodes, main.ZNodes, p == 0 || p == 2);
  const TDExportFrame frame = ExportFrame(true);
  if (!WriteExport(fileName, TDModelXYZText(t, frame))) return false;
  const MainState& st = host_->State();
  // The outline file belongs to a section with topography or a cut. Without either the data file
  // alone is a success; with one, a failed outline gives false although the data file is already
  // written.
  if (!main.HasTopography && st.cut.Mode != CutMode::ByAngle &&
      st.cut.Mode != CutMode::BySensitivity)
    return true;
  return WriteExport(ChangeExtension(fileName, ".bln"),
                     TDCuttingBlnText(host_->CuttingPolygon(), main.LeftAxis().LabelOffset));
}

bool TTDform::ExportTDModelGeosoft(const std::string& fileName) {
  if (!host_) return false;
  const std::string stem = std::filesystem::path(fileName).stem().string();
  std::string name = stem;
  // The proposed name is the file name without folder and extension, "line5" for "line5.dat".
  // Cancelling the input box keeps it and the export goes on.
  if (AskLineName) {
    name = AskLineName(stem);
  } else if (const auto typed = platform::InputBox("Line name", "Line name", stem)) {
    name = *typed;
  }
  TDNodeTable t = NodeTable();
  for (int p = 0; p < 4; ++p) t.Values[p] = TDNodeColumnValues(GridOf(p), p == 0 || p == 2);
  // Cut nodes are marked "*" whatever "Write points out of cut" says.
  const TDExportFrame frame = ExportFrame(true);
  return WriteExport(fileName, TDNodeColumnText(t, frame, name));
}

bool TTDform::ExportByFilter(int filterIndex, const std::string& fileName) {
  switch (filterIndex) {
    case 1:
      return ExportTDModelXYZ(ChangeExtension(fileName, ".dat"));
    case 2:
      // The other two exports test host_ themselves; this one reads the state directly and so
      // tests it here.
      return host_ && WriteExport(ChangeExtension(fileName, ".txt"),
                                  TDCalculatedDataText(host_->State().data.Sources));
    case 3:
      return ExportTDModelGeosoft(ChangeExtension(fileName, ".dat"));
    default:
      return false;
  }
}

void TTDform::SaveDataFile() {
  std::pair<std::string, int> choice;
  if (AskSaveFile) {
    choice = AskSaveFile();
  } else {
    const QStringList filters{"XYZ files (*.dat)", "Calculated data (*.txt)",
                              "Geosoft model (*.dat)"};
    QString selected = filters[0];
    const QString name =
        QFileDialog::getSaveFileName(this, "Save data file", {}, filters.join(";;"), &selected);
    // The filters count from 1 in ExportByFilter. A filter text that is not in the list gives -1 +
    // 1 = 0, for which nothing is written.
    choice = {name.toStdString(), static_cast<int>(filters.indexOf(selected)) + 1};
  }
  if (choice.first.empty()) return;
  ExportByFilter(choice.second, choice.first);
}

}  // namespace qv
