#pragma once

#include <string>
#include <string_view>

// The hint texts of the main menu's items and the one-line form the help window shows.
namespace qv {

// Every "|" and "!" becomes a blank and runs of blanks collapse to one; the first
// character stays as it is, blank or not.
std::string MenuHintLine(std::string_view hint);

// The hint of the main-menu item of that object name; empty for an item the table does
// not know.
std::string_view MenuHintText(std::string_view itemName);

// A short hint made from an item's caption, for the items without a hint of their own:
// a submenu, a check item or a command.
std::string CaptionHint(std::string_view caption, bool submenu, bool checkable);

}  // namespace qv
