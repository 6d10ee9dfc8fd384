#pragma once

#include <string>
#include <vector>

#include "layered/layered_calculators.h"
#include "layered/layered_inversion_types.h"
#include "layered/layered_model.h"
#include "layered/refraction_traveltimes.h"
#include "state/other_methods.h"

// The layered joint inversion and the layered forward calculation of the settings
// window: the responses of the layers (resistivity and IP through the main window's
// engine, refraction through the layered ray tracer), the joint sensitivities, the data
// vector and its weights, and the regularised Gauss-Newton update with its search over
// smoothing factors. All work state of a run is held here, in the one object the
// layered window owns.
namespace qv {

// The cell sensitivities of one engine run: per inversion cell (column, row of the cell
// grid) one value per receiver of the data set, all sources in order.
struct CellSensitivitySet {
  std::vector<IntPoint> Cells;
  std::vector<std::vector<float>> Values;  // [cell][receiver]
};

// What the layered calculations need of the main window and its engine; every call is
// answered there.
class LayeredInversionHost {
 public:
  virtual ~LayeredInversionHost() = default;
  // Makes `mode` (0 resistivity, 1 IP) the main window's active parameter: the data
  // set's values and the section's grids change places and the form's ParamMode follows.
  virtual void SwitchParameter(int mode) = 0;
  // The engine's forward run of the section's active cell grid; the calculated values
  // go into the data set.
  virtual bool RunForward() = 0;
  // The response of `modelGrid` (kind 0 resistivity, 1 IP over the resistivity grid
  // `resGrid`) for every receiver, with every receiver's derivative by every inversion
  // cell: d ln|V| / d rho, or d eta_a / d eta. `first`: set the engine up anew.
  virtual bool CalcCellSensitivities(int kind, const ararofdoubleM& modelGrid,
                                     const ararofdoubleM& resGrid, bool first,
                                     CellSensitivitySet& out) = 0;
  // One flag per receiver: takes part in the inversion ("Invert only visible data").
  virtual arofboolM InversionMembership() = 0;
  // Per channel of the TEM soundings whether it takes part ("Invert only visible data"
  // with the TDEM window showing only some channels); empty: every channel.
  virtual std::vector<bool> TEMChannelsShown() = 0;
  virtual void ProcessMessages() = 0;
  virtual bool StopRequested() = 0;
  virtual void ClearStopRequest() = 0;
  virtual void SetBusy(bool busy) = 0;
  virtual void SetGauge(int percent) = 0;
  // Status bar panels: 6 the RMS, 7 the status text.
  virtual void SetStatusText(int panel, const std::string& text) = 0;
  virtual double CalcRMS() = 0;
  // The section's layered model was replaced: redraw the model and the calculated data.
  virtual void ShowLayeredModel(bool refraction) = 0;
  virtual void SaveHistoryState() = 0;
};

// The layered calculations without the main window: no engine (no resistivity or IP
// response, so only the other methods calculate), every receiver and channel takes
// part, no stop, no status, no redraws.
class HeadlessLayeredInversionHost : public LayeredInversionHost {
 public:
  void SwitchParameter(int) override {}
  bool RunForward() override { return false; }
  bool CalcCellSensitivities(int, const ararofdoubleM&, const ararofdoubleM&, bool,
                             CellSensitivitySet&) override {
    return false;
  }
  arofboolM InversionMembership() override { return {}; }
  std::vector<bool> TEMChannelsShown() override { return {}; }
  void ProcessMessages() override {}
  bool StopRequested() override { return false; }
  void ClearStopRequest() override {}
  void SetBusy(bool) override {}
  void SetGauge(int) override {}
  void SetStatusText(int, const std::string&) override {}
  double CalcRMS() override { return 0.0; }
  void ShowLayeredModel(bool) override {}
  void SaveHistoryState() override {}
};

// The options of a run, read from the main window before it starts.
struct LayeredInversionOptions {
  bool InvertBoundaries = false;  // "Invert boundaries"
  bool LimBasedInv = false;       // "Lim based inv"
  int IterNumb = 8;
  int StartModelAsApriori = 0;  // 0 median, 1 previous, 2 start model
  bool RobustWeights = false;
  bool OptimDF = true;  // "Line search"
  double FacDec = 2.0;  // "Factor"
  int InversionStyle = 0;
  double DampingFac = 1.0;
  double SRTWeight = 1.0;       // "Set weight for SRT data"
  double TDEMWeight = 1.0;      // "Set weight for TDEM data"
  double GravityWeight = 1.0;   // "Set weight for gravity data"
  double MagneticWeight = 1.0;  // "Set weight for magnetic data"
};

// What the main window's state says about the methods (the menu items and the data
// held); the two buttons' layered branches make their method flags from it.
struct LayeredMethodInputs {
  int ParamMode = 0;
  bool InvertRhoIP = false;  // "Invert rho&&IP"
  bool HasIP = false;
  bool HasSRT = false;
  bool InvertSRTdata = false;
  bool HasTDEM = false, InvertTDEMdata = false;  // "Invert TDEM data"
  bool GravitySurvey = false, InvertGravity = false;
  bool MagneticSurvey = false, InvertMagnetic = false;
  bool HasMTStations = false, InvertMTdata = false;  // "Invert MT data"
};
LayeredMethods LayeredMethodFlags(const LayeredMethodInputs& in);

class LayeredInversion {
 public:
  explicit LayeredInversion(LayeredModelForm& form) : Form(form) {}

