#pragma once

#include <memory>
#include <string>

#include "sections/ui/pseudo_section_commands.h"

class QDialog;

// The popup commands of every pseudosection that need dialogs or outside programs:
// "Setup" (the one "Contour-section setup" dialog, made on first use), "Save picture",
// "Save XYZ file" and "Draw in surfer". The contouring program cannot be driven
// directly on this system: its exchange files and script go to the private folder and
// its script runner (the path kept in the settings) is started on the script.
namespace qv {

class TPseudosetupForm;

class PseudoSectionPopupCommands : public PseudoSectionCommands {
 public:
  // `scripterPath`: the settings' path of the script runner, read and set here.
  explicit PseudoSectionPopupCommands(std::string& scripterPath);
  ~PseudoSectionPopupCommands() override;

  void Setup(TPseudoSection2d& section) override;
  void SavePicture(TPseudoSection2d& section) override;
  void SaveXyzFile(TPseudoSection2d& section) override;
  void DrawInSurfer(TPseudoSection2d& section) override;

  // The drawing's files and script with the given grid size: the script route, then
  // the runner started on it. False (with a message) when something could not be
  // written or started.
  bool CreatePostMapSCR(TPseudoSection2d& section, int columns, int rows, int zColumn,
                        const std::string& levelFile, const std::string& blankingFile,
                        const std::string& dataFile);
  // The direct route, which this system does not have: the message, the runner chosen
  // where none is known, then the script route.
  void CreatePostMap(TPseudoSection2d& section, int columns, int rows, int zColumn,
                     const std::string& levelFile, const std::string& blankingFile,
                     const std::string& dataFile);

  // Saves the chart as a picture: filter 1 bitmap, 2 PNG, 3 SVG (in place of a
  // metafile); the extension follows the filter. False when it cannot be written.
  static bool SavePictureFile(TPseudoSection2d& section, const std::string& chosenName, int filter);
  // The XYZ table under the name with ".dat" and the outline beside it (".bln").
  static bool SaveXyzFiles(TPseudoSection2d& section, const std::string& chosenName);

  TPseudosetupForm* SetupForm() const { return setupForm_.get(); }

 protected:
  // The dialogs, replaced in tests. An empty name: cancelled.
  virtual void RunSetupDialog(TPseudosetupForm& form);
  virtual std::string AskPictureFileName(int& filter);
  virtual std::string AskXyzFileName();
  virtual std::string AskScripterPath();

 private:
  std::string& scripterPath_;
  std::unique_ptr<TPseudosetupForm> setupForm_;
};

}  // namespace qv
