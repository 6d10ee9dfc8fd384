/*
 * Supplies the hint texts of main-menu items and flattens a hint to a single line. A constant
 * table pairs item object names with literal texts, and a lookup by name returns a view into it.
 * An item without an entry yields an empty view, which a caller can test before having a text
 * built from the item's caption instead. The flattening step reads only the text it is given, so
 * it serves table hints and built ones alike. No state is kept between calls, so their order is
 * free.
 */
#include "mainwindow/menu_hints.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

using Hint = std::pair<std::string_view, std::string_view>;

// Hints of the items that need more than their caption says.
constexpr std::array kHints{
    Hint{"File1", "Opening and saving data files, projects and models."},
    Hint{"Openfile1", "Opens a data file of any supported format or a project."},
    Hint{"Savefile1",
         "Saves the data set, the model and the settings as a project or a data file."},
    Hint{"Newmodel1", "Creates a synthetic survey over a model for forward modelling."},
    Hint{"Elementstoolbox1",
         "Toolbox with functional for adding simple elements to your interpretation results"},
    Hint{"Editfile1", "Opens the data file in a text editor."},
    Hint{"Savesyntheticwithnoise1", "Adds random noise to synthetic data when they are saved."},
    Hint{"Programsetup1", "Program settings: calculation, display and file options."},
    Hint{"Recent1", "The files opened last."},
    Hint{"Exit1", "Ends the program."},
    Hint{"Apparentresistivity1", "The data panes show apparent resistivity."},
    Hint{"Resistanse1", "The data panes show resistance (voltage over current)."},
    Hint{"Pseudosection1", "The data are shown as pseudosections."},
    Hint{"Graphicsplot1", "The data are shown as graphs, one curve per data level."},
    Hint{"Displayevery1", "If pseudosection has a lot of points you can reduce amount to plot."},
    Hint{"PsZ1", "Vertical axis of the pseudosections: pseudo-depth."},
    Hint{"Spacing1", "Vertical axis of the pseudosections: electrode spacing."},
    Hint{"Calculateddata1", "The lower data pane shows the calculated data."},
    Hint{"Datamisfit1",
         "The lower data pane shows the misfit between observed and calculated data."},
    Hint{"Dataweights1", "The lower data pane shows the weights of the data."},
    Hint{"IsoPsZ1", "Graphs with one curve per geometric coefficient."},
    Hint{"IsoSource1", "Graphs with one curve per pseudo-depth."},
    Hint{"IsoPP1", "Graphs with one curve per receiver position."},
    Hint{"Contoursection1", "The model is drawn as a contoured section."},
    Hint{"Blocksection1", "The model is drawn as blocks of the inversion cells."},
    Hint{"Resistivity1", "The model pane shows the model parameter."},
    Hint{"Sensitivity1", "The model pane shows the sensitivity of the data to the cells."},
    Hint{"Quality1", "The model pane shows the model quality."},
    Hint{"DOIindex1", "The model pane shows the depth-of-investigation index."},
    Hint{"Smoothcontours1", "Contours are drawn from the smoothed model grid."},
    Hint{"Alternativesmooth1", "Another smoothing of the contoured model."},
    Hint{"Displaytwoparameters1", "Resistivity and chargeability are shown together."},
    Hint{"Electrodeeditor1", "Opens the data editor: readings, electrodes and weights."},
    Hint{"ResistivityIP1", "Summary plot of resistivity and chargeability."},
    Hint{"ResistivityMF1", "Summary plot of resistivity and metal factor."},
    Hint{"Monitoringsummary1", "Summary plot of the channels of a monitoring survey."},
    Hint{"Forwardproblem1", "Calculates the data of the current model."},
    Hint{"N64bitversion1", "Runs the inversion in the 64-bit engine, a separate program."},
    Hint{"Context1", "Opens the user guide."},
    Hint{"About1", "The program's version and authors."},
    Hint{"Shownews1", "Shows the news of the program's web server at start."},
    Hint{"Checkforupdates1", "Looks for a newer version of the program."},
    Hint{"Sendmessagetous1", "Sends a message to the developers."},
    Hint{"ModelEditortoolbar1", "Shows set of tools for model and mesh editing."},
    Hint{"ErorrClearsettings1",
         "Deletes the settings file and starts the program again. Use it when the program "
         "fails at start or behaves strangely."},
};

}  // namespace

// Builds the line in one pass, comparing each character with the last one written rather than the
// last one read. "Open|!file" becomes "Open file": the bar is written as a blank, and the
// exclamation mark, also a blank by then, is dropped.
std::string MenuHintLine(std::string_view hint) {
  std::string line;
  // The result is never longer than the hint, since characters are replaced or dropped but not
  // added, so one allocation is enough.
  line.reserve(hint.size());
  for (size_t i = 0; i < hint.size(); ++i) {
    // The replacement comes before the blank test, so a separator next to a real blank merges with
    // it: "a | b" gives "a b".
    const char c = (hint[i] == '|' || hint[i] == '!') ? ' ' : hint[i];
    // At the first character the line is still empty and back() must not be called on it. That is
    // also why a leading separator survives as one blank: "||a" gives " a".
    if (c == ' ' && i > 0 && !line.empty() && line.back() == ' ') continue;
    line += c;
  }
  // A trailing blank or separator is not trimmed; it remains as a single blank.
  return line;
}

// The view returned points at a string literal of the table, so it stays valid for the whole run
// and the caller need not copy it.
std::string_view MenuHintText(std::string_view itemName) {
  // Names are compared exactly, including case, and the first match wins. A second entry with the
  // same name would never be reached.
  const auto it = std::find_if(kHints.begin(), kHints.end(),
                               [&](const Hint& h) { return h.first == itemName; });
  return it == kHints.end() ? std::string_view() : it->second;
}

// Cleans the caption first, then puts it in quotes inside one of three sentences. An empty caption
// still yields a sentence, with nothing between the quotes.
std::string CaptionHint(std::string_view caption, bool submenu, bool checkable) {
  std::string name;
  for (size_t i = 0; i < caption.size(); ++i) {
    // A doubled ampersand stands for one literal ampersand: the first is skipped and the second
    // added, so "Save && exit" gives "Save & exit". The bound check keeps the look-ahead inside
    // the caption at its last character.
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') ++i;
    name += caption[i];
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The submenu test comes first, so an item flagged as both submenu and checkable is described as
  // a submenu.
  if (submenu) return "Commands of \"" + name + "\".";
  if (checkable) return "Switches \"" + name + "\" on or off.";
  return "Runs \"" + name + "\".";
}

}  // namespace qv
