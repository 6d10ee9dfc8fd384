/*
 * Builds the print-preview dialog and keeps three things in step: the controls, the printer's page
 * layout and the margins of the panel's current item. A change of printer or orientation flows
 * through ApplyOrientation to the panel's page size and on to RefreshMargins, which refits
 * proportional items. Margin values travel both ways between spin boxes and item, so updating_ and
 * suppressProportional_ mark changes made by code and stop them from counting as user edits. The
 * panel holds bare pointers to its items, which have to be in place before PrepareShow and live
 * until the modal run returns. Printer name, metafile choice and map provider are kept in the
 * shared PreviewSettings().
 */
#include "presentation/ui/chart_preview.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/chart/chart.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "sections/bitmap_resolution.h"
#include "sections/ui/picture_files.h"

namespace qv {

namespace {

constexpr char kPdfPrinter[] = "PDF file";

// The margins that centre a picture of w × h on the paper at its own proportions.
PageMargins ProportionalMargins(const PageRect& paper, int w, int h) {
  // Without a real size on both sides there is no scale to compute, so the zero margins give the
  // picture the whole paper; this also keeps the divisions below from dividing by zero.
  if (w <= 0 || h <= 0 || paper.Width() <= 0 || paper.Height() <= 0) return PageMargins{0, 0, 0, 0};
  // The smaller ratio is the one at which both sides fit. A 100 × 100 picture on 200 × 100 paper
  // gets scale 1, not 2, and the rectangle then runs from 50 to 150 across and over the full
  // height.
  const double scale = std::min(double(paper.Width()) / w, double(paper.Height()) / h);
  const int cw = static_cast<int>(std::lround(w * scale));
  const int ch = static_cast<int>(std::lround(h * scale));
  PageRect r;
  r.left = paper.left + (paper.Width() - cw) / 2;
  r.top = paper.top + (paper.Height() - ch) / 2;
  r.right = r.left + cw;
  r.bottom = r.top + ch;
  return MarginsFromRect(paper, r);
}

QStringList QtPrinterNames() {
  QStringList names;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) names << info.printerName();
  return names;
}

QString QtDefaultPrinterName() {
  return QPrinterInfo::defaultPrinter().printerName();
}

void QtPrinterSetup(QPrinter& printer, QWidget* parent) {
  QPageSetupDialog dialog(&printer, parent);
  dialog.exec();
}

}  // namespace

// May be set to null: RunModalPreview tests it and then shows nothing, while the rest of the
// preview calls still run.
void (*TChartPreview::RunModal)(TChartPreview& preview) = [](TChartPreview& preview) {
  preview.exec();
};
// FillPrinters calls this and DefaultPrinterName without a null test, so a replacement has to be a
// real function.
QStringList (*TChartPreview::SystemPrinterNames)() = &QtPrinterNames;
void (*TChartPreview::RunPrinterSetup)(QPrinter&, QWidget*) = &QtPrinterSetup;
QString (*TChartPreview::DefaultPrinterName)() = &QtDefaultPrinterName;

