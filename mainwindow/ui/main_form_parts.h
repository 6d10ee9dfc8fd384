#pragma once

// The parts the main window holds by pointer: its menu groups (each a class of its own in
// mainwindow/ui/), the hosts it lends to the other layers, its charts and the windows it
// keeps, declared only: each part's own header is included where it is used.

namespace qv {

class CalcControlHost;
class MainFormHosts;
class MenuTracker;
class PseudoSectionPopupCommands;
class TFileMenuOpens;
class TInversionMenus;
class TCuttingMenus;
class TScriptMenus;
class TModelExportMenus;
class TOverlayMenus;
class TDisplayOptionMenus;
class TViewOptionMenus;
class TViewer3DMenus;
class TLayeredMenus;
class TTableExportMenus;
class TRawImportMenus;
class TModelPartMenus;
class TBoundaryMenus;
class THelpMenus;
class TDataEditMenus;
class TTimeLapseMenus;
class TGeologyMenus;
class TPolygonModeMenus;
class TBufferMenus;
class TSurveyInfoMenus;
class TTEMMenus;
class TQuick1DMenus;
class TMTMenus;
class TGravimagMenus;
class TSPMenus;
class TCouplingMenus;
class TElectrodeLabelMenus;
class TGraphicsOptionMenus;
class ResForwardInvers;
class MTForwardInvers2d;
class ResolutionCursorTool;
class StatusPanel;
class TPseudoSection2d;
class TTModelSection2d;
class TPolygonChart;
class Tripifrm;
class TModConstr;
class Tredeskrform;
struct MeshConstructorSurvey;
class Tsgyfrm;
class Tbufffrm;
class BoreholeChartObjects;
class TImpform;
class Tvesfrm;
class TManualWindow;

}  // namespace qv
