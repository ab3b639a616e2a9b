#include "data/standard_services.h"

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/open_data_file.h"
#include "platform/runtime/binding.h"

namespace qv::data {

namespace {
void bindFields(files::DataFile& file) {
  for (const files::Field& f : file.fields()) rt::bindings().bind(f.name, f.cell);
}
}  // namespace

void BindAllFieldNames() {
  for (files::DataFile* f : dataFiles()) bindFields(*f);
}

void InstallStandardServices() {
  setFileOpener([](files::DataFile& file) {
    OpenDataFile(file);
    return static_cast<int>(files::kOk);
  });
  setFileOpenedHook(bindFields);
}

}  // namespace qv::data
