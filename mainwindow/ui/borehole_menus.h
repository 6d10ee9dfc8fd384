#pragma once

#include <QObject>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "modeltools/borehole_file.h"

// The main window's borehole commands that need windows of their own: "Create/Edit
// borehole data" (the boreholes edited in the borehole editor over a picture of the
// visible section, taken back when it closes) and boreholes read from the soundings of a
// layered-model file.

namespace qv {

class TMainForm;
class Tbhfrm1;

// Replaces `list` by the soundings of a ".mod1d" file, asking which parameter colours
// them when the file holds several; nothing changes without one. Empty on success.
std::string Load1dcarotd(QWidget* parent, const std::string& path, BoreholeList& list);
// Replaceable for tests: the index of the chosen parameter, -1 for none.
extern int (*ChooseMod1dParameter)(QWidget* parent, const std::vector<std::string>& choices);

class TBoreholeMenus : public QObject {
  Q_OBJECT

 public:
  explicit TBoreholeMenus(TMainForm& form);
  ~TBoreholeMenus() override;

  void Createboreholedata1Click();
  // The editor window (made on first use).
  Tbhfrm1& Editor();

 private:
  TMainForm& form_;
  std::unique_ptr<Tbhfrm1> editor_;
};

}  // namespace qv
