#pragma once

#include <QListWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "modeltools/element_toolbox.h"
#include "platform/chart/chart.h"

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
  void NoActions();

 private:
  void InstallHandlers();
  void RestoreHandlers();
  void FreeSeries(comments& c);
  void RefreshList();
  void Down(QMouseEvent& e);
  void Move(QMouseEvent& e);
  void Up(QMouseEvent& e);
  QPointF ValueOf(QMouseEvent& e) const;

  platform::Chart* chart_ = nullptr;
  bool handlersInstalled_ = false;
  std::function<void(QMouseEvent&)> savedDown_, savedMove_, savedUp_;
  platform::ChartSeries* drawing_ = nullptr;
};

}  // namespace qv
