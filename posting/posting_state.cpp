#include "posting/posting_state.h"

#include "platform/files/error.h"

namespace qv::posting {

namespace {
PostStateRecord programPST;
bool g_onFile = false;  // the record exists on file
}  // namespace

files::DataFile POSTSTATE("POSTSTATE", "PST", 12,
                          {
                              files::Field{"PST:STAGE", qv::cellOf(programPST.STAGE)},
                              files::Field{"PST:INVOICE", qv::cellOf(programPST.INVOICE)},
                              files::Field{"PST:LINE", qv::cellOf(programPST.LINE)},
                          },
                          {
                              files::KeySpec{"PST:KEYSTAGE", {"PST:STAGE"}, false},
                          });

int openPostState() {
  // The state lives with the lines it describes.
  if (!POSTSTATE.isOpen()) POSTSTATE.attach(data::DTSALES.storage());
  if (!POSTSTATE.isOpen()) {
    int rc = POSTSTATE.open();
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
