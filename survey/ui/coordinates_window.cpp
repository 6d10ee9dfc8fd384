/*
 * Puts the target positions and the rows of a coordinate file side by side in one table, lets the
 * user give file columns roles, and hands the table's text to the topography computation. Rows
 * must be filled before readlnf, which redraws the targets, loads File and sets RowCountDiffers.
 * The button then checks the chosen roles against that flag, and the dialog closes with kInserted
 * only if the computation succeeds. Grid row 0 serves as the header, so entry i of either list
 * sits in grid row i + 1.
 */
#include "survey/ui/coordinates_window.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

// Columns 0 and 1 hold the targets and column 2 the file's row numbers, so field f of a file row
// is in column 3 + f: field 2 is in column 5.
constexpr int kFirstFileColumn = 3;

QTableWidgetItem* Cell(const QString& text, bool editable) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignCenter);
  item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

Tcrdfrm::Tcrdfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Tcrdfrm");
  setWindowTitle("Coordinates");
  resize(560, 480);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  InsertButton = bar->addAction("Insert topography");
  InsertButton->setToolTip("Insert topography");
  layout->addWidget(bar);
  Grid = new QTableWidget(this);
  Grid->setToolTip("Select column headers  in first row");
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  layout->addWidget(Grid, 1);
  connect(InsertButton, &QAction::triggered, this, [this] { InsertButtonClick(); });
}

void Tcrdfrm::ShowTargetRows() {
  Grid->clear();
  Grid->setRowCount(static_cast<int>(Rows.size()) + 1);
  // Cutting back to three columns also drops the role boxes of a file loaded earlier.
  Grid->setColumnCount(3);
  Grid->setItem(0, 0, Cell("#", false));
  Grid->setItem(0, 1, Cell("Distance", false));
  for (size_t i = 0; i < Rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    Grid->setItem(r, 0, Cell(QString::number(r), false));
    Grid->setItem(r, 1,
                  Cell(QString::fromStdString(FormatValue(Rows[i].position, 0, true)), false));
  }
}

bool Tcrdfrm::readlnf(const std::string& fileName) {
  // The targets are drawn before the file is read, so they stay visible when reading fails.
  ShowTargetRows();
  TopographyLine = arofcomplexM();
  std::string message;
  CoordinateFile file;
  if (!ReadCoordinateFile(fileName, file, message)) {
    File = CoordinateFile();
    RowCountDiffers = !Rows.empty();
    platform::ShowMessage(message, platform::MessageKind::Warning);
    return false;
  }
  File = std::move(file);
  RowCountDiffers = File.rows.size() != Rows.size();
  // No line holds a number: there is nothing to take a topography from.
  if (File.rows.empty()) {
    platform::ShowMessage(fileName +
                              ": no line holds a number, so there are no points to take the "
                              "topography from. The topography is left as it was.",
                          platform::MessageKind::Warning);
    return false;
  }
  Grid->setColumnCount(File.fieldCount + kFirstFileColumn);
  // The grid must fit the longer list: 5 targets and 8 file rows give max(9, 6) = 9 rows, while 3
  // file rows give max(4, 6) = 6 and no target is cut off.
  Grid->setRowCount(std::max(static_cast<int>(File.rows.size()) + 1, Grid->rowCount()));
  // A file too short to show still counts as read; it gets no role boxes, and MissingColumnRoles
  // gives the reason when the button is pressed.
  if (!CoordinateFileShown(File)) return true;
  Grid->setItem(0, 2, Cell("#", false));
  for (int c = kFirstFileColumn; c < Grid->columnCount(); ++c) {
    auto* roles = new QComboBox;
    // ChosenRoles casts the box index straight to CoordinateRole, so the names must stay in the
    // order of that enum.
    for (const char* role : kCoordinateRoleNames) roles->addItem(role);
    Grid->setCellWidget(0, c, roles);
  }
  for (size_t i = 0; i < File.rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    Grid->setItem(r, 2, Cell(QString::number(r), false));
    for (size_t f = 0; f < File.rows[i].size(); ++f)
      Grid->setItem(r, kFirstFileColumn + static_cast<int>(f),
                    Cell(QString::fromStdString(File.rows[i][f]), true));
  }
  Grid->resizeColumnsToContents();
  return true;
}

QComboBox* Tcrdfrm::RoleBox(int gridColumn) const {
  if (gridColumn < kFirstFileColumn) return nullptr;
  return qobject_cast<QComboBox*>(Grid->cellWidget(0, gridColumn));
}

std::vector<CoordinateRole> Tcrdfrm::ChosenRoles() const {
  std::vector<CoordinateRole> roles;
  for (int c = kFirstFileColumn; c < Grid->columnCount(); ++c) {
    const QComboBox* box = RoleBox(c);
    // A column without a box still adds an entry, which keeps roles[f] matched to field f.
    roles.push_back(box ? static_cast<CoordinateRole>(box->currentIndex()) : CoordinateRole::None);
  }
  return roles;
}

std::string Tcrdfrm::MissingColumnRoles() const {
  if (!CoordinateFileShown(File))
    return "The file has fewer than three lines of numbers: there are no points to take the "
           "topography from.";
  const std::vector<CoordinateRole> roles = ChosenRoles();
  const auto has = [&roles](CoordinateRole role) {
    return std::find(roles.begin(), roles.end(), role) != roles.end();
  };
  const bool alt = has(CoordinateRole::Alt);
  const bool position = has(CoordinateRole::Distance) || has(CoordinateRole::X);
  // Altitudes are needed in every case, positions only when the row counts differ. With 12 targets
  // and 12 file rows "Alt" alone is enough; with 9 file rows "Distance" or "X" is needed too.
  if (alt && (position || !RowCountDiffers)) return {};
  const std::string choose = "Choose the column roles in the header row: ";
  const std::string altitude = "\"Alt\" for the column of the altitudes";
  const std::string positions =
      "\"Distance\" (along the line) or \"X\" (horizontal) for the column of the positions";
  const std::string why = RowCountDiffers
                              ? " The file has not one row per electrode, so its points are "
                                "placed by their positions."
                              : "";
  if (!alt && RowCountDiffers && !position)
    return choose + altitude + " and " + positions + "." + why;
  if (!alt) return choose + altitude + ".";
  // Only one case is left here: "Alt" is chosen, the counts differ and no position column is
  // given.
  return choose + positions + "." + why;
}

void Tcrdfrm::InsertButtonClick() {
  if (const std::string missing = MissingColumnRoles(); !missing.empty()) {
    platform::ShowMessage(missing, platform::MessageKind::Warning);
    return;
  }
  if (InsertTopography()) done(kInserted);
}

bool Tcrdfrm::InsertTopography() {
  // The file as the grid shows it now: the user may have corrected cells.
  CoordinateFile shown = File;
  // File keeps the text as read, because edits go into the copy; a cell without an item leaves the
  // copied value in place.
  if (CoordinateFileShown(shown))
    for (size_t i = 0; i < shown.rows.size(); ++i)
      for (size_t f = 0; f < shown.rows[i].size(); ++f)
        if (const QTableWidgetItem* item =
                Grid->item(static_cast<int>(i) + 1, kFirstFileColumn + static_cast<int>(f)))
          shown.rows[i][f] = item->text().toStdString();
  // The qv:: is required, since the member of the same name hides the namespace function.
  return qv::InsertTopography(Rows, shown, ChosenRoles(), TopographyLine);
}

}  // namespace qv
