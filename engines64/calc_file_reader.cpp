/*
 * Turns the bytes of a task file into an EngineState by reading values strictly in sequence.
 * ReadCalcFile fetches the bytes and hands them to ReadCalcTask, which runs ReadItems through
 * ReadTaskValues and then CheckTask. The values carry no tags, so the order of the reads is the
 * format itself: one read too many or too few shifts what follows. A single ExchangeReader keeps
 * the position for the read functions, and its context text names the place in an error.
 */
#include "engines64/calc_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "numeric/exchange_codec.h"

namespace qv::engine64 {

namespace {

// Values of one receiver block: the kept pair, four distance classes, K and the flag.
constexpr std::size_t kReceiverValues = 8;
// Least values of a record: A, B, the two index arrays' counts and nine array counts.
constexpr std::size_t kRecordValues = 13;
// Values of one electrode.
constexpr std::size_t kElectrodeValues = 6;

void ReadElectrodes(ExchangeReader& r, EngineState& st) {
  r.SetContext("item 73 (electrodes)");
  // The number of values per electrode goes with the count and must match the reads in the loop:
  // x, y, z, OnSurface, MeshZ and ImageZ make 6.
  const int n = r.Count(kElectrodeValues);
  st.ElectrodeList = elecarray(n);
  for (elecrec& e : st.ElectrodeList) {
    e.x = r.Real();
    e.y = r.Real();
    e.z = r.Real();
    e.OnSurface = r.Byte();
    e.MeshZ = r.Real();
    e.ImageZ = r.Real();
  }
}

void ReadSources(ExchangeReader& r, EngineState& st) {
  r.SetContext("item 74 (data set)");
  const int n = r.Count(kRecordValues);
  st.SourceList = Asource(n);
  for (int i = 0; i < n; ++i) {
    // Records are numbered from 1 in error texts, while the index i starts at 0.
    r.SetContext("item 74, record " + std::to_string(i + 1));
    Source& s = st.SourceList[i];
    s.AElectrode = r.Int();
    s.BElectrode = r.Int();
    s.MElectrodes = r.Ints();
    s.NElectrodes = r.Ints();
    for (arofdoubleM* a :
         {&s.ObsPotentialDC, &s.CalcPotentialDC, &s.ObsPotential, &s.CalcPotential,
          &s.ObsApparentDC, &s.CalcApparentDC, &s.ObsApparent, &s.CalcApparent, &s.Weights})
      *a = r.Reals();
    // The receiver blocks carry no count of their own: one per M index.
    const int m = ReceiverCount(s);
    // This stands before the allocation, so a wrong count cannot ask for a huge array. With 20
    // values left, 20 / 8 = 2 receivers fit and 3 are refused; dividing avoids the overflow a
    // product could have, and a negative m becomes a huge unsigned number and is refused too.
    if (static_cast<std::size_t>(m) > r.ValuesLeft() / kReceiverValues)
      r.Fail(std::to_string(m) + " receivers do not fit the values left");
    s.Receivers = DynArray<grpar>(m);
    for (grpar& g : s.Receivers) {
      g.KeptPair = r.IntPair();
      g.RowAM = r.Int();
      g.RowAN = r.Int();
      g.RowBM = r.Int();
      g.RowBN = r.Int();
      g.GeomFactor = r.Real();
      g.Active = r.Byte();
    }
  }
}

void ReadItems(ExchangeReader& r, EngineState& st) {
  // The reader, with the item number for the error texts.
  auto at = [&r](int n) -> ExchangeReader& {
    // The returned reference lets one expression set the context and read the value. The context
    // stays until the next call, so a second value of the same item is read through r directly.
    r.SetContext("item " + std::to_string(n));
    return r;
  };
  st.ParamGrid = at(1).RealGrid();
  st.IRLSEpsilon = at(2).Real();
  st.SmoothnessNorm = at(3).Byte();
  st.ReferenceKind = at(4).Int();
  st.WindowReference = at(5).Byte();
  st.WindowHalfColumns = at(6).Int();
  st.WindowHalfRows = at(7).Int();
  st.WaterLevels[0] = at(8).Real();
  // Second value of item 8, still under that item's context.
  st.WaterLevels[1] = r.Real();
  st.WeightsByDistance = at(9).Byte();
  st.AprioriLines = at(10).PairGrid();
  st.MaxTopo = at(11).Real();
  st.TopoDamping = at(12).Real();
  st.Preconditioned = at(13).Byte();
  st.LimitsScaling = at(14).Byte();
  st.PadParameters = at(15).Byte();
  st.AutoResistivityScale = at(16).Byte();
  st.StrikeAngle = at(17).Real();
  st.DiagonalFlatness = at(18).Byte();
  st.FullOptimization = at(19).Byte();
  st.QuasiNewton = at(20).Byte();
  st.CompleteJacobian = at(21).Byte();
  st.AutoIPScale = at(22).Byte();
  st.BackgroundConductivity = at(23).Real();
  st.WavenumberWeights = at(24).RealGrid();
  st.Wavenumbers = at(25).Reals();
  st.WaterResistivity = at(26).Real();
  st.WaterSublayers = at(27).Int();
  st.InvertWater = at(28).Byte();
  st.TopRows = at(29).Int();
  st.KeepSign = at(30).Byte();
  st.IRLSUseModel = at(31).Int();
  st.OptimizeSmoothing = at(32).Byte();
  st.InversionStyle = at(33).Int();
  st.RobustWeights = at(34).Byte();
  st.PadX = at(35).Int();
  st.PadZ = at(36).Int();
  st.GrowX = at(37).Real();
  st.GrowZ = at(38).Real();
  st.ModelX = at(39).Reals();
  st.ModelZ = at(40).Reals();
  st.ModelTopo = at(41).Reals();
  st.IPMode = at(42).Int();
  st.CellFlags = at(43).FlagGrid();
  st.FlatnessRatio = at(44).Real();
  st.SingularityRemoval = at(45).Byte();
  st.LayerGroups = at(46).IntPairs();
  st.CellParam = at(47).IntGrid();
  st.MinRMS = at(48).Real();
  st.UseMinRMS = at(49).Byte();
  st.RMSReduction = at(50).Real();
  st.UseRMSReduction = at(51).Byte();
  st.BFactor = at(52).Int();
  st.JacobianUpdated = at(53).Byte();
  st.IterationLimit = at(54).Int();
  st.UseIterationLimit = at(55).Byte();
  st.ParamMin = at(56).Real();
  st.ParamMax = at(57).Real();
  st.Unused58 = at(58).Real();
  st.StepSearch = at(59).Byte();
  st.SmoothingDecrease = at(60).Real();
  st.CellBounds = at(61).PairGrid();
  st.WavenumberCount = at(62).Int();
  // Stored as a real number but used as a switch: 0 gives 0, and a value such as 0.5 gives 1.
  st.AutomaticSmoothingStart = at(63).Real() != 0.0 ? 1 : 0;
  st.StaticShiftFactor = at(64).Real();
  st.DampingFactor = at(65).Real();
  st.ResolutionLevel = at(66).Int();
  st.InnerIterations = at(67).Int();
  st.UseTopoTable = at(68).Byte();
  st.TopoTable = at(69).Pairs();
  // SolverMode decides about LimitsScaling, which was read long before at item 14, so the
  // correction has to wait until here.
  st.SolverMode = at(70).Int();
  // The preconditioner's limit scaling belongs to the Gauss-Newton solver only.
  if (st.SolverMode != 0) st.LimitsScaling = 0;
  st.StoreSourceFields = at(71).Byte();
  st.ReferenceVectorGiven = at(72).Singles();
  ReadElectrodes(r, st);
  ReadSources(r, st);
  st.ActiveData = at(75).Flags();
  st.CurrentElectrodes = at(76).Ints();
  st.ExtraNodeX = at(77).Reals();
  st.IPResistivity = at(78).RealGrid();
  // Values beyond the last item mean a task of another layout: every item read so
  // far may be shifted.
  if (!r.AtEnd()) {
    r.SetContext("after item 78");
    r.Fail("the file goes on for " + std::to_string(r.ValuesLeft()) + " more values");
  }
}

// Wording for the error text only. A link needs no case, because the open call with O_NOFOLLOW has
// already refused it.
const char* FileKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "no file";
}

}  // namespace

