#include "posting/posting_state.h"

#include <limits>

#include "platform/files/error.h"

namespace qv::posting {

namespace {
PostStateRecord programPST;
bool g_onFile = false;  // the record exists on file
}  // namespace

files::DataFile POSTSTATE("POSTSTATE", "PST", 16,
                          {
                              files::Field{"PST:STAGE", qv::cellOf(programPST.STAGE)},
                              files::Field{"PST:INVOICE", qv::cellOf(programPST.INVOICE)},
                              files::Field{"PST:LINE", qv::cellOf(programPST.LINE)},
                              files::Field{"PST:LASTLINE", qv::cellOf(programPST.LASTLINE)},
                          },
                          {
                              files::KeySpec{"PST:KEYSTAGE", {"PST:STAGE"}, false},
                          });

namespace {

// The state as it was kept before the posting fixed its last line: its record is carried over
// into the state of today's layout. A posting under way then had no last line: every line on
// file is taken as its own, as it was.
int carryOver() {
  struct Before {
    qv::Long STAGE = 0, INVOICE = 0, LINE = 0;
  };
  Before before;
  files::DataFile old("POSTSTATE", "PST", 12,
                      {
                          files::Field{"PST:STAGE", qv::cellOf(before.STAGE)},
                          files::Field{"PST:INVOICE", qv::cellOf(before.INVOICE)},
                          files::Field{"PST:LINE", qv::cellOf(before.LINE)},
                      },
                      {files::KeySpec{"PST:KEYSTAGE", {"PST:STAGE"}, false}});
  const data::RecordBuffer<Before> OLD{old};
  old.attach(POSTSTATE.storage());
  int rc = old.open(files::kOpenExclusive);
  if (rc != files::kOk) return rc;
  old.setFileOrder();
  rc = old.next();
  const bool had = rc == files::kOk;
  const Before kept{OLD->STAGE, OLD->INVOICE, OLD->LINE};
  (void)old.close();
  if (!had && rc != files::kNoRecord) return rc;
  rc = POSTSTATE.create();
  if (rc == files::kOk) rc = POSTSTATE.open();
  if (rc != files::kOk || !had) return rc;
  POSTSTATE.clear();
  PST->STAGE = kept.STAGE;
  PST->INVOICE = kept.INVOICE;
  PST->LINE = kept.LINE;
  PST->LASTLINE = kept.STAGE == 0 && kept.INVOICE == 0 ? 0 : std::numeric_limits<Long>::max();
  return POSTSTATE.add();
}

}  // namespace

int openPostState() {
  // The state lives with the lines it describes.
  if (!POSTSTATE.isOpen()) POSTSTATE.attach(data::DTSALES.storage());
  if (!POSTSTATE.isOpen()) {
    int rc = POSTSTATE.open();
    if (rc == files::kBadLayout) rc = carryOver();
    if (rc == files::kNoSuchFile) {
      rc = POSTSTATE.create();
      if (rc == files::kOk) rc = POSTSTATE.open();
    }
    if (rc != files::kOk && rc != files::kAlreadyOpen) return rc;
  }
  POSTSTATE.setFileOrder();
  int rc = POSTSTATE.next();
  g_onFile = rc == files::kOk;
  if (rc == files::kNoRecord) {
    POSTSTATE.clear();
    return files::kOk;
  }
  return rc;
}

int savePostState() {
  if (g_onFile) return POSTSTATE.change();
  int rc = POSTSTATE.add();
  g_onFile = rc == files::kOk;
  return rc;
}

void closePostState() {
  if (POSTSTATE.isOpen()) (void)POSTSTATE.close();
}

int salesPostingHalfway(bool& halfway) {
  const bool wasOpen = POSTSTATE.isOpen();
  const int rc = openPostState();
  // Stage 0 with an invoice charged: the receivables run stopped partway.
  halfway = rc == files::kOk && (PST->STAGE == kReceivablesDone || PST->STAGE == kInventoryDone ||
                                 (PST->STAGE == 0 && PST->INVOICE > 0));
  if (!wasOpen) closePostState();
  return rc;
}

}  // namespace qv::posting
