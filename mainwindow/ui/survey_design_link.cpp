// The survey design window as the design step of "Create synthetic survey" and
// "Change electrodes array", and the CBH sequencer as that of "Create CBH survey" and
// of "Change electrodes array" on a borehole survey.

#include "mainwindow/ui/survey_design_link.h"
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"

#include "mainwindow/ui/message_window.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "survey/ui/cbh_sequencer_window.h"
#include "survey/ui/create_survey_dialog.h"
#include "survey/ui/survey_design_window.h"
#include "survey/ui/utm_zone_window.h"

namespace qv {

namespace {

// Runs the design window as a modal step and turns its result code into the answer. The design is
// overwritten only for kCreated; after a loaded sequence or a cancel it stays as it came in.
SurveyDesignResult AskSurveyDesignByWindow(TMainForm& form, SurveyDesign& design) {
  auto* window = qobject_cast<Tsurvfrm1*>(ProgramWindow("Tsurvfrm1"));
  if (!window) return SurveyDesignResult::Cancelled;
  // The window borrows the raw data for the modal call only; the pointer is taken back afterwards.
  window->Raw = &form.raw;
  if (form.prep.ArrayChangeInProgress)
    window->PrepareForArrayChange(design.electrodeSpacing);
  else
    window->PrepareForNewSurvey();
  // The AM setting is tested first, so it wins when both flags are on; MN is what remains when
  // neither is.
  window->SetDataX(form.prep.AM21         ? Tsurvfrm1::DataX::AM
                   : form.prep.SmartDataX ? Tsurvfrm1::DataX::Smart
                                          : Tsurvfrm1::DataX::MN);
  // Clears the code of an earlier showing, which would otherwise be read again if this one sets
  // none.
  window->setResult(0);
  if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*window);
  window->Raw = nullptr;
  if (window->result() == Tsurvfrm1::kCreated) {
    design = window->Design.ToSurveyDesign();
    return SurveyDesignResult::FromArrays;
  }
  if (window->result() == Tsurvfrm1::kSequenceLoaded) return SurveyDesignResult::FromSequence;
  return SurveyDesignResult::Cancelled;
}

// An empty function means that no sequence was made. Otherwise the survey is written only when the
// caller calls the function, which holds a plain pointer to the window, so the window must still
// exist then.
std::function<void(RawImport&)> AskBoreholeSequenceByWindow(TMainForm&, bool arrayChange) {
  auto* window = qobject_cast<Tfrmsrv3d*>(ProgramWindow("Tfrmsrv3d"));
  if (!window || !TMainForm::ShowModalWindow) return {};
  window->ArrayChangeMode = arrayChange;
  window->setResult(0);
  TMainForm::ShowModalWindow(*window);
  // Switched back after the call, so the mode does not carry over to another use of the window.
  window->ArrayChangeMode = false;
  if (window->result() != QDialog::Accepted) return {};
  return [window](RawImport& raw) { window->ApplySurveyToMain(raw); };
}

// The "Add cable" dialog: the spacing text and the number of electrodes.
bool AskCableByDialog(double& spacing, int& count) {
  auto* dialog = qobject_cast<TFormcbl*>(ProgramWindow("TFormcbl"));
  if (!dialog || !TMainForm::ShowModalWindow) return false;
  dialog->setResult(0);
  TMainForm::ShowModalWindow(*dialog);
  if (dialog->result() != QDialog::Accepted) return false;
  const double value = StrToValue(dialog->Edit1->text().toStdString());
  // Text that is no number and values such as 0 or -5 are refused with a message. The outputs are
  // written after this test, so a refusal leaves the caller's spacing and count unchanged.
  if (value == NoValue || !(value > 0)) {
    platform::ShowMessage("The spacing \"" + dialog->Edit1->text().toStdString() +
                          "\" is no positive number.");
    return false;
  }
  spacing = value;
  count = dialog->SpinEdit1->value();
  return true;
}

}  // namespace

void Createsurvey1Click(TMainForm& form) {
  auto* dialog = qobject_cast<TDefarray*>(ProgramWindow("TDefarray"));
  if (!dialog || !TMainForm::ShowModalWindow) return;
  // The dialog starts from the kept settings; no result is read here after it closes.
  dialog->Load(form.kept.createSurvey);
  dialog->setResult(0);
  TMainForm::ShowModalWindow(*dialog);
}

void AddCreateSurveyItem(TMainForm& form, QMenu* file) {
  QAction* item = AddItem(file, "Createsurvey1", "Create survey");
  // The form is the context object, so the connection ends with it and the captured reference is
  // not used afterwards.
  QObject::connect(item, &QAction::triggered, &form, [&form] { Createsurvey1Click(form); });
}

// Has to run before the commands above are used: their ProgramWindow calls look windows up by
// these names, so a name must be spelled alike in both places. The two TMainForm hooks are set
// here as well.
void RegisterSurveyDesignWindow() {
  RegisterWindowFactory("TDefarray", [] { return new TDefarray; });
  RegisterWindowFactory("Tsurvfrm1", [] { return new Tsurvfrm1; });
  TMainForm::AskSurveyDesign = &AskSurveyDesignByWindow;
  RegisterWindowFactory("Tfrmsrv3d", [] {
    auto* window = new Tfrmsrv3d;
    // Set inside the factory, so that each sequencer window it makes can ask for a cable.
    window->AskCable = &AskCableByDialog;
    return window;
  });
  TMainForm::AskBoreholeSequence = &AskBoreholeSequenceByWindow;
  RegisterWindowFactory("Tutmfrm", [] { return new Tutmfrm; });
  RegisterCoordinatesWindow();
  RegisterLinePlanWindows();
}

}  // namespace qv
