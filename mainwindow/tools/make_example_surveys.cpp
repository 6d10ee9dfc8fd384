// Writes the bundled example surveys that are made from a model again: the readings are
// the model's response, calculated the way the program calculates (see
// mainwindow/example_surveys.h). Usage: make_example_surveys <examples folder>.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "mainwindow/example_surveys.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_example_surveys <examples folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  const std::filesystem::path work = std::filesystem::temp_directory_path(ec) / "qv_examples";
  std::filesystem::create_directories(work, ec);
  std::string error;
  const std::string text = qv::DipoleDipoleHillText(qv::DipoleDipoleHill{}, work.string(), error);
  std::filesystem::remove_all(work, ec);
  if (text.empty()) {
    std::cerr << error << '\n';
    return 1;
  }
  const std::filesystem::path file = folder / "dipole_dipole_topography.qvd";
  std::ofstream out(file, std::ios::trunc | std::ios::binary);
  out << text;
  if (!out) {
    std::cerr << file.string() << ": cannot be written.\n";
    return 1;
  }
  std::cout << "written " << file.string() << '\n';
  return 0;
}
