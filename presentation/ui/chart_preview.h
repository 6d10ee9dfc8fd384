#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "presentation/ui/preview_page.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The print-preview window around the page: printer and its setup, orientation, the
// current item's margins, detail and proportional layout, printing, saving the page as a
// picture, and the picture menu of placeholders.

namespace qv {

class TChartPreview : public QDialog {
 public:
  explicit TChartPreview(QWidget* parent = nullptr);
  ~TChartPreview() override;

  TTeePreviewPanel* TeePreviewPanel1 = nullptr;
  QComboBox* CBPrinters = nullptr;
  QPushButton* BSetupPrinter = nullptr;
  QPushButton* BPrint = nullptr;
  QCheckBox* CheckBox2 = nullptr;  // print as metafile
  QPushButton* Button1 = nullptr;  // Save
  QRadioButton* Portrait = nullptr;
  QRadioButton* Landscape = nullptr;
  QSpinBox* UDTopMa = nullptr;
  QSpinBox* UDLeftMa = nullptr;
  QSpinBox* UDBotMa = nullptr;
  QSpinBox* UDRightMa = nullptr;
  QSlider* Resolution = nullptr;
  QPushButton* BReset = nullptr;
  QCheckBox* ShowMargins = nullptr;
  QCheckBox* CBProp = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // Smooth
  QMenu* PopupMenu1 = nullptr;
  // Called after the picture menu chose a picture.
  std::function<void()> PictureCallback;

  // The printer the page is laid out for and printed on ("PDF file" writes a PDF).
  QPrinter& Printer() { return *printer_; }
  // Takes the current item's settings into the controls.
  void PrepareShow();
  // The printer's page drawn at the save resolution (TTeePreviewPanel::RenderPage),
  // encoded as BMP or PNG by the extension, stamped with that resolution, and written in
  // one piece. False (with a message) when it fails.
  bool SavePage(const QString& fileName);
  void ChoosePicture(int kind);

  // Shows the window modally (ShowChartPreview, ShowChartsPreview); tests replace it.
  static void (*RunModal)(TChartPreview& preview);
  // The system's printers and its default printer; tests replace them.
  static QStringList (*SystemPrinterNames)();
  static QString (*DefaultPrinterName)();
  // The printer's setup dialog, modally ("Setup"); tests replace it.
  static void (*RunPrinterSetup)(QPrinter& printer, QWidget* parent);
  // "Setup": the dialog, then the printers anew (one may have been added or removed
  // meanwhile) with the current one chosen and its orientation shown.
  void BSetupPrinterClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void FillPrinters();
  void PrinterChosen(int index);
  void ApplyOrientation();
  void RefreshMargins();
  void MarginEdited(QSpinBox* edit, int& margin, int opposite);
  void PageMarginsChanged(bool disableProportional, const PageMargins& margins);
  void SaveClicked();
  void PrintClicked();

  std::unique_ptr<QPrinter> printer_;
  PageMargins openingMargins_;
  bool updating_ = true;
  bool suppressProportional_ = false;
};

// The preview of one chart, shown modally.
void ShowChartPreview(QWidget* owner, platform::Chart& chart);

}  // namespace qv

namespace qv {

// The preview of several charts on one page, stacked from the top in the order given,
// each taking an equal share of the page's height.
void ShowChartsPreview(QWidget* owner, const std::vector<platform::Chart*>& charts);

}  // namespace qv
