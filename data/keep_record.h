#pragma once

// A side read of a file whose record buffer someone else holds (a prompt, a browse, a form that
// totals the lines it shows): the buffer and the file's current record are kept when the guard
// is made and put back when it goes, on every way out of the read.
//
//   {
//     data::KeepRecord keep(data::QVVENDOR);
//     data::VEN->VNUM = data::INV->VNDNO;
//     if (data::QVVENDOR.get(key) == files::kOk) SUPLNAME = data::VEN->VNAME;
//   }  // QVVENDOR holds what it held before

#include "platform/files/data_file.h"

namespace qv::data {

class KeepRecord {
 public:
  explicit KeepRecord(files::DataFile& file)
      : file_(file), buffer_(file.save()), current_(file.current()) {}
  ~KeepRecord() {
    file_.restore(buffer_);
    file_.setCurrent(current_);
  }
  KeepRecord(const KeepRecord&) = delete;
  KeepRecord& operator=(const KeepRecord&) = delete;

  // The buffer as it was kept.
  const files::SaveArea& kept() const { return buffer_; }

 private:
  files::DataFile& file_;
  files::SaveArea buffer_;
  files::DataFile::CurrentRecord current_;
};

}  // namespace qv::data
