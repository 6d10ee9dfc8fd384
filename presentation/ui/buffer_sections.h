#pragma once

#include <QPointF>
#include <QComboBox>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "state/model_slots.h"

// The buffer sections window ("Sections from buffer"): four contour panes side by
// side, filled with the models stored in the buffer slots, or by the time-lapse, line
// and iteration views that share the window (its display mode says which).

namespace qv {

class TGradPalette;
class TPseudoSection2d;
struct BufferSection;

namespace buffermode {
inline constexpr int StoredModels = 0;
inline constexpr int TimeLapse = 1;
inline constexpr int Lines = 2;
inline constexpr int Iterations = 3;
}  // namespace buffermode

class Tbufffrm : public QWidget {
  Q_OBJECT

 public:
  explicit Tbufffrm(QWidget* parent = nullptr);

  TPseudoSection2d* PseudoSection2d1;
  TPseudoSection2d* PseudoSection2d2;
  TPseudoSection2d* PseudoSection2d3;
  TPseudoSection2d* PseudoSection2d4;
  std::array<TPseudoSection2d*, 4> Panes() const {
    return {PseudoSection2d1, PseudoSection2d2, PseudoSection2d3, PseudoSection2d4};
  }

  int DisplayMode = buffermode::StoredModels;
  // Set while the third and fourth panes show the average section and the mean misfit.
  bool AveragePanes = false;
  int StartIndex = 0;

  // The list the time-lapse, line and iteration views page through, four at a time;
  // the first entry that may be shown (the viewer's rows start at 1).
  std::vector<BufferSection> Sections;
  int LowestIndex = 0;
  QWidget* ToolBar1 = nullptr;
  QAction* SpeedButton12 = nullptr;  // previous
  QAction* SpeedButton13 = nullptr;  // next
  QAction* SpeedButton1 = nullptr;   // print preview
  // Set by the main window: the preview of four panes, or of two and a chart.
  std::function<void(Tbufffrm& window)> PrintPreview;
  void SpeedButton12Click();
  void SpeedButton13Click();
  // What the palettes of the panes come from, and where the panes get the main
  // window's clipping (none for the viewer's rows: their own cutting is drawn).
  std::function<void(TPseudoSection2d&)> AssignPalette;
  std::function<void(TPseudoSection2d&)> BindPane;

  // The stored models' view: a double click on the third pane puts the average of the
  // panes of pane 1's mesh there and their mean misfit in the fourth; false when it
  // cannot (another view, already shown, under 10 nodes or no second model).
  bool ShowAverageAndMisfit();
  int ParamMode = 0;  // of the stored models: 0 resistivity (geometric average)

  // The iterations' view: the parameter shown (its list filled by the main window, shown
  // only in that view), and a double click on a pane hands that pane's entry on.
  QComboBox* ComboBox1 = nullptr;
  std::function<void(const std::string& parameter)> OnParameterChosen;
  std::function<void(int index)> OnIterationChosen;
  std::vector<int> ShownEntries;  // the list index shown in each filled pane

  // A pane changed through its popup menu: the others take its axes and, unless the
  // misfit pane changed or receives, its levels and colours.
  void PaneSettingsChanged(TPseudoSection2d& changed);
  void CopyPaneSettings(TPseudoSection2d& source, TPseudoSection2d& target, bool axesOnly);
  double IPUnitFactor = 1.0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool copying_ = false;  // copying fires no follow-up of its own

 public:

  // The caption of the display mode.
  static const char* CaptionOf(int mode);
  void HideAllPanes();

 protected:
  void showEvent(QShowEvent* event) override;
};

// One section of the paged views.
struct BufferSection {
  std::string Title;
  std::string Units;     // the colour bar's rich text
  ararofdoubleM Cells;   // [column][layer]; one column or none: not shown
  bool Geometric = true;  // geometric node averages
  bool LogScale = true;
  double ValueScale = 1.0;
  arofdoubleM XNodes, ZNodes, Topography;
  double TopoCoefficient = 0.0;
  // (x along the line, elevation) of the section's cutting polygon, drawn over the picture;
  // empty: none. Sections with one take a common x range.
  std::vector<QPointF> Cutting;
};

// Fills the panes with the window's sections from `start` (earlier ones too when fewer
// than four remain), on one colour scale; hides the panes not filled. Returns the
// number shown (0, and the panes untouched, when fewer than two can be shown).
int ShowSections(Tbufffrm& window, int start, bool copyPalettes);

// The colours every pane takes over: the range and the palette of the main window's
// visible model view.
struct BufferColorSource {
  const TGradPalette* palette = nullptr;
  double low = 0.0;
  double high = 1.0;
};

// What Drawbuff reads of the main window.
struct BufferDrawInput {
  const ModelSlotArray* models = nullptr;  // the five slots
  int paramMode = 0;                       // 0 resistivity, 1 polarizability
  double ipUnitFactor = 1.0;
  bool smoothContours = false;
  int smoothnessDegree = 0;
  BufferColorSource colors;
  double leftLabelOffset = 0.0;  // of the model section's left axis
  double leftLabelFactor = 1.0;
  // Binds the main window's after-draw handler and cutting clip to a pane; none:
  // the pane is drawn uncut.
  std::function<void(TPseudoSection2d&)> bindPane;
};

// Fills the panes from the first with the stored models of slots 1 to 4 (slot 5 is
// never shown), hides the rest and shows the window when two or more were drawn.
// Returns the number of models drawn.
int Drawbuff(const BufferDrawInput& input, Tbufffrm& window);

}  // namespace qv
