/*
 * Asks the user for values and writes the accepted ones straight into the caller's variables. A
 * dialog is built by CreateQueryDialog and AddQueryField, which keep pointers to those variables,
 * and ReadQueryFields then passes it to the current presenter, reads the edited texts back and
 * empties it. The bound variables must therefore outlive that call. AskNumber and AskMinMax wrap
 * the whole sequence, and AskMinMax also restores both variables when the pair is refused. The
 * presenter is one pointer shared by all dialogs, with the input-box presenter in its place while
 * it is null.
 */
#include "mainwindow/query_dialog.h"

#include <cmath>
#include <limits>
#include <optional>

#include "numeric/arrays.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

// Without a window: one input box per field, through the message handler.
class InputBoxPresenter : public QueryPresenter {
 public:
  // Answers go into the field texts one at a time. A cancel at a later box leaves the earlier
  // texts edited, which does no harm because ReadQueryFields reads no field after false.
  bool Present(QueryDialog& dialog) override {
    for (QueryField& field : dialog.fields) {
      std::optional<std::string> answer =
          platform::InputBox(dialog.caption, field.label, field.text);
      if (!answer) return false;
      field.text = *answer;
    }
    return true;
  }
};

InputBoxPresenter defaultPresenter;
// Null stands for defaultPresenter. The pointer is not owned, so an installed presenter must live
// until another one replaces it.
QueryPresenter* currentPresenter = nullptr;

// A bound that checks nothing is handed to the number reader as 0.
double ReaderBound(double bound) {
  return bound == NoValue ? 0.0 : bound;
}

// The number in a field's text within its bounds, or NoValue.
double FieldNumber(const QueryField& field) {
  const bool inclusive = field.upper != NoValue || field.lower != NoValue;
  // The reader takes the lower bound before the upper one, the reverse of the order in NewField
  // and AddQueryField.
  return StrToValue(field.text, ReaderBound(field.lower), ReaderBound(field.upper), inclusive);
}

QueryField NewField(std::string_view label, std::string_view hint, double upper, double lower) {
  QueryField field;
  field.label = std::string(label);
  field.hint = std::string(hint);
  field.upper = upper;
  field.lower = lower;
  return field;
}

// Stores the field's answer; true when the variable changed.
bool ReadField(QueryField& field, bool storeNoValue) {
  // Comparing texts first keeps a value that was shown rounded. An edit from "5" to "5.0" passes
  // this test, but the number comparison further down still finds no change.
  if (field.text == field.initialText) return false;
  if (auto* text = std::get_if<std::string*>(&field.variable)) {
    **text = field.text;
    return true;
  }
  const double number = FieldNumber(field);
  if (auto* integer = std::get_if<std::int32_t*>(&field.variable)) {
    // This must come before the range test: the mark 123456789 fits an int32 and would otherwise
    // be stored as an ordinary number.
    if (number == NoValue) return false;
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The negated comparison below
    // also turns away NaN, and it refuses -2147483648, whose absolute value is one above the
    // maximum.
    const double rounded = std::nearbyint(number);  // half to even
    // An integer field holds what an integer can; anything else is no answer.
    if (!(std::abs(rounded) <= std::numeric_limits<std::int32_t>::max())) return false;
    // Compared after rounding, so 5 edited to 5.2 counts as unchanged.
    if (rounded == field.initialNumber) return false;
    **integer = static_cast<std::int32_t>(rounded);
    return true;
  }
  double* real = *std::get_if<double*>(&field.variable);
  // A field that already held the no-value mark ends here when its new text gives no number, so no
  // change is reported even with storeNoValue set.
  if (number == field.initialNumber) return false;
  if (number == NoValue && !storeNoValue) return false;
  *real = number;
  return true;
}

}  // namespace

QueryPresenter& CurrentQueryPresenter() {
  return currentPresenter ? *currentPresenter : defaultPresenter;
}

// The returned pointer is null when the default was in force, and handing it back later restores
// exactly that state.
QueryPresenter* InstallQueryPresenter(QueryPresenter* presenter) {
  QueryPresenter* previous = currentPresenter;
  currentPresenter = presenter;
  return previous;
}

void CreateQueryDialog(QueryDialog& dialog, std::string_view caption) {
  // Starting from a fresh dialog drops fields left from an earlier use, whose pointers may no
  // longer be valid.
  dialog = QueryDialog{};
  dialog.caption = std::string(caption);
}

