/*
 * Shows the physical parameters and caption of one polygon for editing, and runs a small dialog
 * for a node's position. ShowPolygon fills the fields from the polygon that Chart, Group and
 * Polygon select; Texts gathers them again, and Apply writes them back, redraws and notifies the
 * chart. The style buttons work on the drawn shape at index Shape instead, each on a copy that is
 * put back only when its editor is accepted. Sub-dialogs run through function members, so a caller
 * can replace them.
 */
#include "modeltools/ui/body_parameters_form.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "modeltools/polygon_edit_machine.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/chart_color.h"
#include "platform/chart/ui/style_editors.h"

namespace qv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string S(const QLineEdit* e) {
  return e->text().toStdString();
}

}  // namespace

TBsetup111::TBsetup111(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Body parameters");
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox("Parameters", this);
  box->setToolTip("Polygon physical parameters");
  ParametersBox = box;
  auto* grid = new QGridLayout(box);
  // Stores the new field through the reference to the member pointer and returns the unit label,
  // because the polarizability unit is rewritten later by ShowPolygon.
  auto row = [&](int r, const char* symbol, QLineEdit*& edit, const char* unit) {
    grid->addWidget(new QLabel(symbol, box), r, 0);
    edit = new QLineEdit(box);
    // Routes the field's events through eventFilter, which turns a right click into the bounds
    // dialog.
    edit->installEventFilter(this);
    grid->addWidget(edit, r, 1);
    auto* label = new QLabel(unit, box);
    grid->addWidget(label, r, 2);
    return label;
  };
  row(0, "r", Edit1, "om m");
  PolarizabilityUnit = row(1, "h", Edit2, "%");
  row(2, "s", Edit3, "g/cm3");
  row(3, "c", Edit4, "10 SGS -4");
  layout->addWidget(box);
  CheckBox6 = new QCheckBox("electronic", this);
  CheckBox6->setToolTip("Type of conductivity for self-potential modeling. Electronic or ionic.");
  layout->addWidget(CheckBox6);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setToolTip("Type of polygon caption");
  // The position in this list is the caption type itself: ShowPolygon and Texts exchange it as a
  // plain index, so reordering the items changes what existing polygons mean.
  ComboBox1->addItems({"None", "Resistivity", "ALL pars", "User text"});
  layout->addWidget(ComboBox1);
  Edit5 = new QLineEdit(this);
  Edit5->setToolTip("Edit polygon caption if it user-defined");
  layout->addWidget(Edit5);
  auto check = [&](const char* hint) {
    auto* c = new QCheckBox(this);
    c->setToolTip(hint);
    return c;
  };
  auto* styles = new QHBoxLayout;
  Button1 = new QPushButton("Pattern", this);
  Button1->setToolTip("Pattern for polygon filling");
  Button2 = new QPushButton("Gradient", this);
  Button5 = new QPushButton("Pen", this);
  Button5->setToolTip("Color of polygon border");
  Button7 = new QPushButton("Color", this);
  Button7->setToolTip("Polygon color");
  for (QPushButton* b : {Button1, Button2, Button5, Button7}) styles->addWidget(b);
  CheckBox1 = check("Apply color to all polygons");
  CheckBox2 = check("Apply pen to all polygons");
  CheckBox3 = check("Apply pattern to all polygons");
  CheckBox4 = check("");
  CheckBox5 = check("Apply caption type  to all polygons");
  for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) styles->addWidget(c);
  layout->addLayout(styles);
  auto* buttons = new QHBoxLayout;
  Button3 = new QPushButton("Apply", this);
  Button3->setToolTip("Apply changings");
  Button4 = new QPushButton("Close", this);
  Button8 = new QPushButton("As default", this);
  Button8->setToolTip("Use current settings as default for new polygons");
  for (QPushButton* b : {Button3, Button4, Button8}) buttons->addWidget(b);
  layout->addLayout(buttons);

  RunBoundsDialog = [](Tmmfrm& f) { return f.exec() == QDialog::Accepted; };
  PickColor = [this](int& color) {
    const QColor c = QColorDialog::getColor(platform::ToQColor(color), this);
    // A cancelled colour dialog returns an invalid colour; color then keeps its old value.
    if (!c.isValid()) return false;
    color = platform::RgbColor(c.red(), c.green(), c.blue());
    return true;
  };
  connect(Button3, &QPushButton::clicked, this, [this] { Apply(); });
  // Closing with this button applies the fields first; leaving by Escape or the window frame does
  // not.
  connect(Button4, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(Button8, &QPushButton::clicked, this, [this] {
    // The fields must reach the polygon first, since the defaults are copied from its stored
    // params and not from the widgets.
    Apply();
    if (Chart) Chart->DefaultParams = Chart->Model.polygons[Group][Polygon].params;
  });
  // The platform:: prefix matters in these three lambdas: the bare name would find the member
  // being assigned.
  EditBrush = [this](platform::ChartBrush& brush, platform::ChartColor patternColor) {
    return platform::EditBrush(brush, patternColor, this);
  };
  EditGradient = [this](platform::ChartGradient& g) { return platform::EditGradient(g, this); };
  EditPen = [this](platform::ChartPen& pen) { return platform::EditPen(pen, platform::kBlack, this); };
  connect(Button1, &QPushButton::clicked, this, [this] { EditPattern(); });
  connect(Button2, &QPushButton::clicked, this, [this] { EditShapeGradient(); });
  connect(Button5, &QPushButton::clicked, this, [this] { EditShapePen(); });
  connect(Button7, &QPushButton::clicked, this, [this] { EditColor(); });
}

