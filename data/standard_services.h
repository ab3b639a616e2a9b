#pragma once

namespace qv::data {

// Makes the program open its files through the standard open routine (created when missing,
// keys rebuilt on request, a file that cannot be used ends the program) and make every opened
// file's fields known by their full names to filter expressions.
void InstallStandardServices();

// Binds every field of every data file under its full name ("CUS:CUSTNUMBER").
void BindAllFieldNames();

}  // namespace qv::data
