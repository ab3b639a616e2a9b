#pragma once

#include <cstdint>

#include "platform/print/spool.h"
#include "platform/runtime/window_desc.h"

// The built-in preview of a report's finished pages: one page, two facing pages or one page
// enlarged, page by page or by a jump, and finally Print or Cancel. It never prints; it answers
// in ProcResponse whether the report should (ResponseCompleted) or not (ResponseCancelled).
//
// Like every procedure it takes no arguments. The report hands over its page-image queue in
// PreviewQueue just before the call and takes it back afterwards; previewPages() does both.
// The preview reads the queue and never changes it.

namespace qv {

extern print::PageImageQueue* PreviewQueue;

void REPORTPREVIEW();

// Shows the queue's pages and returns ProcResponse: ResponseCompleted when the user chose Print.
int32_t previewPages(print::PageImageQueue& queue);

// The windows, as their resources describe them.
rt::WindowDesc reportPreviewWindow();
rt::WindowDesc reportPreviewJumpWindow();

}  // namespace qv
