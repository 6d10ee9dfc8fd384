#pragma once

#include <QObject>

// The main window's "Cross-gradient" commands (Options > Inversion): the second model the
// resistivity inversion is coupled to (velocity, gravity, magnetics, polarizability or the
// background picture), the weight of the term, the rows it leaves out, the range of the
// partner's parameter and the alternative criterion; and "Correlation CC" (Options >
// Advanced), the sign of the correlation that criterion asks for; and "Pseudosection
// bounded" (Options > Cutting), which trims the model display, the cutting polygon and
// the polygon assignment to the extent of the pseudosection.

class QAction;
class QMenu;

namespace qv {

class TMainForm;
struct SecondMethodTicks;

class TCouplingMenus : public QObject {
  Q_OBJECT

 public:
  explicit TCouplingMenus(TMainForm& form);

  QMenu* Crossgradient1 = nullptr;  // "Cross-gradient"
  QAction* Pushingfactor1 = nullptr;
  QAction* Offlayersnum1 = nullptr;
  QAction* DownOfflayersnum1 = nullptr;
  QAction* MinMaxpar1 = nullptr;
  QAction* Alernativecriteria1 = nullptr;  // "CC criteria"
  QAction* Seismic2 = nullptr;             // "Seismic data"
  QAction* BackgroundVoff1 = nullptr;
  QAction* Gravitydata1 = nullptr;
  QAction* Magneticdata1 = nullptr;
  QAction* IPdata1 = nullptr;
  QAction* BGimage1 = nullptr;
  QMenu* CorrelationCC1 = nullptr;  // "Correlation CC"
  QAction* Auto2 = nullptr;
  QAction* Positive1 = nullptr;
  QAction* Negative1 = nullptr;
  QAction* Any1 = nullptr;
  QAction* Bondbypseudosection1 = nullptr;  // "Pseudosection bounded" (Options > Cutting)

  void Crossgradient1Click();  // the submenu opens
  void Pushingfactor1Click();
  void Offlayersnum1Click();
  void DownOfflayersnum1Click();
  void MinMaxpar1Click();
  void Alernativecriteria1Click();
  void Seismic2Click();
  void BackgroundVoff1Click();
  void Gravitydata1Click();
  void Magneticdata1Click();
  void IPdata1Click();
  void BGimage1Click();
  void CorrelationCC1Click();  // the submenu opens
  void SetCorrelationMode(int mode);
  void Bondbypseudosection1Click();

 private:
  SecondMethodTicks Ticks() const;
  void SetTicks(const SecondMethodTicks& ticks);
  void SecondMethodClick(int item);
  TMainForm& form_;
};

}  // namespace qv
