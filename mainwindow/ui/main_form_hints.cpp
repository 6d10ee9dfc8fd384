// The tooltips of the data panes (the reading under the mouse) and the hints of the
// main menu, shown in "Help info" on a right click.

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include "mainwindow/menu_hints.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/message_window.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/chart/line_series.h"
#include "platform/chart/marks_tip_tool.h"
#include "presentation/reading_tip.h"
#include "presentation/ui/record_highlight.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// The text of the point `index` of a series of a data pane (unchanged where no reading
// fits).
void PaneTipText(const MainState& state, const TPseudoSection2d& pane,
                 const TTModelSection2d& model, platform::ChartSeries* series, int index,
                 QString& text) {
  if (!series || index < 0) return;
  auto* points = dynamic_cast<platform::LineSeries*>(series);
  if (!points || index >= points->Count()) return;
  const double x = points->X(index);
  const double y = points->Y(index);
  int s = -1, r = -1, number = -1;
  // The pane's own points are matched by their coordinates, not by index, and the number
  // FindReadingAt returns is passed on unchanged.
  if (series == pane.PointSeries) {
    if (FindReadingAt(state, model.XNodes, model.SurfaceDepth, x, y, s, r, number))
      text = QString::fromStdString(ReadingTipText(state, s, r, number, x, y));
    // Leaves even when no reading matched, so the caller's text stands instead of the plain
    // coordinates from the last line.
    return;
  }
  // Series carrying this value list are resolved through the point index; the flat number is
  // raised by one for the tip, so 11 is passed as 12.
  if (points->FindValueList("TMPINT") >= 0) {
    int flat = -1;
    if (FindRecordOfPoint(state, *points, index, s, r, flat))
      text = QString::fromStdString(ReadingTipText(state, s, r, flat + 1, x, y));
    return;
  }
  text = QString::fromStdString(PointTipText(x, y));
}

}  // namespace

// The data panes must exist before this runs, as the tools are built on them, and the menu tracker
// too, or the menu hints stay unconnected.
void TMainForm::BuildTipsAndHints() {
  ChartTool2 = new platform::ChartMarksTipTool(PseudoSection2d1);
  ChartTool2->setObjectName("ChartTool2");
  ChartTool2->OnGetText = [this](platform::ChartMarksTipTool&, platform::ChartSeries* series,
                                 int index,
                                 QString& text) { ChartTool2GetText(series, index, text); };
  ChartTool3 = new platform::ChartMarksTipTool(PseudoSection2d2);
  ChartTool3->setObjectName("ChartTool3");
  ChartTool3->OnGetText = [this](platform::ChartMarksTipTool&, platform::ChartSeries* series,
                                 int index,
                                 QString& text) { ChartTool3GetText(series, index, text); };
  if (menuTracker_) menuTracker_->SetHintHandler([this](QAction* item) { ShowMenuHint(item); });
}

void TMainForm::ChartTool2GetText(platform::ChartSeries* series, int index, QString& text) {
  PaneTipText(*this, *PseudoSection2d1, *TModelSection2d1, series, index, text);
}

void TMainForm::ChartTool3GetText(platform::ChartSeries* series, int index, QString& text) {
  PaneTipText(*this, *PseudoSection2d2, *TModelSection2d1, series, index, text);
}

// Takes the first source with text: the reason an item is disabled, its status tip, the hint
// table, then its caption. Bingmapsapikey1, when DisabledItemHint gives nothing, ends at the
// status tip set in BuildHelpMenus. Separators and items without text give an empty hint.
std::string TMainForm::MenuItemHint(const QAction& item) {
  if (item.isSeparator() || item.text().isEmpty()) return {};
  // A greyed item says what it needs.
  if (const std::string needs = DisabledItemHint(item); !needs.empty()) return needs;
  if (!item.statusTip().isEmpty()) return item.statusTip().toStdString();
  const QObject* named = item.menu() ? static_cast<const QObject*>(item.menu()) : &item;
  const std::string name = named->objectName().toStdString();
  if (const std::string_view hint = MenuHintText(name); !hint.empty()) return std::string(hint);
  // Adds something only for an item that opens a submenu, where the first lookup used the menu's
  // name; for a plain item it repeats the same name.
  if (const std::string_view hint = MenuHintText(item.objectName().toStdString()); !hint.empty())
    return std::string(hint);
  return CaptionHint(item.text().toStdString(), item.menu() != nullptr, item.isCheckable());
}

void TMainForm::ShowMenuHint(QAction* item) {
  if (!item) return;
  const std::string hint = MenuItemHint(*item);
  // An empty hint returns before the window is touched, so the last text stays in it.
  if (hint.empty()) return;
  auto* help = qobject_cast<Thlpfrm*>(ProgramWindow("Thlpfrm"));
  if (!help) return;
  help->RichEdit1->setPlainText(QString::fromStdString(MenuHintLine(hint)));
  // On top of all windows, where the user left it.
  if (help->isHidden()) {
    help->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    help->show();
  }
  help->raise();
}

}  // namespace qv
