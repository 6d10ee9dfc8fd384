/*
 * Writes the section's levels, points and outline to files and keeps the installed popup commands.
 * The export methods have a helper compose the whole text and pass it to WriteFileReplacing, whose
 * result tells the caller of a failed write. Points and outlines take their axis factors, depth
 * offset and direction from ExportAxesOf; the level file does without them.
 */
#include <cmath>

#include "platform/file_replace.h"
#include "sections/contour_level_file.h"
#include "sections/pseudo_contour_exports.h"
#include "sections/ui/pseudo_section.h"
#include "sections/ui/pseudo_section_commands.h"

// The files a pseudosection writes: its levels, its points and its outline, with the
// coordinates taken through the chart's axes.
namespace qv {
namespace {

PseudoSectionCommands noCommands;
// Points to noCommands at the start and after a null install, so CurrentPseudoSectionCommands can
// dereference it without a test.
PseudoSectionCommands* installedCommands = &noCommands;

// Only a dot after the last slash starts an extension: with ".dat", "a.b/c" becomes "a.b/c.dat"
// and "a/b.c.txt" becomes "a/b.c.dat".
std::string WithExtension(const std::string& name, const char* extension) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + extension;
}

}  // namespace

// The defaults are reported as nullptr, so the returned value can be passed back later to restore
// the former state. The installed object has to outlive its use here.
PseudoSectionCommands* InstallPseudoSectionCommands(PseudoSectionCommands* commands) {
  PseudoSectionCommands* previous = installedCommands == &noCommands ? nullptr : installedCommands;
  installedCommands = commands ? commands : &noCommands;
  return previous;
}

PseudoSectionCommands& CurrentPseudoSectionCommands() {
  return *installedCommands;
}

ExportAxes TPseudoSection2d::ExportAxesOf() const {
  ExportAxes axes;
  axes.XFactor = BottomAxis().LabelFactor;
  axes.ZFactor = LeftAxis().LabelFactor;
  axes.ZOffset = LeftAxis().LabelOffset;
  axes.ZInverted = LeftAxis().Inverted;
  return axes;
}

bool TPseudoSection2d::SaveLevelsFile(const std::string& fileName) const {
  return platform::WriteFileReplacing(
      fileName, LevelsFileText(Levels, IntervalColors, IsolineColors, LevelVisible, ValueFactor));
}

bool TPseudoSection2d::ExportXYZ(const std::string& fileName) const {
  return platform::WriteFileReplacing(fileName, XyzTableText(*this, ExportAxesOf()));
}

bool TPseudoSection2d::ExportBln(const std::string& fileName) {
  const std::string text = OutlineBlankingText(*this, ExportAxesOf());
  if (text.empty()) return true;  // grid mode, or nothing covered: no outline
  return platform::WriteFileReplacing(WithExtension(fileName, ".bln"), text);
}

bool TPseudoSection2d::WriteSurferData(const std::string& fileName) const {
  return platform::WriteFileReplacing(fileName, SurferDataText(*this, ExportAxesOf()));
}

// False stands both for a missing outline and for a failed write; without a text no file is
// touched.
bool TPseudoSection2d::WriteSurferBlanking(const std::string& fileName) const {
  const auto text = SurferBlankingText(*this, ExportAxesOf());
  return text && platform::WriteFileReplacing(fileName, *text);
}

std::string XyzFileName(const std::string& chosenName) {
  return WithExtension(chosenName, ".dat");
}

}  // namespace qv
