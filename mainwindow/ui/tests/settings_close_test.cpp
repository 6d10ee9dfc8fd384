// Closing the main window (section "common" and the view state written), the stored
// axis strings, the "Recent" submenu and the web features of the window.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/config_file.h"
#include "mainwindow/language.h"
#include "mainwindow/news.h"
#include "mainwindow/ui/display_option_menus.h"
#include "mainwindow/ui/file_menu_opens.h"
#include "mainwindow/ui/message_window.h"
#include "mainwindow/ui/help_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/axis_text.h"
#include "platform/settings_file.h"
#include "platform/testing/tls_test_server.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::MainFormTest;

// Reads in binary so that two states of the file compare byte for byte. A file that cannot be
// opened gives an empty string.
std::string Text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsClose : public MainFormTest {
 protected:
  // Builds a new reader for each call, so a check made after a close does not look through an
  // object created before it.
  platform::SettingsFile Settings() const { return platform::SettingsFile(settingsFile); }
  // Asks the close handler directly without closing the window, so one test can put the question
  // several times to the same form. The answer starts as false, so the handler has to grant the
  // close itself.
  bool CloseQuery() {
    bool canClose = false;
    form->FormCloseQuery(canClose);
    return canClose;
  }
};

TEST_F(SettingsClose, ClosingWhileTheInversionRunsLeavesTheWindowOpenAndWritesNothing) {
  Create("[common]\nIterNumb=3\n");
  form->show();
  // Taken after the start, so whatever the start itself writes is already in the text compared
  // below.
  const std::string before = Text(settingsFile);
  // Differs from the stored 3, so a save during a refused close would show up in the file.
  form->inversion.IterNumb = 20;
  form->InversionRunning = true;
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  form->InversionRunning = false;
  // The two busy signs are tried one at a time, as each must hold the window open without the
  // other.
  form->ForwardInvers->busy = true;
  EXPECT_FALSE(CloseQuery());
  form->ForwardInvers->busy = false;
  EXPECT_EQ(Text(settingsFile), before);
  EXPECT_TRUE(messages.Log().empty());
}

TEST_F(SettingsClose, TheSaveQuestionGuardsChangedWork) {
  Create();
  form->inversion.IterNumb = 20;
  // Without data and a model nothing is asked.
  EXPECT_TRUE(CloseQuery());
  EXPECT_TRUE(messages.Log().empty());
  EXPECT_EQ(Settings().ReadInteger("common", "IterNumb", 0), 20);

  // Both flags are set here, while the first close above had neither and went through without a
  // question.
  form->flags.HasData = form->flags.HasModel = true;
  form->inversion.IterNumb = 30;
  messages.AnswerNext(platform::Answer::Cancel);
  EXPECT_FALSE(CloseQuery());
  EXPECT_EQ(messages.Count("Save changes to project?"), 1);
  EXPECT_EQ(Settings().ReadInteger("common", "IterNumb", 0), 20);  // nothing written

  // "Yes" but nothing saved (no save path, or its dialog cancelled): the work stays open
  // and nothing is written.
  messages.AnswerNext(platform::Answer::Yes);
  EXPECT_FALSE(CloseQuery());
  int saved = 0;
  // Fails on the first call and succeeds on the second: 1 > 1 is false, 2 > 1 is true. The first
  // "Yes" therefore keeps the window open and the second lets it close.
  form->SaveProjectCommand = [&saved] { return ++saved > 1; };
  messages.AnswerNext(platform::Answer::Yes);
  EXPECT_FALSE(CloseQuery());
  EXPECT_EQ(Settings().ReadInteger("common", "IterNumb", 0), 20);

  messages.AnswerNext(platform::Answer::Yes);
  EXPECT_TRUE(CloseQuery());
  messages.AnswerNext(platform::Answer::No);
  EXPECT_TRUE(CloseQuery());
  // Still 2 after the "No", which closes without calling the save command. The 30 refused three
  // times above is in the file by now.
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(Settings().ReadInteger("common", "IterNumb", 0), 30);

  // Without a save path "no" is the default answer, so a run that answers every question
  // by default still ends.
  form->SaveProjectCommand = nullptr;
  // Clears the earlier questions from the log, so the count of 1 below belongs to this close
  // alone.
  messages.Reset();
  EXPECT_TRUE(CloseQuery());
  EXPECT_EQ(messages.Count("Save changes to project?"), 1);
}

