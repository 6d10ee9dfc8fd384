/*
 * Turns the program's state into the bytes of a project file and back, plain or compressed. A save
 * runs the block writers in file order, compresses the result if asked and replaces the target in
 * one step. An open loads the file into memory, inflates it if its name says so, and hands data
 * without a project version to the measurement table reader. A project is read twice, first into a
 * scratch state to find damage and then into the real one. The block order in WriteProject and
 * ReadProject must stay the same.
 */
#include "mainwindow/project_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include "dataio/data_table_reader.h"
#include "dataio/headless_import_context.h"
#include "dataio/text_filters.h"
#include "mainwindow/project_picture.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

// CannotOpen also covers a file that opens but cannot be measured or read to its end.
enum class FileRead { Ok, CannotOpen, TooLarge };

FileRead ReadWholeFile(const std::string& fileName, std::vector<unsigned char>& bytes) {
  // Only a regular file (also behind a link): a folder, a pipe or a device is none.
  std::error_code ec;
  // The overload with an error code does not throw; a missing file gives false.
  if (!std::filesystem::is_regular_file(fileName, ec)) return FileRead::CannotOpen;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return FileRead::CannotOpen;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure. This test must precede the cast to an unsigned type, which would
  // make a huge number of it.
  if (size < 0) return FileRead::CannotOpen;
  // Compared before the buffer is sized, so an oversized file costs no memory.
  if (static_cast<std::uintmax_t>(size) > kMaxProjectBytes) return FileRead::TooLarge;
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<std::size_t>(size));
  // An empty file skips the read and counts as Ok; LoadProjectBytes then finds it too short for a
  // project.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    return FileRead::CannotOpen;
  return FileRead::Ok;
}

