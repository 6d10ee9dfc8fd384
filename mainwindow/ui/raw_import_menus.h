#pragma once

#include <QObject>
#include <QPointer>
#include <string>
#include "numeric/arrays.h"
// Imports that bring other tables beside the program's own files: any column table or
// spreadsheet ("Import data from text/excel"), the raw files of field instruments
// (Options > Import/Export > Import RAW data) and other models and curves as overlays
// ("Import model/data").
namespace qv::platform {
class LineSeries;
}

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TRawImportMenus : public QObject {
  Q_OBJECT

 public:
  explicit TRawImportMenus(TMainForm& form);

  // (main_form_raw_imports.cpp)
  QAction* Importdatafromtext1 = nullptr;
  QAction* Importdata1 = nullptr;
  QAction* Removeimport1 = nullptr;  // "Remove model/data" (needs a model)
  QAction* ELECTROTEST1 = nullptr;
  QAction* COMx64ERAMULTIMAX1 = nullptr;
  QAction* ERAMULTIMAX1 = nullptr;
  void Importdatafromtext1Click();
  void ELECTROTEST1Click();
  void readdatafromxls(const std::string& fileName);
  void COMx64ERAMULTIMAX1Click();
  void ERAMULTIMAX1Click();
  void openERAMULTIMAX1(const std::string& fileName);
  // Writes the converted text into the private folder under `name` and opens it as the
  // only file, in the own format: the reader's code, -1 when it cannot be written.
  int OpenConvertedImport(const std::string& text, const char* name);
  void Importdata1Click();
  bool Openimportfile(const std::string& fileName);
  void DrawImportedCurve(const std::string& fileName);
  // The imported curve's style kept in the settings file, the curve freed and the lower
  // pane's right axis hidden; every imported-model window closed and freed.
  void Removeimport1Click();
  // The imported data on the lower pane and every imported-model window go.
  void RemoveImports();
  // Imported data or an imported-model window are there.
  bool HasImports() const;
  // The imported curve's style into the settings file (it comes back with the next import).
  void KeepImportSeriesStyle(const platform::LineSeries& series);
  void LoadModelAsImport(const std::string& fileName);
  // Every visible imported-model window takes the main model section's axis limits; the
  // main section's zoom, zoom undo and scroll keep them following from then on.
  void FollowMainSectionAxes();
  void ImportViewFollower();
  void RepeatCursorInImportWindows(double xl, double xr, double ztl, double ztr, double zbl,
                                   double zbr);
  // The file chosen in an open dialog of the caption and filter; empty when none.
  static std::string (*AskImportFileName)(TMainForm& form, const char* caption,
                                          const char* filter);
  arofcomplexM ImportedCurve;
  QPointer<QObject> ImportSeries;  // a platform::LineSeries on PseudoSection2d2

 private:
  TMainForm& form_;
};

}  // namespace qv
