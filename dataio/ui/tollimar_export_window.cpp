/*
 * Lets the user choose how resistivity readings become soundings and writes them as Tollimar
 * files. The caller sets Rows, Electrodes and TopoPoints before a page is chosen or the window is
 * shown, because the list of AB lengths is computed from them. Options gathers the controls into
 * one structure; ConvertToSoundings converts with it, checks that there is something to write,
 * asks for a file name and writes. Its results stay in Soundings and Context.
 */
#include "dataio/ui/tollimar_export_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

constexpr const char* kAll = "ALL";
constexpr int kABMNCentre = 1;  // the item of ComboBox1
// Pages are converted to tab indexes by a plain cast, so the tabs have to be added in the order of
// the SoundingPage values.
constexpr int kDipolePage = static_cast<int>(SoundingPage::DipoleDipole);

// Leaves fileName untouched and returns false when the user cancels.
bool RunFileDialog(TForm5& form, std::string& fileName) {
  const QString chosen = QFileDialog::getSaveFileName(
      &form, "Export to Tollimar", QString::fromStdString(fileName), "Tollimar files (*.qxm)");
  if (chosen.isEmpty()) return false;
  fileName = chosen.toStdString();
  return true;
}

QWidget* AddPage(QTabWidget* tabs, const char* caption, const char* name) {
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  tabs->addTab(page, caption);
  return page;
}

QCheckBox* Check(QWidget* page, const char* caption, const char* name, bool on) {
  auto* box = new QCheckBox(caption, page);
  box->setObjectName(name);
  box->setChecked(on);
  return box;
}

}  // namespace

// The dialog is reached through this replaceable function, so a conversion can run without a user;
// it is shared by all windows of the class.
std::function<bool(TForm5&, std::string&)> TForm5::RunSaveDialog = &RunFileDialog;

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
  setObjectName("TForm5");
  setWindowTitle("Export to Tollimar");
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");

  QWidget* symmetric = AddPage(PageControl1, "Schlumberger/Wenner", "TabSheet1");
  CheckBox5 = Check(symmetric, "Replace AB<=>MN", "CheckBox5", false);
  (new QVBoxLayout(symmetric))->addWidget(CheckBox5);

  QWidget* pole = AddPage(PageControl1, "Pole-Dipole", "TabSheet2");
  // Qt takes a single & in a caption as a shortcut mark; the doubled one shows as one &.
  CheckBox2 = Check(pole, "AMN&&MNB", "CheckBox2", false);
  CheckBox1 = Check(pole, "AMN&&MNB --> AMNB", "CheckBox1", true);
  auto* poleLayout = new QVBoxLayout(pole);
  poleLayout->addWidget(CheckBox2);
  poleLayout->addWidget(CheckBox1);

  QWidget* dipole = AddPage(PageControl1, "Dipole-dipole", "TabSheet3");
  ComboBox2 = new QComboBox(dipole);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox1 = new QComboBox(dipole);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"AB center", "AB-MN center"});
  ComboBox1->setCurrentIndex(kABMNCentre);
  CheckBox4 = Check(dipole, "ABMN&&MNAB", "CheckBox4", false);
  auto* dipoleLayout = new QFormLayout(dipole);
  dipoleLayout->addRow("Length AB", ComboBox2);
  dipoleLayout->addRow("Sounding point", ComboBox1);
  dipoleLayout->addRow(CheckBox4);

  AddPage(PageControl1, "Pole-pole", "TabSheet4");

  QWidget* streamer = AddPage(PageControl1, "Streamer", "TabSheet5");
  ComboBox3 = new QComboBox(streamer);
  ComboBox3->setObjectName("ComboBox3");
  ComboBox3->addItems({"Land", "Underwater", "Floating"});
  ComboBox3->setCurrentIndex(static_cast<int>(StreamerKind::Underwater));
  (new QVBoxLayout(streamer))->addWidget(ComboBox3);

  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(1, 10000);
  SpinEdit1->setValue(5);
  Edit1 = new QLineEdit("0", this);
  Edit1->setObjectName("Edit1");
  BitBtn1 = new QPushButton("Convert", this);
  BitBtn1->setObjectName("BitBtn1");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  auto* common = new QFormLayout;
  common->addRow("Minimum points", SpinEdit1);
  common->addRow("Window, m", Edit1);
  layout->addLayout(common);
  layout->addWidget(BitBtn1);

  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == kDipolePage) TabSheet3Show();
  });
  // activated comes only from the user's own choice, so refilling the list from code does not run
  // the handler.
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

