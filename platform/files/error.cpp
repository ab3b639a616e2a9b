/*
 * Maps a driver code to a fixed English text through one switch; the views point at string
 * literals, so they stay valid for the whole run and need no owner.
 */
#include "platform/files/error.h"

namespace qv::files {

std::string_view errorText(int code) {
  switch (code) {
    case kOk:
      return "No Error";
    case kNoSuchFile:
      return "File Not Found";
    case kAccessDenied:
      return "Access Denied";
    case kBadPosition:
      return "Invalid Record Position";
    case kFilesLocked:
      return "File Is Already Locked";
    case kNoRecord:
      return "Record Not Available";
    case kRecordNotFound:
      return "Record Not Found";
    case kNotOpen:
      return "File Not Open";
    case kDuplicateKey:
      return "Creates Duplicate Key";
    case kKeysDamaged:
      return "Invalid Key File";
    case kBadLayout:
      return "Invalid Data File";
    case kAlreadyOpen:
      return "File Already Open";
    case kTransactionActive:
      return "Transaction Already Active";
    case kBadValue:
      return "Invalid Field Value";
    case kChangedByOther:
      return "Record Changed By Another Station";
    case kDriverError:
      return "File Driver Error";
    case kNoTransaction:
      return "No Transaction Active";
    // The parameter is a plain int, so a code without a case, such as 7, lands here and still gets
    // a text; a new enumerator does too until it has its own case.
    default:
      return "Unknown Error";
  }
}

}  // namespace qv::files
