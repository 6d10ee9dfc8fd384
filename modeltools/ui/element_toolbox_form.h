#pragma once

#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "modeltools/element_toolbox.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_style.h"

// "Element's toolbox": draws polygons, lines and text labels over the section chart it is
// bound to, in that chart's coordinates. While adding or editing it takes over the
// chart's mouse handlers and gives them back afterwards.
namespace qv {

class Tmrkfrm : public QWidget {
  Q_OBJECT

 public:
  explicit Tmrkfrm(QWidget* parent = nullptr);
  ~Tmrkfrm() override;

  ElementToolbox Toolbox;
  platform::Chart* BoundChart() const { return chart_; }

  QToolButton *AddButton, *EditButton, *NoActionButton, *RemoveButton, *RemoveAllButton,
      *ShowButton;
  QListWidget* ElementList;
  // The kinds to add, "Polygon", "Line", "Text": a right press on the add button opens
  // it with the current kind checked.
  QMenu* KindMenu;
  // Opens the kind menu at a screen point (replaceable for tests).
  std::function<void(const QPoint& at)> RunKindMenu;
  // The look of the active element: "Line" (a text's "Format") and "Pattern", and the
  // text of a text element.
  QPushButton *LineButton, *PatternButton;
  QLineEdit* Edit1;

  // The chart layer's pen, brush and font editors; false when cancelled. Replaceable
  // for tests.
  std::function<bool(platform::ChartPen& pen, platform::ChartColor shown)> EditPen;
  std::function<bool(platform::ChartBrush& brush)> EditBrush;
  std::function<bool(platform::ChartFont& font)> EditMarksFormat;
  // After an element was added, removed or edited (its record is up to date then).
  std::function<void()> ElementsChanged;

  void AttachToChart(platform::Chart* chart);
  void RemoveAllElements();
  // Series for every element (index -1) or one, on the bound chart.
  void RedrawElements(int index = -1);
  // The series' style back into the records.
  void StoreElements(int index = -1);
  // Takes elements a project kept; those that cannot be drawn are skipped.
  void SetElements(const CommentList& elements);

  void StartAdding(int kind);
  void StartEditing();
 protected:
  // Closing stores every element and ends any action.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Shown without elements: the list starts afresh.
  void showEvent(QShowEvent* event) override;

 public:
  void NoActions();
  void LineClick();
  void PatternClick();
  void TextEdited(const QString& text);

 private:
  void InstallHandlers();
  void RestoreHandlers();
  void FreeSeries(comments& c);
  void RefreshList();
  // The style buttons and text edit follow the active element; only the active element
  // shows its vertex markers, and none while no action is on.
  void RefreshStyleControls();
  platform::ChartSeries* ActiveSeries() const;
  void Down(QMouseEvent& e);
  void Move(QMouseEvent& e);
  void Up(QMouseEvent& e);
  QPointF ValueOf(QMouseEvent& e) const;

  platform::Chart* chart_ = nullptr;
  // A chart that goes takes the element series with it: the records forget them.
  QMetaObject::Connection chartGone_;
  bool handlersInstalled_ = false;
  std::function<void(QMouseEvent&)> savedDown_, savedMove_, savedUp_;
  platform::ChartSeries* drawing_ = nullptr;
};

}  // namespace qv
