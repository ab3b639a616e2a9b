#include "data/standard_services.h"

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/open_data_file.h"
#include "platform/runtime/binding.h"

namespace qv::data {

namespace {
// A field is bound by where it lies for the thread that evaluates the filter.
void bindFields(files::DataFile& file) {
  for (size_t i = 0; i < file.fields().size(); ++i)
    rt::bindings().bind(file.fields()[i].name, [&file, i] { return file.fields()[i].cell; });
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