TChartPreview::TChartPreview(QWidget* parent)
    : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setWindowTitle("Vesk Print Preview");
  resize(617, 392);
  auto* controls = new QVBoxLayout;
  auto* printerRow = new QHBoxLayout;
  printerRow->addWidget(new QLabel("Printer:"));
  CBPrinters = new QComboBox;
  printerRow->addWidget(CBPrinters, 1);
  controls->addLayout(printerRow);
  auto* buttons = new QHBoxLayout;
  BSetupPrinter = new QPushButton("Setup");
  BPrint = new QPushButton("Print");
  Button1 = new QPushButton("Save");
  buttons->addWidget(BSetupPrinter);
  buttons->addWidget(BPrint);
  buttons->addWidget(Button1);
  controls->addLayout(buttons);
  CheckBox2 = new QCheckBox("print as metafile");
  controls->addWidget(CheckBox2);
  auto* orientation = new QGroupBox("Orientation:");
  auto* orientationLayout = new QVBoxLayout(orientation);
  Portrait = new QRadioButton("Portrait");
  Landscape = new QRadioButton("Landscape");
  orientationLayout->addWidget(Portrait);
  orientationLayout->addWidget(Landscape);
  controls->addWidget(orientation);
  auto* margins = new QGroupBox("Margins (%)");
  auto* marginLayout = new QGridLayout(margins);
  // Margins are whole percentages of the page. MarginEdited adds the further rule that opposite
  // sides stay below 100 together.
  const auto spin = [&](int row, int column) {
    auto* box = new QSpinBox;
    box->setRange(0, 100);
    box->setSingleStep(5);
    marginLayout->addWidget(box, row, column);
    return box;
  };
  UDTopMa = spin(0, 1);
  UDLeftMa = spin(1, 0);
  UDRightMa = spin(1, 2);
  UDBotMa = spin(2, 1);
  controls->addWidget(margins);
  auto* detail = new QGroupBox("Detail:");
  auto* detailLayout = new QHBoxLayout(detail);
  detailLayout->addWidget(new QLabel("More"));
  Resolution = new QSlider(Qt::Horizontal);
  // The position is PrintResolution + 100: the right end, "Normal", stands for 0 and the left end,
  // "More", for -100.
  Resolution->setRange(0, 100);
  Resolution->setSingleStep(2);
  Resolution->setTickInterval(10);
  Resolution->setTickPosition(QSlider::TicksBelow);
  detailLayout->addWidget(Resolution);
  detailLayout->addWidget(new QLabel("Normal"));
  controls->addWidget(detail);
  BReset = new QPushButton("Reset Margins");
  BReset->setEnabled(false);
  controls->addWidget(BReset);
  ShowMargins = new QCheckBox("View Margins");
  ShowMargins->setChecked(true);
  CBProp = new QCheckBox("Proportional");
  CBProp->setChecked(true);
  CheckBox1 = new QCheckBox("Smooth");
  controls->addWidget(ShowMargins);
  controls->addWidget(CBProp);
  controls->addWidget(CheckBox1);
  controls->addStretch(1);
  TeePreviewPanel1 = new TTeePreviewPanel;
  // Installing this layout on the dialog makes the widgets created above without a parent its
  // children, so the dialog deletes them.
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(TeePreviewPanel1, 1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->addAction("User logo", this, [this] { ChoosePicture(0); });
  PopupMenu1->addSeparator();
  PopupMenu1->addAction("MAP", this, [this] { ChoosePicture(9); });
  const char* compass[] = {"compass N", "compass NE", "compass E", "compass SE",
                           "compass S", "compass SW", "compass W", "compass NW"};
  // The index is captured by value, since the actions run long after the loop. Kinds 1 to 8 are
  // the compass directions clockwise from N, between 0 for the logo and 9 for the map.
  for (int i = 0; i < 8; ++i)
    PopupMenu1->addAction(compass[i], this, [this, i] { ChoosePicture(i + 1); });
  // The callback is set before the menu opens, so that ChoosePicture finds it when it ends and the
  // panel takes over the picture.
  TeePreviewPanel1->OnPlaceholderMenu = [this](const QPoint& at) {
    PictureCallback = [this] { TeePreviewPanel1->ApplyOverlayPicture(); };
    PopupMenu1->popup(at);
  };

  // Margins changed in the panel are already in the item; here they just reach the spin boxes, and
  // proportional layout ends when the panel asks for it.
  TeePreviewPanel1->OnChangeMargins = [this](PreviewItem&, bool disable, const PageMargins& m) {
    PageMarginsChanged(disable, m);
  };
  // The item is looked up at the time of the edit, because the current one may have changed since
  // the connection was made. The member pointers pick the edited side, passed by reference so that
  // MarginEdited can write it, and the opposite side that limits it.
  const auto edited = [this](QSpinBox* box, int PageMargins::*side, int PageMargins::*opposite) {
    connect(box, &QSpinBox::valueChanged, this, [this, box, side, opposite] {
      PreviewItem* item = TeePreviewPanel1->Panel();
      if (item) MarginEdited(box, item->PrintMargins.*side, item->PrintMargins.*opposite);
    });
  };
  edited(UDTopMa, &PageMargins::top, &PageMargins::bottom);
  edited(UDBotMa, &PageMargins::bottom, &PageMargins::top);
  edited(UDLeftMa, &PageMargins::left, &PageMargins::right);
  edited(UDRightMa, &PageMargins::right, &PageMargins::left);
  // Switching on refits the margins at once; switching off leaves them as they are. Changes made
  // by code are held back by suppressProportional_.
  connect(CBProp, &QCheckBox::toggled, this, [this](bool on) {
    if (suppressProportional_ || !TeePreviewPanel1->Panel()) return;
    TeePreviewPanel1->Panel()->PrintProportional = on;
    RefreshMargins();
  });
  // Goes back to openingMargins_, which for a proportional item are the margins of its latest fit,
  // not those it was handed over with. Passing false leaves the proportional setting alone.
  connect(BReset, &QPushButton::clicked, this, [this] {
    if (PreviewItem* item = TeePreviewPanel1->Panel()) {
      item->PrintMargins = openingMargins_;
      PageMarginsChanged(false, openingMargins_);
    }
    TeePreviewPanel1->update();
    BReset->setEnabled(false);
  });
  connect(Resolution, &QSlider::valueChanged, this, [this](int position) {
    if (PreviewItem* item = TeePreviewPanel1->Panel()) item->PrintResolution = position - 100;
    TeePreviewPanel1->update();
  });
  connect(ShowMargins, &QCheckBox::toggled, this, [this](bool on) {
    TeePreviewPanel1->MarginsVisible = on;
    TeePreviewPanel1->update();
  });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    TeePreviewPanel1->AsBitmap = on;
    TeePreviewPanel1->update();
  });
  connect(CheckBox2, &QCheckBox::toggled, this,
          [](bool on) { PreviewSettings().PrintAsMetafile = on; });
  // Portrait's signal is enough for both buttons: they exclude each other within the group box, so
  // choosing one toggles the other.
  connect(Portrait, &QRadioButton::toggled, this, [this] { ApplyOrientation(); });
  // activated comes from user choices alone, not from setCurrentIndex, which is why FillPrinters
  // calls PrinterChosen itself.
  connect(CBPrinters, &QComboBox::activated, this, [this](int index) { PrinterChosen(index); });
  connect(BSetupPrinter, &QPushButton::clicked, this, [this] { BSetupPrinterClick(); });
  connect(BPrint, &QPushButton::clicked, this, [this] { PrintClicked(); });
  connect(Button1, &QPushButton::clicked, this, [this] { SaveClicked(); });
}