// Sets values, closes the window, starts again on the same settings file and compares. Most values
// must come back as they were; the few that a start resets are marked at their checks.
TEST_F(SettingsClose, WhatIsWrittenAtCloseIsWhatTheNextStartReads) {
  Create();
  form->inversion.InversionStyle = 6;  // out of range: back to 1 at the next start
  form->inversion.RMSred = 3.5;
  form->startModel.maxres0 = 2500;
  form->display.DataType = 1;
  form->display.ModelType = 0;
  form->services.ScripterPath = "/opt/Скрипт/run";
  form->inversionMenus.optimdf = true;
  form->inversionMenus.facdec = 1.7;
  form->inversionMenus.l2smooth1 = 0;
  form->OpenDialog1.filterIndex = 3;
  // The path holds non-ASCII letters, which must survive writing and reading. The full file name
  // is stored as "LastPath", while the next start takes just its folder, "/data/Профиль", as
  // OpenFolder.
  form->OpenDialog1.fileName = "/data/Профиль/line 1.qvd";
  Language = 1;
  form->show();
  EXPECT_TRUE(form->close());
  // Language is a global that outlives the form, so it is put back by hand. The 0 found after the
  // restart then shows that the stored 1 was not taken over.
  Language = 0;
  EXPECT_EQ(Settings().ReadInteger("common", "alang", -1), 1);
  EXPECT_EQ(Settings().ReadString("common", "LastPath"), "/data/Профиль/line 1.qvd");

  Open();
  EXPECT_EQ(Language, 0);  // the program always starts in English
  EXPECT_EQ(form->inversion.InversionStyle, 1);
  EXPECT_EQ(form->inversion.RMSred, 3.5);
  EXPECT_EQ(form->startModel.maxres0, 2500);
  EXPECT_EQ(form->display.DataType, 1);
  EXPECT_EQ(form->display.ModelType, 1);  // always starts as the block section
  EXPECT_EQ(form->services.ScripterPath, "/opt/Скрипт/run");
  EXPECT_TRUE(form->inversionMenus.optimdf);
  EXPECT_EQ(form->inversionMenus.facdec, 1.7);
  EXPECT_EQ(form->inversionMenus.l2smooth1, 0);
  EXPECT_EQ(form->OpenDialog1.filterIndex, 3);
  EXPECT_EQ(form->OpenFolder, "/data/Профиль");

  // The view state of the charts went under their sections.
  const platform::SettingsFile s = Settings();
  EXPECT_TRUE(s.HasKey("\\Software\\Quarvelin\\ModelSection", "params"));
  EXPECT_TRUE(s.HasKey("Quarvelin_ps_colorbar", "params"));
  EXPECT_TRUE(s.HasKey("Quarvelin_allaxises_difparams", "pseudoaxis"));
  for (const char* key : {"left", "right", "top", "bottom"}) {
    EXPECT_TRUE(s.HasKey("ps_axi_axes", key)) << key;
    EXPECT_TRUE(s.HasKey("ms_axi_axes", key)) << key;
  }
  EXPECT_TRUE(s.HasKey("Quarvelinp_zarser_serie", "ser_ModelPointSeries"));
  // The axes stored for all sections are automatic.
  platform::ChartAxis axis(platform::AxisPosition::Left);
  // The text has to parse first, or the check below would only see the state of the newly made
  // axis.
  ASSERT_TRUE(
      platform::AxisFromText(axis, s.ReadString("Quarvelin_allaxises_difparams", "graphaxis11")));
  EXPECT_TRUE(axis.Automatic());
}

TEST_F(SettingsClose, OpeningAConfigurationFileChangesNoSetting) {
  Create();
  form->inversion.IterNumb = 17;
  form->inversion.DampingFac = 0.3;
  form->startModel.maxres0 = 900;
  MainState other;
  other.inversion.IterNumb = 3;
  other.inversion.DampingFac = 0.05;
  other.startModel.maxres0 = 50;
  const std::string file = std::string(QV_BINARY_DIR) + "/opened_settings.cfg";
  // Without the file on disk the settings would stay unchanged for the wrong reason, so a failed
  // save ends the test.
  ASSERT_TRUE(SaveConfiguration(file, other));
  form->OpenDialog1.filterIndex = 1;
  form->OpenData(file);
  EXPECT_EQ(form->inversion.IterNumb, 17);
  EXPECT_EQ(form->inversion.DampingFac, 0.3);
  EXPECT_EQ(form->startModel.maxres0, 900);
  EXPECT_FALSE(form->flags.HasData);
  EXPECT_TRUE(messages.Log().empty());
}

