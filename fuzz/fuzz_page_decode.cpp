// Pages come back from the spool, where anything may have happened to them: decoding
// must refuse what it cannot read, never crash, and read back what it wrote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/print/page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qv::print::Page page;
  std::string why;
  if (qv::print::decodePage(bytes, page, &why)) {
    qv::print::Page again;
    std::string encoded = qv::print::encodePage(page);
    if (!qv::print::decodePage(encoded, again, &why) || !(again == page)) __builtin_trap();
  }
  return 0;
}
