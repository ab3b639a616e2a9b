#pragma once

// How far the sales posting has got, kept in the database beside the data files and written in
// the same transactions as the postings, so that it always agrees with them. One record:
//
//   PST:STAGE    the runs completed: 0 none (or no posting under way), 1 receivables, 2 inventory,
//                3 customers (only the purge is left)
//   PST:INVOICE  the receivables run: the last invoice number charged
//   PST:LINE     the inventory run: the last line posted, by its place in file order
//   PST:LASTLINE the last line on file, by its place in file order, when the posting began: the
//                posting posts the lines up to it and no others, so that lines another station
//                enters while it runs wait for the next posting whole (0: not yet fixed)
//
// The file is opened by the posting itself (it is none of the twelve data files) on the storage
// the data files use.

#include <cstdint>

#include "data/dictionary.h"
#include "platform/files/data_file.h"
#include "platform/values/cell.h"

namespace qv::posting {

struct PostStateRecord {
  qv::Long STAGE = 0;
  qv::Long INVOICE = 0;
  qv::Long LINE = 0;
  qv::Long LASTLINE = 0;
};

// The values of PST:STAGE.
inline constexpr int kReceivablesDone = 1, kInventoryDone = 2, kCustomersDone = 3;

extern files::DataFile POSTSTATE;
inline constexpr data::RecordBuffer<PostStateRecord> PST{POSTSTATE};

// Opens the state on the data files' storage (creating it, or carrying over the record of a
// state kept before PST:LASTLINE, every line then on file being that posting's) and reads its
// record into PST (a blank one when there is none). 0, or the driver's code.
[[nodiscard]] int openPostState();
// Writes PST back (adding the record the first time). 0, or the driver's code.
[[nodiscard]] int savePostState();
void closePostState();

// Whether a sales posting stopped partway with receivables charged and its customers not yet
// posted: a run that rolls receivables into the customers' balances now would count those
// invoices twice in the current receivable (once through the charge, once when the posting goes
// on to add the sales). Leaves the state open as it found it. 0, or the driver's code.
[[nodiscard]] int salesPostingHalfway(bool& halfway);

}  // namespace qv::posting