TChartPreview::~TChartPreview() = default;

void TChartPreview::BSetupPrinterClick() {
  if (RunPrinterSetup) RunPrinterSetup(*printer_, this);
  // The setup's orientation stays: refilling chooses the printer again without its own.
  const bool portrait = printer_->pageLayout().orientation() == QPageLayout::Portrait;
  FillPrinters();
  Portrait->setChecked(portrait);
  // Both calls are needed. Qt does not let the checked button of an exclusive pair be unchecked
  // directly, so a change to landscape happens here, by checking Landscape, and a change to
  // portrait in the line before.
  Landscape->setChecked(!portrait);
  ApplyOrientation();
  TeePreviewPanel1->update();
}

// Refilling the box does not touch the remembered name, because the combo box reports no
// activation for it. The PDF entry goes in last, so the list has an entry even on a system without
// printers.
void TChartPreview::FillPrinters() {
  CBPrinters->clear();
  CBPrinters->addItems(SystemPrinterNames());
  CBPrinters->addItem(kPdfPrinter);
  // The printer of the last preview while it is still there, else the default one.
  int index = CBPrinters->findText(QString::fromStdString(PreviewSettings().CurrentPrinter));
  if (index < 0) {
    const QString fallback = DefaultPrinterName();
    // With no default printer the last entry, the PDF one, is taken. A default name that is not in
    // the list gives -1, which the max below turns into the first entry.
    index = fallback.isEmpty() ? CBPrinters->count() - 1 : CBPrinters->findText(fallback);
  }
  CBPrinters->setCurrentIndex(std::max(0, index));
  PrinterChosen(CBPrinters->currentIndex());
}

