/*
 * Binds reader functions to reader ids in the registry it is handed, and runs none of them.
 */
#include "dataio/readers/instrument_readers.h"

#include "dataio/readers/abem_amp_reader.h"
#include "dataio/readers/ares_reader.h"
#include "dataio/readers/gdd_reader.h"
#include "dataio/readers/geosoft_reader.h"
#include "dataio/readers/lgm_reader.h"
#include "dataio/readers/mae_reader.h"
#include "dataio/readers/omega_skala_reader.h"
#include "dataio/readers/profiler_file.h"
#include "dataio/readers/qxm_reader.h"
#include "dataio/readers/res2dinv_general_array.h"
#include "dataio/readers/res2dinv_reader.h"
#include "dataio/readers/scintrex_pasi_reader.h"
#include "dataio/readers/sens2dinv_reader.h"
#include "dataio/readers/smarttem_reader.h"
#include "dataio/readers/supersting_reader.h"
#include "dataio/readers/terrameter_reader.h"
#include "dataio/readers/urf_reader.h"
#include "dataio/readers/zonge_reader.h"

namespace qv {

// Each id appears once, so no line here replaces the entry of another. A new reader needs an id of
// its own and a function of the shape OpenLipman has: the import session and the file name in, a
// result code out. ReadMTFile is not among them, as it takes mesh limits and returns stations
// instead of a code.
void RegisterInstrumentReaders(ReaderRegistry& readers) {
  readers.Set(ReaderId::Terrameter, ReadTerrameterText);
  readers.Set(ReaderId::SuperSting, ReadSuperStingFile);
  readers.Set(ReaderId::Urf, ReadUrfFile);
  readers.Set(ReaderId::ProfileR, ReadProfileRFile);
  readers.Set(ReaderId::AbemAmp, ReadAbemAmpFile);
  readers.Set(ReaderId::Ares, ReadAresFile);
  readers.Set(ReaderId::GeneralArray, ReadGeneralArrayFile);
  readers.Set(ReaderId::Res2dInv, ReadRes2dInvFile);
  readers.Set(ReaderId::Qxm, ReadQxmFile);
  readers.Set(ReaderId::Sens2dInv, ReadSens2dInvFile);
  readers.Set(ReaderId::Omega, ReadOmegaFile);
  readers.Set(ReaderId::Skala, ReadSkalaCsv);
  readers.Set(ReaderId::SmartTem, ReadSmartTemIpFile);
  readers.Set(ReaderId::Gdd, OpenGDDFile);
  readers.Set(ReaderId::Geosoft, OpenGeosoftFile);
  // The two Zonge ids have a function each, so the choice of the id decides which one runs.
  readers.Set(ReaderId::Zonge, OpenZongeFile);
  readers.Set(ReaderId::ZongeAveraged, OpenZongeFile1);
  readers.Set(ReaderId::Mae, OpenMAEDataFile);
  readers.Set(ReaderId::Lgm, OpenLipman);
  readers.Set(ReaderId::Scintrex, ReadScintrexFile);
  readers.Set(ReaderId::Pasi, ReadPasiGpdFile);
}

}  // namespace qv
