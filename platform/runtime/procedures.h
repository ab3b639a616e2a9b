#pragma once

#include <string>
#include <string_view>
#include <vector>

// Procedures registered by name, so that the frame can start whatever exists. A procedure file
// registers itself with QV_PROCEDURE(NAME) next to its definition.

namespace qv::rt {

using ProcedureFn = void (*)();

void registerProcedure(std::string_view name, ProcedureFn fn);
// nullptr when no procedure of that name is part of the program.
ProcedureFn findProcedure(std::string_view name);
std::vector<std::string> procedureNames();

struct ProcedureRegistration {
  ProcedureRegistration(std::string_view name, ProcedureFn fn) { registerProcedure(name, fn); }
};

}  // namespace qv::rt

#define QV_PROCEDURE(NAME) \
  static const ::qv::rt::ProcedureRegistration qv_registered_##NAME(#NAME, &NAME)
