#pragma once

#include <QObject>
#include <QPoint>
#include <string>

// The "Time lapse/domain" menu beyond the series (the channel plot, chargeability from
// the decays, clearing and exporting the channels' models, the hand-over to the
// time-domain window), the active-channel list and the two inversion options
// "QNewton-iteration" and "Misfit in percents" (with "Long line inversion" beside them).
// The work without a window is in mainwindow/time_lapse.h.
class QAction;

namespace qv {

class TMainForm;

class TTimeLapseMenus : public QObject {
  Q_OBJECT

 public:
  // Adds the items to "Time lapse/domain" and "Inversion" and takes the channel list's
  // choices and wheel.
  explicit TTimeLapseMenus(TMainForm& form);

  static constexpr int kTimeshotsDialog = 3;  // RunScriptDialog: "Save timeshots"
  QAction* Displaychannelplot1 = nullptr;
  QAction* Recalculatechargeability1 = nullptr;
  QAction* Clearall1 = nullptr;
  QAction* Savetimeshots1 = nullptr;
  QAction* Fullwaveforminversion1 = nullptr;
  QAction* Digitalfilter1 = nullptr;
  QAction* QNewtoniteration1 = nullptr;   // "Inversion"
  QAction* Fittinginpercents1 = nullptr;  // "Inversion"
  void imelapsedomain1Click();
  void Displaychannelplot1Click();
  void Recalculatechargeability1Click();
  void Clearall1Click();
  void Savetimeshots1Click();
  bool SaveTimeshots(const std::string& fileName);
  void Fullwaveforminversion1Click();
  void Digitalfilter1Click();
  void QNewtoniteration1Click();
  void Fittinginpercents1Click();
  // A channel chosen in the active-channel list: stored, loaded, forward calculation.
  void ComboBox1aChange(int position);
  // The wheel over the main window: true (handled, nothing changes) while the channel
  // list has the focus and the pointer is outside it.
  bool ChannelListWheel(QPoint globalPosition);

 private:
  TMainForm& form_;
};

}  // namespace qv
