/*
 * Hands the command line to RunQuarvelin and returns its exit code.
 */
#include "mainwindow/ui/program_start.h"

int main(int argc, char** argv) {
  return qv::RunQuarvelin(argc, argv);
}
