/*
 * Runs the import dialog, in which a protocol file and a data file are chosen, their electrodes
 * and current pairs are corrected in two tables, and the result is written as text. Import holds
 * the state, and the tables are only a view of it: each edit is checked, stored in Import and
 * followed by a full redraw. Ok passes the remaining fields to Import, keeps the text it produces
 * in Written and closes the dialog.
 */
#include "dataio/ui/switch_import_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

QTableWidget* Table(QWidget* parent, const QStringList& headings) {
  auto* t = new QTableWidget(1, static_cast<int>(headings.size()), parent);
  t->setHorizontalHeaderLabels(headings);
  t->verticalHeader()->hide();
  // This policy makes a right click emit customContextMenuRequested, which the constructor
  // connects to the increment questions.
  t->setContextMenuPolicy(Qt::CustomContextMenu);
  return t;
}

void SetCell(QTableWidget& t, int row, int column, const std::string& text, bool editable) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  // The table takes ownership of the item and deletes the one it replaces. Setting an item also
  // emits cellChanged, which is why RefreshTables raises filling_.
  t.setItem(row, column, item);
}

// The answer to "Set increment" when it is a number within the bound.
std::optional<double> AskIncrement(double defaultValue, double lower, double upper) {
  const std::optional<std::string> answer =
      platform::InputBox("Set increment", "", FormatValue(defaultValue, 1, true));
  if (!answer) return std::nullopt;
  const double v = StrToValue(*answer);
  // Both bounds are themselves allowed. A refused number gives the same result as a cancelled
  // question, so the callers then change nothing.
  if (v == NoValue || v < lower || v > upper) return std::nullopt;
  return v;
}

}  // namespace

Tcomfrm::Tcomfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Import data");
  ProtocolFile = new QLineEdit(this);
  DataFile = new QLineEdit(this);
  ProtocolFile->setReadOnly(true);
  DataFile->setReadOnly(true);
  auto* protocolButton = new QPushButton("...", this);
  auto* meryButton = new QPushButton("Mery24/ERP-1...", this);
  auto* polaresButton = new QPushButton("Polares...", this);

  Currents = Table(this, {"#", "A", "B", "Current", "Aind", "Bind"});
  Electrodes = Table(this, {"#", "X", "Z", "IND"});
  auto* pages = new QTabWidget(this);
  pages->addTab(Currents, "Currents");
  pages->addTab(Electrodes, "Electrodes");

  Group = new QGroupBox(this);
  Edit1 = new QLineEdit("1", Group);
  Edit2 = new QLineEdit("0.1", Group);
  Edit3 = new QLineEdit("100000", Group);
  ComboBox1 = new QComboBox(Group);
  DataSetLabel = new QLabel("Data set", Group);
  auto* form = new QFormLayout(Group);
  form->addRow("Electrode minimal separation", Edit1);
  form->addRow("Min apparent resistivity", Edit2);
  form->addRow("Max apparent resistivity", Edit3);
  form->addRow(DataSetLabel, ComboBox1);
  Ok = new QPushButton("Ok", this);

  auto* files = new QFormLayout;
  auto* protocolRow = new QHBoxLayout;
  protocolRow->addWidget(ProtocolFile);
  protocolRow->addWidget(protocolButton);
  auto* dataRow = new QHBoxLayout;
  dataRow->addWidget(DataFile);
  dataRow->addWidget(meryButton);
  dataRow->addWidget(polaresButton);
  files->addRow("Protocol file", protocolRow);
  files->addRow("Data file", dataRow);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(files);
  layout->addWidget(pages);
  layout->addWidget(Group);
  layout->addWidget(Ok);
  resize(560, 520);

  connect(protocolButton, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, "Protocol file", {},
                                                      "Protocol files (COMx64) (*.swi *.txt)");
    if (!name.isEmpty()) ChooseProtocolFile(name.toStdString());
  });
  connect(meryButton, &QPushButton::clicked, this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, "Data file", {}, "Mery24/ERP-1 files *.txt (*.txt)");
    if (!name.isEmpty()) ChooseDataFile(name.toStdString(), false);
  });
  connect(polaresButton, &QPushButton::clicked, this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, "Data file", {}, "Polares files *.txt (*.txt)");
    if (!name.isEmpty()) ChooseDataFile(name.toStdString(), true);
  });
  connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
  // textEdited fires for typing only, not for setText, so putting a spacing back after a file was
  // read does not apply it a second time.
  connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
    const double spacing = StrToValue(text.toStdString());
    // Half-typed or out-of-range text is ignored, and Import keeps its last spacing until the text
    // is a number from 0.01 to 10000.
    if (spacing == NoValue || spacing < 0.01 || spacing > 10000) return;
    Import.spacingText = text.toStdString();
    Import.ApplySpacing(false);
    RefreshTables();
  });
  connect(Electrodes, &QTableWidget::cellChanged, this,
          [this](int r, int c) { ElectrodeEdited(r, c); });
  connect(Currents, &QTableWidget::cellChanged, this,
          [this](int r, int c) { CurrentEdited(r, c); });
  connect(Electrodes, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // For a table, the signal's point is in viewport coordinates, which is what indexAt expects.
    // Only the X column, and Current in the other table, offers an increment.
    const QModelIndex index = Electrodes->indexAt(at);
    if (index.isValid() && index.column() == 1) SetElectrodeIncrement(index.row());
  });
  connect(Currents, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = Currents->indexAt(at);
    if (index.isValid() && index.column() == 3) SetCurrentIncrement(index.row());
  });
  // Has to come last, because it uses the tables, the group and the file fields made above.
  Reset();
}

