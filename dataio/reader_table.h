#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/import_context.h"

// Which reader opens a file: chosen by the open dialog's filter and the file's
// extension. The rules are fixed here in the order they are tried; the readers
// themselves are registered by whoever has them, so a format whose reader does not
// exist yet is simply not read.

namespace qv {

enum class ReaderId : int {
  Project,        // binary project (a text file with a project extension: own format)
  Skala,          // Skala-48/64 csv
  Gdd,            // GDD instruments
  Geosoft,        // Geosoft column files
  Zonge,          // Zonge field files
  ZongeAveraged,  // Zonge averaged files
  Lgm,            // LGM device
  Scintrex,       // Scintrex ERT
  Pasi,           // PASI gpd
  Omega,          // Omega-48
  SmartTem,       // SmartTEM-24 IP files
  AbemAmp,        // ABEM .amp
  Terrameter,     // Terrameter text (offers the file to the Syscal reader first)
  SuperSting,     // AGI SuperSting .stg
  Urf,            // AGI .urf
  ProfileR,       // ProfileR .in
  Ares,           // ARES .dat/.2dm; any result but -1 counts as data read
  GeneralArray,   // Res2dInv general-array files
  Res2dInv,       // Res2dInv files
  Mae,            // MAE .tsv
  Qxm,            // sounding files of the sibling 1D program: converted, not loaded
  Configuration,  // program configuration .cfg
  Sens2dInv,      // Sens2dInv .gem/.imp/.sen
};
inline constexpr int ReaderCount = static_cast<int>(ReaderId::Sens2dInv) + 1;

// The reader's name in the reasons given for a refused file ("Syscal/Prosys reader").
std::string_view ReaderName(ReaderId id);

// A reader: reads its file into session.raw and returns -1, 0, 1 or 5. When it returns
// -1 it tells why through ReportRefusal (or ReaderLog::Report) under its name.
using ReaderFunction = std::function<int(ImportSession& session, const std::string& fileName)>;

class ReaderRegistry {
 public:
  void Set(ReaderId id, ReaderFunction reader) { readers_[Index(id)] = std::move(reader); }
  bool Has(ReaderId id) const { return static_cast<bool>(readers_[Index(id)]); }
  // The reader's result; -1 when no reader is registered.
  int Run(ReaderId id, ImportSession& session, const std::string& fileName) const;

 private:
  static std::size_t Index(ReaderId id) { return static_cast<std::size_t>(id); }
  std::array<ReaderFunction, ReaderCount> readers_{};
};

// The readers of this library: the own text format and the instrument readers. Until
// the binary project reader is registered, files with a project extension are read as
// the own text format.
ReaderRegistry StandardReaders();

// The filters of the open dialog, index 1 first.
struct OpenFilter {
  std::string_view text;
  std::string_view patterns;
};
inline constexpr int OpenFilterCount = 17;
const std::array<OpenFilter, OpenFilterCount>& OpenDialogFilters();

namespace openfilter {
inline constexpr int OwnData = 1;
inline constexpr int ProfileR = 2;
inline constexpr int AbemAgiSyscal = 3;
inline constexpr int Res2dInv = 4;
inline constexpr int Sens2dInv = 5;
inline constexpr int Vesk1d = 6;
inline constexpr int Configuration = 7;
inline constexpr int Omega = 8;
inline constexpr int Skala = 9;
inline constexpr int SmartTem = 10;
inline constexpr int Gdd = 11;
inline constexpr int Mae = 12;
inline constexpr int Geosoft = 13;
inline constexpr int Zonge = 14;
inline constexpr int Lgm = 15;
inline constexpr int Scintrex = 16;
inline constexpr int Pasi = 17;
}  // namespace openfilter

// One test of the dispatcher. Every rule that matches runs its reader, and its result
// replaces the code so far: the last matching reader decides.
struct DispatchRule {
  enum class Condition { Always, WhileFailed };  // WhileFailed: only while the code is -1
  enum class Effect {
    Replace,        // the reader's result becomes the code
    DataOnSuccess,  // a result other than -1 makes the code 0; -1 leaves it unchanged
    EndDispatch,    // the reader's result is final and the dispatcher stops here
  };
  ReaderId reader;
  std::vector<int> filters;                  // empty: any filter
  std::vector<int> excludedFilters;          // the rule never applies with these
  std::vector<std::string_view> extensions;  // lower-case with the point; empty: any
  Condition condition = Condition::Always;
  Effect effect = Effect::Replace;

  bool Matches(int filterIndex, std::string_view extension, int codeSoFar) const;
};

const std::vector<DispatchRule>& DispatchRules();

struct DispatchOutcome {
  int code = -1;
  bool ended = false;  // a reader that ends the dispatcher ran (".qxm", ".cfg")
};

// Runs the readers the rules choose for the file, with session.dialog.filterIndex.
// Rules whose reader is not registered are skipped. A rule without its reader, and a
// file that no rule takes, are reported as refusals (ReportRefusal).
DispatchOutcome DispatchReaders(ImportSession& session, const ReaderRegistry& readers,
                                const std::string& fileName);

}  // namespace qv
