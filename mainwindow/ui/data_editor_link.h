#pragma once

#include <QObject>

#include "modeltools/ui/data_editor_form.h"
#include "numeric/arrays.h"
#include "presentation/sensitivity_view_commands.h"

// The main window's side of the data editor and its field display: the editor reads
// and changes the window's data set and draws on its panes through this link, which
// also keeps the node potentials of the field display.
namespace qv {

class TMainForm;

class DataEditorLink : public QObject, public DataEditorHost, public EditorDrawHost {
 public:
  explicit DataEditorLink(TMainForm& form);
  // The editor outlives the window in no state that reaches it.
  ~DataEditorLink() override;
  // The window's link, made on first use.
  static DataEditorLink& Of(TMainForm& form);

  // The program's data editor, bound to this window; none before the windows exist.
  TEditForm* Editor();

  // ---- DataEditorHost
  MainState& State() override;
  void DrawData(bool observed) override;
  void ShowRecordGraph(int source, int receiver) override;
  void ShowRecordGraphAt(int source, int receiver) override;
  void ClearRecordMarkers() override;
  TTModelSection2d* FieldSection() override;
  bool SourcePotentialGrid(int a, int b, ararofdoubleM& grid) override;
  void ClipFieldPicture(platform::ChartImageTool& tool) override;

  // ---- EditorDrawHost
  EditorDrawMode* DataEditorDrawMode() override;
  // Switches to the block view, computes the potentials of every source electrode on
  // the mesh and shows the editor modally over the model section.
  void OpenPotentialFieldEditor() override;

  // The potential of a unit current at every source electrode on every mesh node,
  // while the field display runs.
  ararofdoubleM NodePotentials;

 private:
  TMainForm& form_;
};

// "Data editor": the editor filled from the data set and shown beside the window.
void OpenDataEditor(TMainForm& form);
// The window's data were redrawn: an open editor whose data set changed is refilled.
void DataEditorSeesDataChange(TMainForm& form);
// "Potential&&sensitivity in model" with its three commands, after the "Data editor"
// item.
void BuildFieldDisplayMenu(TMainForm& form);

}  // namespace qv
