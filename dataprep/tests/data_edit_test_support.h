#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dataprep/data_edit_host.h"
#include "dataprep/tests/prep_test_support.h"
#include "sections/model_section_data.h"

namespace qv::testing {

// A window that answers the dialogs by scripted edits and records the redraws.
class FakeDataEditHost : public WithoutPrepareWindow<DataEditHost> {
 public:
  ModelSectionData* section = nullptr;
  std::vector<std::string> calls;

  // Each dialog runs its editor (when set) and returns its answer.
  std::function<void(FilterEdits&)> editFilter;
  bool filterAnswer = false;
  FilterEdits shownFilter;
  std::function<void(TopographyTable&)> editTable;
  bool tableAnswer = false;
  std::optional<std::string> topographyFile;
  std::function<void(std::vector<TopographyImportRow>&, arofcomplexM&)> importRows;
  std::function<void(RemoteElectrodeTable&)> editRemote;
  RemoteElectrodeTable shownRemote;

  ModelSectionData* ModelSection() override { return section; }
  void DrawData(bool observed) override { calls.push_back(observed ? "DrawData 1" : "DrawData 0"); }
  void RefreshModelView() override { calls.push_back("RefreshModelView"); }
  void ClearElectrodeMarkers() override { calls.push_back("ClearElectrodeMarkers"); }
  void RedrawBoreholes() override { calls.push_back("RedrawBoreholes"); }
  void RemoveAllPolygons() override { calls.push_back("RemoveAllPolygons"); }
  void MarkDataPanesForRebuild() override { calls.push_back("MarkDataPanesForRebuild"); }

  bool ShowDataFilter(FilterEdits& edits) override {
    shownFilter = edits;
    if (editFilter) editFilter(edits);
    return filterAnswer;
  }
  std::optional<std::string> ChooseTopographyFile() override { return topographyFile; }
  bool ImportCoordinates(const std::string&, std::vector<TopographyImportRow>& rows,
                         arofcomplexM& profile) override {
    if (!importRows) return false;
    importRows(rows, profile);
    return true;
  }
  bool EditTopographyTable(TopographyTable& table) override {
    if (editTable) editTable(table);
    return tableAnswer;
  }
  void EditRemoteElectrodes(RemoteElectrodeTable& table) override {
    shownRemote = table;
    if (editRemote) editRemote(table);
  }
  void RepaintModelCells() override { calls.push_back("RepaintModelCells"); }
  bool EditTopographyGraphically(arofcomplexM&) override { return false; }
  bool StartTopographyDrawing() override { return false; }

  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

// A prepared survey with a model section on a mesh over its electrodes.
class DataEditTest : public PrepTest {
 protected:
  DataEditTest() { edit.section = &section; }

  // Prepares the rows added and lays a mesh with nodes every `step` metres from `from`
  // to `to`, three rows of cells; cell (c, r) holds 100 c + r.
  void PrepareWithMesh(double from, double to, double step) {
    PrepareData(st, edit, true, true);
    arofdoubleM x;
    for (double v = from; v <= to + 1e-9; v += step) x.Append(v);
    section.SetMesh(x, arofdoubleM{0, 1, 3, 6}, st.raw.TopoPoints, 50.0);
    for (int c = 0; c <= section.LastColumn; ++c)
      for (int r = 0; r <= section.LastRow; ++r) section.ValueLayers[0][c][r] = 100 * c + r + 1;
  }

  ModelSectionData section;
  FakeDataEditHost edit;
};

}  // namespace qv::testing