TEST_F(SettingsClose, ClosingInPolarizabilityModeWritesTheResistivitySettings) {
  Create();
  form->view.ParamMode = 1;
  form->inversion.es = 0.05;       // of the polarizability, the active parameter
  form->inversion.esOther = 0.02;  // of the resistivity
  // In this mode es and esOther have swapped roles, so the file must get 0.02 from esOther under
  // the key "es". The form may live on after the question, hence the checks that the mode and both
  // values are as before.
  EXPECT_TRUE(CloseQuery());
  EXPECT_EQ(Settings().ReadReal("common", "es", 0), 0.02);
  EXPECT_EQ(form->view.ParamMode, 1);
  EXPECT_EQ(form->inversion.es, 0.05);
  EXPECT_EQ(form->inversion.esOther, 0.02);
}

TEST_F(SettingsClose, ANewDataSetMakesEveryStoredAxisAutomatic) {
  Create();
  platform::ChartAxis fixed(platform::AxisPosition::Left);
  fixed.SetMinMax(1, 50);
  const std::string text = platform::AxisToText(fixed);
  // Puts the fixed range 1 to 50 into all four graph axes and, below, the pseudo axis, so that
  // each must visibly change to automatic.
  form->scales.GraphAxis = {{{text, text}, {text, text}}};
  form->scales.PseudoAxis = text;
  form->scales.GraphColorBar[0][0] = "1,5 abc 20";
  form->scales.ModelColorBar[0] = "1,5 abc 20";
  form->TModelSection2d1->LeftAxis().SetMinMax(0, 5);
  // Opening a data set prepares the axes.
  form->OpenDialog1.filterIndex = 1;
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  for (const std::string* s :
       {&form->scales.GraphAxis[0][0], &form->scales.GraphAxis[0][1], &form->scales.GraphAxis[1][0],
        &form->scales.GraphAxis[1][1], &form->scales.PseudoAxis}) {
    platform::ChartAxis a(platform::AxisPosition::Left);
    ASSERT_TRUE(platform::AxisFromText(a, *s));
    EXPECT_TRUE(a.Automatic());
  }
  // The graph colour bar is rewritten from its numbers: "1,5" is read with its comma and becomes
  // "1.500", "abc" is dropped and 20 stays. The model colour bar keeps its text untouched.
  EXPECT_EQ(form->scales.GraphColorBar[0][0], "1.500 20");
  EXPECT_EQ(form->scales.ModelColorBar[0], "1,5 abc 20");
  EXPECT_TRUE(form->TModelSection2d1->LeftAxis().Automatic());

  // A stored "_difparams" section does not change the scales at start: they are those
  // of a start without it.
  Open();
  // A copy, since the next start replaces the form. It is the baseline for the start that finds a
  // stored section.
  const SectionScales fresh = form->scales;
  form->SaveAxisSettings("Quarvelin_allaxises");
  // Replaces the saved entries with a fixed axis and another colour bar, so a start that did read
  // them would differ from the baseline.
  platform::WriteSettingsValue(settingsFile, "Quarvelin_allaxises_difparams", "graphaxis11", text);
  platform::WriteSettingsValue(settingsFile, "Quarvelin_allaxises_difparams", "graphcb00", "1 2 3");
  Open();
  EXPECT_EQ(form->scales.GraphAxis[1][1], fresh.GraphAxis[1][1]);
  EXPECT_EQ(form->scales.GraphColorBar[0][0], fresh.GraphColorBar[0][0]);
  EXPECT_EQ(form->scales.PseudoAxis, fresh.PseudoAxis);
}

