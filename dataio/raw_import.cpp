/*
 * Prepares the import hand-off for a load and makes independent copies of it. The reset touches
 * only the fields a reader may rely on. Cloning copies the whole struct and then gives each array
 * member elements of its own, going one level deeper for the grids inside the channels.
 */
#include "dataio/raw_import.h"

#include "numeric/array_helpers.h"

namespace qv {

// Fields not assigned here, such as RawDataTable, TopoPoints and TopoTrendRotation, keep what they
// held.
void ClearForLoad(RawImport& raw) {
  raw.ChannelList = arofchannelM();
  raw.GeoCoords = arofcomplexM();
  raw.ExtraElectrodePositions = arofdoubleM();
  raw.FileModelXNodes = arofdoubleM();
  raw.ImportedWaterResistivity = arofcomplexM();
  raw.ElectrodeYColumns = {-1, -1, -1, -1};
  raw.ElectrodeZColumns = {-1, -1, -1, -1};
  raw.HasIP = false;
  raw.HasYCoordinates = false;
  raw.SignedResistance = false;
  raw.RemoteElectrodes = {false, false, false, false};
  raw.TopoSlopeDistances = false;
  raw.FlatApparentResistivity = false;
  raw.ElectrodesOnWaterBottom = false;
  raw.WaterLevel = NoValue;
  raw.WaterResistivity = NoValue;
  raw.WaterSublayers = 0;
  raw.TopoReferencePoint = TopoReference{};
  raw.NTermSign = 1;
  // A model block belongs to the file it came with: a stale flag would make data
  // preparation keep the previous file's model for the next file.
  raw.ModelFromFile = false;
  raw.ResetCellGrouping = true;
  raw.ElectrodeLayoutMode = -1;
  raw.LeftOut = LeftOutReadings{};
}

arofchannelM CloneChannels(const arofchannelM& channels) {
  arofchannelM copy(channels.Length());
  for (int k = 0; k < channels.Length(); ++k) {
    copy[k] = channels[k];
    // The record copy above covers the plain fields; the nested grid needs its own copy to be
    // independent.
    copy[k].ChannelGrid = CopyDoubleMatrix(channels[k].ChannelGrid);
  }
  return copy;
}

RawImport CloneRawImport(const RawImport& raw) {
  // Takes over scalars, strings and fixed arrays; an array member added to RawImport needs its own
  // line below.
  RawImport copy = raw;
  copy.RawDataTable = CopyDoubleMatrix(raw.RawDataTable);
  copy.ChannelList = CloneChannels(raw.ChannelList);
  copy.TopoPoints = CopyComplexes(raw.TopoPoints);
  copy.GeoCoords = CopyComplexes(raw.GeoCoords);
  copy.ExtraElectrodePositions = CopyDoubles(raw.ExtraElectrodePositions);
  copy.ImportedWaterResistivity = CopyComplexes(raw.ImportedWaterResistivity);
  copy.FileModelXNodes = CopyDoubles(raw.FileModelXNodes);
  copy.FileModelZNodes = CopyDoubles(raw.FileModelZNodes);
  copy.FileModelFlags = CopyBools(raw.FileModelFlags);
  copy.FileModelRho = CopyDoubleMatrix(raw.FileModelRho);
  copy.FileModelFixed = CopyBoolMatrix(raw.FileModelFixed);
  copy.FileModelEta = CopyDoubleMatrix(raw.FileModelEta);
  return copy;
}

}  // namespace qv
