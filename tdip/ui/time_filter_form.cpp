/*
 * Lets the user edit a time filter, shows the filter's error while the values change, and searches
 * for a better range on request. The edits hold plain text and a count, and Edits() gathers them
 * for both the error label and Apply(). Fill() loads the edits from an object. The search writes
 * its result into the edits only, so Apply() has to follow before the object gets the new range.
 */
#include "tdip/ui/time_filter_form.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "numeric/filter_design.h"
#include "platform/messages.h"
#include "tdip/td_preparation.h"

namespace qv {

Ttmfltr::Ttmfltr(QWidget* parent) : QDialog(parent) {
  setObjectName("Ttmfltr");
  setWindowTitle("Time filter");
  auto* form = new QFormLayout(this);
  Edit1 = new QLineEdit("-3", this);
  Edit1->setToolTip("Logarithm(10) of first frequency.");
  Edit2 = new QLineEdit("3", this);
  Edit2->setToolTip("Logarithm(10) of last frequency. ");
  SpinEdit1 = new QSpinBox(this);
  // No limits of its own: "Apply" says what the filter cannot take.
  SpinEdit1->setRange(-1000000, 1000000);
  SpinEdit1->setValue(15);
  SpinEdit1->setToolTip(
      "Number of frequencies for iFT filter. This filter is used for frequency to time domain "
      "convert.");
  Edit3 = new QLineEdit("3", this);
  Edit3->setToolTip("Length of pilse and pause in seconds");
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText("Optimize");
  SpeedButton1->setToolTip("Optimize filter range");
  abcPicBtn1 = new QPushButton("Apply", this);
  DebyeError = new QLabel("*", this);
  DebyeError->setObjectName("DebyeError");
  DebyeError->setToolTip(
      "The largest error of this filter on Debye decays (Cole-Cole exponent 1) with time "
      "constants from the first to the last window time.");
  form->addRow(" Start log frequency", Edit1);
  form->addRow(" End log frequency", Edit2);
  form->addRow(" Numb of frequencies", SpinEdit1);
  form->addRow(" Pulse time,s", Edit3);
  form->addRow(" Error on Debye decays", DebyeError);
  form->addRow(SpeedButton1, abcPicBtn1);
  // Connected after the initial values are set, so building the form does not calculate an error.
  for (QLineEdit* e : {Edit1, Edit2, Edit3})
    connect(e, &QLineEdit::textChanged, this, [this] { ShowDebyeError(); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { ShowDebyeError(); });
  // Only closes the dialog as accepted. The values reach an object through a separate call of
  // Apply().
  connect(abcPicBtn1, &QPushButton::clicked, this, [this] { accept(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] {
    // Without a target the button does nothing.
    if (!Target) return;
    std::string message;
    if (!SearchRange(*Target, TargetTimes, &message)) platform::ShowMessage(message);
  });
}

void Ttmfltr::ShowDebyeError() {
  DebyeError->setText(
      QString::fromStdString(DebyeErrorText(TimeFilterEditsDebyeError(Edits(), WindowTimes))));
}

void Ttmfltr::Fill(const ResForwardInversTD& td) {
  // Set before the edits, because each changed text calls ShowDebyeError(), which reads
  // WindowTimes. Frequency-domain data gets an empty list.
  WindowTimes = td.FrequencyDomainData() ? arofdoubleM() : td.Times.Clone();
  const TimeFilterEdits e = TimeFilterEditsOf(td);
  Edit1->setText(QString::fromStdString(e.StartLog));
  Edit2->setText(QString::fromStdString(e.EndLog));
  SpinEdit1->setValue(e.Count);
  Edit3->setText(QString::fromStdString(e.Pulse));
  // Needed when the new values equal the old ones: then no change signal fires, yet WindowTimes
  // may differ.
  ShowDebyeError();
}

TimeFilterEdits Ttmfltr::Edits() const {
  TimeFilterEdits e;
  e.StartLog = Edit1->text().toStdString();
  e.EndLog = Edit2->text().toStdString();
  e.Count = SpinEdit1->value();
  e.Pulse = Edit3->text().toStdString();
  return e;
}

bool Ttmfltr::Apply(ResForwardInversTD& td, std::string* message) const {
  return ApplyTimeFilterEdits(Edits(), td, message);
}

bool Ttmfltr::SearchRange(ResForwardInversTD& td, const arofdoubleM& channelTimes,
                          std::string* message) {
  // The times come first, since the error is judged on them. Frequency-domain data skips this
  // step.
  if (!td.FrequencyDomainData() && !AssignTDTimes(td, false, channelTimes, message)) return false;
  const int count = SpinEdit1->value();
  // A range needs both its ends, so 2 is the smallest count accepted and 1 is refused. The edits
  // are untouched on this return.
  if (count < 2 || count > MaxFilterDesignColumns) {
    if (message)
      *message = "The number of frequencies must lie between 2 and " +
                 std::to_string(MaxFilterDesignColumns) + ".";
    return false;
  }
  const std::int32_t kept = td.FilterFreqCount;
  const auto omegas = td.Omegas;
  const auto filter = td.TimeFilter;
  // The search takes its count from the object, so the count of the spin edit is lent to it and
  // the kept one is put back right after.
  td.FilterFreqCount = count;
  const ResForwardInversTD::FilterRangeSearch found = td.OptimizeTDFilterRange();
  td.FilterFreqCount = kept;
  // The search leaves the filter of its last trial behind: the object's own comes back.
  td.Omegas = omegas;
  td.TimeFilter = filter;
  // The label must use the times that were just assigned, whether or not the search succeeds.
  if (!td.FrequencyDomainData()) WindowTimes = td.Times.Clone();
  if (!found.found) {
    // The edits stay, but the window times may have changed, so the error is calculated again.
    ShowDebyeError();
    if (message)
      *message = "No range of " + std::to_string(count) +
                 " frequencies is as accurate on Debye decays as the default range (" +
                 DebyeErrorText(found.defaultError) + "); the range stays as it is.";
    return false;
  }
  Edit1->setText(QString::fromStdString(TimeFilterLogText(found.lower)));
  Edit2->setText(QString::fromStdString(TimeFilterLogText(found.upper)));
  // Covers a found range whose texts equal the present ones, where no change signal fires.
  ShowDebyeError();
  return true;
}

}  // namespace qv