TEST_F(SettingsClose, TheRecentSubmenuListsTheOpenedFiles) {
  const fs::path dir = fs::path(QV_BINARY_DIR) / "recent_menu_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> files;
  for (int i = 1; i <= 6; ++i) {
    files.push_back((dir / ("line" + std::to_string(i) + ".qvd")).string());
    // The files must really exist, because the menu leaves out entries whose file is gone.
    std::ofstream(files.back()) << "x";
  }
  Create();
  // Reads the path kept in each action's data, not its visible text, and looks the menu up on each
  // call, so it also works after a restart has replaced the form.
  auto captions = [this] {
    std::vector<std::string> c;
    for (QAction* a : form->Recent1->actions()) c.push_back(a->data().toString().toStdString());
    return c;
  };
  for (const std::string& f : files) form->FileMenuOpens1->AddFile(f);
  // The list holds five entries with the newest first, so of six files added line1 falls out.
  EXPECT_EQ(captions(),
            (std::vector<std::string>{files[5], files[4], files[3], files[2], files[1]}));
  EXPECT_EQ(form->Recent1->actions()[0]->objectName(), "FileOpen1");
  // A file already listed is not moved to the top: line6 stays first.
  form->FileMenuOpens1->AddFile(files[3]);
  EXPECT_EQ(captions()[0], files[5]);

  // A deleted file is not shown; the entries below it move up in the menu.
  fs::remove(files[4]);
  form->FileMenuOpens1->AddFile(files[5]);  // listed: nothing changes, the menu stays
  Open();                                   // a restart empties key "5" and builds the menu afresh
  // Stored were line6 to line2. The restart drops the fifth, line2, and line5 has no file, which
  // leaves line6, line4 and line3.
  EXPECT_EQ(captions(), (std::vector<std::string>{files[5], files[3], files[2]}));

  // Choosing an entry opens it with the first filter.
  form->OpenDialog1.filterIndex = 4;
  messages.Reset();
  // The second entry shown is the third one stored, as line5 is hidden between them. It must open
  // line4 and not the file at its position in the stored list.
  form->Recent1->actions()[1]->trigger();
  EXPECT_EQ(form->OpenDialog1.filterIndex, 1);
  EXPECT_EQ(form->OpenDialog1.fileName, files[3]);
}

TEST_F(SettingsClose, TheUpdateRuleOfTheStartAndTheNewsOfTheServer) {
  platform::testing::TestCertificate certificate;
  platform::testing::TlsTestServer server(certificate);
  server.Route("/vfiles/raznoe/news.txt", {200, {}, "number>>4<<text>><b>bold</b>|line<<\n"});
  server.Route("/vfiles/Quarvelin.zip", {200, {}, "PK"});  // no date: the check stays silent
  // Declared after the server and before the scope that installs it, so that on leaving the test
  // the client is uninstalled before it and the server go away.
  platform::CurlHttpClient client(platform::testing::TrustOnly(certificate));
  testing::ScopedHttpClient network(client);
  static CalendarDate today;
  // Assigned apart from the declaration, because a static is initialised only once and the date
  // changes later in the test. It is static so that the captureless lambda below can read it.
  today = {2025, 5, 2};
  auto* const previous = THelpMenus::TodayDate;
  THelpMenus::TodayDate = [] { return today; };

  Create("[common]\nserver=" + server.BaseUrl() + "\n");
  // The 2nd: the update check ran and "checkupd" is 0; the news came, as plain text.
  EXPECT_EQ(Settings().ReadInteger("common", "checkupd", -1), 0);
  // Only the text field is shown: "|" becomes a line break and the tags stay as plain characters.
  EXPECT_EQ(messages.Messages(), std::vector<std::string>{"<b>bold</b>\nline"});
  int heads = 0;
  // The update check is recognised by its HEAD request; the comparison adds 1 for each match.
  for (const auto& r : server.Requests()) heads += r.method == "HEAD";
  EXPECT_EQ(heads, 1);

  // The same day again: no check, no news.
  messages.Reset();
  Open();
  // The server keeps its requests from the first start, so a total that is still 1 means that the
  // second start sent no check.
  heads = 0;
  for (const auto& r : server.Requests()) heads += r.method == "HEAD";
  EXPECT_EQ(heads, 1);
  EXPECT_TRUE(messages.Log().empty());

  // "Show news" off is remembered.
  form->HelpMenus1->Shownews1->trigger();
  EXPECT_FALSE(form->services.NewsEnabled);
  EXPECT_FALSE(form->HelpMenus1->Shownews1->isChecked());
  // The default passed is true, so a false result has to come from the file.
  EXPECT_FALSE(LoadNewsFlag(settingsFile, true));
  today = {2025, 5, 3};
  Open();
  // On the 3rd the start leaves 5 in the key that the 2nd had set to 0.
  EXPECT_EQ(Settings().ReadInteger("common", "checkupd", -1), 5);
  EXPECT_FALSE(form->services.NewsEnabled);
  THelpMenus::TodayDate = previous;
}

