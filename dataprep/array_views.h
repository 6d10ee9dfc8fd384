#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The views the pseudosection and graph displays need besides the records: the lists of
// distinct spacings, dipole lengths and receiver positions, the array kinds present,
// the flat record index and the extent of the surface data; and the settings of the
// "X-position", "Reassign array(4) to" and "Arrays" menus that decide them.
//
// The menu handlers of the main window call the functions below:
//   Auto1Click, MON1Click, ABOMN1Click -> SetDataXMode (0, 1, 2)
//   DataX1Click                        -> DataXMenuChecks
//   AM21Click, MN21Click               -> SetThreeElectrodeDataX
//   Undefined1Click, Dipoledipole1Click, Symmetric1Click, Gradient1Click
//                                      -> SetArrayReassign (0, 1, 2, 3)
//   All1Click and the kind items of "Arrays" (PolepoleF1Click ... Undefined2Click)
//                                      -> SetRecordFilter (-1 or the item's code)
//   Arrays1Click                       -> ArraysMenu

namespace qv {

struct MainState;
struct PositionLists;
struct PrepSettings;
struct SurveyData;
class PrepareHost;

// Rebuilds RecordIndex: (source, receiver) of every record in flat order.
void RebuildRecordIndex(const SurveyData& data, PositionLists& lists);

// PseudoMinX and PseudoMaxX: the extent of the pseudo-x of the records whose electrodes
// all lie within 0.1 of the surface; without such records, the extent of the ordinary
// electrodes.
void UpdateDataXRange(const SurveyData& data, PositionLists& lists);

// Collects SpacingLevels, DipoleLengths, ReceiverPairs and ArrayKindsPresent from the
// records and gives every record its spacing level (the first level that agrees
// relatively within levelTolerance) and receiver-pair index.
void BuildRecordLists(SurveyData& data, PositionLists& lists, double levelTolerance);

// Reclassifies every record with the current settings, rebuilds the lists, the record
// index and the data extent, and redraws both data panes.
void RebuildArrayViews(MainState& state, PrepareHost& host);

// "Data X (4-electrodes)": a different choice is stored and the views rebuilt;
// re-selecting the current one does nothing.
void SetDataXMode(MainState& state, PrepareHost& host, std::int32_t mode);
// The check marks of "Auto", "M-O-N" and "AB-O-MN".
std::array<bool, 3> DataXMenuChecks(const PrepSettings& prep);

// "Data X (3 - electrodes)": "(A+M)/2" or "(M+N)/2" becomes the only checked rule
// ("Smart" is unchecked) and the views are rebuilt.
enum class ThreeElectrodeDataX { AM, MN };
void SetThreeElectrodeDataX(MainState& state, PrepareHost& host, ThreeElectrodeDataX rule);

// "Reassign array(4) to": stores the choice and rebuilds the views.
void SetArrayReassign(MainState& state, PrepareHost& host, std::int32_t reassign);

// The record filter of the "Arrays" menu: -1 shows all kinds. With records, both data
// panes are marked for a rebuild and redrawn (observed with data, calculated with a
// model); with an empty data set only the items "Pole-Pole R", "Pole-Dipole R" and
// "Symmetric" still redraw.
void SetRecordFilter(MainState& state, PrepareHost& host, std::int32_t code);

// One kind item of the "Arrays" menu.
struct RecordFilterItem {
  std::int32_t code;
  std::string_view caption;
};
inline constexpr std::array<RecordFilterItem, 9> RecordFilterItems{{
    {8, "Pole-pole F"},
    {9, "Pole-Pole R"},
    {1, "Pole-Dipole F"},
    {2, "Pole-Dipole R"},
    {3, "Dipole-Dipole F"},
    {4, "Dipole-Dipole R"},
    {5, "Symmetric"},
    {6, "Gradient"},
    {0, "Undefined"},
}};

// What the "Arrays" menu shows when it opens.
struct ArraysMenuState {
  bool perpendicularVisible = false;  // "Perpendicular array": only with crossline y
  bool allChecked = false;            // "All"
  // Per entry of RecordFilterItems: shown when records of that kind exist.
  std::array<bool, RecordFilterItems.size()> itemVisible{};
  std::array<bool, RecordFilterItems.size()> itemChecked{};
};
ArraysMenuState ArraysMenu(const MainState& state);

}  // namespace qv
