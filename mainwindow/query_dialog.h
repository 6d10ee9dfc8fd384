#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The program's numeric query dialogs: one or more labelled fields, each bound to a
// variable, with bounds, shown modally with OK and Cancel. The fields and the reading
// back are here; how the dialog is shown is a replaceable presenter, like the message
// handler of platform/messages.h: the window installs a form, and without one every
// field is asked through the current message handler's input box (so tests answer with
// ScriptedMessages and batch runs keep every value).
//
// NoValue (123456789) as a bound means none; so does a bound of 0.

namespace qv {

// Edit kinds of a field.
namespace querykind {
inline constexpr int Integer = 0;
inline constexpr int Real = 1;
inline constexpr int Text = 2;
}  // namespace querykind

struct QueryField {
  std::string label;
  std::string hint;
  int kind = querykind::Real;
  bool isSigned = true;  // integers are asked unsigned, reals signed
  std::string text;      // what the field shows; the presenter edits it
  double upper = 0.0;
  double lower = 0.0;
  std::variant<std::int32_t*, double*, std::string*> variable;
  // The variable's value and the text shown when the field was added, to tell a
  // change. A number field whose text was not edited keeps its variable as it is, also
  // where the shown text rounds the value.
  double initialNumber = 0.0;
  std::string initialText;
};

struct QueryDialog {
  std::string caption;
  std::vector<QueryField> fields;
};

// Shows a query dialog and lets the user edit the field texts.
class QueryPresenter {
 public:
  virtual ~QueryPresenter() = default;
  // False when the user cancelled.
  virtual bool Present(QueryDialog& dialog) = 0;
};

// The presenter in force (the input-box one when none is installed).
QueryPresenter& CurrentQueryPresenter();
// Installs a presenter (not owned) and returns the previous one; nullptr restores the
// input-box default.
QueryPresenter* InstallQueryPresenter(QueryPresenter* presenter);

void CreateQueryDialog(QueryDialog& dialog, std::string_view caption);
// Appends a field showing the variable's value: an integer in decimal, a real through
// FormatValue with `decimals` in its relative mode, a text as it is.
void AddQueryField(QueryDialog& dialog, std::string_view label, std::string_view hint, double upper,
                   double lower, std::int32_t& variable);
void AddQueryField(QueryDialog& dialog, std::string_view label, std::string_view hint, double upper,
                   double lower, double& variable, int decimals);
void AddQueryField(QueryDialog& dialog, std::string_view label, std::string_view hint,
                   std::string& variable);
// Shows the dialog; after OK every edited field is read back: a number field parses its text
// (a comma read as the decimal point, the bounds inclusive), and a text that is no
// number or lies outside the bounds leaves the variable unchanged, except that a real
// field stores the no-value mark when storeNoValue is set. An integer field stores the
// rounded number. True when some variable changed; false after Cancel.
bool ReadQueryFields(QueryDialog& dialog, bool storeNoValue);

// One dialog with one field; true when the value changed.
bool AskNumber(std::string_view caption, std::string_view label, std::string_view hint,
               double upper, double lower, std::int32_t& variable);
bool AskNumber(std::string_view caption, std::string_view label, std::string_view hint,
               double upper, double lower, double& variable, int decimals);

// Asks "min" and "max" with the same bounds. The answer is refused, and both variables
// restored, when nothing changed or min lies above max: for integers unless
// storeNoValue is set; for reals when both are set, or when one is the no-value mark
// and storeNoValue is off. True when accepted and changed.
bool AskMinMax(std::string_view caption, bool storeNoValue, double upper, double lower,
               std::int32_t& maximum, std::int32_t& minimum);
bool AskMinMax(std::string_view caption, int decimals, bool storeNoValue, double upper,
               double lower, double& maximum, double& minimum);

}  // namespace qv
