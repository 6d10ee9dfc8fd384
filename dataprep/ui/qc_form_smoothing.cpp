// The smoothing commands of the QC window: along levels, in 2D with the preview loop of
// "Smoothing settings", and as a streamer line.
#include <QApplication>

#include "dataprep/ui/qc_form.h"
#include "dataprep/ui/smoothing_settings_dialog.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

std::function<int(Tsmset&)> Tqcform::RunSmoothingSettings = [](Tsmset& d) { return d.exec(); };
// Any answer except No counts as consent, so the smoothing is refused on an explicit No alone.
std::function<bool()> Tqcform::ConfirmStreamer = [] {
  return platform::AskQuestion("Can you confirm aquatic streamer survey?") != platform::Answer::No;
};

void Tqcform::ShowProgress(const std::string& text) {
  StatusPanel0->setText(QString::fromStdString(text));
  // The smoothing runs in the GUI thread, so pending events are handled here; otherwise the label
  // would not repaint until the work had ended.
  QApplication::processEvents();
}

void Tqcform::LevelSmoothing(bool selectedOnly) {
  if (!state_) return;
  QcLevelSmoothing(qc, *state_, selectedOnly);
  PushUndo();
  DrawGraphics();
}

void Tqcform::TwoDSmoothing() {
  if (!state_ || !TwoDSmoothingApplies(qc, *state_)) return;
  Processing.BeginProcessing(qc, *state_);
  SmoothingSettings->OnPreview = [this](bool weights, double smoothness) {
    Processing.PreviewProcessing(qc, *state_, weights, smoothness,
                                 [this](const std::string& t) { ShowProgress(t); });
    DrawGraphics();
  };
  const bool keep = RunSmoothingSettings(*SmoothingSettings) == QDialog::Accepted;
  // The callback captures this and works on the processing begun above, so it is dropped before
  // that processing ends.
  SmoothingSettings->OnPreview = nullptr;
  // Runs after a cancel too: keep is false for any result but Accepted, and the table then returns
  // to its values from before the preview.
  Processing.EndProcessing(qc, *state_, keep);
  DrawGraphics();
}

void Tqcform::StreamerSmoothing() {
  if (!state_) return;
  QcStreamerSmoothing(qc, *state_, [this](const std::string& t) { ShowProgress(t); });
  DrawGraphics();
}

}  // namespace qv
