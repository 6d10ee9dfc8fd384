#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The subsystems ask the main window through host interfaces whose calls the window
// must answer: those calls are pure, so the compiler names one the window leaves out.
// What it cannot see is an answer that does nothing. This walks every host interface
// the window implements, takes each pure call from the interface's header, finds the
// window class's answer (in its class body or as Class::Call in any file of the
// window's folders) and fails when there is none or when its body is empty or only
// returns a constant (nothing, false, 0, -1, no value, the null pointer).
//
// A call whose interface keeps a body (the window's answer is that body) is not pure
// and not walked. One more interface is one more row of Interfaces().
namespace {

namespace fs = std::filesystem;

struct HostInterface {
  std::string name;                        // the interface class
  std::string header;                      // where it is declared
  std::vector<std::string> windowClasses;  // the classes that answer it for the window
};

const std::vector<HostInterface>& Interfaces() {
  static const std::vector<HostInterface> rows = {
      {"ImportContext", "dataio/import_context.h", {"MainFormHosts", "PrepareDataContext"}},
      {"PrepareHost", "dataprep/prepare_host.h", {"MainFormHosts"}},
      {"DataEditHost", "dataprep/data_edit_host.h", {"MainFormHosts"}},
      {"CuttingHost", "presentation/cutting_host.h", {"MainFormHosts"}},
      {"DerivedQuantityHost", "presentation/derived_quantity.h", {"MainFormHosts"}},
      {"CalcHost", "engine/calc_host.h", {"CalcControlHost"}},
      {"ModelSectionHost", "sections/model_section_data.h", {"BoundaryViewHost"}},
      {"PseudoSectionHost", "sections/ui/pseudo_section.h", {"BoundaryViewHost"}},
      {"SurveyLocationHost", "dataprep/survey_description.h", {"MapLocationHost"}},
      {"DecayHost", "dataprep/ui/decay_form.h", {"MainFormDecayHost"}},
      {"DecaySmoothHost", "dataprep/qc/decay_editor.h", {"MainFormDecayHost"}},
      {"EditorDrawHost", "presentation/sensitivity_view_commands.h", {"DataEditorLink"}},
      {"TimeLapseHost", "mainwindow/time_lapse.h", {"WindowSeriesHost"}},
      {"LongLineHost", "mainwindow/long_line.h", {"WindowLineHost"}},
      {"SaveHost", "mainwindow/save_data.h", {"MainFormSaveHost"}},
      {"PresetHost", "mainwindow/inversion_presets.h", {"WindowPresetCommands"}},
      {"ScriptHost", "mainwindow/script.h", {"WindowBatchHost"}},
      {"BatchHost", "mainwindow/script.h", {"WindowBatchHost"}},
      {"SeismicWindowHost", "methods/ui/srt_plot_window.h", {"MainSeismicHost"}},
      {"TDFormHost", "tdip/ui/td_form_host.h", {"MainFormTDHost"}},
      {"GMWindowHost", "methods/ui/gm_window.h", {"MainGMHost"}},
      {"DataEditorHost", "modeltools/ui/data_editor_form.h", {"DataEditorLink"}},
      {"GeologicalEditorHost", "modeltools/ui/geological_editor_form.h", {"TGeologyMenus"}},
      {"LayeredInversionHost", "layered/layered_inversion.h", {"LayeredEngineHost"}},
      {"QcHost", "dataprep/qc/qc_host.h", {"MainFormQcHost"}},
  };
  return rows;
}

// The folders whose files hold the window's answers.
const std::vector<std::string>& WindowFolders() {
  static const std::vector<std::string> folders = {"mainwindow", "dataprep"};
  return folders;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with comments and string literals blanked, so that braces and names in them
// do not count.
std::string WithoutComments(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      while (i + 1 < out.size() && out.compare(i, 2, "*/") != 0) out[i++] = ' ';
      if (i + 1 < out.size()) out[i] = out[i + 1] = ' ';
    } else if (out[i] == '"') {
      for (++i; i < out.size() && out[i] != '"'; ++i) {
        if (out[i] == '\\') out[i++] = ' ';
        out[i] = ' ';
      }
    } else if (out[i] == '\'' && i + 2 < out.size()) {
      // A character literal ('{', '\n'); digit separators do not occur here.
      const std::size_t end = out.find('\'', i + 1 + (out[i + 1] == '\\'));
      for (std::size_t k = i + 1; k < end && k < out.size(); ++k) out[k] = ' ';
      i = end;
    }
  }
  return out;
}