// Remembers the choice for the next preview, switches the printer over and then shows the
// orientation the printer has now.
void TChartPreview::PrinterChosen(int index) {
  const QString name = CBPrinters->itemText(index);
  PreviewSettings().CurrentPrinter = name.toStdString();
  if (name == kPdfPrinter) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    // A file name set earlier is kept; the fixed one just fills the gap.
    if (printer_->outputFileName().isEmpty()) printer_->setOutputFileName("preview.pdf");
  } else {
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(name);
  }
  const bool portrait = printer_->pageLayout().orientation() == QPageLayout::Portrait;
  Portrait->setChecked(portrait);
  Landscape->setChecked(!portrait);
  // Called outright, because the buttons send no signal when their state is already right, and the
  // page size has to follow the new printer even then.
  ApplyOrientation();
}

// The orientation has to be set first, since the page rectangle read next depends on it: a Letter
// page at 1200 dpi measures 10200 × 13200 pixels upright and 13200 × 10200 in landscape. The
// margins come last, as a proportional fit depends on the new page.
void TChartPreview::ApplyOrientation() {
  printer_->setPageOrientation(Portrait->isChecked() ? QPageLayout::Portrait
                                                     : QPageLayout::Landscape);
  TeePreviewPanel1->PageSize = printer_->pageLayout().fullRectPixels(printer_->resolution()).size();
  RefreshMargins();
}

// Expects the panel's items to be set. The printer comes first, because the page size it yields is
// what the margins are fitted to.
void TChartPreview::PrepareShow() {
  FillPrinters();
  // The setting can force landscape but not portrait: when it is off, the printer's own
  // orientation stays.
  if (PreviewSettings().PreviewLandscape) {
    Landscape->setChecked(true);
    ApplyOrientation();
  }
  PreviewItem* item = TeePreviewPanel1->Panel();
  CBProp->setEnabled(item);
  Resolution->setEnabled(item);
  // The parent is the group box, so this switches the four margin boxes together.
  UDTopMa->parentWidget()->setEnabled(item);
  BPrint->setEnabled(item);
  if (item) {
    suppressProportional_ = true;
    CBProp->setChecked(item->PrintProportional);
    suppressProportional_ = false;
    Resolution->setValue(item->PrintResolution + 100);
    // Covers items with free margins; for proportional ones RefreshMargins replaces the value with
    // the fitted margins.
    openingMargins_ = item->PrintMargins;
    RefreshMargins();
  }
  CheckBox1->setChecked(TeePreviewPanel1->AsBitmap);
  // updating_ starts out true, so spin box changes do not count as edits until the controls show
  // the item's values.
  updating_ = false;
}

// Fits a proportional item to the present paper and moves the reset point along with it; an item
// with free margins keeps its numbers and is just shown again.
void TChartPreview::RefreshMargins() {
  PreviewItem* item = TeePreviewPanel1->Panel();
  if (!item) return;
  if (item->PrintProportional && item->chart) {
    item->PrintMargins = ProportionalMargins(TeePreviewPanel1->PaperRect(), item->chart->width(),
                                             item->chart->height());
    openingMargins_ = item->PrintMargins;
  }
  PageMarginsChanged(false, item->PrintMargins);
  TeePreviewPanel1->update();
}

// The reference points into the current item, which the caller has found to exist, so writing
// margin changes the item directly.
void TChartPreview::MarginEdited(QSpinBox* edit, int& margin, int opposite) {
  if (updating_) return;
  // Opposite margins must leave some of the page for the picture. With left 30 and right 60,
  // typing 35 passes at 95, while 40 reaches 100 and the box goes back to 30. Going back signals
  // another change, which updating_ makes this method ignore.
  if (edit->value() + opposite >= 100) {
    const bool was = updating_;
    updating_ = true;
    edit->setValue(margin);
    updating_ = was;
    return;
  }
  margin = edit->value();
  TeePreviewPanel1->update();
  // Compared after the new value is stored, so typing the opening value again disables the button.
  BReset->setEnabled(TeePreviewPanel1->Panel()->PrintMargins != openingMargins_);
  // A margin set by hand ends the proportional layout; otherwise the next RefreshMargins would
  // overwrite it.
  TeePreviewPanel1->Panel()->PrintProportional = false;
  suppressProportional_ = true;
  CBProp->setChecked(false);
  suppressProportional_ = false;
}

