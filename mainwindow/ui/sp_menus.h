#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "engine/survey_records.h"
#include "methods/self_potential_commands.h"

// The main window's "Options > Self potential" commands: the self-potential readings
// from a text file or from the resistivity data, the "Self potential data" window, the
// redox function of depth and the two small inversions (the redox function's parameters,
// the intensities of volume sources inside the polygons), and the self-potential forward
// run that all of them repeat. Shown only in polygon modelling.

class QAction;
class QMenu;

namespace qv {

class TMainForm;
class Tspfrm;
class Tredfrm;
namespace platform {
class LineSeries;
}

class TSPMenus : public QObject {
  Q_OBJECT

 public:
  explicit TSPMenus(TMainForm& form);
  ~TSPMenus() override;

  QMenu* Selfpotential1 = nullptr;  // "Self potential"
  QAction* Loaddata1 = nullptr;
  QAction* Removedata1 = nullptr;
  QAction* GetfromERT1 = nullptr;
  QAction* ExporttoGrenwick1 = nullptr;
  QAction* RedoxfactorvsZ1 = nullptr;
  QAction* Usepolygonsresistivity1 = nullptr;
  QAction* Invertredox1 = nullptr;
  QAction* Invertvolumesources1 = nullptr;
  QAction* Removevolumesources1 = nullptr;
  QAction* DisplaySPwindow1 = nullptr;

  void Selfpotential1Click();  // the submenu opens
  void Loaddata1Click();
  void Removedata1Click();
  void GetfromERT1Click();
  void RedoxfactorvsZ1Click();
  void Usepolygonsresistivity1Click();
  void Invertredox1Click();
  void Invertvolumesources1Click();
  void Removevolumesources1Click();
  void DisplaySPwindow1Click();

  // The self-potential forward: nothing (false) without points; the calculated value of
  // every point, drawn when asked.
  bool CalcSPonly(bool draw);
  // After a resistivity forward run: the same with drawing (not inside a run of ours).
  void CalcSP();
  void DrawdataSp();
  void killdatasp();
  void InvertRedox();
  void InvertLaySp();
  // Reads the readings of a text file into the store; the points held before stay when
  // it has none (with a message).
  void LoadSPFile(const std::string& fileName);

  // The calculation object's volume sources take part while this is set (the
  // volume-source inversion only).
  bool VolumeSourceMode = false;
  // The volume sources on the polygon chart (made on first use, owned by the chart).
  platform::LineSeries* VolumeSourceSeries = nullptr;

  // Replaceable for tests: the open dialog of "Load SP data" (nullopt: cancelled).
  static std::optional<std::string> (*ChooseSPFile)(TMainForm& form);

 private:
  Tspfrm* Window();
  Tredfrm* RedoxWindow();
  ararofboolM SourceCells() const;
  void DrawVolumeSources(const spsources& sources, double smallest, double largest);
  // The points fitted by the inversions: none with a message.
  bool HasReadings(const char* what) const;
  // Status panel 7 after an inversion: the misfit before and after, "done" only when it
  // fell; a run that did not lower it or could not be made says so in a message.
  void ReportInversion(const char* what, SPInversionResult result, const SPMisfits& misfits);
  TMainForm& form_;
  bool running_ = false;  // a self-potential run is under way (its model forward too)
};

}  // namespace qv