// Returns to the state without files. The spacing and the resistivity limits keep what the user
// typed.
void Tcomfrm::Reset() {
  Import.Reset();
  Written.clear();
  ProtocolFile->clear();
  DataFile->clear();
  DataSetLabel->hide();
  ComboBox1->hide();
  ComboBox1->clear();
  RefreshTables();
  UpdateGroup();
}

void Tcomfrm::UpdateGroup() {
  // The settings open only once both a protocol and readings are present, whichever file was
  // chosen first.
  Group->setEnabled(Import.HasReadingsAndProtocol());
}

void Tcomfrm::ChooseProtocolFile(const std::string& fileName) {
  ReaderLog log(fileName);
  // The spacing travels both ways: the typed text goes in before the read, and whatever Import
  // holds afterwards is shown again.
  Import.spacingText = Edit1->text().toStdString();
  const bool read = Import.ReadProtocol(fileName, log);
  log.Show();
  ProtocolFile->setText(read ? QString::fromStdString(fileName) : QString());
  Edit1->setText(QString::fromStdString(Import.spacingText));
  // Depends on the lines held, not on the result of the read, so the tables also follow a read
  // that failed but left lines behind.
  if (!Import.ProtocolLines.empty()) RefreshTables();
  UpdateGroup();
}

void Tcomfrm::ChooseDataFile(const std::string& fileName, bool polares) {
  // Hidden before the read, so that a failed read does not leave the choice of an earlier file on
  // show.
  DataSetLabel->hide();
  ComboBox1->hide();
  ReaderLog log(fileName);
  Import.spacingText = Edit1->text().toStdString();
  const bool read =
      polares ? Import.ReadPolaresFile(fileName, log) : Import.ReadMeryFile(fileName, log);
  log.Show();
  if (!read) {
    DataFile->clear();
    return;
  }
  DataFile->setText(QString::fromStdString(fileName));
  Edit1->setText(QString::fromStdString(Import.spacingText));
  if (!Import.DataSets.empty()) {
    Currents->setVisible(!polares);
    const bool several = Import.DataSets.size() > 1;
    DataSetLabel->setVisible(several);
    ComboBox1->setVisible(several);
    ComboBox1->clear();
    // Filled even when a single set keeps the list hidden, since OkClick takes the set from its
    // text. The numbers are doubles, so 2.0 is listed as "2".
    for (double set : Import.DataSets) ComboBox1->addItem(QString::number(std::llround(set)));
    ComboBox1->setCurrentIndex(0);
  }
  UpdateGroup();
  if (!Import.SwitchElectrodes.empty()) RefreshTables();
}

void Tcomfrm::OkClick() {
  Import.minResistivityText = Edit2->text().toStdString();
  Import.maxResistivityText = Edit3->text().toStdString();
  // An empty list stands for data set "0".
  Import.dataSetText = ComboBox1->count() > 0 ? ComboBox1->currentText().toStdString() : "0";
  const std::optional<std::string> text = Import.WriteImportFile();
  // Without a text the dialog stays open and Written keeps its value, so the user can correct the
  // input and press Ok again.
  if (!text) return;
  Written = *text;
  accept();
}