TEST_F(SettingsClose, SendMessageIsOffWithoutAnEndpointAndPostsWhatItSays) {
  platform::testing::TestCertificate certificate;
  platform::testing::TlsTestServer server(certificate);
  server.Route("/feedback", {200, {}, ""});
  platform::CurlHttpClient client(platform::testing::TrustOnly(certificate));
  testing::ScopedHttpClient network(client);

  Create("[common]\nserver=" + server.BaseUrl() + "\n");
  form->HelpMenus1->Help1Click();
  EXPECT_FALSE(form->HelpMenus1->Sendmessagetous1->isEnabled());
  platform::WriteSettingsValue(settingsFile, "messaging", "endpoint", "/feedback");
  // The menu item's state is renewed when the Help menu is opened, so the endpoint written just
  // before takes effect without a restart.
  form->HelpMenus1->Help1Click();
  EXPECT_TRUE(form->HelpMenus1->Sendmessagetous1->isEnabled());

  auto* const previous = THelpMenus::ShowMessageWindow;
  static std::string destination;
  THelpMenus::ShowMessageWindow = [](Tmsjfrm& w) {
    destination = w.Destination->text().toStdString();
    // The address field comes prefilled with "@", which the typed address replaces.
    EXPECT_EQ(w.Edit3->text(), "@");
    w.Edit1->setText("Ann");
    w.Edit3->setText("ann@example.org");
    w.Memo1->setPlainText("Hello\n\nworld");
    return true;
  };
  form->HelpMenus1->Sendmessagetous1Click();
  THelpMenus::ShowMessageWindow = previous;
  EXPECT_NE(destination.find("127.0.0.1"), std::string::npos);
  std::vector<platform::testing::RecordedRequest> asked;
  // The start also sends requests to this server, so only those for the feedback path are counted.
  for (const auto& r : server.Requests())
    if (r.target == "/feedback") asked.push_back(r);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "POST");
  // The body is form-encoded: "@" becomes %40 and a line break %0A. The empty company is still
  // sent, and the blank line between the two words is left out.
  EXPECT_EQ(asked[0].body,
            "program=Quarvelin&name=Ann&company=&email=ann%40example.org"
            "&text=Hello%0Aworld");
  EXPECT_EQ(Settings().ReadString("messaging", "ed3"), "ann@example.org");
}

TEST_F(SettingsClose, ClearSettingsLeavesNoFileAndStartsTheProgramAgainByItsPath) {
  Create("[common]\nIterNumb=3\n");
  static std::vector<std::string> started;
  started.clear();
  const auto previous = TDisplayOptionMenus::StartProgram;
  // Records the path instead of starting a second program. The list is static because the hook
  // cannot capture, and it is cleared first in case the test runs again in the same process.
  TDisplayOptionMenus::StartProgram = [](const std::string& path) {
    started.push_back(path);
    return true;
  };
  // A changed setting, so that a save on the way out would bring the file back and fail the check
  // below.
  form->inversion.IterNumb = 20;
  form->DisplayOptionMenus1->ErorrClearsettings1->trigger();
  form.reset();  // the program ends
  TDisplayOptionMenus::StartProgram = previous;
  EXPECT_FALSE(fs::exists(settingsFile));
  EXPECT_EQ(messages.Count("Reload software"), 1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(fs::path(started[0]).is_absolute());
  // On Linux this link leads to the running executable. Comparing the files themselves accepts any
  // spelling of the same path.
  EXPECT_TRUE(fs::equivalent(started[0], fs::read_symlink("/proc/self/exe")));
}

}  // namespace
}  // namespace qv
