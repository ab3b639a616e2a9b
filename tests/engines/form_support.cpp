/*
 * Builds control descriptions for test forms, reads one field of a file in key order, and runs a
 * form on a station thread until it waits for the user or returns. It also registers a scenario in
 * which a second station sits in an open transaction until released, so that this station's writes
 * can be made to meet it. A test that shortens the write wait must do so before it counts files
 * in, because the change of storage needs every file closed.
 */
#include "tests/engines/form_support.h"

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/files/location/data_location.h"
#include "platform/files/transaction.h"
#include "shell/globals.h"
#include "tests/support/other_station.h"

namespace qv::form_test {

namespace {

// Ready is reported only once the transaction has begun, so a test that has seen it knows the
// files are held. The exit code names the step that failed: 2 opening, 3 beginning, 4 committing.
int holdTransaction(const std::filesystem::path& dir) {
  qv::testing::Station other(dir);
  for (files::DataFile* f : {&data::SALES, &data::CUSTOMER, &data::QVLOCS}) {
    if (data::useFile(*f) != 0) return 2;
  }
  if (files::beginTransaction({&data::SALES, &data::CUSTOMER, &data::QVLOCS}, 2) != 0) return 3;
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  return files::commitTransaction() == 0 ? 0 : 4;
}
QV_STATION_SCENARIO(kHoldScenario, holdTransaction);

rt::ControlDesc make(rt::ControlKind kind, std::string name, rt::Rect at) {
  rt::ControlDesc c;
  c.kind = kind;
  c.name = std::move(name);
  c.at = at;
  return c;
}

}  // namespace

rt::ControlDesc entry(std::string name, Cell use, std::string picture, rt::Rect at) {
  rt::ControlDesc c = make(rt::ControlKind::Entry, std::move(name), at);
  c.use = use;
  c.picture = std::move(picture);
  return c;
}

rt::ControlDesc display(std::string name, Cell use, std::string picture, rt::Rect at) {
  rt::ControlDesc c = make(rt::ControlKind::Display, std::move(name), at);
  c.use = use;
  c.picture = std::move(picture);
  return c;
}

rt::ControlDesc button(std::string name, std::string text, rt::Rect at) {
  rt::ControlDesc c = make(rt::ControlKind::Button, std::move(name), at);
  c.text = std::move(text);
  return c;
}

std::vector<rt::ControlDesc> formButtons() {
  rt::ControlDesc ok = button("?OK", "OK");
  ok.isDefault = true;
  return {ok, button("?CANCEL", "Cancel"), display("?ACTIONMESSAGE", Cell{}, "s40")};
}

std::vector<std::string> column(files::DataFile& file, const char* key, const char* field) {
  files::SaveArea buffer = file.save();
  files::DataFile::CurrentRecord current = file.current();
  std::vector<std::string> out;
  // Any nonzero result from next() ends the list, a read error as well as the end of the file.
  file.set(file.key(key));
  while (file.next() == 0) out.push_back(file.field(field)->cell.text());
  file.restore(buffer);
  file.setCurrent(current);
  return out;
}

FormTest::~FormTest() {
  for (auto it = used_.rbegin(); it != used_.rend(); ++it) data::releaseFile(**it);
  if (storage_) {
    // Back to the station's own storage before this one goes.
    for (files::DataFile* f : data::dataFiles()) {
      // storage_ is destroyed right after this body, before the station, so no file may still be
      // open on it or attached to it.
      if (f->isOpen()) f->close();
      f->attach(data::dataStorage());
    }
  }
}

void FormTest::call(void (*form)(), int32_t request) {
  // Reset on each call, so that a test can run several forms in turn and not read the answer of
  // the one before.
  ended = false;
  response = -1;
  s.runtime().start([this, form, request] {
    ProcRequest = request;
    form();
    response = ProcResponse;
    ended = true;
  });
  ui().run();
}

void FormTest::use(std::initializer_list<files::DataFile*> list) {
  for (files::DataFile* f : list) {
    ASSERT_EQ(data::useFile(*f), 0) << f->name();
    // Reached only when the file was counted in, so the destructor releases just what this test
    // holds.
    used_.push_back(f);
  }
}

void FormTest::shortWriteWait(int ms) {
  files::LocationOptions options;
  options.busyTimeoutMs = ms;
  // The same directory as the station's own storage, opened a second time with a shorter wait, so
  // both see the same records.
  files::Status st = files::openDataLocation(s.dir().string(), storage_, options);
  ASSERT_TRUE(st.ok()) << st.driverMessage;
  for (files::DataFile* f : data::dataFiles()) {
    ASSERT_FALSE(f->isOpen()) << f->name();
    f->attach(storage_.get());
  }
}

}  // namespace qv::form_test
