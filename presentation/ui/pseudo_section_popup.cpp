/*
 * Carries out a pseudosection's popup commands by asking for a name or path through an overridable
 * dialog method and passing the answer to methods that do the writing. Drawing in the contouring
 * program first writes the level, data and, if there is one, blanking files to the private folder.
 * Both drawing routes then end in CreatePostMapSCR, which builds the script, writes it and starts
 * the runner on it, in that order, because each step needs the one before. The runner's path is
 * the caller's string, so a path chosen here is kept for later drawings.
 */
#include "presentation/ui/pseudo_section_popup.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/chart/chart_export.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "platform/ui/script_runner.h"
#include "presentation/ui/pseudo_setup_form.h"
#include "sections/surfer_script.h"
#include "sections/ui/picture_files.h"

namespace qv {
namespace {

using platform::MessageKind;

// Replaces the extension or adds one when there is none. A dot counts only after the last slash,
// so "/a.b/map" with ".png" becomes "/a.b/map.png" and the folder name stays whole, while
// "map.v2.bmp" becomes "map.v2.png".
std::string WithExtension(const std::string& name, const char* extension) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + extension;
}

void CannotWrite(const std::string& name) {
  platform::ShowMessage("The file " + name + " could not be written.", MessageKind::Error);
}

// The order is a contract: position plus one is the filter number that SavePictureFile receives,
// so a PNG at index 1 arrives as filter 2. Reordering the entries would write the wrong format.
const char* kPictureFilters[] = {"Bitmap files [*.bmp] (*.bmp)", "PNG files [*.png] (*.png)",
                                 platform::kVectorPictureFilter};

}  // namespace

// Keeps a reference, not a copy: the string must outlive this object, and a runner chosen later
// changes the caller's string directly.
PseudoSectionPopupCommands::PseudoSectionPopupCommands(std::string& scripterPath)
    : scripterPath_(scripterPath) {}

// Defined here because the header only declares TPseudosetupForm, and unique_ptr needs the
// complete type to delete the form.
PseudoSectionPopupCommands::~PseudoSectionPopupCommands() = default;

void PseudoSectionPopupCommands::Setup(TPseudoSection2d& section) {
  // One form serves all sections, so it has to be loaded anew before each run or it would show and
  // edit the section of the previous call.
  if (!setupForm_) setupForm_ = std::make_unique<TPseudosetupForm>();
  setupForm_->LoadFromSection(section);
  RunSetupDialog(*setupForm_);
}

void PseudoSectionPopupCommands::SavePicture(TPseudoSection2d& section) {
  int filter = 1;
  const std::string name = AskPictureFileName(filter);
  if (!name.empty()) SavePictureFile(section, name, filter);
}

void PseudoSectionPopupCommands::SaveXyzFile(TPseudoSection2d& section) {
  const std::string name = AskXyzFileName();
  if (!name.empty()) SaveXyzFiles(section, name);
}

bool PseudoSectionPopupCommands::SavePictureFile(TPseudoSection2d& section,
                                                 const std::string& chosenName, int filter) {
  bool written = false;
  std::string name;
  if (filter == 3) {
    name = WithExtension(chosenName, ".svg");
    written = platform::SaveChartSvg(section, QString::fromStdString(name));
  } else {
    // Any filter other than 2 and 3 falls back to a bitmap.
    name = WithExtension(chosenName, filter == 2 ? ".png" : ".bmp");
    const QString file = QString::fromStdString(name);
    // A PNG takes two steps: bitmap data is written under the final name, then that file is
    // converted. The conversion runs only after a successful write, and a plain bitmap skips it.
    written = platform::SaveChartImage(section, file, {}, "BMP") &&
              (filter != 2 || ConvertBitmapFileToPng(file));
  }
  if (!written) CannotWrite(name);
  return written;
}

bool PseudoSectionPopupCommands::SaveXyzFiles(TPseudoSection2d& section,
                                              const std::string& chosenName) {
  const std::string name = XyzFileName(chosenName);
  // The outline is attempted only once the table has been written; the result is true only when
  // both succeed.
  return section.ExportXYZ(name) && section.ExportBln(name);
}

