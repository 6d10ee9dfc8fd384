#include "mainwindow/ui/program_start.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "dataio/ui/line_select_window.h"
#include "dataio/ui/tollimar_export_window.h"
#include "dataio/ui/zonge_settings_window.h"
#include "dataprep/ui/channel_table_dialog.h"
#include "dataprep/ui/noise_settings_dialog.h"
#include "engine/survey_records.h"
#include "engine/ui/progress_plot_window.h"
#include "mainwindow/language.h"
#include "mainwindow/program_files.h"
#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/gravimag_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/message_window.h"
#include "mainwindow/ui/qt_dialogs.h"
#include "mainwindow/ui/setup_form.h"
#include "mainwindow/ui/td_form_link.h"
#include "mainwindow/ui/tem_menus.h"
#include "mainwindow/ui/viewer3d_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/mt_window.h"
#include "methods/ui/redox_dialog.h"
#include "methods/ui/sp_window.h"
#include "methods/ui/station_positions_window.h"
#include "numeric/file_table.h"
#include "platform/chart/chart_text.h"
#include "platform/private_folder.h"
#include "platform/settings_file.h"
#include "presentation/ui/contour_level_editor.h"
#include "presentation/ui/histogram_form.h"
#include "presentation/ui/logging_plot_settings_form.h"
#include "presentation/ui/min_max_form.h"
#include "presentation/ui/summary_plots.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/picture_settings_dialog.h"

namespace qv {

namespace {

// The path by which the process knows its own program file.
std::string OwnExecutablePath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

}  // namespace

void RegisterProgramWindowFactories() {
  RegisterDataEditWindows();
  RegisterModelToolWindows();
  RegisterViewer3DWindow();
  RegisterSurveyInfoWindows();
  RegisterTEMWindows();
  RegisterGMWindows();
  RegisterBufferWindows();
  RegisterOverlayWindows();
  RegisterQualityControlWindows();
  RegisterTDWindows();
  RegisterRawImportWindows();
  RegisterSurveyDesignWindow();
  RegisterWindowFactory("Tprntset", [] { return new Tprntset; });
  RegisterWindowFactory("Tnswin", [] { return new Tnswin; });
  RegisterWindowFactory("Tchfrm", [] { return new Tchfrm; });
  RegisterWindowFactory("Thlpfrm", [] { return new Thlpfrm; });
  RegisterWindowFactory("Tmsjfrm", [] { return new Tmsjfrm; });
  RegisterWindowFactory("TFormcbl", [] { return new TFormcbl; });
  RegisterWindowFactory("Tprfrm", [] { return new Tprfrm; });
  RegisterWindowFactory("Tripifrm", [] { return new Tripifrm; });
  RegisterWindowFactory("TSetupForm", [] { return new TSetupForm; });
  RegisterWindowFactory("Tcrsett", [] { return new Tcrsett; });
  RegisterWindowFactory("Tdistrfrm", [] { return new Tdistrfrm; });
  RegisterWindowFactory("Tmmfrm", [] { return new Tmmfrm; });
  RegisterWindowFactory("Tcontsetfrm", [] { return new Tcontsetfrm; });
  RegisterWindowFactory("Tlnsel", [] { return new Tlnsel; });
  RegisterWindowFactory("TForm5", [] { return new TForm5; });
  RegisterWindowFactory("Tzngfrm", [] { return new Tzngfrm; });
  RegisterWindowFactory("Tstefrm", [] { return new Tstefrm; });
  RegisterWindowFactory("Tmtfrm", [] { return new Tmtfrm; });
  RegisterWindowFactory("Tspfrm", [] { return new Tspfrm; });
  RegisterWindowFactory("Tredfrm", [] { return new Tredfrm; });
}

namespace {

// With --quit-after-load: the result of the command-line open, then the end. The open
// may finish while the windows are still being created (the pause lets the timer in);
// the window is closed once the message loop runs.
struct LoadWatch {
  bool done = false;
  bool looping = false;
  int exitCode = 1;
};

void QuitAfterLoad(TMainForm& form, LoadWatch& watch) {
  QObject::connect(&form, &TMainForm::CommandLineOpenDone, &form, [&form, &watch](int code) {
    const int records = DatumCount(form.data.Sources);
    const bool drawn =
        code >= 0 && form.flags.HasData && records > 0 && form.ObservedPointCount() == records;
    std::printf("Quarvelin: %s, %d readings, %d points drawn\n", drawn ? "loaded" : "not loaded",
                records, form.ObservedPointCount());
    std::fflush(stdout);
    watch.exitCode = drawn ? 0 : 1;
    watch.done = true;
    if (watch.looping) form.close();
  });
}

}  // namespace

ProgramOptions ParseProgramArguments(const std::vector<std::string>& arguments) {
  ProgramOptions options;
  for (const std::string& argument : arguments) {
    if (argument == kQuitAfterLoadSwitch) {
      options.quitAfterLoad = true;
    } else {
      options.arguments.push_back(argument);
    }
  }
  return options;
}

int RunQuarvelin(int argc, char** argv) {
  // Nothing is created, read or written before the program knows it can find itself.
  if (!ProgramPathUsable(OwnExecutablePath())) {
    std::fprintf(stderr, "%s\n", kMoveSoftwareMessage);
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, "Quarvelin", kMoveSoftwareMessage);
    return 1;
  }

