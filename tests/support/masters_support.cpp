#include "tests/support/masters_support.h"

#include <algorithm>
#include <iterator>

#include "data/file_use.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"

namespace qv::masters_test {

namespace {
std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}
}  // namespace

std::map<std::string, std::string> fieldsOf(const files::DataFile& file) {
  std::map<std::string, std::string> out;
  for (const files::Field& f : file.fields()) out[f.name] = f.cell.text();
  return out;
}

MastersTest::~MastersTest() {
  for (auto it = used_.rbegin(); it != used_.rend(); ++it) data::releaseFile(**it);
}

void MastersTest::call(void (*proc)(), int32_t request) {
  ended = false;
  response = -1;
  s.runtime().start([this, proc, request] {
    ProcRequest = request;
    proc();
    response = ProcResponse;
    ended = true;
  });
  ui().run();
}

void MastersTest::save(bool closeBox) {
  if (!closeBox) {
    ui().press("?OK");
    return;
  }
  ui().close();
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_YES);
}

void MastersTest::use(std::initializer_list<files::DataFile*> files) {
  for (files::DataFile* f : files) {
    ASSERT_EQ(data::useFile(*f), 0) << f->name();
    used_.push_back(f);
  }
}

void MastersTest::release(std::initializer_list<files::DataFile*> files) {
  for (files::DataFile* f : files) {
    auto it = std::find(used_.rbegin(), used_.rend(), f);
    ASSERT_NE(it, used_.rend()) << f->name() << " was not counted in";
    used_.erase(std::next(it).base());
    data::releaseFile(*f);
  }
}

void MastersTest::put(files::DataFile& file, Fields fields) {
  file.clear();
  for (const auto& [name, value] : fields) {
    const files::Field* f = file.field(name);
    ASSERT_NE(f, nullptr) << name;
    ASSERT_TRUE(f->cell.setText(value)) << name << " = " << value;
  }
  ASSERT_EQ(file.add(), 0) << file.name();
}

void MastersTest::readWatched(files::DataFile& file, const char* key, Fields values) {
  file.clear();
  for (const auto& [name, value] : values) file.field(name)->cell.setText(value);
  file.watch();
  ASSERT_EQ(file.get(file.key(key)), 0) << file.name();
}

Rows MastersTest::onFile(files::DataFile& file, const char* key, std::vector<const char*> fields) {
  files::SaveArea buffer = file.save();
  files::DataFile::CurrentRecord current = file.current();
  Rows out;
  file.set(file.key(key));
  while (file.next() == 0) {
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) row += "|";
      row += file.field(fields[i])->cell.text();
    }
    out.push_back(row);
  }
  file.restore(buffer);
  file.setCurrent(current);
  return out;
}

Rows MastersTest::page(int col, const char* list) {
  Rows out;
  for (const auto& row : ui().rows(list)) out.push_back(trimmed(row.at(size_t(col - 1))));
  return out;
}

std::string MastersTest::highlighted(int col, const char* list) {
  rt::Window& w = ui().top();
  int r = w.listSelection(w.feq(list));
  return r >= 1 ? trimmed(w.cellText(w.feq(list), r, col)) : "";
}

std::string MastersTest::shown(std::string_view control) { return trimmed(ui().text(control)); }

}  // namespace qv::masters_test
