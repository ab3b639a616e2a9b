// SUPPORTED and HANDLECOPIES: what the chosen printer's driver does by itself, and copies made as
// repeated pages where it cannot make them.

#include "platform/print/printer.h"
#include "preview_library/zantrp16.h"

extern "C" int16_t SUPPORTED(int32_t setting) {
  uint32_t bit = qv::print::capabilityBit(setting);
  if (bit == 0) return qv::zantrp::kUnknownSetting;
  // Only the low 16 bits of a driver's field mask name the settings asked about here.
  uint32_t mask = qv::print::currentCapabilities() & 0xFFFFu;
  return (mask & bit) != 0 ? 1 : 0;
}

extern "C" int16_t HANDLECOPIES(qv::print::PageImageQueue* queue, int32_t copies) {
  if (copies < 2 || !queue) return 0;
  if (int16_t printerMakesThem = SUPPORTED(qv::print::PROP_COPIES)) return printerMakesThem;
  const int pages = queue->records();
  for (int32_t copy = 2; copy <= copies; ++copy) {
    for (int page = 1; page <= pages; ++page) queue->add(*queue->at(page));
  }
  // The answer is 16 bits wide; the copies box goes to 99, the statements' count comes from the
  // printer's settings.
  return static_cast<int16_t>(copies > INT16_MAX ? INT16_MAX : copies);
}