  QApplication app(argc, argv);
  Language = 0;
  // The name only: a display name set on its own is appended by the window system to every
  // window title ("Quarvelin [line.qvd] — Quarvelin"); without one the message boxes
  // still take the application name.
  QApplication::setApplicationName("Quarvelin");

  std::vector<std::string> arguments;
  for (const QString& argument : app.arguments().mid(1))
    arguments.push_back(argument.toStdString());
  const ProgramOptions options = ParseProgramArguments(arguments);

  // Folders of instances that crashed still hold their surveys' data.
  platform::RemoveLeftoverPrivateFolders();
  platform::SetProgramSettingsFileName(ChooseSettingsFileName(ProgramFolder()));
  platform::SetPrivateSettingsFileName(ChoosePrivateSettingsFileName());
  // Every chart writes its titles in the program's mini-markup.
  static const MarkupTextDrawer markup;
  platform::SetChartTextDrawer(&markup);
  // A run that quits by itself asks nobody: messages go to standard error.
  QtMessages dialogs;
  platform::ConsoleMessages console;
  platform::ScopedMessageHandler scopedMessages(
      options.quitAfterLoad ? static_cast<platform::MessageHandler&>(console) : dialogs);
  QtQueryPresenter queries;
  if (!options.quitAfterLoad) InstallQueryPresenter(&queries);
  // Nobody answers the model tools' dialogs: the mesh constructor lays its mesh as is.
  if (options.quitAfterLoad) TMainForm::RunModelToolDialog = &TMainForm::ApplyAtOnce;

  RegisterProgramWindowFactories();
  RegisterWindowFactory("TMainForm", [options] {
    MainFormOptions form;
    form.arguments = options.arguments;
    return new TMainForm(std::move(form));
  });
  LoadWatch watch;
  TMainForm* form = nullptr;
  CreateProgramWindows([&](int index, QWidget* window) {
    if (index != 0) return;
    form = static_cast<TMainForm*>(window);
    if (options.quitAfterLoad) {
      // A run that asks nobody shows no save dialog at its close: the save question then
      // has no save path, and its default answer lets the run end.
      form->SaveProjectCommand = nullptr;
      QuitAfterLoad(*form, watch);
    }
    form->show();
  });

  int code = 0;
  if (options.quitAfterLoad && watch.done) {
    form->close();
  } else {
    watch.looping = true;
    code = app.exec();
  }
  DestroyProgramWindows();
  InstallQueryPresenter(nullptr);
  if (options.quitAfterLoad && code == 0) return watch.exitCode;
  return code;
}

}  // namespace qv
