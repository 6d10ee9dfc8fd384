#pragma once

#include <QObject>
#include <array>
#include <string>
#include <vector>
#include "state/model_slots.h"
// The "Buffer" menu of the main window: five model slots to keep inversion results
// in, with "Open" showing the stored models of the first four side by side in the
// buffer sections window, and the two other views of that window.
class QToolButton;

class QAction;
class QMenu;

namespace qv {

class TMainForm;
class TPseudoSection2d;
class Tbufffrm;
struct BufferSection;

class TBufferMenus : public QObject {
  Q_OBJECT

 public:
  explicit TBufferMenus(TMainForm& form);

  QMenu* Buffer1 = nullptr;  // "Buffer"
  std::array<QAction*, ModelSlotCount> BufferSlotItems{};  // "Model 1" .. "Model 5"
  QAction* Openbuffer1 = nullptr;           // "Open"
  QAction* Multisectionresults1 = nullptr;  // "Multi-section results"
  QAction* Viewiterations1 = nullptr;       // "View iterations"
  void Buffer1Click();  // the menu opens: slot names as captions, checks on filled slots
  void BufferSlotClick(int slot);
  // Fills the buffer sections window with the stored models; the number drawn.
  int Drawbuff();
  void ShowBufferWindowModally(int mode);
  void BindBufferPaneClipping(TPseudoSection2d& pane);
  Tbufffrm* BufferWindow() const;
  // The lists the time-lapse and iteration views page through.
  std::vector<BufferSection> ChannelSections() const;
  std::vector<BufferSection> IterationSections(const std::string& parameter) const;
  // A double click on an iteration's pane: its model becomes the main window's.
  void IterationToModel(int index);
  // Replaceable for tests: "Working with buffer" for a filled slot (a BufferChoice).
  static int (*ChooseBufferAction)(TMainForm& form, const std::string& slotName);

 private:
  TMainForm& form_;
};

}  // namespace qv
