#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "modeltools/body_parameters.h"
#include "platform/chart/shape_series.h"
#include "presentation/ui/min_max_form.h"

// "Body parameters": the physical values of one polygon with their inversion bounds
// (right click on a value), its conductor type, caption and colour, and the items to copy
// to every other polygon; and "Node": one node's position and fixed flag.
namespace qv {

class TPolygonChart;

class TBsetup111 : public QDialog {
  Q_OBJECT

 public:
  explicit TBsetup111(QWidget* parent = nullptr);

  TPolygonChart* Chart = nullptr;
  int Shape = -1, Group = 0, Polygon = 0;
  double IPUnitFactor = 1.0;
  bool HasSPPoints = false;

  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
  QLabel* PolarizabilityUnit;
  QComboBox* ComboBox1;
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button7, *Button8;
  QWidget* ParametersBox;

  // Runs "Set minmax values" modally; true when it closed with OK. Replaceable for tests.
  std::function<bool(Tmmfrm&)> RunBoundsDialog;
  // Runs the colour dialog from a colour; false when cancelled.
  std::function<bool(int& color)> PickColor;
  // The chart layer's brush, gradient and pen editors on the shape's look; false when
  // cancelled. Replaceable for tests.
  std::function<bool(platform::ChartBrush& brush, platform::ChartColor patternColor)> EditBrush;
  std::function<bool(platform::ChartGradient& gradient)> EditGradient;
  std::function<bool(platform::ChartPen& pen)> EditPen;

  void ShowPolygon();
  void ApplyToPolygon();
  void Apply();
  void EditBounds(BodyValue which);
  // The style buttons: they change the shape on the chart, which Apply then stores in
  // the polygon's parameters. Nothing for the frame (shape -1).
  void EditPattern();
  void EditShapeGradient();
  void EditShapePen();
  void EditColor();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BodyParameterTexts Texts() const;
  // The shape the style buttons work on; null for the frame.
  platform::ChartShape* EditedShape() const;
};

class Tndset : public QDialog {
  Q_OBJECT

 public:
  explicit Tndset(QWidget* parent = nullptr);
  QLineEdit* Edit1;  // x position
  QLineEdit* Edit2;  // z position
  QCheckBox* CheckBox1;
  QPushButton* ApplyButton;
};

// Opens "Node" on the node modally; true when Apply closed it and the node took the
// values (a label factor of 0 is refused with a message).
bool RunNodeDialog(Tnode& node, double labelOffset, double labelFactor, QWidget* parent,
                   const std::function<bool(Tndset&)>& run = {});

}  // namespace qv