// Redraws both tables from Import. filling_ stays raised throughout, as otherwise each cell set
// here would come back as a user's edit and start another redraw.
void Tcomfrm::RefreshTables() {
  filling_ = true;
  const auto& e = Import.SwitchElectrodes;
  Electrodes->setRowCount(std::max<int>(static_cast<int>(e.size()), 1));
  // An empty table still shows one row, blank and locked. With data, the loop below replaces these
  // cells.
  for (int c = 0; c < 4; ++c) SetCell(*Electrodes, 0, c, "", false);
  for (int i = 0; i < static_cast<int>(e.size()); ++i) {
    SetCell(*Electrodes, i, 0, std::to_string(i), false);
    SetCell(*Electrodes, i, 1, FormatValue(e[i].x, 1, true), true);
    SetCell(*Electrodes, i, 2, FormatValue(e[i].z, 1, true), true);
    SetCell(*Electrodes, i, 3, FormatValue(e[i].number, 0, true), false);
  }
  const auto& p = Import.CurrentPairs;
  Currents->setRowCount(std::max<int>(static_cast<int>(p.size()), 1));
  for (int c = 0; c < 6; ++c) SetCell(*Currents, 0, c, "", false);
  // low and high are indices into the electrodes. With 24 electrodes, 0 to 23 show a position,
  // while -1 or 24 shows "*".
  auto x = [&](int index) {
    return index >= 0 && index < static_cast<int>(e.size()) ? FormatValue(e[index].x, 0, true)
                                                            : std::string("*");
  };
  auto number = [&](int index) {
    return index >= 0 && index < static_cast<int>(e.size()) ? FormatValue(e[index].number, 0, true)
                                                            : std::string("*");
  };
  for (int i = 0; i < static_cast<int>(p.size()); ++i) {
    SetCell(*Currents, i, 0, std::to_string(i), false);
    SetCell(*Currents, i, 1, x(p[i].low), false);
    SetCell(*Currents, i, 2, x(p[i].high), false);
    SetCell(*Currents, i, 3, FormatValue(p[i].current, 0, true), true);
    SetCell(*Currents, i, 4, number(p[i].low), false);
    SetCell(*Currents, i, 5, number(p[i].high), false);
  }
  filling_ = false;
}

void Tcomfrm::ElectrodeEdited(int row, int column) {
  // The row test also covers the blank row of an empty table, which has no electrode behind it.
  if (filling_ || row < 0 || row >= static_cast<int>(Import.SwitchElectrodes.size())) return;
  SwitchElectrode& e = Import.SwitchElectrodes[static_cast<std::size_t>(row)];
  const std::string text = Electrodes->item(row, column)->text().trimmed().toLower().toStdString();
  // "*" or "inf", in either case of letters, takes away the electrode's position and sets its
  // height to 0.
  if (column == 1 && (text == "*" || text == "inf")) {
    e.x = NoValue;
    e.z = 0.0;
  } else {
    const double v = StrToValue(text);
    // Only columns 1 and 2 can be edited, so anything but X is Z. Exactly 100000 is accepted,
    // 100001 is not.
    if (v != NoValue && v >= -100000 && v <= 100000) (column == 1 ? e.x : e.z) = v;
  }
  RefreshTables();  // a refused edit shows the value as it was
}

void Tcomfrm::CurrentEdited(int row, int column) {
  if (filling_ || column != 3 || row < 0 || row >= static_cast<int>(Import.CurrentPairs.size()))
    return;
  const double v = StrToValue(Currents->item(row, column)->text().toStdString());
  // The current has an upper limit only; negative values are accepted.
  if (v != NoValue && v <= 10000) Import.CurrentPairs[static_cast<std::size_t>(row)].current = v;
  RefreshTables();
}

void Tcomfrm::SetElectrodeIncrement(int row) {
  const auto& e = Import.SwitchElectrodes;
  // The last row has no successor to measure a step to: with 5 electrodes, rows 0 to 3 qualify.
  if (row < 0 || row + 1 >= static_cast<int>(e.size())) return;
  const double a = e[static_cast<std::size_t>(row)].x, b = e[static_cast<std::size_t>(row) + 1].x;
  // Offers the present distance as the default: positions 3 and 5 give 2. If either position is
  // missing, 0 is offered.
  const double step = a != NoValue && b != NoValue ? b - a : 0.0;
  if (const std::optional<double> v = AskIncrement(step, -10000, 10000)) {
    Import.SetIncrementFrom(row, *v);
    RefreshTables();
  }
}

void Tcomfrm::SetCurrentIncrement(int row) {
  const auto& p = Import.CurrentPairs;
  if (row < 0 || row + 1 >= static_cast<int>(p.size())) return;
  if (const std::optional<double> v =
          AskIncrement(p[static_cast<std::size_t>(row)].current, -1e300, 10000)) {
    Import.SetCurrentFrom(row, *v);
    RefreshTables();
  }
}

}  // namespace qv