// The position just after the bracket matching the one at `open`.
std::size_t MatchingEnd(const std::string& text, std::size_t open) {
  const char o = text[open];
  const char c = o == '{' ? '}' : o == '(' ? ')' : '>';
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == o) ++depth;
    if (text[i] == c && --depth == 0) return i + 1;
  }
  return std::string::npos;
}

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The bodies of `class name` or `struct name` (between their braces); none when the file
// declares none.
std::vector<std::string> ClassBodies(const std::string& text, const std::string& name) {
  std::vector<std::string> bodies;
  for (const char* keyword : {"class ", "struct "}) {
    const std::string head = keyword + name;
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
      const std::size_t after = at + head.size();
      if (after < text.size() && IsWordChar(text[after])) continue;
      if (at > 0 && IsWordChar(text[at - 1])) continue;
      const std::size_t open = text.find_first_of(";{", after);
      if (open == std::string::npos || text[open] != '{') continue;
      const std::size_t end = MatchingEnd(text, open);
      if (end == std::string::npos) continue;
      bodies.push_back(text.substr(open + 1, end - open - 2));
    }
  }
  return bodies;
}

std::string ClassBody(const std::string& text, const std::string& name) {
  const std::vector<std::string> bodies = ClassBodies(text, name);
  return bodies.empty() ? std::string() : bodies.front();
}

// The pure calls of an interface body: `virtual ... Name(...) ... = 0;`.
std::set<std::string> PureCalls(const std::string& body) {
  std::set<std::string> calls;
  const std::regex call("virtual\\s[^;{}]*?\\b(\\w+)\\s*\\(");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), call); it != std::sregex_iterator();
       ++it) {
    const std::size_t open = it->position(0) + it->length(0) - 1;
    const std::size_t close = MatchingEnd(body, open);
    if (close == std::string::npos) continue;
    const std::size_t stop = body.find_first_of(";{", close);
    if (stop == std::string::npos || body[stop] != ';') continue;
    if (std::regex_search(body.substr(close, stop - close), std::regex("=\\s*0\\s*$")))
      calls.insert((*it)[1]);
  }
  return calls;
}

// The bodies of every definition of `name` in `text` (a call's own name inside a class
// body, or Class::Call in a file): past the parameters and the qualifiers, the braces
// that follow; declarations (ending in ';') and calls inside code give none.
std::vector<std::string> Definitions(const std::string& text, const std::string& name) {
  std::vector<std::string> bodies;
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    // Not part of a longer name, a qualified name or a member call.
    const char before = at > 0 ? text[at - 1] : ' ';
    if (IsWordChar(before) || before == ':' || before == '.' || before == '>') continue;
    std::size_t open = at + name.size();
    while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
    if (open >= text.size() || text[open] != '(') continue;
    const std::size_t close = MatchingEnd(text, open);
    if (close == std::string::npos) continue;
    const std::size_t brace = text.find_first_of(";{", close);
    if (brace == std::string::npos || text[brace] != '{') continue;
    // Only qualifiers between the parameters and the body (not a call inside code).
    const std::string between = text.substr(close, brace - close);
    static const std::regex qualifiers("[\\s\\w:&*<>,]*");
    if (!std::regex_match(between, qualifiers)) continue;
    const std::size_t end = MatchingEnd(text, brace);
    if (end == std::string::npos) continue;
    bodies.push_back(text.substr(brace + 1, end - brace - 2));
  }
  return bodies;
}

// An answer that does nothing: no statement, or one that returns a constant.
bool DoesNothing(const std::string& body) {
  static const std::regex nothing(
      "\\s*(return\\s*(\\{\\s*\\}|false|true|0|0\\.0|1\\.0|-1|nullptr|NoValue|std::nullopt|"
      "ar\\w*M\\(\\)|std::string\\(\\))?\\s*;)?\\s*");
  return std::regex_match(body, nothing);
}

