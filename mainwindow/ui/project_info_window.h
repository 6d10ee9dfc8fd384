#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <array>
#include <functional>
#include <string>

#include "numeric/arrays.h"
#include "state/project_information.h"

// "Project information": ten one-line texts of the survey (company, client, territory,
// title, dates, coordinates, instruments, operators and two free lines). What the user
// types into seven of them goes at once into their cells of the print layouts'
// information table; the two free lines take the line or survey description from their
// right-click menu. The main window fills the texts from the project's texts, shows the
// window modally and stores them back.
namespace qv {

class Tprjinf : public QDialog {
  Q_OBJECT

 public:
  explicit Tprjinf(QWidget* parent = nullptr);

  // Edit1 "Company", Edit2 "Client", Edit3 "Territory", Edit4 "Project title", Edit5
  // "Project dates", Edit6 "Coordinates", Edit7 "Instruments", Edit8 "Operators", Edit9
  // and Edit10 the two wide free fields.
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr,
            *Edit5 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr,
            *Edit9 = nullptr, *Edit10 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Geographyinfo1 = nullptr;  // "Geography info"
  QAction* Surveyinfo1 = nullptr;     // "Survey info"

  // Set by the main window: the table the typed texts go to, and the texts of the two
  // menu items (the line's geometry, the survey's kind and size).
  InformationTable* Information = nullptr;
  std::function<std::string()> GeographyInfo;
  std::function<std::string()> SurveyInfo;

  // The ten fields in order.
  std::array<QLineEdit*, 10> Fields() const;
  // Entries 0 .. 9 into the fields (a missing entry gives an empty field), and back (the
  // list grown to ten entries when it is shorter). Neither touches the table.
  void Fill(const arofstrM& texts);
  void ReadBack(arofstrM& texts) const;

  // A user's edit of field `index` (0 for Edit1) goes into its table cell; the fields
  // without a cell keep their text to themselves.
  void EditChange(int index, const QString& text);
  // A right press on Edit9 or Edit10: the field is remembered and the menu opens.
  void EditMouseDown(QLineEdit* field, const QPoint& globalPosition);
  void Geographyinfo1Click();
  void Surveyinfo1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* clicked_ = nullptr;
};

}  // namespace qv