// Group and Polygon are used as indices without a range check, so they must name an existing
// polygon whenever Chart is set.
void TBsetup111::ShowPolygon() {
  if (!Chart) return;
  const aaa& p = Chart->Model.polygons[Group][Polygon].params;
  ParametersBox->setVisible(Chart->ShowParameters);
  ComboBox1->setVisible(Chart->ShowParameters);
  CheckBox5->setVisible(Chart->ShowParameters);
  const BodyParameterTexts t = ShowBodyParameters(p, IPUnitFactor);
  Edit1->setText(Q(t.resistivity));
  Edit2->setText(Q(t.polarizability));
  Edit3->setText(Q(t.density));
  Edit4->setText(Q(t.susceptibility));
  PolarizabilityUnit->setText(Q(t.polarizabilityUnit));
  CheckBox6->setChecked(t.electronic);
  // Hidden widgets are filled all the same, because Texts reads them whether they are visible or
  // not.
  CheckBox6->setVisible(HasSPPoints);
  ComboBox1->setCurrentIndex(t.captionType);
  Edit5->setText(Q(t.caption));
  // Copying to all polygons has to be ticked afresh each time a polygon is shown, so a choice made
  // for one is not carried over to the next.
  for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) c->setChecked(false);
}

BodyParameterTexts TBsetup111::Texts() const {
  BodyParameterTexts t;
  t.resistivity = S(Edit1);
  t.polarizability = S(Edit2);
  t.density = S(Edit3);
  t.susceptibility = S(Edit4);
  t.electronic = CheckBox6->isChecked();
  // A combo box without a selection reports -1, which becomes 0, the "None" entry.
  t.captionType = std::max(0, ComboBox1->currentIndex());
  t.caption = S(Edit5);
  t.copyColor = CheckBox1->isChecked();
  t.copyPen = CheckBox2->isChecked();
  t.copyPattern = CheckBox3->isChecked();
  t.copyGradient = CheckBox4->isChecked();
  t.copyCaptionType = CheckBox5->isChecked();
  return t;
}

// Uses the same IPUnitFactor as ShowPolygon, so the shown and the stored polarizability stay in
// the same unit. It does not redraw; Apply does that.
void TBsetup111::ApplyToPolygon() {
  if (Chart) ApplyBodyParameters(Chart->Model.polygons, Group, Polygon, Texts(), IPUnitFactor);
}

void TBsetup111::Apply() {
  if (!Chart) return;
  Shape = Chart->ShapeOfPolygon(Group, Polygon);
  // Runs before the fields and copy ticks are applied and before the redraw, while Shape still
  // refers to the shape the style buttons edited.
  Chart->StoreShapeStyle(Group, Polygon, Shape);
  ApplyToPolygon();
  Chart->DrawPolygons();
  // The shape index is looked up again after drawing, so later style edits do not rely on the one
  // found before it.
  Shape = Chart->ShapeOfPolygon(Group, Polygon);
  Chart->ChangeModel();
}

// Gives null without a chart or for an index outside the series: with 3 shapes only 0 to 2 pass.
// The style editors then do nothing. Each fetches the pointer anew instead of keeping it.
platform::ChartShape* TBsetup111::EditedShape() const {
  if (!Chart || Shape < 0 || Shape >= Chart->ShapeSeries->Count()) return nullptr;
  return &Chart->ShapeSeries->Shape(Shape);
}