// The rows may have been replaced while the window was hidden, so the lengths are listed afresh at
// each show.
void TForm5::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (PageControl1->currentIndex() == kDipolePage) TabSheet3Show();
}

void TForm5::SetPage(SoundingPage page) {
  // Read before the switch, because currentChanged, which refills the list, comes only when the
  // index really changes.
  const bool changes = PageControl1->currentIndex() != static_cast<int>(page);
  PageControl1->setCurrentIndex(static_cast<int>(page));
  // The page shown again: its AB lengths may be those of other rows.
  if (!changes && page == SoundingPage::DipoleDipole) TabSheet3Show();
}

SoundingPage TForm5::Page() const {
  // No current tab (-1) counts as the first page.
  return static_cast<SoundingPage>(std::clamp(PageControl1->currentIndex(), 0, 4));
}

// Rebuilds the list from the present rows and selects "ALL", dropping an earlier choice. Each
// length is stored twice: as formatted text for display and as the exact number in the item data,
// so the conversion does not depend on how the text was rounded.
void TForm5::TabSheet3Show() {
  ComboBox2->clear();
  for (const double length : DistinctABLengths(Rows, Electrodes))
    ComboBox2->addItem(QString::fromStdString(FormatValue(length, 0, true)), length);
  ComboBox2->addItem(kAll);
  ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
}

// Going back to "ALL" restores the midpoint between AB and MN as the sounding point and one
// direction; choosing a single length changes nothing else.
void TForm5::ComboBox2Change() {
  if (ComboBox2->currentText() != kAll) return;
  ComboBox1->setCurrentIndex(kABMNCentre);
  CheckBox4->setChecked(false);
}

SoundingOptions TForm5::Options() const {
  SoundingOptions o;
  o.Page = Page();
  o.ReplaceABMN = CheckBox5->isChecked();
  o.PoleDipoleBothSides = CheckBox2->isChecked();
  o.PoleDipoleMerge = CheckBox1->isChecked();
  // False as long as the list is empty, which it is until the dipole page has been opened.
  o.ABLengthChosen = ComboBox2->currentIndex() >= 0;
  o.AllABLengths = ComboBox2->currentText() == kAll;
  // The "ALL" entry carries no number, so this gives 0 there; AllABLengths has to be looked at
  // first.
  o.ABLength = ComboBox2->currentData().toDouble();
  o.SoundingAtABCentre = ComboBox1->currentIndex() == 0;
  o.DipoleBothDirections = CheckBox4->isChecked();
  o.Streamer = static_cast<StreamerKind>(std::clamp(ComboBox3->currentIndex(), 0, 2));
  o.MinimumPoints = SpinEdit1->value();
  const double window = StrToValue(Edit1->text().toStdString());
  // Text that is no number means a window of 0; a negative number is passed on as typed.
  o.Window = window == NoValue ? 0.0 : window;
  return o;
}

void TForm5::BitBtn1Click() {
  ConvertToSoundings();
}

// Returns true only if the files were written. Soundings and Context are already replaced when the
// user is asked for a name, so they hold the new conversion even after a cancel.
bool TForm5::ConvertToSoundings() {
  Context.Options = Options();
  // The qv:: is needed: inside the class the plain name would find this method instead of the free
  // function.
  Soundings = qv::ConvertToSoundings(Rows, Electrodes, TopoPoints, Context.Options);
  // Nothing to write: said before a file name is asked for.
  if (const std::string reason = NoSoundingReason(Soundings, Context); !reason.empty()) {
    platform::ShowMessage("Export to Tollimar: " + reason + "; nothing was written.",
                          platform::MessageKind::Warning);
    return false;
  }
  std::string fileName;
  // The first test matters because calling an empty std::function throws; a cancelled dialog and
  // an empty name both end here without writing.
  if (!RunSaveDialog || !RunSaveDialog(*this, fileName) || fileName.empty()) return false;
  return WriteSoundingFiles(ChangeExtension(fileName, ".qxm"), Soundings, Context);
}

}  // namespace qv
