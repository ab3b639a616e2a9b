// Position texts: every kind of key value comes back exactly as it was, texts that are no
// position are refused, and a decode into records kept from an earlier one holds only the new
// position.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/position.h"

namespace qv::files {
namespace {

struct RoundTrip {
  const char* name;
  std::vector<RecordPosition> records;
};

RecordPosition record(int order, int64_t id, std::vector<Datum> key) {
  RecordPosition p;
  p.order = order;
  p.id = id;
  p.key = std::move(key);
  return p;
}

RecordPosition blank() {
  RecordPosition p;
  p.blank = true;
  return p;
}

void expectSame(const std::vector<RecordPosition>& got, const std::vector<RecordPosition>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].blank, want[i].blank);
    if (want[i].blank) continue;
    EXPECT_EQ(got[i].order, want[i].order);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_EQ(got[i].key, want[i].key);
  }
}

class PositionRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PositionRoundTrip, DecodesToWhatWasEncoded) {
  const std::string text = encodePosition(GetParam().records);
  auto decoded = decodePosition(text);
  ASSERT_TRUE(decoded) << text;
  expectSame(*decoded, GetParam().records);
  // Into records left from a longer position, with texts where numbers now stand.
  std::vector<RecordPosition> kept{record(0, 9, {std::string("old"), std::string("x"), 1.5}),
                                   record(1, 8, {std::string("y")}), blank(), blank()};
  ASSERT_TRUE(decodePositionInto(text, kept)) << text;
  expectSame(kept, GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionRoundTrip,
    ::testing::Values(
        RoundTrip{"FileOrder", {record(kFileOrder, 42, {})}},
        RoundTrip{"Text", {record(0, 1, {std::string("Smith")})}},
        RoundTrip{"EmptyText", {record(0, 1, {std::string()})}},
        RoundTrip{"TextWithSeparatorsAndEscapes",
                  {record(2, 7, {std::string("a/b|c\\d"), std::string("\\")})}},
        RoundTrip{"NegativeInteger", {record(1, -5, {int64_t(-123456789012)})}},
        RoundTrip{"RealKeptBitForBit", {record(0, 3, {0.1, -0.0, 1e300})}},
        RoundTrip{"LargestAndSmallestIds", {record(0, INT64_MAX, {}), record(0, INT64_MIN, {})}},
        RoundTrip{"JoinedWithBlank",
                  {record(0, 1, {std::string("A")}), blank(), record(1, 2, {int64_t(3)})}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
  const char* name;
  const char* text;
};

class PositionRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(PositionRefused, IsNoPosition) {
  EXPECT_FALSE(decodePosition(GetParam().text));
  std::vector<RecordPosition> kept{record(0, 1, {std::string("A")})};
  EXPECT_FALSE(decodePositionInto(GetParam().text, kept));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionRefused,
    ::testing::Values(Refused{"Empty", ""}, Refused{"Junk", "junk"}, Refused{"NoId", "0:"},
                      Refused{"NoColon", "0"}, Refused{"OrderBelowFileOrder", "-2:1"},
                      Refused{"EmptyValue", "0:1|"}, Refused{"UnknownTag", "0:1|Xabc"},
                      Refused{"BadInteger", "0:1|I12a"}, Refused{"BadReal", "0:1|Rzz"},
                      Refused{"EmptyRecord", "0:1|TA/"}, Refused{"BadSecondRecord", "0:1/x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::files