void AddQueryField(QueryDialog& dialog, std::string_view label, std::string_view hint, double upper,
                   double lower, std::int32_t& variable) {
  QueryField field = NewField(label, hint, upper, lower);
  field.kind = querykind::Integer;
  field.isSigned = false;
  field.text = std::to_string(variable);
  field.variable = &variable;
  field.initialNumber = variable;
  field.initialText = field.text;
  dialog.fields.push_back(std::move(field));
}

void AddQueryField(QueryDialog& dialog, std::string_view label, std::string_view hint, double upper,
                   double lower, double& variable, int decimals) {
  QueryField field = NewField(label, hint, upper, lower);
  field.kind = querykind::Real;
  field.text = FormatValue(variable, decimals, true);
  field.variable = &variable;
  // This is the full value, not the rounded one shown. If 1.23456 appears as 1.23, retyping it as
  // 1.230 gives a different number and is stored.
  field.initialNumber = variable;
  field.initialText = field.text;
  dialog.fields.push_back(std::move(field));
}

void AddQueryField(QueryDialog& dialog, std::string_view label, std::string_view hint,
                   std::string& variable) {
  QueryField field = NewField(label, hint, NoValue, NoValue);
  field.kind = querykind::Text;
  field.isSigned = false;
  field.text = variable;
  field.variable = &variable;
  field.initialText = variable;
  dialog.fields.push_back(std::move(field));
}

bool ReadQueryFields(QueryDialog& dialog, bool storeNoValue) {
  const bool accepted = CurrentQueryPresenter().Present(dialog);
  bool changed = false;
  // The |= evaluates ReadField for every field, so a change in the first does not keep the later
  // ones from being stored.
  if (accepted)
    for (QueryField& field : dialog.fields) changed |= ReadField(field, storeNoValue);
  dialog = QueryDialog{};  // the dialog is done with in every case
  return changed;
}

bool AskNumber(std::string_view caption, std::string_view label, std::string_view hint,
               double upper, double lower, std::int32_t& variable) {
  QueryDialog dialog;
  CreateQueryDialog(dialog, caption);
  AddQueryField(dialog, label, hint, upper, lower, variable);
  return ReadQueryFields(dialog, false);
}

bool AskNumber(std::string_view caption, std::string_view label, std::string_view hint,
               double upper, double lower, double& variable, int decimals) {
  QueryDialog dialog;
  CreateQueryDialog(dialog, caption);
  AddQueryField(dialog, label, hint, upper, lower, variable, decimals);
  return ReadQueryFields(dialog, false);
}

bool AskMinMax(std::string_view caption, bool storeNoValue, double upper, double lower,
               std::int32_t& maximum, std::int32_t& minimum) {
  // ReadQueryFields writes into the variables directly, so the old pair is kept here to undo an
  // answer that is refused as a whole.
  const std::int32_t oldMax = maximum, oldMin = minimum;
  QueryDialog dialog;
  CreateQueryDialog(dialog, caption);
  // The dialog asks for the minimum first, although the parameters name the maximum first.
  AddQueryField(dialog, "min", "Set minimal value", upper, lower, minimum);
  AddQueryField(dialog, "max", "Set maximal value", upper, lower, maximum);
  const bool changed = ReadQueryFields(dialog, storeNoValue);
  if (!changed || (maximum < minimum && !storeNoValue)) {
    maximum = oldMax;
    minimum = oldMin;
    return false;
  }
  return true;
}

bool AskMinMax(std::string_view caption, int decimals, bool storeNoValue, double upper,
               double lower, double& maximum, double& minimum) {
  const double oldMax = maximum, oldMin = minimum;
  QueryDialog dialog;
  CreateQueryDialog(dialog, caption);
  AddQueryField(dialog, "min", "Set minimal value", upper, lower, minimum, decimals);
  AddQueryField(dialog, "max", "Set maximal value", upper, lower, maximum, decimals);
  const bool changed = ReadQueryFields(dialog, storeNoValue);
  const bool bothSet = minimum != NoValue && maximum != NoValue;
  // The mark is the large number 123456789 and takes part in the comparison. An unset maximum thus
  // lies above ordinary minima and passes, while an unset minimum with a maximum of 10 compares as
  // reversed and is refused unless storeNoValue is set.
  const bool refused = bothSet ? minimum > maximum : minimum > maximum && !storeNoValue;
  if (!changed || refused) {
    maximum = oldMax;
    minimum = oldMin;
    return false;
  }
  return true;
}

}  // namespace qv
