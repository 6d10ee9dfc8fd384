#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataio/readers/reader_log.h"
#include "numeric/arrays.h"

// Raw files of field instruments on the 64-electrode switch: a measurement protocol
// (the electrodes and the A, B, M, N electrodes of every protocol line) joined with the
// readings of a Mery24/ERP-1 instrument, or a Polares file that carries its own
// electrodes; and the ERA-MULTIMAX text file. Each becomes the program's own
// measurement text.

namespace qv {

struct SwitchElectrode {
  double x = NoValue;  // NoValue: not set, or remote
  double z = 0.0;
  double number = 0.0;
};

struct ProtocolLine {
  int a = -1, b = -1, m = -1, n = -1;  // indices into SwitchElectrodes, -1 none
  double scale = 1.0;
  double current = 1.0;
  int pair = -1;  // index into CurrentPairs
  int lineNumber = 0;
};

struct CurrentPair {
  int low = -1, high = -1;
  double current = 1.0;
};

struct SwitchReading {
  int dataSet = 0;
  int lineNumber = 0;
  double v = NoValue;
  double s = NoValue;
  double chargeability = NoValue;
};

// The state of the "Import data" window without the window.
class SwitchImport {
 public:
  std::vector<SwitchElectrode> SwitchElectrodes;
  std::vector<ProtocolLine> ProtocolLines;
  std::vector<double> DataSets;
  std::vector<CurrentPair> CurrentPairs;
  std::vector<SwitchReading> Readings;

  // The texts of the window's group.
  std::string spacingText = "1";
  std::string minResistivityText = "0.1";
  std::string maxResistivityText = "100000";
  std::string dataSetText = "0";

  void Reset();

  // Each reader returns whether it read the file; what it could not use is in the log.
  bool ReadProtocol(const std::string& fileName, ReaderLog& log);
  bool ReadMeryFile(const std::string& fileName, ReaderLog& log);
  bool ReadTabletFile(const std::string& fileName, ReaderLog& log);
  bool ReadPolaresFile(const std::string& fileName, ReaderLog& log);

  void ApplySpacing(bool onlyUnset);
  double ApparentResistivity(const ProtocolLine& line, double resistance) const;
  // The own-format text of the readings of the chosen data set; std::nullopt when no
  // reading was written.
  std::optional<std::string> WriteImportFile() const;

  // Sets x of every electrode after `row` to the previous one's plus `increment`.
  void SetIncrementFrom(int row, double increment);
  // Sets the current of pair `row` and of every later pair.
  void SetCurrentFrom(int row, double current);
  bool HasReadingsAndProtocol() const { return !Readings.empty() && !ProtocolLines.empty(); }

 private:
  bool ReadLinesFor(const std::string& fileName, ReaderLog& log, std::vector<std::string>& lines);
  int FindElectrode(double number) const;
  int FindOrAddElectrode(double number);
  int FindOrAddCurrentPair(int low, int high);
  void SortAndRenumber();
  void EstimateSpacing();
  void BuildCurrentPairs();
  void AddReading(int dataSet, int lineNumber, double v, double s, double chargeability);
};

struct EraConversion {
  bool converted = false;
  std::string text;
};

// An ERA-MULTIMAX file; `askSpacing` gives the electrode spacing (std::nullopt: cancel).
// Lines left out are noted in the log.
EraConversion ConvertEraMultimax(const std::vector<std::string>& lines,
                                 const std::function<std::optional<double>()>& askSpacing,
                                 ReaderLog& log);

}  // namespace qv
