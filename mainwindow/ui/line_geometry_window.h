#pragma once

#include <QDialog>
#include <QTableWidget>
#include <QToolButton>
#include <vector>

// "Line geometry": the points of the line in a table of distance along the line and
// geographic X and Y, two to six of them; a row can be duplicated below itself or
// deleted. The 3D export fills it, shows it modally and reads back the rows whose three
// cells hold numbers.
namespace qv {

struct LineGeometryPoint {
  double Distance = 0.0;
  double X = 0.0;
  double Y = 0.0;
};

class Tgnfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tgnfrm(QWidget* parent = nullptr);

  // Columns: 0 "#", 1 "Dist", 2 "X,m", 3 "Y,m".
  QTableWidget* AdvStringGrid1;
  QToolButton* SpeedButton1;  // insert a row
  QToolButton* SpeedButton2;  // delete a row

  // The table's rows for the points, numbered from 1.
  void Fill(const std::vector<LineGeometryPoint>& points);
  // The rows whose distance, X and Y all hold numbers, in table order.
  std::vector<LineGeometryPoint> ReadBack() const;

  // Insert: refused at six points; otherwise the current row (the last without one) is
  // duplicated below itself. Delete: refused at two points; otherwise the current row
  // (the last without one) goes.
  void SpeedButton1Click();
  void SpeedButton2Click();

 private:
  void Renumber();
};

}  // namespace qv