// The four boxes change one after another, so for a moment new and old margins are mixed. Without
// updating_, MarginEdited could refuse such a mixture or take it for a user edit. The earlier flag
// value is restored rather than set to false, because this also runs while PrepareShow is still at
// work.
void TChartPreview::PageMarginsChanged(bool disableProportional, const PageMargins& m) {
  const bool was = updating_;
  updating_ = true;
  UDLeftMa->setValue(m.left);
  UDRightMa->setValue(m.right);
  UDTopMa->setValue(m.top);
  UDBotMa->setValue(m.bottom);
  updating_ = was;
  if (disableProportional) {
    if (PreviewItem* item = TeePreviewPanel1->Panel()) item->PrintProportional = false;
    suppressProportional_ = true;
    CBProp->setChecked(false);
    suppressProportional_ = false;
  }
}

bool TChartPreview::SavePage(const QString& fileName) {
  // The printer's page at the save resolution, not the page as small as the screen
  // shows it: its texts can be read and printed.
  const int dpi = std::max(1, PreviewSettings().PreviewSaveDpi);
  const QSizeF inches = printer_->pageLayout().fullRect(QPageLayout::Inch).size();
  QImage page = TeePreviewPanel1->RenderPage(inches, dpi);
  if (page.isNull()) {
    platform::ShowMessage("The page is too large to save at " + std::to_string(dpi) + " dpi.",
                          platform::MessageKind::Error);
    return false;
  }
  // Image files state their resolution per metre: 300 dpi is about 11811 dots.
  const int dotsPerMetre = PixelsPerMetre(dpi);
  page.setDotsPerMeterX(dotsPerMetre);
  page.setDotsPerMeterY(dotsPerMetre);
  // The picture is encoded in memory first, so a failed encoding leaves an existing file of that
  // name untouched.
  QByteArray bytes;
  if (fileName.toLower().endsWith(".png")) {
    if (!EncodeBitmapAsPng(page, bytes)) return false;
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "BMP")) return false;
  }
  if (platform::WriteFileReplacing(fileName.toStdString(),
                                   std::string_view(bytes.constData(), size_t(bytes.size()))))
    return true;
  platform::ShowMessage("The page could not be written to " + fileName.toStdString() + ".",
                        platform::MessageKind::Error);
  return false;
}

void TChartPreview::SaveClicked() {
  QString filter;
  QString name = QFileDialog::getSaveFileName(this, {}, {},
                                              "Bitmap files (*.bmp);;PNG files (*.png)", &filter);
  if (name.isEmpty()) return;
  // SavePage chooses the format by the file's ending, so the ending has to match the chosen
  // filter: with the bitmap filter "page" becomes "page.bmp" and "page.png" becomes
  // "page.png.bmp".
  const QString extension = filter.startsWith("PNG") ? ".png" : ".bmp";
  if (!name.toLower().endsWith(extension)) name += extension;
  SavePage(name);
}

void TChartPreview::PrintClicked() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool printed = TeePreviewPanel1->Print(*printer_);
  // The wait cursor goes before the message appears, which would otherwise be shown under it.
  QApplication::restoreOverrideCursor();
  if (!printed)
    platform::ShowMessage("The page could not be printed.", platform::MessageKind::Error);
}