struct WindowSources {
  std::vector<std::string> texts;  // every file of the window's folders, comments blanked
  std::map<std::string, std::vector<std::string>> classBodies;  // filled on first use
};

WindowSources ReadWindowSources(const fs::path& root) {
  WindowSources sources;
  for (const std::string& folder : WindowFolders())
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file()) continue;
      if (path.extension() != ".h" && path.extension() != ".cpp") continue;
      if (path.string().find("/tests/") != std::string::npos) continue;
      sources.texts.push_back(WithoutComments(ReadFile(path)));
    }
  return sources;
}

// The bodies the window classes give `call`, from their class bodies and from
// Class::call definitions anywhere in the window's files.
std::vector<std::string> Answers(WindowSources& sources, const std::vector<std::string>& classes,
                                 const std::string& call) {
  std::vector<std::string> bodies;
  for (const std::string& name : classes) {
    auto cached = sources.classBodies.find(name);
    if (cached == sources.classBodies.end()) {
      std::vector<std::string> found;
      for (const std::string& text : sources.texts)
        for (std::string& body : ClassBodies(text, name)) found.push_back(std::move(body));
      cached = sources.classBodies.emplace(name, std::move(found)).first;
    }
    for (const std::string& body : cached->second)
      for (std::string& b : Definitions(body, call)) bodies.push_back(std::move(b));
    for (const std::string& text : sources.texts)
      for (std::string& b : Definitions(text, name + "::" + call)) bodies.push_back(std::move(b));
  }
  return bodies;
}

TEST(WindowHostAnswers, EveryCallTheWindowMustAnswerHasAnAnswerThatDoesSomething) {
  const fs::path root = QV_SOURCE_DIR;
  WindowSources sources = ReadWindowSources(root);
  for (const HostInterface& host : Interfaces()) {
    SCOPED_TRACE(host.name);
    const std::string header = WithoutComments(ReadFile(root / host.header));
    const std::set<std::string> calls = PureCalls(ClassBody(header, host.name));
    EXPECT_FALSE(calls.empty()) << host.header << " declares no pure call of " << host.name;
    for (const std::string& call : calls) {
      const std::vector<std::string> bodies = Answers(sources, host.windowClasses, call);
      EXPECT_FALSE(bodies.empty()) << host.name << "::" << call << " has no answer in the window";
      for (const std::string& body : bodies)
        EXPECT_FALSE(DoesNothing(body))
            << host.name << "::" << call << " is answered by a body that does nothing: {" << body
            << "}";
    }
  }
}

// The walk itself: it finds pure calls, answers in class bodies and out of line, and
// tells a do-nothing answer from one that does something.
TEST(WindowHostAnswers, TheWalkFindsCallsAndTellsEmptyAnswers) {
  const std::string header = WithoutComments(R"(
    class Probe {
     public:
      virtual ~Probe() = default;
      virtual void Paint(int a,
                         int b) = 0;  // a comment with { braces
      virtual bool Ready() const = 0;
      virtual int Kept() { return 1; }
    };)");
  EXPECT_EQ(PureCalls(ClassBody(header, "Probe")), (std::set<std::string>{"Paint", "Ready"}));

  const std::string window = WithoutComments(R"(
    class Answer : public Probe {
      bool Ready() const override { return false; }
      void Paint(int a, int b) override;
    };
    void Answer::Paint(int a, int b) {
      Draw(a, b);  // "}" in a comment
    })");
  WindowSources sources{{window}, {}};
  const std::vector<std::string> paint = Answers(sources, {"Answer"}, "Paint");
  ASSERT_EQ(paint.size(), 1u);
  EXPECT_FALSE(DoesNothing(paint[0]));
  const std::vector<std::string> ready = Answers(sources, {"Answer"}, "Ready");
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_TRUE(DoesNothing(ready[0]));
  EXPECT_TRUE(Answers(sources, {"Answer"}, "Missing").empty());
  for (const char* body : {"", " ", "return {};", "return NoValue;", "return std::nullopt;",
                           "return -1;", "return arofdoubleM();"})
    EXPECT_TRUE(DoesNothing(body)) << body;
  for (const char* body : {"return form_.flags.HasData;", "form_.update();", "return x ? 1 : 0;"})
    EXPECT_FALSE(DoesNothing(body)) << body;
}

}  // namespace
