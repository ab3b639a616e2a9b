/*
 * Counts the users of each data file so that the first one opens it and the last one closes it.
 * Each successful useFile needs one releaseFile, and openOrCreate does the opening until another
 * opener is set.
 */
#include "data/file_use.h"

#include <stdexcept>
#include <vector>

namespace qv::data {

std::array<int32_t, kDataFileCount> FileUseCount{};

namespace {

FileOpener& opener() {
  static FileOpener o = openOrCreate;
  return o;
}

FileOpened& openedHook() {
  static FileOpened h;
  return h;
}

}  // namespace

int32_t& useCountOf(const files::DataFile& file) {
  int n = dataFileNumber(file);
  if (n < 0) throw std::invalid_argument(file.label() + " is not a data file of the dictionary");
  return FileUseCount[size_t(n)];
}

void setFileOpener(FileOpener o) { opener() = o ? std::move(o) : FileOpener(openOrCreate); }

void setFileOpenedHook(FileOpened hook) { openedHook() = std::move(hook); }

int openOrCreate(files::DataFile& file) {
  int rc = file.open(files::kOpenShared);
  if (rc == files::kNoSuchFile) {
    rc = file.create();
    if (rc == files::kOk) rc = file.open(files::kOpenShared);
  }
  return rc;
}

int useFile(files::DataFile& file) {
  int32_t& count = useCountOf(file);
  if (count == 0) {
    int rc = opener()(file);
    // A file left open by resetFileUseCounts has counter 0, so kAlreadyOpen passes as success here
    // and the hook runs again.
    if (rc != files::kOk && rc != files::kAlreadyOpen) return rc;
    if (openedHook()) openedHook()(file);
  }
  ++count;
  return files::kOk;
}

void releaseFile(files::DataFile& file) {
  int32_t& count = useCountOf(file);
  if (count <= 0) return;
  // The file may have been closed already by disconnectDataDirectory, which leaves the counters
  // alone.
  if (--count == 0 && file.isOpen()) file.close();
}

int useFiles(std::initializer_list<files::DataFile*> files) {
  std::vector<files::DataFile*> counted;
  for (files::DataFile* f : files) {
    int rc = useFile(*f);
    if (rc != files::kOk) {
      // Undone last to first; a file listed twice was counted twice and is released twice.
      for (auto it = counted.rbegin(); it != counted.rend(); ++it) releaseFile(**it);
      return rc;
    }
    counted.push_back(f);
  }
  return files::kOk;
}

void releaseFiles(std::initializer_list<files::DataFile*> files) {
  for (files::DataFile* f : files) releaseFile(*f);
}

void resetFileUseCounts() { FileUseCount.fill(0); }

}  // namespace qv::data
