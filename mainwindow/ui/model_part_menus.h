#pragma once

#include <QObject>
#include <string>
#include <utility>
#include "numeric/arrays.h"
// "Options" > "Import/Export": the data set as soundings for the 1D program ("Convert
// to VES (Tollimar)") and the model parts moved as text ("Model parts": selections and
// 1D logs). The work is in dataio/ and presentation/; here the menus, the dialogs, the
// range band on the model chart and the redraw.
namespace qv::platform {
class ChartColorBandTool;
}

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TModelPartMenus : public QObject {
  Q_OBJECT

 public:
  explicit TModelPartMenus(TMainForm& form);

  // "Options" > "Import/Export" > "Convert to VES (Tollimar)" and "Model parts".
  QAction* ConverttoTollimar1 = nullptr;
  QAction* Saveselection1 = nullptr;
  QAction* Loadselection1 = nullptr;
  QAction* Extract1d1 = nullptr;
  QAction* Load1dlog1 = nullptr;
  void ConverttoTollimar1Click();
  void Saveselection1Click();
  void Loadselection1Click();
  void Extract1d1Click();
  void Load1dlog1Click();
  // The 1D log of the columns between the range dialog's distances, and such a log built
  // into them (LogRange).
  void ExtractLog(const std::string& fileName);
  bool LoadLog(const std::string& fileName);
  // The band of the range on the shown model chart follows the range dialog's fields.
  void SyncLogBand();
  // The range of the last range dialog (minimum, maximum).
  std::pair<double, double> LogRange{NoValue, NoValue};
  platform::ChartColorBandTool* LogBand = nullptr;

 private:
  // True when the model section holds a mesh model; else says so.
  bool HasMeshModel() const;
  TMainForm& form_;
};

}  // namespace qv