// Writes the bytes over `target` (the old file or the complete new one, never half).
// Empty on success, otherwise the reason.
std::string ReplaceFile(const std::string& target, const std::vector<unsigned char>& bytes) {
  return platform::ReplaceFileContents(
      target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool IsCompressedName(const std::string& fileName) {
  std::string lower = fileName;
  // The conversion to unsigned char matters: tolower is undefined for negative values, which
  // letters outside ASCII can have as plain char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("qqvd") != std::string::npos;
}

// The reason is set into the middle of a sentence after "because", so it must be a clause without
// a capital or a full stop.
void ShowDamaged(const std::string& fileName, const std::string& reason) {
  platform::ShowMessage("The project " + NameWithoutFolder(fileName) +
                            " could not be read, because " + reason +
                            ". The data open before are kept.",
                        platform::MessageKind::Error);
}

// Why a project is refused: into the open dispatcher's one message when it collects
// the readers' reasons, else in a message of its own.
void RefuseProject(ImportSession& session, const std::string& fileName, const std::string& reason) {
  if (!session.refusals) {
    ShowDamaged(fileName, reason);
    return;
  }
  ReportRefusal(session, "project",
                "it could not be read, because " + reason + "; the data open before are kept");
}

// The picture a read project shows under its model: found beside the project, or
// reported (the project opens without it).
void FindProjectPicture(MainState& state, const std::string& fileName) {
  BackgroundPicture& picture = state.kept.display.picture;
  // Cleared before the early return, or the picture of the project open before would remain.
  picture.ResolvedFile.clear();
  if (!state.kept.BackgroundPictureShown) return;
  const PictureFileCheck found = FindBackgroundPicture(fileName, picture.FileName);
  // An empty problem text means that the picture was found.
  if (found.problem.empty()) {
    picture.ResolvedFile = found.path;
    return;
  }
  platform::ShowMessage("The background picture \"" + picture.FileName + "\" of the project " +
                            NameWithoutFolder(fileName) + " " + found.problem +
                            "; the project opens without it.",
                        platform::MessageKind::Warning);
}

// Failed means that the refusal has already been handled; NotProject lets the caller try the other
// format.
enum class Loaded { Project, NotProject, Failed };

// The plain bytes of the file and whether it is a project at all; -1 cases with their
// message (none when the file cannot be opened).
Loaded LoadProjectBytes(ImportSession& session, const std::string& fileName,
                        std::vector<unsigned char>& plain) {
  std::vector<unsigned char> bytes;
  switch (ReadWholeFile(fileName, bytes)) {
    case FileRead::CannotOpen:
      ReportRefusal(session, "project", "the file cannot be opened");
      return Loaded::Failed;
    case FileRead::TooLarge:
      RefuseProject(session, fileName, "it is larger than a project can be");
      return Loaded::Failed;
    case FileRead::Ok:
      break;
  }
  // The name decides, not the content.
  if (IsCompressedName(fileName)) {
    std::string reason;
    // The limit stops a small file from inflating without bound; on failure, reason holds the text
    // for the user.
    if (!InflateBytes(bytes.data(), bytes.size(), InflatedProjectLimit(bytes.size()), plain,
                      reason)) {
      RefuseProject(session, fileName, reason);
      return Loaded::Failed;
    }
  } else {
    plain = std::move(bytes);
  }
  // The version is the first real of a project, eight bytes. Shorter data cannot hold it, and the
  // reader below would have too little to read.
  if (plain.size() < 8) return Loaded::NotProject;
  RealReader first(plain.data(), 8);
  return ProjectVersionOf(first.Real()) ? Loaded::Project : Loaded::NotProject;
}

}  // namespace

// Builds the whole file in memory and touches no disk, so the caller can check the size and
// compress before the target is replaced.
std::vector<unsigned char> WriteProject(const MainState& state,
                                        const ProjectWriteContext& context) {
  RealWriter out;
  WriteProjectHeader(out, context);
  WriteSettingsBlock(out, state, context);
  WriteModelBlock(out, state);
  WriteDataSetBlock(out, state, context);
  WriteMethodsBlock(out, state, context);
  WriteDisplayBlock(out, state, context);
  return out.TakeBuffer();
}

// Fills state as it goes, so damage found late leaves it half changed; OpenProjectData therefore
// tries a scratch state first. The header comes first because it gives the version the blocks ask
// for, and the model block precedes the data set block, which takes over its channel grids.
void ReadProject(const unsigned char* data, std::size_t size, MainState& state,
                 ProjectReadContext& context) {
  RealReader in(data, size);
  ReadProjectHeader(in, context);
  ReadSettingsBlock(in, state, context);
  ReadModelBlock(in, state, context);
  ReadDataSetBlock(in, state, context);
  ReadMethodsBlock(in, state, context);
  ReadDisplayBlock(in, state, context);
  // The last item ends the file: anything after it (an appended or zeroed tail, or
  // another layout under the same version) was not read as it was written.
  if (in.Position() != size)
    in.Fail("the project ends here, but the file holds " + std::to_string(size - in.Position()) +
            " bytes more");
  // Runs only after the length has been checked, when all the blocks are in the state.
  FinishProjectRead(in, state, context);
  state.view.ProjectParamMode = context.shownParameter;
}

std::size_t InflatedProjectLimit(std::size_t compressedSize) {
  constexpr std::size_t kRatio = 100;
  constexpr std::size_t kFloor = std::size_t{64} << 20;
  // Tested by division, so that the product below cannot overflow or pass the maximum.
  if (compressedSize >= kMaxProjectBytes / kRatio) return kMaxProjectBytes;
  // The floor is 64 MiB. For 10,000 bytes the product is 1,000,000 and the floor wins; for
  // 2,000,000 bytes the product of 200,000,000 wins.
  return std::max(kFloor, compressedSize * kRatio);
}

std::string ProjectTargetName(const std::string& fileName, bool zipped) {
  if (!zipped) return fileName;
  // Replaces an extension or adds one: "survey.dat" and "survey" both become "survey.qqvd".
  return std::filesystem::path(fileName).replace_extension(".qqvd").string();
}

std::optional<double> SyntheticNoiseAmplitude(std::string_view levelText,
                                              std::string_view currentText) {
  const double level = StrToValue(levelText);
  const double current = StrToValue(currentText);
  // Written as a negation so that NaN is refused together with zero and negative currents.
  if (level == NoValue || current == NoValue || !(current > 0.0)) return std::nullopt;
  // A level of 5 with a current of 4 gives 2.5.
  const double amplitude = 2.0 * level / current;
  // A very small current can make the quotient overflow to infinity.
  if (!std::isfinite(amplitude)) return std::nullopt;
  return amplitude;
}

bool SaveProjectB(const MainState& state, const std::string& fileName,
                  const ProjectSaveOptions& options) {
  ProjectWriteContext context;
  context.mode = options.modelWithCalculated ? 1 : 0;
  context.shownParameter = options.shownParameter;
  if (options.scales) context.scales = &*options.scales;
  // A plain save has no noise, whatever the options hold.
  context.noiseAmplitude = options.modelWithCalculated ? options.noiseAmplitude : 0.0;
  context.noise = options.noise;
  // Declared outside the branch, because the function below keeps a reference to it and is called
  // later, inside WriteProject.
  std::mt19937 generator(std::random_device{}());
  if (!context.noise) {
    context.noise = [&generator] {
      std::uniform_int_distribution<int> digits(0, 99999);
      return RandomNoise(1.0, [&] { return digits(generator); });
    };
  }

  const std::string target = ProjectTargetName(fileName, options.zipped);
  std::vector<unsigned char> bytes = WriteProject(state, context);
  std::string failure;
  // The size is judged before compression, as the limit on reading also applies to the inflated
  // bytes.
  if (bytes.size() > kMaxProjectBytes) {
    failure = "the project is larger than a project file can be";
  } else {
    if (options.zipped) {
      bytes = DeflateBytes(bytes);
      if (bytes.empty()) failure = "the compression failed";
    }
    // The first step that touches the disk: after an earlier failure the old file stays as it was.
    if (failure.empty()) failure = ReplaceFile(target, bytes);
  }
  if (failure.empty()) return true;
  platform::ShowMessage("The project could not be saved to " + target + ": " + failure + ".",
                        platform::MessageKind::Error);
  return false;
}

int OpenProjectB(MainState& state, ImportSession& session, const std::string& fileName) {
  std::vector<unsigned char> plain;
  switch (LoadProjectBytes(session, fileName, plain)) {
    case Loaded::Failed:
      return readresult::Failed;
    case Loaded::NotProject:
      // The own measurement text format shares the extension.
      return ParseDataTable(session, fileName);
    case Loaded::Project:
      break;
  }
  // From here on the file is known to begin like a project, so damage leads to a refusal and not
  // to another reader.
  const int code = OpenProjectData(state, session, fileName, plain);
  // A project is the whole work: it opens alone, however many files were selected.
  const std::size_t selected = session.dialog.files.size();
  // With three files selected the message speaks of 2 others. The condition also keeps selected -
  // 1 from wrapping around at zero.
  if (code == readresult::Project && selected > 1)
    platform::ShowMessage("A project opens alone: " + NameWithoutFolder(fileName) +
                              " was opened, the " + std::to_string(selected - 1) +
                              " other selected file" + (selected == 2 ? " was" : "s were") +
                              " not read.",
                          platform::MessageKind::Warning);
  return code;
}

int OpenProjectData(MainState& state, ImportSession& session, const std::string& fileName,
                    const std::vector<unsigned char>& plain) {
  // The whole file is read once into a scratch state: only a file that reads to its
  // end with every count and index in place replaces anything.
  try {
    // Both the state and the context are throwaways; the real read below starts with a fresh
    // context.
    MainState scratch;
    ProjectReadContext check;
    ReadProject(plain.data(), plain.size(), scratch, check);
  } catch (const ProjectFormatError& e) {
    RefuseProject(session, fileName, std::string("it is damaged: ") + e.what());
    return readresult::Failed;
  }

  // The old data are cleared only here, after the trial read, so a refused file leaves them alone.
  session.host.ClearForNewLoad();
  session.host.ResetViewsForNewData();
  // The raw part goes into the reader's hand-off, which the dispatcher then commits.
  const bool ownHandOff = &session.raw != &state.raw;
  // ReadProject fills state.raw. With the swap that is the session's object for the time of the
  // read, and the swap back leaves the old raw part in the state and the new one in the session.
  // If both are the same object there is nothing to exchange.
  if (ownHandOff) std::swap(state.raw, session.raw);
  ProjectReadContext context;
  ReadProject(plain.data(), plain.size(), state, context);
  // Set before the swap back, so that the name travels with the new raw part.
  state.raw.DataFileName = fileName;
  if (ownHandOff) std::swap(state.raw, session.raw);
  FindProjectPicture(state, fileName);
  // Counted in the second context alone, so the message comes once although the file was read
  // twice.
  if (context.droppedDistances > 0)
    platform::ShowMessage("The project " + NameWithoutFolder(fileName) + " held " +
                              std::to_string(context.droppedDistances) +
                              " unusable distances (zero, negative or not numbers) in its "
                              "distance table; they were left out.",
                          platform::MessageKind::Warning);
  return readresult::Project;
}

// For use without a dialog or a window: a list of one file and a headless host. The session works
// directly on state.raw, so no hand-off has to be committed afterwards.
int OpenProjectB(MainState& state, const std::string& fileName) {
  OpenFileList dialog;
  dialog.files = {fileName};
  dialog.fileName = fileName;
  HeadlessImportContext host;
  ImportSession session{state.raw, dialog, host};
  return OpenProjectB(state, session, fileName);
}

ReaderRegistry ReadersWithProject(MainState& state) {
  ReaderRegistry readers = StandardReaders();
  // The reader keeps a reference to state, which must therefore outlive the registry.
  readers.Set(ReaderId::Project, [&state](ImportSession& session, const std::string& fileName) {
    return OpenProjectB(state, session, fileName);
  });
  return readers;
}

// The result code is not passed on to the caller.
void LoadCompressedFile(MainState& state, const std::string& fileName) {
  // Inflated in memory and named after the compressed file, as every project read is.
  OpenProjectB(state, fileName);
}

bool SaveCompressedFile(const std::string& fileName) {
  const std::string target = ProjectTargetName(fileName, true);
  std::string failure;
  std::vector<unsigned char> bytes;
  std::error_code ec;
  // True when the source already is the target. Going on would overwrite the file and then remove
  // it. If the target does not exist, the overload with an error code gives false and the work
  // continues.
  if (std::filesystem::equivalent(fileName, target, ec)) {
    failure = "it is compressed already";
  } else if (ReadWholeFile(fileName, bytes) != FileRead::Ok) {
    failure = "it cannot be read";
  } else {
    // The bytes are compressed as they are, without a test that they form a project.
    bytes = DeflateBytes(bytes);
    failure = bytes.empty() ? "the compression failed" : ReplaceFile(target, bytes);
  }
  if (!failure.empty()) {
    platform::ShowMessage("The file " + fileName + " could not be compressed: " + failure + ".",
                          platform::MessageKind::Error);
    return false;
  }
  // Only after the compressed file has been written. If the removal fails, both files remain and
  // the result is still true.
  std::filesystem::remove(fileName, ec);
  return true;
}

}  // namespace qv