// Kind 0 loads a file, 9 asks the map provider and the others draw a compass rose. A cancelled or
// failed choice returns early, leaving the pending picture and its kind as they were and the
// callback uncalled.
void TChartPreview::ChoosePicture(int kind) {
  PendingPictureRequest& request = PendingPicture();
  QImage picture;
  if (kind == 0) {
    const QString file = QFileDialog::getOpenFileName(this, {}, {}, "Pictures (*.bmp *.png)");
    if (file.isEmpty()) return;
    const bool read = file.toLower().endsWith("png") ? LoadPngIntoBitmap(picture, file)
                                                     : picture.load(file, "BMP");
    if (!read) {
      platform::ShowMessage("The picture " + file.toStdString() + " could not be read.",
                            platform::MessageKind::Error);
      return;
    }
    request.PendingPictureFile = file.toStdString();
  } else if (kind == 9) {
    const auto& provider = PreviewSettings().MapPictureProvider;
    const int index = request.PendingItemIndex;
    // The item index was stored in the request before the menu choice, so it is checked against
    // the present items.
    if (!provider || index < 0 || index >= static_cast<int>(TeePreviewPanel1->Items.size())) return;
    const PageRect& r = TeePreviewPanel1->Items[static_cast<size_t>(index)]->DrawnRect;
    // The map is requested at the size the item was last drawn; the absolute values keep that size
    // positive even if the rectangle's edges are reversed.
    picture = provider(std::abs(r.right - r.left), std::abs(r.bottom - r.top));
    if (picture.isNull()) return;  // the provider has said why
  } else {
    picture = CompassRose(kind);
  }
  request.PendingPicture = picture;
  request.PendingPictureKind = kind;
  // Comes last, when picture and kind are both in the request for the callback to use.
  if (PictureCallback) PictureCallback();
}

// The provider sits in settings that outlive the window, so it is dropped with the preview and has
// to be set anew for the next one.
void TChartPreview::closeEvent(QCloseEvent* event) {
  PreviewSettings().MapPictureProvider = nullptr;
  QDialog::closeEvent(event);
}

// accept() and reject() both end here. Clearing the provider a second time after a close event
// changes nothing.
void TChartPreview::done(int result) {
  PreviewSettings().MapPictureProvider = nullptr;
  QDialog::done(result);
}

namespace {

void RunModalPreview(TChartPreview& preview) {
  if (TChartPreview::RunModal) TChartPreview::RunModal(preview);
}

}  // namespace

void ShowChartPreview(QWidget* owner, platform::Chart& chart) {
  TChartPreview preview(owner);
  // Large enough to show the chart's page in a size one can read, on the owner's screen.
  if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
    const QSize room = screen->availableGeometry().size() * 3 / 4;
    // Takes three quarters of the free screen area but never shrinks the window: 1920 × 1040 gives
    // 1440 × 780.
    preview.resize(preview.size().expandedTo(room));
  }
  PreviewItem item;
  item.chart = &chart;
  item.PrintMargins = PageMargins{0, 0, 0, 0};
  // The zero margins are just a start: being proportional, the item gets fitted margins in
  // PrepareShow.
  item.PrintProportional = true;
  preview.TeePreviewPanel1->Items = {&item};
  preview.PrepareShow();
  RunModalPreview(preview);
  chart.update();
}

}  // namespace qv

namespace qv {

// The chart pointers must not be null, and the charts have to outlive the call. An empty list
// opens no window.
void ShowChartsPreview(QWidget* owner, const std::vector<platform::Chart*>& charts) {
  if (charts.empty()) return;
  TChartPreview preview(owner);
  const int n = static_cast<int>(charts.size());
  // Created at full length, because the panel keeps the elements' addresses and a growing vector
  // would move them.
  std::vector<PreviewItem> items(charts.size());
  for (int i = 0; i < n; ++i) {
    items[i].chart = charts[i];
    items[i].ItemId = i;
    // Each bottom margin is 100 minus the next item's top, so rounding leaves neither gap nor
    // overlap. Three charts get tops 0, 33 and 66 and bottoms 67, 34 and 0.
    items[i].PrintMargins = PageMargins{0, 100 * i / n, 0, 100 - 100 * (i + 1) / n};
    items[i].PrintProportional = false;
    preview.TeePreviewPanel1->Items.push_back(&items[i]);
  }
  preview.PrepareShow();
  RunModalPreview(preview);
  for (platform::Chart* chart : charts) chart->update();
}

}  // namespace qv