void ReadTaskValues(std::string_view bytes, const std::function<void(ExchangeReader&)>& readItems) {
  // Checked before the reader is built, which works in whole 8-byte values: 20 bytes would leave 4
  // over.
  if (bytes.size() % 8 != 0)
    throw TaskError("The task file's length " + std::to_string(bytes.size()) +
                    " is not a multiple of 8 bytes.");
  ExchangeReader r(bytes);
  try {
    readItems(r);
  } catch (const ExchangeFormatError& e) {
    // Only format faults are reworded here; other exceptions pass through unchanged.
    throw TaskError(std::string("The task file cannot be read: ") + e.what() + ".");
  }
}

std::string ReadTaskFileBytes(const std::string& fileName) {
  // Opened without following a link and without waiting for a writer, so that a FIFO,
  // a device or a planted link is refused here instead of being read without end.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // Kept at once, because building the message may run calls that overwrite errno.
    const int error = errno;
    if (error == ELOOP)
      throw TaskError("The task file " + fileName + " is a link, not a regular file.");
    throw TaskError("The task file " + fileName + " cannot be opened (" + std::strerror(error) +
                    ").");
  }
  // Closes the descriptor on each way out below, including the throws. It is created only after
  // the open succeeded, so fd is valid.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  // Asks the open descriptor and not the name, so the type and size belong to the very file that
  // is read, even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0)
    throw TaskError("The task file " + fileName + " cannot be read (" + std::strerror(errno) +
                    ").");
  if (!S_ISREG(st.st_mode))
    throw TaskError("The task file " + fileName + " is " + FileKind(st.st_mode) +
                    ", not a regular file.");
  // Must precede the allocation, which takes the size as it is. The limit itself is still
  // accepted; the message shows it as 1024 MB.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxTaskFileBytes)
    throw TaskError("The task file " + fileName + " has " + std::to_string(st.st_size) +
                    " bytes, more than any task needs (" + std::to_string(kMaxTaskFileBytes >> 20) +
                    " MB).");
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  // One read may deliver fewer bytes than asked for, so the loop continues at offset got until the
  // size from fstat is reached.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    // An interrupted call has delivered nothing and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw TaskError("The task file " + fileName + " cannot be read (" + std::strerror(errno) +
                      ").");
    // The end came before the expected size; got stays short and the check below reports it.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file that shrank or grew while it was read is not the task that was written.
  char extra;
  // The order matters: only when all expected bytes have arrived does the one-byte read test for
  // the end of the file, where it must return 0.
  if (got != bytes.size() || ::read(fd, &extra, 1) != 0)
    throw TaskError("The task file " + fileName + " changed while it was read.");
  return bytes;
}

void ReadCalcTask(EngineState& st, std::string_view bytes) {
  ReadTaskValues(bytes, [&st](ExchangeReader& r) { ReadItems(r, st); });
  // Runs after the last item, since the checks compare items with each other, for example grids
  // read at both ends of the file.
  CheckTask(st);
}

void ReadCalcFile(EngineState& st, const std::string& fileName) {
  ReadCalcTask(st, ReadTaskFileBytes(fileName));
}

}  // namespace qv::engine64
