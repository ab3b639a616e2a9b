/*
 * Each call opens a connection of its own, runs the text there and reports a failed connection or
 * statement as a Status.
 */
#include "platform/files/postgres/fault_injection.h"

#include <libpq-fe.h>

namespace qv::files::postgres {

Status runSql(const std::string& connection, const std::string& sql) {
  PGconn* conn = PQconnectdb(connection.c_str());
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  Status s;
  if (PQstatus(conn) != CONNECTION_OK) {
    s = Status{kDriverError, "PostgreSQL connection", PQerrorMessage(conn)};
  } else {
    // Statements sent together form one transaction unless the text has its own BEGIN or COMMIT;
    // the first error stops the rest.
    PGresult* r = PQexec(conn, sql.c_str());
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      // Null when libpq itself raised the error, as when the connection drops midway.
      const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      s = Status{kDriverError, std::string("PostgreSQL ") + (state ? state : "?"),
                 PQresultErrorMessage(r)};
    }
    PQclear(r);
  }
  // Needed even after a failed connection, which still holds memory.
  PQfinish(conn);
  return s;
}

}  // namespace qv::files::postgres