  LayeredModelForm& Form;                     // the working layered model and the section
  Asource* Sources = nullptr;                 // the main data set (not owned)
  adatasurv* SeismicSurvey = nullptr;         // the refraction picks (not owned)
  survey* GMStore = nullptr;                  // the gravity and magnetic points (not owned)
  tem::TEMData* TEM = nullptr;                // the TEM soundings (not owned)
  tem::TEMModelSettings* TEMModel = nullptr;  // their data factor and linear zone
  MTStore* MT = nullptr;                      // the MT stations of the first MT object
  LayeredMethodCalculators* Calculators = &defaultCalculators_;
  LayeredInversionHost* Host = &defaultHost_;
  LayeredInversionOptions Options;
  RefractionRayTracer Refraction;

  // ---- Forward (layered_forward.cpp)
  // Every flagged response; the section's cell grids and the active parameter end as
  // they were. False when the engine refused.
  bool CalcLayeredForward(const LayeredMethods& flags, bool rebuild);
  bool CalcLayeredTraveltimes(bool withDerivatives, bool rebuild);
  // The responses of every TEM station and every MT station for the layers.
  bool CalcLayeredTEM();
  bool CalcLayeredMT();
  // GravCalc and MagCalc of every point: the response of every layer (layer -1) or of
  // one, and of every piece (parameter -1) or of those next to geometry node
  // `parameter` (node j of the top boundary of layer k is n (k - 1) + j).
  void CalcLayeredGravMag(int layer, int parameter);
  // The parameter and data scales of gravity and magnetics from a unit-contrast run.
  // A method whose data cannot be scaled (no datum, all equal, no response) is left out
  // of `flags` with a message.
  void CalcGravMagScales(LayeredMethods& flags);
  double DensityParamScale = 1.0, MagneticParamScale = 1.0;
  double GravityDataScale = 1.0, MagneticDataScale = 1.0;
  // Whether a gravity or magnetic point takes part: on the line of the model and with
  // an observation of the kind (0 gravity, 1 magnetic).
  bool GMPointUsed(const obs& p, int kind) const;
  // The calculated values of the used points of the kind, in point order.
  void CollectGravMagData(int kind, arofdoubleM& v) const;

  // ---- Data vector (layered_data.cpp)
  std::vector<LayerDatum> LayerData;
  int SRTDataStart = 0, TEMDataStart = 0, GravDataStart = 0, MagDataStart = 0, MTDataStart = 0;
  int LayerDataCount = 0;
  // A flagged method without data is left out of `flags` (with a message); false when
  // none is left.
  bool BuildLayerData(LayeredMethods& flags);
  bool UpdateCalculatedData();
  void BuildResiduals();
  void RobustReweight() { qv::RobustReweight(LayerData); }
  // Per receiver of the data set (all sources in order) its row in LayerData, -1 none.
  std::vector<int> ResistivityRows, IPRows;
  // Per TEM station whether it takes part (it lies on the layered model).
  std::vector<bool> TEMStationUsed;