void TBsetup111::EditPattern() {
  platform::ChartShape* shape = EditedShape();
  if (!shape || !EditBrush) return;
  // A brush drawn in the shape's colour starts the table in that colour.
  platform::ChartColor color = shape->brush.color == platform::kColorDefault ? shape->color
                                                                               : shape->brush.color;
  // A brush that does not fill overrides the choice above: its pattern table starts in black.
  if (!shape->brush.Fills()) color = platform::kBlack;
  platform::ChartBrush brush = shape->brush;
  if (!EditBrush(brush, color)) return;
  shape->brush = brush;
  Chart->ShapeSeries->Changed();
}

void TBsetup111::EditShapeGradient() {
  platform::ChartShape* shape = EditedShape();
  if (!shape || !EditGradient) return;
  platform::ChartGradient gradient = shape->gradient;
  if (!EditGradient(gradient)) return;
  shape->gradient = gradient;
  Chart->ShapeSeries->Changed();
}

void TBsetup111::EditShapePen() {
  platform::ChartShape* shape = EditedShape();
  if (!shape || !EditPen) return;
  platform::ChartPen pen = shape->pen;
  if (!EditPen(pen)) return;
  shape->pen = pen;
  Chart->ShapeSeries->Changed();
}

void TBsetup111::EditColor() {
  platform::ChartShape* shape = EditedShape();
  if (!shape || !PickColor) return;
  int color = shape->color;
  if (!PickColor(color)) return;
  // The colour fills the body: the brush takes it too.
  shape->color = color;
  // A brush with the default colour is drawn in the shape's colour and follows it already; only a
  // brush with a colour of its own needs the new one.
  if (shape->brush.color != platform::kColorDefault) shape->brush.color = color;
  Chart->ShapeSeries->Changed();
}

// Works directly on the polygon's params, so accepted bounds do not wait for Apply.
void TBsetup111::EditBounds(BodyValue which) {
  if (!Chart) return;
  aaa& p = Chart->Model.polygons[Group][Polygon].params;
  // Indexed by BodyValue, so the order must match its numbering, as in eventFilter.
  const QLineEdit* edits[] = {Edit1, Edit2, Edit3, Edit4};
  const BoundsTexts shown = ShowBodyBounds(p, which, IPUnitFactor);
  Tmmfrm form(this);
  form.Edit1->setText(Q(shown.minimum));
  form.Edit2->setText(Q(shown.maximum));
  const bool accepted = RunBoundsDialog(form);
  // Called after a cancel too, with accepted telling the two apart. The value passed is the text
  // now in the main dialog, even if it has not been applied yet.
  StoreBodyBounds(p, which, S(edits[static_cast<int>(which)]), {S(form.Edit1), S(form.Edit2)},
                  accepted, IPUnitFactor);
}

bool TBsetup111::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    const QObject* edits[] = {Edit1, Edit2, Edit3, Edit4};
    for (int i = 0; i < 4; ++i)
      if (watched == edits[i]) {
        EditBounds(static_cast<BodyValue>(i));
        // Returning true ends the handling here, so the field itself never sees the right press.
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

Tndset::Tndset(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Node");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("  X position, m", this), 0, 0);
  Edit1 = new QLineEdit(this);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(new QLabel("  Z position, m", this), 1, 0);
  Edit2 = new QLineEdit(this);
  grid->addWidget(Edit2, 1, 1);
  CheckBox1 = new QCheckBox(" Fixed", this);
  grid->addWidget(CheckBox1, 2, 0, 1, 2);
  ApplyButton = new QPushButton("Apply", this);
  grid->addWidget(ApplyButton, 3, 1);
  // Only this button accepts; closing the dialog otherwise counts as a cancel in RunNodeDialog.
  connect(ApplyButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Returns true only when the dialog was accepted and its texts could be applied. The same label
// offset and factor serve for showing and for reading back.
bool RunNodeDialog(Tnode& node, double labelOffset, double labelFactor, QWidget* parent,
                   const std::function<bool(Tndset&)>& run) {
  Tndset dialog(parent);
  const NodeDialogTexts shown = NodeDialogFor(node, labelOffset, labelFactor);
  dialog.Edit1->setText(Q(shown.x));
  dialog.Edit2->setText(Q(shown.z));
  dialog.CheckBox1->setChecked(shown.fixed);
  // An empty run shows the real modal dialog; otherwise run fills the fields and its result stands
  // for acceptance.
  const bool applied = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
  if (!applied) return false;
  std::string error;
  if (!ApplyNodeDialog(node, {S(dialog.Edit1), S(dialog.Edit2), dialog.CheckBox1->isChecked()},
                       labelOffset, labelFactor, error)) {
    // The dialog has already ended here, so after this warning the caller must start it again for
    // another try.
    QMessageBox::warning(parent, "Node", Q(error));
    return false;
  }
  return true;
}

}  // namespace qv
