#pragma once

class QMenu;

namespace qv {

class TMainForm;

// File > "Create survey": the dialog of the survey outline the project keeps.
void AddCreateSurveyItem(TMainForm& form, QMenu* file);
// Its handler: the dialog on the window's kept values, shown modally.
void Createsurvey1Click(TMainForm& form);

}  // namespace qv