  // ---- Parameters and solver (layered_solver.cpp)
  std::vector<par> LayerParams;
  int GeomParamStart = 0, VelParamStart = 0, DensParamStart = 0, MagParamStart = 0;
  int ParamCount = 0;
  int IterCount = 0;
  std::vector<std::vector<float>> Jacobian;  // [parameter][datum]
  std::vector<std::vector<double>> NormalMatrix;
  std::vector<double> Gradient;
  std::vector<float> Residuals, DataWeights;
  std::vector<double> Step;
  ararofdoubleM Roughness;
  std::vector<double> RoughnessProduct;
  double Lambda = 1.0;

  // The parameter list of the flagged methods; an empty text, or why the run cannot
  // start (naming layer and node).
  std::string BuildLayerParams(const LayeredMethods& flags);
  void BuildRoughness() { Roughness = qv::BuildRoughness(LayerParams); }
  void BuildRoughnessGradient();
  void BuildNormalEquations();
  double SolveStep(double lnLambda);
  double ApplyStep(double lambda, double length);
  double LayerObjective() const;
  double SearchSmoothingFactor(double& lnLambda, int count, double lnMax, double lnMin);
  void SetMedianReference();
  void ParamsToLayers();
  // The physical value of a parameter from its transformed value, and back.
  double PhysicalValue(const par& p, double value) const;
  double TransformedValue(const par& p, double physical) const;

  // ---- Sensitivities (layered_sensitivities.cpp)
  // False when stopped or the engine refused (the columns are then partly filled).
  bool CalcLayeredSensitivities(const LayeredMethods& flags);

  // ---- Driver (layered_driver.cpp)
  // The joint inversion; the outcome is the layered model in the section and the
  // calculated data. False when it could not start (with a message) or was stopped.
  bool InvertLayered(LayeredMethods flags);
  // The start of a run up to the first iteration: the working model from the section,
  // the data vector, the parameters, the start responses and the work vectors. False,
  // with a message and nothing changed, when the set-up cannot be inverted; `flags`
  // loses the methods it leaves out.
  bool StartInversion(LayeredMethods& flags);
  // The root mean square of the unweighted residuals in inversion units over the data of
  // weight above 0.
  double DataRMS() const;
  double StartRMS = 0.0;

 private:
  bool DepthMode() const { return !Form.ThicknessMode; }
  void SetDepthStepBounds();
  // The data segments of the soundings and of gravity and magnetics (layered_methods_data.cpp).
  void AddTEMData(LayeredMethods& flags);
  void AddGravMagData(LayeredMethods& flags);
  void AddMTData(LayeredMethods& flags);
  void UpdateMethodsData();
  // The sensitivity blocks of the soundings and of gravity and magnetics; false when
  // stopped or a station's derivatives could not be calculated.
  bool TEMSensitivityBlock();
  bool MTSensitivityBlock();
  bool GravMagSensitivityBlock(const LayeredMethods& flags);
  // The index of the parameter of kind, layer and node; -1 when there is none.
  int ParamIndex(int kind, int layer, int node) const;
  double ChainFactor(const par& p, double v) const;
  bool LineExtent(double& a, double& b) const;
  void EndInversion();
  void ShowIteration(const LayeredMethods& flags);
  HeadlessLayeredInversionHost defaultHost_;
  LayeredMethodCalculators defaultCalculators_;
  LayeredMethods runFlags_;
};

// The "Forward problem" and inversion buttons in layered mode, with the method flags
// of the main window's state.
bool LayeredForwardButton(LayeredInversion& inversion, const LayeredMethodInputs& in);
bool LayeredInversionButton(LayeredInversion& inversion, const LayeredMethodInputs& in);

}  // namespace qv
