#pragma once

// The popup commands of a pseudosection that open dialogs or write files: the program
// installs them once (the dialogs and the contouring program's settings live in layers
// above the section). Without them these items do nothing.
namespace qv {

class TPseudoSection2d;

class PseudoSectionCommands {
 public:
  virtual ~PseudoSectionCommands() = default;
  // "Setup": the "Contour-section setup" dialog on the section.
  virtual void Setup(TPseudoSection2d&) {}
  // "Save picture": a picture file of the chart.
  virtual void SavePicture(TPseudoSection2d&) {}
  // "Save XYZ file": the point table and the outline.
  virtual void SaveXyzFile(TPseudoSection2d&) {}
  // "Draw in surfer": the section handed to the contouring program.
  virtual void DrawInSurfer(TPseudoSection2d&) {}
};

// Installs the commands (not owned) and returns the ones installed before; nullptr
// installs the do-nothing defaults.
PseudoSectionCommands* InstallPseudoSectionCommands(PseudoSectionCommands* commands);
PseudoSectionCommands& CurrentPseudoSectionCommands();

}  // namespace qv
