// SUPPORTED against the chosen printer's capability mask, and HANDLECOPIES repeating a queue's
// pages for the copies a printer cannot make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/print/printer.h"
#include "preview_library/zantrp16.h"
#include "tests/engines/report_support.h"

using namespace qv;

namespace {

// A system with one printer, the default, whose driver reports `mask`.
class OnePrinter {
 public:
  // The mask goes in before a test calls the library; the tests do not touch the object again and
  // keep it for this setup.
  explicit OnePrinter(uint32_t mask) {
    printing.service.installed = {print::PrinterInfo{"Office", "lp0", true, mask}};
  }
  report_test::Printing printing;
};

// The answer has three values: 1 when the mask holds the setting's bit, 0 when it does not, and -1
// when the number lies outside 0x7B01 to 0x7B0B.
struct SupportedCase {
  const char* name;
  uint32_t mask;
  int32_t setting;
  int16_t answer;
};

class Supported : public ::testing::TestWithParam<SupportedCase> {};

TEST_P(Supported, TestsTheSettingsBitOfTheDriversMask) {
  const SupportedCase& c = GetParam();
  OnePrinter office(c.mask);
  EXPECT_EQ(SUPPORTED(c.setting), c.answer);
}

// A setting's bit does not follow from its number by one fixed shift: 0x7B01 is tested against
// 0x0002, but 0x7B05 against 0x0100 and 0x7B0B against 0x4000. The case names become part of the
// test names, so each must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Settings, Supported,
    ::testing::Values(SupportedCase{"CopiesOnADriverThatMakesThem", 0x0100, 0x7B05, 1},
                      SupportedCase{"CopiesOnADriverThatDoesNot", 0x3EFE, 0x7B05, 0},
                      SupportedCase{"BelowTheFirstSetting", 0xFFFF, 0x7B00, -1},
                      SupportedCase{"PastTheLastSetting", 0xFFFF, 0x7B0C, -1},
                      SupportedCase{"DeviceNameIsNoCapability", 0xFFFF, 0x7B28, -1},
                      SupportedCase{"PaperSize", 0x0002, 0x7B01, 1},
                      SupportedCase{"TrueTypeIsTheLastBit", 0x4000, 0x7B0B, 1},
                      SupportedCase{"DuplexOnAMaskWithEveryOtherBit", 0xEFFF, 0x7B09, 0},
                      // Only the low 16 bits of a mask name these settings.
                      SupportedCase{"BitsAboveSixteenAreNotLookedAt", 0x01000000, 0x7B05, 0}),
    [](const ::testing::TestParamInfo<SupportedCase>& i) { return std::string(i.param.name); });

TEST(Supported, AnswersForThePrinterChosenNotTheDefault) {
  report_test::Printing printing;
  printing.service.installed = {print::PrinterInfo{"Office", "lp0", true, print::CAP_COPIES},
                                print::PrinterInfo{"Labels", "usb1", false, 0}};
  // No device is chosen yet, so the default printer, Office, answers.
  EXPECT_EQ(SUPPORTED(print::PROP_COPIES), 1);
  print::currentPrinter().device = "Labels";
  EXPECT_EQ(SUPPORTED(print::PROP_COPIES), 0);
  // PDF files make no copies of their own, but take any paper.
  print::currentPrinter().pdf = true;
  EXPECT_EQ(SUPPORTED(print::PROP_COPIES), 0);
  // Labels is still the device and its mask is 0, so this 1 comes from the PDF setting and not
  // from the mask.
  EXPECT_EQ(SUPPORTED(print::PROP_PAPERSIZE), 1);
}

// A queue of named entries; HANDLECOPIES only repeats entries, so they need no page files.
print::PageImageQueue queueOf(std::vector<std::string> names) {
  print::PageImageQueue q;
  for (const std::string& n : names) q.add(print::PageImageEntry(n));
  return q;
}

// Queue positions run from 1 to records() inclusive.
std::vector<std::string> namesIn(const print::PageImageQueue& q) {
  std::vector<std::string> out;
  for (int i = 1; i <= q.records(); ++i) out.push_back(q.at(i)->str());
  return out;
}

TEST(HandleCopies, RepeatsThePagesAsWholeSetsOnAPrinterWithoutCopies) {
  OnePrinter office(0);
  print::PageImageQueue q = queueOf({"A", "B"});
  // The result is the number of copies asked for, while the queue grows to 2 x 3 = 6 entries.
  EXPECT_EQ(HANDLECOPIES(&q, 3), 3);
  EXPECT_EQ(namesIn(q), (std::vector<std::string>{"A", "B", "A", "B", "A", "B"}));
}

TEST(HandleCopies, LeavesTheQueueAloneForFewerThanTwoCopies) {
  OnePrinter office(0);
  for (int32_t copies : {1, 0, -5}) {
    print::PageImageQueue q = queueOf({"A", "B"});
    // 0 sets this case apart from the 1 that comes back when the printer makes the copies.
    EXPECT_EQ(HANDLECOPIES(&q, copies), 0) << copies;
    EXPECT_EQ(namesIn(q), (std::vector<std::string>{"A", "B"})) << copies;
  }
}

TEST(HandleCopies, LeavesTheCopiesToAPrinterThatMakesThem) {
  OnePrinter office(print::CAP_COPIES);
  print::PageImageQueue q = queueOf({"A", "B"});
  // One set stays in the queue: repeating it here as well would give 3 x 3 = 9 sets on paper.
  EXPECT_EQ(HANDLECOPIES(&q, 3), 1);
  EXPECT_EQ(namesIn(q), (std::vector<std::string>{"A", "B"}));
}

TEST(HandleCopies, AnEmptyQueueStaysEmpty) {
  OnePrinter office(0);
  print::PageImageQueue q;
  // The result follows the copies asked for and not the entries made: 4 comes back with nothing to
  // repeat.
  EXPECT_EQ(HANDLECOPIES(&q, 4), 4);
  EXPECT_TRUE(q.empty());
}

}  // namespace
