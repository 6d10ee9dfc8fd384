// A stand-in for the console engine in the tests of the engine runner. It works in the
// folder given as its only argument the way the engine does: it needs "calc64.bin"
// there, prints progress lines (in small pieces, so that lines arrive split across
// reads), writes "resp.bin" before each update line, ends early when "stop.tmp" appears
// and deletes that file at its end.
//
// QV_FAKE_ENGINE_MODE chooses the behaviour:
//   ok       three iterations, then the final "[[mdupdate]" (the default)
//   wait     steps until "stop.tmp" appears (at most 30 s); its text is copied to
//            "stop_seen.txt"; a few more steps, then the final update
//   fail     a status line and an error text, exit code 3
//   refuse   refuses the task as the engine does: a status line, then its reason and
//            blank lines, exit code 1
//   nofinal  the iterations without the final update, exit code 0
//   profiler the outside profiling program instead: no argument, it works in its working
//            folder, needs "profiler.in" there, prints iteration lines and writes
//            "profiler.dat" (a header, then "x z rho" lines with rho 10, 11, 12, ...)
//   profilerwait  the profiling program that goes on until it is ended (at most 30 s)
//            and writes no result
// QV_FAKE_ENGINE_VALUE is the resistivity written into "resp.bin" (default 42);
// QV_FAKE_ENGINE_RESP, when set, names a file copied into "resp.bin" instead.
// Every start in a folder adds a line to "starts.txt" there.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path folder;

// Written a few bytes at a time with a flush between, so the reader sees split lines.
void Print(const std::string& line) {
  const std::string text = line + "\r\n";
  for (std::size_t i = 0; i < text.size(); i += 3) {
    std::fwrite(text.data() + i, 1, std::min<std::size_t>(3, text.size() - i), stdout);
    std::fflush(stdout);
  }
}

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool StopAsked() {
  return fs::exists(folder / "stop.tmp");
}

void WriteResult(const std::string& value) {
  // QV_FAKE_ENGINE_RESP names a file whose bytes are written as the result instead.
  if (const char* copy = std::getenv("QV_FAKE_ENGINE_RESP"); copy && *copy) {
    std::ifstream in(copy, std::ios::binary);
    std::ofstream(folder / "resp.bin", std::ios::trunc | std::ios::binary) << in.rdbuf();
    return;
  }
  std::ofstream(folder / "resp.bin", std::ios::trunc) << "rho " << value << "\n";
}

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

}  // namespace

int Profiler() {
  folder = fs::current_path();
  if (!fs::exists(folder / "profiler.in")) return 5;
  for (int i = 1; i <= 3; ++i) {
    Print("Iteration " + std::to_string(i) + " of 3");
    Print("misfit 1.0");
  }
  std::ofstream out(folder / "profiler.dat", std::ios::trunc);
  out << "x z rho\n";
  for (int k = 0; k < 5000; ++k) out << k << " " << k << " " << 10 + k << "\n";
  return 0;
}

int main(int argc, char** argv) {
  const std::string mode = Env("QV_FAKE_ENGINE_MODE", "ok");
  if (mode == "profiler") return Profiler();
  if (mode == "profilerwait") {
    for (int i = 1; i <= 3000; ++i) {
      Print("Iteration " + std::to_string(i));
      Pause(10);
    }
    return 0;
  }
  if (argc < 2) return 4;
  folder = argv[1];
  std::ofstream(folder / "starts.txt", std::ios::app) << mode << "\n";
  const std::string value = Env("QV_FAKE_ENGINE_VALUE", "42");
  if (!fs::exists(folder / "calc64.bin")) {
    Print("calc64.bin not found");
    return 2;
  }
  if (mode == "fail") {
    Print("[[status]Iteration 1");
    Print("Error: the task cannot be read");
    return 3;
  }
  if (mode == "refuse") {
    Print("[[status]Reading the task");
    Print("quarvelin64: The task is not consistent: the ratio of the flatness filter is inf.");
    Print("");
    Print("   ");
    return 1;
  }

  const auto taskSize = fs::file_size(folder / "calc64.bin");
  Print("[[status]Task of " + std::to_string(taskSize) + " bytes");
  if (mode == "leftout") Print("[[status]1 reading that is not a finite number is left out");
  if (mode == "wait") {
    for (int i = 0; i < 3000 && !StopAsked(); ++i) {
      Print("[[step]");
      Pause(10);
    }
    std::ifstream stop(folder / "stop.tmp");
    std::stringstream text;
    text << stop.rdbuf();
    std::ofstream(folder / "stop_seen.txt") << text.str();
    for (int i = 0; i < 30; ++i) {
      Print("[[status]Finishing step " + std::to_string(i));
      Pause(20);
    }
  } else {
    for (int iteration = 1; iteration <= 3 && !StopAsked(); ++iteration) {
      Print("[[status]Iteration " + std::to_string(iteration));
      for (int step = 0; step < 4; ++step) Print("[[step]");
      WriteResult(value);
      Print("[[mupdate]");
      // As the engine, the next file is written only in a later phase, after the reader
      // has had the announced one.
      Pause(100);
      Print("[[status]Done... Iter " + std::to_string(iteration) + " misfit 3.5 %");
    }
  }
  if (mode == "nofinal") return 0;
  if (mode == "stalled")
    Print(
        "[[status]Stopped after iteration 3: the misfit no longer falls (no iteration limit is "
        "set)");
  WriteResult(value);
  Print("[[mdupdate]");
  fs::remove(folder / "stop.tmp");
  return 0;
}
