#pragma once

#include <string>
#include <vector>

#include "dataio/reader_table.h"

// Several files selected together in the open dialog. Readers of a file list (the own
// text format, Skala, Omega, SmartTEM, SuperSting, Res2dInv, MAE) read them as their
// Parts say: a time-lapse set or a concatenation, or joined. A converting reader of
// one file converts each selected file, and the own-format reader reads the converted
// files as one list, so that a monitoring series of instrument exports becomes a
// time-lapse set (or a concatenation) too. A reader that fills the table itself or
// loads a whole project takes the first file and says that it did.

namespace qv {

enum class SelectionUse {
  List,      // the reader reads session.dialog.files itself
  EachFile,  // a converting reader of one file: each file converted, then read as a list
  FirstOnly  // one file only: the others are named as not read
};
SelectionUse SelectionUseOf(ReaderId id);

// Runs reader `id` on the dialog's selection as SelectionUseOf says; with one file, or
// a list reader, exactly readers.Run. The dialog's list is the user's again afterwards.
int RunOnSelection(const ReaderRegistry& readers, ReaderId id, ImportSession& session,
                   const std::string& fileName);

// The order in which the files of a selection are read (and the sets of a time-lapse
// series numbered): by file name, digits compared as numbers ("day 9" before
// "day 10"), whatever order the dialog handed them in.
void OrderSelection(std::vector<std::string>& files);

}  // namespace qv
