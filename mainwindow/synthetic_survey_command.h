#pragma once

#include "dataio/import_context.h"
#include "dataio/synthetic_survey.h"

#include <functional>

// "Create synthetic survey": a survey designed in the survey design window becomes the
// data set of a model without observed data, with its mesh, and the forward calculation
// gives its synthetic data.

namespace qv {

struct MainState;

// How the survey design window closed.
enum class SurveyDesignResult {
  Cancelled,
  FromArrays,    // OK: the table is built from the window's array patterns
  FromSequence,  // Yes: a sequence file was read into the raw table already
};

// The part of Newmodel1Click after the window closed: unless cancelled, the hand-off is
// cleared as for a new survey (IP assumed), the table built from `design` (arrays
// only), the data set prepared without observed data (HasData false, HasModel true,
// SurveyReady), the mesh built and the forward calculation run, through `host`. In
// every case status panel 7 then shows the record and cell counts.
void CreateSyntheticSurvey(MainState& state, ImportContext& host, SurveyDesignResult result,
                           const SurveyDesign& design);

// "Create CBH survey" after the sequencer closed with "Apply": the hand-off cleared as
// for a new survey, `transfer` fills the raw table, the data set prepared as a borehole
// survey without observed data, the mesh built and the forward calculation run.
void CreateBoreholeSurvey(MainState& state, ImportContext& host,
                          const std::function<void(RawImport&)>& transfer);

}  // namespace qv
