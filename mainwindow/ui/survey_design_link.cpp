// The survey design window as the design step of "Create synthetic survey" and
// "Change electrodes array".

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/window_registry.h"
#include "survey/ui/survey_design_window.h"
#include "survey/ui/utm_zone_window.h"

namespace qv {

namespace {

SurveyDesignResult AskSurveyDesignByWindow(TMainForm& form, SurveyDesign& design) {
  auto* window = qobject_cast<Tsurvfrm1*>(ProgramWindow("Tsurvfrm1"));
  if (!window) return SurveyDesignResult::Cancelled;
  window->Raw = &form.raw;
  if (form.prep.ArrayChangeInProgress)
    window->PrepareForArrayChange(design.electrodeSpacing);
  else
    window->PrepareForNewSurvey();
  window->SetDataX(form.prep.AM21         ? Tsurvfrm1::DataX::AM
                   : form.prep.SmartDataX ? Tsurvfrm1::DataX::Smart
                                          : Tsurvfrm1::DataX::MN);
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

}  // namespace

void RegisterSurveyDesignWindow() {
  RegisterWindowFactory("Tsurvfrm1", [] { return new Tsurvfrm1; });
  TMainForm::AskSurveyDesign = &AskSurveyDesignByWindow;
  RegisterWindowFactory("Tutmfrm", [] { return new Tutmfrm; });
}

}  // namespace qv