void PseudoSectionPopupCommands::DrawInSurfer(TPseudoSection2d& section) {
  // A hidden section or one in grid mode is left alone, without a message.
  if (!section.isVisible() || section.GridMode) return;
  const std::string& folder = platform::PrivateFolder();
  if (folder.empty()) {
    platform::ShowMessage("No private folder for the contouring program's files.",
                          MessageKind::Error);
    return;
  }
  // The names are appended directly, so the folder must end with its separator. They are also
  // fixed, so each drawing uses the same files again.
  const std::string blanking = folder + "tmp.bln", levels = folder + "tmp.lvl",
                    data = folder + "tmp.dat";
  // Without an outline the drawing goes without its blanking map.
  const bool blanked = section.WriteSurferBlanking(blanking);
  // The script names both files, so it is not built unless both were written.
  if (!section.SaveLevelsFile(levels) || !section.WriteSurferData(data)) return;
  // The grid is square: the one size derived from the point count serves as columns and rows.
  const int n = SurferGridSize(section.PointCount);
  if (platform::IsExistingFile(scripterPath_)) {
    CreatePostMapSCR(section, n, n, 3, levels, blanked ? blanking : std::string(), data);
  } else {
    CreatePostMap(section, n, n, 3, levels, blanked ? blanking : std::string(), data);
  }
}

void PseudoSectionPopupCommands::CreatePostMap(TPseudoSection2d& section, int columns, int rows,
                                               int zColumn, const std::string& levelFile,
                                               const std::string& blankingFile,
                                               const std::string& dataFile) {
  platform::ShowMessage(
      "Surfer not found! The contouring program cannot be driven directly on this system; "
      "choose its script runner.",
      MessageKind::Error);
  // Asks only while the known path is not an existing file. A cancelled dialog leaves the path as
  // it was, and the check is repeated below because the choice may still not name a file.
  if (!platform::IsExistingFile(scripterPath_)) {
    const std::string chosen = AskScripterPath();
    if (!chosen.empty()) scripterPath_ = chosen;
  }
  if (platform::IsExistingFile(scripterPath_))
    CreatePostMapSCR(section, columns, rows, zColumn, levelFile, blankingFile, dataFile);
}

bool PseudoSectionPopupCommands::CreatePostMapSCR(TPseudoSection2d& section, int columns, int rows,
                                                  int zColumn, const std::string& levelFile,
                                                  const std::string& blankingFile,
                                                  const std::string& dataFile) {
  SurferScriptInput in;
  in.Columns = columns;
  in.Rows = rows;
  in.ZColumn = zColumn;
  in.LevelFile = levelFile;
  in.BlankingFile = blankingFile;
  in.DataFile = dataFile;
  in.GridFile = platform::PrivateFolder() + "tmp.grd";
  in.IntervalColors = section.IntervalColors;
  in.IsolineColors = section.IsolineColors;
  in.LevelVisible = section.LevelVisible;
  in.IsolinesVisible = section.IsolinesVisible;
  // An empty result means the folder cannot be expressed in the script; nothing has been written
  // or started by then.
  const auto script = SurferScriptText(in);
  if (!script) {
    platform::ShowMessage(
        "The folder of the contouring program's files cannot be named in its script: " +
            platform::PrivateFolder(),
        MessageKind::Error);
    return false;
  }
  std::string error;
  const auto path = platform::WritePrivateFile("tmp.bas", *script, &error);
  if (!path) {
    platform::ShowMessage("The script tmp.bas could not be written: " + error, MessageKind::Error);
    return false;
  }
  // An empty string means the runner was started. True therefore tells of the start, not of a
  // finished drawing.
  error = platform::StartScriptRunner(scripterPath_, *path);
  if (!error.empty()) {
    platform::ShowMessage("Surfer not found! " + error, MessageKind::Error);
    return false;
  }
  return true;
}

void PseudoSectionPopupCommands::RunSetupDialog(TPseudosetupForm& form) {
  form.exec();
}

std::string PseudoSectionPopupCommands::AskPictureFileName(int& filter) {
  QString selected;
  const QString name = QFileDialog::getSaveFileName(
      nullptr, QString(), QString(),
      QStringList{kPictureFilters[0], kPictureFilters[1], kPictureFilters[2]}.join(";;"),
      &selected);
  // Starts from the bitmap filter so that a cancelled dialog or an unmatched filter text still
  // gives a valid number. The match compares whole strings, so the dialog must be offered exactly
  // these entries.
  filter = 1;
  for (int i = 0; i < 3; ++i)
    if (selected == kPictureFilters[i]) filter = i + 1;
  return name.toStdString();
}

std::string PseudoSectionPopupCommands::AskXyzFileName() {
  return QFileDialog::getSaveFileName(nullptr, QString(), QString(), "XYZ files [*.dat] (*.dat)")
      .toStdString();
}

std::string PseudoSectionPopupCommands::AskScripterPath() {
  return QFileDialog::getOpenFileName(nullptr, QString(), QString(),
                                      "Surfer scripter (Scripter.exe Scripter);;All files (*)")
      .toStdString();
}

}  // namespace qv
