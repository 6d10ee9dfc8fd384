#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/reader_table.h"
#include "mainwindow/project_blocks.h"
#include "numeric/random_noise.h"  // RandomNoise, which a synthetic save adds

// The binary project file (".qvd", and ".qqvd" for its zlib-compressed form): saving the
// whole working state and reading it back. Everything here works on a MainState without
// a window, so scripts and tests save and open projects as the program does.
//
// Saving assembles the project in a growing buffer, writes it into a new file beside
// the target and renames that over the target: a save that fails leaves the previous
// file as it was. Reading takes the whole file into memory (inflating a compressed one
// there), checks it completely before anything of the working state changes, and only
// then reads it into the state: a damaged file ends the load with a message and the
// state loaded before stays as it was.

namespace qv {

struct MainState;

// Largest project, plain or inflated, that is read or written.
inline constexpr std::size_t kMaxProjectBytes = std::size_t{1} << 31;

// The inflated size a compressed project of `compressedSize` bytes may reach: 100 times
// its size, but at least 64 MiB (and at most kMaxProjectBytes). A project's reals vary
// too much to compress that far (deflate itself stops near 1000:1), so a stream that
// inflates beyond this is refused as soon as it passes the limit, before it fills
// memory.
std::size_t InflatedProjectLimit(std::size_t compressedSize);

struct ProjectSaveOptions {
  // "Model with calculated": the calculated values take the places of the observed ones.
  bool modelWithCalculated = false;
  // "zipped": the compressed form, under the name with the extension ".qqvd".
  bool zipped = false;
  // Amplitude of the noise added to a model with calculated values (0: none).
  double noiseAmplitude = 0.0;
  // RandomNoise(1); empty: a generator seeded from the system.
  std::function<double()> noise;
  // The parameter the window shows (1 polarisability): it shows it again after opening.
  int shownParameter = 0;
  // The axis and colour-scale settings strings to write in place of the state's.
  std::optional<SectionScales> scales;
};

// The plain bytes of a project of the state.
std::vector<unsigned char> WriteProject(const MainState& state, const ProjectWriteContext& context);

// Reads plain project bytes into the state, block by block; throws ProjectFormatError
// (the state then holds part of the file: read into a scratch state first).
void ReadProject(const unsigned char* data, std::size_t size, MainState& state,
                 ProjectReadContext& context);

// The name a save writes: with `zipped`, the extension replaced by ".qqvd".
std::string ProjectTargetName(const std::string& fileName, bool zipped);

// SaveProjectB: writes the project; false (after a message naming the file and the
// reason) when it could not, and the file of that name is then unchanged.
bool SaveProjectB(const MainState& state, const std::string& fileName,
                  const ProjectSaveOptions& options = {});

// OpenProjectB for the open dispatcher: 5 after a project was read into `state` (its
// raw hand-off into session.raw, as every reader delivers it); -1 when the file cannot
// be opened, or, after a message, when it is damaged (nothing of the state changed);
// for a file that is not a project, the result of the own text-format reader, to which
// it is handed. Before the state is replaced the window forgets the previous data set
// (session.host.ClearForNewLoad) and resets its views (ResetViewsForNewData).
int OpenProjectB(MainState& state, ImportSession& session, const std::string& fileName);

// The part of OpenProjectB after the file was read (and inflated): its plain bytes are
// checked, then read into the state. -1 after a message when they are damaged.
int OpenProjectData(MainState& state, ImportSession& session, const std::string& fileName,
                    const std::vector<unsigned char>& plain);

// The same without a window: the file alone is offered to the text reader.
int OpenProjectB(MainState& state, const std::string& fileName);

// The open dispatcher's readers with the project reader, reading into `state` (which
// must outlive the registry).
ReaderRegistry ReadersWithProject(MainState& state);

// loadcompressfile: reads a compressed project (its result dropped); the data set is
// named after the compressed file.
void LoadCompressedFile(MainState& state, const std::string& fileName);

// savecompressfile: the compressed form of any file beside it (extension ".qqvd"); the
// source is deleted once the compressed file is complete. False after a message.
bool SaveCompressedFile(const std::string& fileName);

// zlib streams (level 9, with header and checksum). Inflating stops with false, and a
// reason, on a damaged stream or when the result would exceed `limit` bytes.
std::vector<unsigned char> DeflateBytes(const std::vector<unsigned char>& plain);
bool InflateBytes(const unsigned char* data, std::size_t size, std::size_t limit,
                  std::vector<unsigned char>& plain, std::string& reason);

// The noise amplitude of a synthetic save from the "Noise settings" dialog's fields
// "Maximal noise level, mV" and "Estimated current value, mA": 2 x level / current.
// Nothing when a field is no number or the current is not above 0 (the amplitude would
// be infinite or meaningless).
std::optional<double> SyntheticNoiseAmplitude(std::string_view levelText,
                                              std::string_view currentText);

}  // namespace qv
