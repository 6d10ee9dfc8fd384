/*
 * Builds a dialog of ten line edits that feeds an information table while the user types. The
 * constructor makes the fields in one loop and hands them to Edit1 to Edit10, from where Fields
 * gives them in index order to Fill and ReadBack. A user's edit runs through EditChange into the
 * cell listed in kCells, while Fill, ReadBack and the menu texts leave the table alone. A right
 * press on one of the last two fields stores it in clicked_, and the chosen menu item writes to
 * that field.
 */
#include "mainwindow/ui/project_info_window.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace qv {

namespace {

constexpr int kFields = 10;
// Fields 0 to 7 sit in captioned group boxes; fields 8 and 9 have no caption and get the popup
// menu instead.
constexpr int kCaptioned = 8;
constexpr std::array<const char*, kCaptioned> kCaptions{
    "Company",       "Client",      "Territory",   "Project title",
    "Project dates", "Coordinates", "Instruments", "Operators"};
// The (column, row) of each field's cell in the information table; (-1, -1): none.
constexpr std::array<std::pair<int, int>, kFields> kCells{
    {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {-1, -1}, {1, 0}, {1, 1}, {-1, -1}, {-1, -1}}};

}  // namespace

Tprjinf::Tprjinf(QWidget* parent) : QDialog(parent) {
  setObjectName("Tprjinf");
  setWindowTitle("Project information");
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  std::array<QLineEdit*, kFields> fields{};
  for (int i = 0; i < kFields; ++i) {
    auto* field = new QLineEdit;
    field->setObjectName(QString("Edit%1").arg(i + 1));
    fields[i] = field;
    if (i < kCaptioned) {
      auto* frame = new QGroupBox(kCaptions[i]);
      auto* inner = new QVBoxLayout(frame);
      inner->setContentsMargins(4, 2, 4, 2);
      inner->addWidget(field);
      layout->addWidget(frame);
    } else {
      field->setMinimumWidth(420);
      // The field's built-in edit menu is switched off; the event filter opens PopupMenu1 in its
      // place.
      field->setContextMenuPolicy(Qt::NoContextMenu);
      field->installEventFilter(this);
      layout->addWidget(field);
    }
    // Only the user's edits reach the table: a text set by the program does not.
    connect(field, &QLineEdit::textEdited, this, [this, i](const QString& t) { EditChange(i, t); });
  }
  // The order matters: EditChange looks up kCells by the loop index, so index 0 has to be Edit1
  // and index 9 Edit10.
  QLineEdit** members[kFields] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5,
                                  &Edit6, &Edit7, &Edit8, &Edit9, &Edit10};
  for (int i = 0; i < kFields; ++i) *members[i] = fields[i];
  auto* ok = new QPushButton("OK");
  ok->setObjectName("OKButton");
  // Keeps Enter in a text field from pressing OK and closing the window.
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignRight);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Geographyinfo1 = PopupMenu1->addAction("Geography info");
  Geographyinfo1->setObjectName("Geographyinfo1");
  Surveyinfo1 = PopupMenu1->addAction("Survey info");
  Surveyinfo1->setObjectName("Surveyinfo1");
  connect(Geographyinfo1, &QAction::triggered, this, &Tprjinf::Geographyinfo1Click);
  connect(Surveyinfo1, &QAction::triggered, this, &Tprjinf::Surveyinfo1Click);
}

std::array<QLineEdit*, 10> Tprjinf::Fields() const {
  return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10};
}

void Tprjinf::Fill(const arofstrM& texts) {
  const auto fields = Fields();
  for (int i = 0; i < kFields; ++i)
    fields[i]->setText(i < texts.Length() ? QString::fromStdString(texts[i]) : QString());
}

void Tprjinf::ReadBack(arofstrM& texts) const {
  while (texts.Length() < kFields) texts.Append(std::string());
  const auto fields = Fields();
  for (int i = 0; i < kFields; ++i) texts[i] = fields[i]->text().toStdString();
}

void Tprjinf::EditChange(int index, const QString& text) {
  if (!Information || index < 0 || index >= kFields) return;
  // Index 4, the project dates, goes to column 1, row 3; index 5, the coordinates, has column -1
  // and stops below.
  const auto [column, row] = kCells[index];
  if (column < 0) return;
  Information->Cells[column][row] = text.toStdString();
}

void Tprjinf::EditMouseDown(QLineEdit* field, const QPoint& globalPosition) {
  clicked_ = field;
  PopupMenu1->popup(globalPosition);
}

void Tprjinf::Geographyinfo1Click() {
  // The whole text of the field is replaced, not added to; without a supplied function the field
  // stays as it is.
  if (clicked_ && GeographyInfo) clicked_->setText(QString::fromStdString(GeographyInfo()));
}

void Tprjinf::Surveyinfo1Click() {
  if (clicked_ && SurveyInfo) clicked_->setText(QString::fromStdString(SurveyInfo()));
}

bool Tprjinf::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Edit9 || watched == Edit10) && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      EditMouseDown(static_cast<QLineEdit*>(watched), mouse->globalPosition().toPoint());
      // The right press is consumed here; other buttons go on to the field as usual.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qv
