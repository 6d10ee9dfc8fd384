/*
 * Turns a right click into a menu and the chosen item into a change of the section.
 * HandleRightClick records the mouse position and settles CursorZone, UpdatePopupMenu copies the
 * section's state into the items and opens the menu, and PopupCommand carries out the item that
 * arrives as an integer index. The display switches are changed here directly, while Setup, the
 * two save commands and DrawInSurfer are passed to CurrentPseudoSectionCommands.
 */
#include <QCursor>

#include "sections/ui/chart_preview_opener.h"
#include "sections/ui/pseudo_section.h"
#include "sections/ui/pseudo_section_commands.h"

// The popup menu of a pseudosection: opened by a right click beside the plot (over
// the axes or the colour bar), with the display switches and the commands.
namespace qv {

void TPseudoSection2d::UpdatePopupMenu(TPseudoSection2d* sender) {
  // Zone 0 is the image itself. UpdateCursorZone keeps the old zone in the corners, so a click
  // there opens nothing if the zone was still 0.
  if (CursorZone == 0) return;
  MenuItem(SectionMenuItem::LogDataScale)->setChecked(LogScale);
  MenuItem(SectionMenuItem::SmoothMode)->setChecked(SmoothMode);
  MenuItem(SectionMenuItem::DisplayGridPoint)->setChecked(PointSeries->Active);
  MenuItem(SectionMenuItem::DisplayColorBar)->setChecked(ColorBarVisible);
  MenuItem(SectionMenuItem::Default)->setVisible(false);
  MenuItem(SectionMenuItem::DrawInSurfer)->setVisible(!GridMode);
  MenuItem(SectionMenuItem::PrintPreview)->setEnabled(bool(CurrentChartPreviewOpener()));
  CancelMouse = true;
  SectionMenu->popup(mapToGlobal(lastMouse_.toPoint()));
  // popup() returns without waiting for a choice, so the target is set before a command can
  // arrive.
  if (sender) MenuTarget = sender;
}

void TPseudoSection2d::HandleRightClick(QMouseEvent& event) {
  lastMouse_ = event.position();
  if (PlotRectF().contains(lastMouse_) || (event.modifiers() & Qt::ShiftModifier) ||
      event.button() != Qt::RightButton)
    return;
  UpdateCursorZone(lastMouse_);
  UpdatePopupMenu(this);
}

void TPseudoSection2d::PopupCommand(int index) {
  switch (static_cast<SectionMenuItem>(index)) {
    case SectionMenuItem::LogDataScale: {
      const bool before = LogScale;
      LogScale = !LogScale;
      // With LogScale off and ScaleMin at -5, the toggle gives true, this line puts it back to
      // false, and the comparison below then skips the refresh.
      if (ScaleMin <= 0 || UserMin <= 0) LogScale = false;  // no logarithm of those
      if (LogScale != before) {
        UpdateColorScaleLimits();
        RefreshPoints();
      }
      break;
    }
    case SectionMenuItem::SmoothMode:
      SmoothMode = !SmoothMode;
      // The raster is needed only in smooth mode, so it is rebuilt when the mode comes on, not
      // when it goes off.
      if (SmoothMode) ResetImage();
      RefreshPoints();
      break;
    case SectionMenuItem::DisplayGridPoint:
      PointSeries->Active = !PointSeries->Active;
      Invalidate();
      break;
    case SectionMenuItem::DisplayColorBar:
      ColorBarVisible = !ColorBarVisible;
      Invalidate();
      break;
    case SectionMenuItem::Setup:
      CurrentPseudoSectionCommands().Setup(*this);
      break;
    case SectionMenuItem::PrintPreview:
      MenuTarget = this;
      if (CurrentChartPreviewOpener()) CurrentChartPreviewOpener()(*this);
      break;
    case SectionMenuItem::SavePicture:
      CurrentPseudoSectionCommands().SavePicture(*this);
      break;
    case SectionMenuItem::SaveXyzFile:
      CurrentPseudoSectionCommands().SaveXyzFile(*this);
      break;
    case SectionMenuItem::Default:
      if (!DefaultScaleLine.empty()) ColorScaleFromString(DefaultScaleLine);
      break;
    case SectionMenuItem::DrawInSurfer:
      if (!GridMode) CurrentPseudoSectionCommands().DrawInSurfer(*this);
      break;
  }
  // Reached after every case, also when a refused log scale left the section as it was.
  if (OnMenuCommand) OnMenuCommand(*this);
}

}  // namespace qv
