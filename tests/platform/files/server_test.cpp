// What is particular to data on a database server: how the location is told from a folder, that
// credentials and TLS settings are libpq's own and no password is ever held or shown, and that a
// transaction goes on after a write it refused, as it does on the embedded engine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/files/location/data_location.h"
#include "platform/files/transaction.h"
#include "tests/platform/files/fixture.h"
#include "tests/support/data_place.h"
#include "tests/support/scoped_env.h"

namespace qv::files {
namespace {

using qv::testing::DataPlace;
using qv::testing::Engine;

TEST(ServerLocation, AUriOrAConnectionTextNamesAServerAnythingElseAFolder) {
  struct Case {
    const char* location;
    bool server;
  };
  const Case cases[] = {
      {"postgresql://db.shop.lan/quorvane", true},
      {"postgres:///quorvane?host=/run/postgresql", true},
      {"service=shop", true},
      {"host=db1 dbname=quorvane", true},
      {"/home/shop/data", false},
      {"data", false},
      {"", false},
      {"a folder = with blanks", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isServerLocation(c.location), c.server) << c.location;
}

TEST(ServerLocation, APasswordInTheLocationIsRefusedAndNeverShown) {
  for (const char* location : {"postgresql://clerk:s3cret@db.shop.lan/quorvane",
                               "host=db.shop.lan dbname=quorvane user=clerk password=s3cret"}) {
    std::unique_ptr<Storage> storage;
    Status s = openDataLocation(location, storage);
    EXPECT_EQ(s.code, kDriverError) << location;
    EXPECT_FALSE(storage) << location;
    EXPECT_NE(s.driverMessage.find("password file"), std::string::npos) << s.driverMessage;
    EXPECT_EQ(s.driverMessage.find("s3cret"), std::string::npos);
    const std::string described = describeLocation(location);
    EXPECT_EQ(described.find("s3cret"), std::string::npos) << described;
    EXPECT_NE(described.find("quorvane"), std::string::npos) << described;
    EXPECT_NE(described.find("db.shop.lan"), std::string::npos) << described;
  }
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { QV_SKIP_UNLESS_AVAILABLE(place); }
  DataPlace place{Engine::PostgreSQL};
};

TEST_F(ServerTest, TheLocationsTlsSettingReachesLibpqAsWritten) {
  // The test run's own server listens on its own socket only, where libpq uses no TLS; what the
  // location says about TLS is still libpq's to read: a setting it does not know is refused with
  // its reason, and the ones that let either kind of connection through are taken.
  std::unique_ptr<Storage> storage;
  Status s = openDataLocation(place.location() + " sslmode=sometimes", storage);
  EXPECT_EQ(s.code, kDriverError);
  EXPECT_NE(s.driverMessage.find("sslmode"), std::string::npos) << s.driverMessage;
  for (const char* mode : {"prefer", "allow"}) {
    Status ok = openDataLocation(place.location() + " sslmode=" + mode, storage);
    EXPECT_TRUE(ok.ok()) << mode << ": " << ok.driverMessage;
  }
}

TEST_F(ServerTest, CredentialsComeFromTheEnvironmentAsLibpqTakesThem) {
  // The test server's connection text names its login role; without it libpq takes the role from
  // PGUSER, and without that from the name of the system user, which is no role on this server.
  std::string location = place.location();
  const std::string named = "user=quorvane";
  auto at = location.find(named);
  if (at == std::string::npos) GTEST_SKIP() << "the test server's connection names no login role";
  location.erase(at, named.size());
  std::unique_ptr<Storage> storage;
  {
    qv::testing::EnvVar user("PGUSER", "quorvane");
    Status s = openDataLocation(location, storage);
    ASSERT_TRUE(s.ok()) << s.driverMessage;
  }
  qv::testing::EnvVar user("PGUSER", "no_such_role");
  Status s = openDataLocation(location, storage);
  EXPECT_EQ(s.code, kDriverError);
  EXPECT_NE(s.driverMessage.find("no_such_role"), std::string::npos) << s.driverMessage;
}

// The server, or the network, ends a station's connection: the statement that meets the cut says
// so, the next one connects again with the station's uses of its files taken again, and a
// transaction under way is undone with its commit failing.
TEST_F(ServerTest, AStationWhoseConnectionWasCutConnectsAgainAndKeepsItsUses) {
  const std::string tag = "qvcut" + std::to_string(std::random_device{}());
  testing::Station s{place.location() + " application_name=" + tag};
  s.openAll();
  ASSERT_EQ(s.addPart("A"), kOk);
  ASSERT_EQ(s.parts->close(), kOk);
  ASSERT_EQ(s.parts->open(kOpenExclusive), kOk);
  auto cut = [&] {
    return place
        .runSql(
            "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE "
            "application_name = '" +
            tag + "'")
        .ok();
  };

  ASSERT_TRUE(cut());
  EXPECT_EQ(s.addPart("B"), kDriverError);
  EXPECT_EQ(s.addPart("B"), kOk);
  testing::Station other{place.location()};
  EXPECT_EQ(other.parts->open(), kAccessDenied);

  ASSERT_EQ(beginTransaction({s.parts.get()}, 2), kOk);
  ASSERT_EQ(s.addPart("C"), kOk);
  ASSERT_TRUE(cut());
  EXPECT_EQ(s.addPart("D"), kDriverError);
  EXPECT_EQ(commitTransaction(), kDriverError);
  EXPECT_EQ(s.parts->records(), 2);
  EXPECT_EQ(s.addPart("E"), kOk);
  EXPECT_EQ(s.parts->records(), 3);
}

// A write refused inside a transaction (a duplicate key, a watch) ends only that write: the rest
// of the transaction commits. On a server an error would end the whole transaction, so the driver
// must refuse such writes without one.
class TransactionGoesOn : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    QV_SKIP_UNLESS_AVAILABLE(place);
    s.openAll();
  }
  DataPlace place{GetParam()};
  testing::Station s{place.location()};
};

TEST_P(TransactionGoesOn, AfterARefusedAddChangeOrWatchedWrite) {
  ASSERT_EQ(s.addPart("A", "first"), kOk);
  ASSERT_EQ(s.addPart("B", "second"), kOk);
  testing::Station other{place.location()};
  other.openAll();
  const Key& code = s.parts->key("PRT:CODEKEY");

  ASSERT_EQ(beginTransaction({s.parts.get(), s.lines.get()}, 2), kOk);
  EXPECT_EQ(s.addPart("a "), kDuplicateKey);
  s.part.CODE = "B";
  ASSERT_EQ(s.parts->get(code), kOk);
  s.part.CODE = "A";
  EXPECT_EQ(s.parts->change(), kDuplicateKey);
  ASSERT_EQ(s.addLine("A", 1, "kept"), kOk);
  ASSERT_EQ(s.addPart("C", "third"), kOk);
  ASSERT_EQ(commitTransaction(), kOk);

  EXPECT_EQ(other.parts->records(), 3);
  EXPECT_EQ(other.lines->records(), 1);
  other.part.CODE = "b";
  ASSERT_EQ(other.parts->get(other.parts->key("PRT:CODEKEY")), kOk);
  EXPECT_EQ(other.part.NAME, "second");
}

INSTANTIATE_TEST_SUITE_P(Engines, TransactionGoesOn, qv::testing::allEngines(),
                         [](const auto& info) { return qv::testing::engineName(info); });

}  // namespace
}  // namespace qv::files
