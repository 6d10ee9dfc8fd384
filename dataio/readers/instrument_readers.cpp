#include "dataio/readers/instrument_readers.h"

#include "dataio/readers/profiler_file.h"
#include "dataio/readers/supersting_reader.h"
#include "dataio/readers/terrameter_reader.h"
#include "dataio/readers/urf_reader.h"

namespace qv {

void RegisterInstrumentReaders(ReaderRegistry& readers) {
  readers.Set(ReaderId::Terrameter, ReadTerrameterText);
  readers.Set(ReaderId::SuperSting, ReadSuperStingFile);
  readers.Set(ReaderId::Urf, ReadUrfFile);
  readers.Set(ReaderId::ProfileR, ReadProfileRFile);
}

}  // namespace qv
