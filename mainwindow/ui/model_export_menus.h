#pragma once

#include <QObject>
#include <functional>
#include <string>
#include "presentation/axis_params.h"
// The model exports of the main window: "Grid file [*.dat]" of the save dialog, the
// drawing of the contour view by the contouring program ("Direct drawing in Surfer")
// and "Export model to SEG-Y"; and the axis parameters and same-scale sizing that
// other windows and the DXF exports ask of the main window.
namespace qv {
class Tsgyfrm;
}
namespace qv::platform {
class Chart;
}

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TModelExportMenus : public QObject {
  Q_OBJECT

 public:
  explicit TModelExportMenus(TMainForm& form);

  // contouring program, SEG-Y; axis parameters and same-scale windows for other windows
  QMenu* ImportExport1 = nullptr;           // Options > "Import/Export"
  QAction* DrawinSurfer1 = nullptr;         // "Direct drawing in Surfer"
  QAction* ExportmodeltoSEGY1 = nullptr;    // "Export model to SEG-Y"
  Tsgyfrm* sgyfrm = nullptr;                // "SegY export", made on first use
  // The axis read by Getaxparams: the caller sets kind and chart.
  axparams AxisParams;
  // "Grid file [*.dat]" of the model shown: the polygon model's sample table while the
  // polygon chart is shown, the layered model's sample grid and outlines in layered
  // mode, else ExportModelForSurfer. True when all were written.
  bool SaveGridFiles(const std::string& fileName);
  // The mesh model's grid table and the files beside it; true when all were written.
  bool ExportModelForSurfer(const std::string& fileName);
  void DrawinSurfer1Click();
  void RunSurfer();
  // The cutting polygon as the contouring program's blanking file.
  bool SaveCuttingBln(const std::string& fileName);
  // The direct route, which this system does not have: "Surfer not found !", the script
  // runner asked for when none is known, then the script route.
  void CreatePostMap(int columns, int rows, const std::string& dataFile,
                     const std::string& blankingFile, const std::string& levelFile, int zColumn);
  // "tmp.bas" in the private folder and the script runner started on it; false (after a
  // message) when either fails.
  bool CreatePostMapSCR(int columns, int rows, const std::string& dataFile,
                        const std::string& blankingFile, const std::string& levelFile,
                        int zColumn);
  void ExportmodeltoSEGY1Click();
  void Getaxparams();
  // Sizes the window holding `chart` to the model section's scale: both axes, or the
  // horizontal one only.
  void samescale(platform::Chart& chart);
  void samescalex(platform::Chart& chart);
  // Replaceable for tests: the open dialog for the script runner (empty: cancelled).
  static std::string (*AskScripterPath)(TMainForm& form);

 private:
  TMainForm& form_;
};

}  // namespace qv
