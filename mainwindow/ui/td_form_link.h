#pragma once

// The full-waveform window from the main window.
namespace qv {

class TMainForm;

// Registers the full-waveform window with the program's windows.
void RegisterTDWindows();
// "Full waveform inversion ": the window opens on the line's decays (after the main
// window's check of the channel times).
void OpenTDWindow(TMainForm& form);
// "Digital filter": the window's time filter settings.
void ShowTDTimeFilter(TMainForm& form);
// The decay display's receiver highlighted on the window's data panes while it is shown.
void DrawTDPointOnWindow(int record, int receiver);
// Whether the window is shown (the decay display then draws the calculated curves too).
bool TDWindowShown();
// The pulse time a reader found, into the window's calculation object.
void SetTDPulseTime(double seconds);

}  // namespace qv
