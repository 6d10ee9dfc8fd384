#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "mainwindow/project_codec.h"
#include "state/window_settings.h"

// The blocks of the binary project file, each written from and read into a MainState,
// in file order: the header, the settings block, the model block (polygon models, model
// slots and model section), the data set block, the stores of the other methods and the
// display state; then the work done at the end of a read.
//
// Readers replace every array they read by a new one and never write into the elements
// of an array they found in the state: a state that shares arrays with another (a
// shallow copy) is never changed through them.

namespace qv {

struct MainState;

inline constexpr int kProjectVersion = 157;

// Save mode 1 ("model with calculated data") writes the calculated values in place of
// the observed ones, with noise of the given amplitude (0: none).
struct ProjectWriteContext {
  int mode = 0;
  double noiseAmplitude = 0.0;
  // RandomNoise(1): a real in [-1, 1], clustered near 0; called only with noise.
  std::function<double()> noise;
  // The parameter the window showed (1 polarisability, else resistivity); the file
  // holds the resistivity layout whatever it is, and the window shows it again after
  // opening.
  int shownParameter = 0;
  // The axis and colour-scale settings strings as written; the state's when none.
  const SectionScales* scales = nullptr;
};

struct ProjectReadContext {
  int version = kProjectVersion;
  int shownParameter = 0;  // as written (ProjectWriteContext); 0 for older files
  // The file ended where the MT block would begin, as files of the oldest layout
  // (before 124) do: none of the later items is in it.
  bool contentEnded = false;
  // Whether the items that came with `since` are in the file.
  bool Has(int since) const { return !contentEnded && version >= since; }
  // Set by the block that reads them; the checks at the end use them only then.
  bool channelGridsRead = false;
  bool paramSettingsRead = false;
  // Entries of the distance table that could not be used (zero, negative or not a
  // number) and were left out at the end of the read; the caller tells the user.
  int droppedDistances = 0;
};

// The format version of a file whose first real is `first`: rounded to the nearest
// integer when it lies in 123 .. 1000; nothing otherwise (NaN included), and the file is
// then not a project.
std::optional<int> ProjectVersionOf(double first);

void WriteProjectHeader(RealWriter& out, const ProjectWriteContext& context = {});
// Reads the header; its first real gives context.version.
void ReadProjectHeader(RealReader& in, ProjectReadContext& context);

// Reads one tag of the framing (truncated, as every tag is read); true when it is `tag`.
// Older files may lack a tag, and their reader then takes the old layout. The version
// this program writes (and any later one) carries every tag, `absent` standing in for
// a block left out: any other value there means the file is not laid out as its version
// says (a zeroed or shifted part), and the read ends with ProjectFormatError.
bool ReadFramingTag(RealReader& in, const ProjectReadContext& context, std::int32_t tag,
                    std::optional<std::int32_t> absent = std::nullopt);

void WriteSettingsBlock(RealWriter& out, const MainState& state,
                        const ProjectWriteContext& context);
void ReadSettingsBlock(RealReader& in, MainState& state, const ProjectReadContext& context);

void WriteModelBlock(RealWriter& out, const MainState& state);
void ReadModelBlock(RealReader& in, MainState& state, ProjectReadContext& context);

void WriteDataSetBlock(RealWriter& out, const MainState& state, const ProjectWriteContext& context);
void ReadDataSetBlock(RealReader& in, MainState& state, const ProjectReadContext& context);

void WriteMethodsBlock(RealWriter& out, const MainState& state, const ProjectWriteContext& context);
void ReadMethodsBlock(RealReader& in, MainState& state, ProjectReadContext& context);

void WriteDisplayBlock(RealWriter& out, const MainState& state,
                       const ProjectWriteContext& context = {});
void ReadDisplayBlock(RealReader& in, MainState& state, const ProjectReadContext& context);

// After the last block: the indexes that point from one block into another are
// checked (ProjectFormatError when one points outside its list), the distance table
// loses the entries the wavenumber fit cannot take (counted in the context), the
// limits the settings block does not carry come back from the stored settings records,
// and the pseudo-depths and the automatic cutting angle are estimated again.
void FinishProjectRead(RealReader& in, MainState& state, ProjectReadContext& context);

// Leaves out of the distance table every entry that is not a finite distance above 0
// (the data preparation builds only distances above 0.01); returns how many it left out.
int DropUnusableDistances(arofdoubleM& table);

// maxres0 and minres1 from the stored settings records (slots 43 and 42), each from
// its own parameter's record when that holds it, else from the other one; a limit
// that neither record holds stays as it is.
void RestoreLimitsFromParamSettings(MainState& state);

}  // namespace qv
