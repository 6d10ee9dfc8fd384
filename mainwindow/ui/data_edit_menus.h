#pragma once

#include <QObject>

// The data editing commands of the main window: "Show data filter" in File, the
// "Topography" menu after Extra, and the remote electrodes of Extra > "Array
// converting". Each handler calls the operation in dataprep/ with the window's host.
class QAction;

namespace qv {

class TMainForm;
class Tcrdfrm;

class TDataEditMenus : public QObject {
  Q_OBJECT

 public:
  // Adds the items to the menus the window has built (File, Extra).
  explicit TDataEditMenus(TMainForm& form);

  QAction* Showdatafilter1 = nullptr;  // "Show data filter": PrepareData runs the filter
  QAction* Importtopography1 = nullptr;
  QAction* Edittopography1 = nullptr;
  QAction* Removetopography1 = nullptr;
  QAction* Restoretopography1 = nullptr;
  QAction* Smoothtopo2 = nullptr;
  QAction* Smoothtopo1 = nullptr;   // "Splined intermediate"
  QAction* Grapheditor1 = nullptr;  // "Graphic editor"
  QAction* Setbymouse1 = nullptr;
  QAction* opocoefficient1 = nullptr;  // "Topo coefficient "
  QAction* Strike1 = nullptr;
  QAction* Reverseline1 = nullptr;
  QAction* Shiftline1 = nullptr;
  QAction* Xfactor1 = nullptr;
  QAction* Usebackgroundresistivity1 = nullptr;  // "Use polygons resistivity"
  QAction* UTMzone1 = nullptr;                   // "UTM zone": the program's zone
  QAction* Linesettings1 = nullptr;              // "Line settings": the line on a plan
  QAction* Remotetoinfinite1 = nullptr;
  QAction* Editremoteposition1 = nullptr;
  // Opening the Topography menu: the strike and the topography coefficient in the
  // captions.
  void opography1Click();
  // Topography > "Graphic editor".
  void Graphiceditor1Click();
  // "Coordinates" of the import when the program made no window of its own (tests).
  Tcrdfrm* OwnCoordinatesWindow();
  // Topography > "UTM zone": the zone dialog on the program's zone, read back however
  // it is closed.
  void UTMzone1Click();
  // Topography > "Line settings": the line's geographic coordinates on the plan, where
  // a map can lie under them and the line can be drawn anew; the line the plan is left
  // with ("Goto Interpretation mode") becomes the line's coordinates.
  void Linesettings1Click();

 private:
  TMainForm& form_;
  Tcrdfrm* ownCoordinates_ = nullptr;
};

}  // namespace qv
