#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "tdip/res_forward_invers_td.h"
#include "tdip/td_preparation.h"
#include "tdip/td_window_exports.h"
#include "tdip/td_window_tools.h"
#include "tdip/ui/td_form_host.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace qv {

class TPseudoSection2d;
class Tcceditor;
class Ttmfltr;

// "Full waveform time/frequency domain inversion": the four Cole-Cole model sections of
// the line, the observed and calculated data of one channel (or the apparent Cole-Cole
// parameters), the model settings, and the forward calculation, the inversion and the
// tools and exports. The window owns the program's one time-domain calculation object.
class TTDform : public QDialog {
  Q_OBJECT

 public:
  explicit TTDform(QWidget* parent = nullptr);
  ~TTDform() override;

  // The main window this window works for (not owned); set before the first opening.
  void SetHost(TDFormHost* host) { host_ = host; }
  TDFormHost* Host() const { return host_; }

  // ---- Components
  QTabWidget* PageControl1;
  QWidget *TabSheet1, *TabSheet2, *TabSheet3;
  QSplitter *abcBiSplit1, *abcBiSplit2, *abcBiSplit3, *abcBiSplit4;
  std::array<TPseudoSection2d*, 4> ModelSections{};  // PseudoSection2d1 .. 4
  TPseudoSection2d* PseudoSection2d5;                // observed pane
  TPseudoSection2d* PseudoSection2d6;                // calculated pane
  QTableWidget* AdvStringGrid1;
  QPushButton* Button1;  // "ReBuild"
  QCheckBox* CheckBox4;  // "Modeling"
  QLineEdit* Edit2;      // "  Pseudo-log coefficient"
  QComboBox* ComboBox2;  // "  Type"
  QCheckBox* CheckBox5;  // "  Pseudo-log "
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3,
      *CheckBox6;                  // "DC", " IP decays", "Module", "Calibrate IP"
  QToolButton* abcToolbarButton1;  // "Forward problem"
  QToolButton* SpeedButton1;       // "Modeling mode"
  QToolButton* abcToolbarButton2;  // start/stop
  int StartStopImage = 0;          // its picture: 0 start, 1 stop
  QToolButton* abcToolbarButton3;  // "Q"
  QToolButton* SpeedButton2;       // "Save data file"
  QLabel* Label1;                  // "CH"
  QComboBox* ComboBox1;            // the channel shown
  QToolButton* SpeedButton4;       // "Channels/Apparent parameters"
  QMenu* PopupMenu1;
  QAction *Channeldata1, *Apppol1, *Apptau1, *AppC1, *Calcmedian1, *Calc2Meas1;
  QMenu* PopupMenu2;
  QAction* Optimize1;
  std::array<QLabel*, 8> StatusPanels{};  // panel 5 holds the gauge
  QProgressBar* Gauge;

  // ---- Window state
  std::unique_ptr<ResForwardInversTD> TDInvers;
  TDModelGrids Grids;  // ModelRes, ModelCharge (percent), ModelTau, ModelExp
  bool FrequencyDomain = false;
  int SelSource = -1;
  int SelReceiver = -1;
  int SelChannel = 0;
  double TDProgress = 0.0;
  double ChargeScale = 1.0;
  int OptimizedParam = 1;  // the header column pressed before "Optimize"
  Tcceditor* CCEditor = nullptr;
  Ttmfltr* TimeFilter = nullptr;

  // ---- Opening and drawing
  // The checks and set-up before the window is shown (false: refused, with the message
  // in `message`); Open also shows it modally.
  bool PrepareOpening(std::string* message);
  void Open();
  void CreateTDSolver();
  void FormShow();
  void DrawTDModels();
  void DrawTDModelSection(TPseudoSection2d& section, int p);
  void DrawTDData(bool observed);
  void DrawTDPoint(int record, int receiver);
  TDPaneView CurrentView() const;
  // The channel of the main channel list the data panes show.
  int ShownChannel() const { return SelChannel - (FrequencyDomain ? 1 : 0) + 1; }

  // ---- Settings grid
  void FillTDParamGrid();
  void ReadTDParamGrid();
  void LoadTDStartModel();
  void RebuildTDStartParam(int p);

  // ---- Calculations
  bool Prepare(bool full);
  void ForwardCalculation();  // abcToolbarButton1Click
  void StartStopClick();      // abcToolbarButton2Click
  void SetStartStopImage(int index);
  void ModelingModeClick();  // SpeedButton1Click
  void ComboBox1Change();
  void ShowView(QAction* item);
  void PaneClick(bool observed, int pointIndex);
  void SetCalculationButtonsEnabled(bool enabled);

  // ---- Tools (td_form_tools.cpp)
  void OptimizeParam(int p);
  void ApproximateModel();  // "Q"
  // "Calc median"; ask decides Yes/No for the question shown.
  void CalcMedian();
  void Calc2Meas();
  std::function<bool(const std::string& question)> Ask;

  // ---- Exports (td_form_tools.cpp)
  void SaveDataFile();  // SpeedButton2Click
  // Filter index 1 XYZ, 2 calculated data, 3 node columns; the file name gets its
  // extension. False with a shown message when it could not be written.
  bool ExportByFilter(int filterIndex, const std::string& fileName);
  bool ExportTDModelXYZ(const std::string& fileName);
  bool ExportTDModelGeosoft(const std::string& fileName);
  // The save dialog and the line-name question (tests answer them).
  std::function<std::pair<std::string, int>()> AskSaveFile;
  std::function<std::string(const std::string& defaultName)> AskLineName;

  // ---- Time filter and Cole-Cole editor
  void ShowTimeFilterSettings();
  // The channel times the range search reads (the main channel list's).
  arofdoubleM TimeFilterTimes;
  // How modal windows are shown (tests replace it); returns the dialog's result.
  std::function<int(QDialog&)> ShowModal;

  // The status panel texts (tests read them).
  std::string StatusText(int panel) const;

 protected:
  // Closing releases the complex work matrices of the forward calculation.
  void done(int result) override;

 private:
  void BuildPages();
  void BuildToolbar(QWidget* bar);
  void BuildStatusBar();
  void TDCalcStep();
  void TDCalcDone();
  void TDRefreshModel();
  TDNodeTable NodeTable() const;
  TDExportFrame ExportFrame(bool forFiltering);
  void ShowStatus(int panel, const std::string& text);
  ResForwardInversTD::MisfitOptions MisfitOptions() const;
  void CalcMisfit();
  ararofdoubleM& GridOf(int p);

  // The object's status texts go to panel 7 and window messages are processed while it
  // waits, which is how a second press of the start/stop button reaches it.
  struct WindowCalcHost : HeadlessCalcHost {
    TTDform* form = nullptr;
    void ShowStatus(std::string_view text) override;
    void ProcessMessages() override;
    bool StopRequested() override;
  };
  WindowCalcHost calcHost_;
  TDFormHost* host_ = nullptr;
  TDParamGrid paramGrid_;
  std::array<ararofdoubleM, 4> nodeGrids_;  // the node grids last drawn
  // The observed pane's own colour range as its last drawing set it, which the
  // calculated values widen for both panes.
  double observedMin_ = 0.0, observedMax_ = 0.0;
  bool observedConstant_ = false;
  void ShareObservedScale(const std::vector<TDPanePoint>& calculated);
  bool running_ = false;
  int lastPage_ = 0;
};

}  // namespace qv
