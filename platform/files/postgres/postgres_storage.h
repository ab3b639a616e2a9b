#pragma once

// The storage engine for stations on a network: the data files in a PostgreSQL database, reached
// through libpq.
//
// The connection text is handed to libpq as it is (a postgresql:// URI or a keyword/value string
// such as "service=shop"), so credentials come the way libpq takes them: the password file, the
// service file or the environment. A connection text that carries a password itself is refused;
// the program never holds, shows or stores one. libpq's TLS settings (sslmode and the rest) apply
// as written.
//
// Layout, readable with any PostgreSQL tool: one table per data file in the connection's current
// schema, named by its label and marked as this program's by its comment, with the columns "_id"
// (record id from an identity, never reused), "_version" (a fresh random number on every write)
// and one typed column per field: varchar(n) COLLATE "C" trimmed for texts, integer for longs and
// dates (day numbers), bigint for decimals (the value times 10^places), double precision for
// reals; each column's comment names its field kind as the embedded engine's column types do.
// One index per key, named as the program names the key: a text component is indexed as
// lower(column) under the byte-wise "C" collation (ASCII letters folded, as the program folds
// them), and the record id ends every key that allows duplicates.
//
// Stations meet through the server's advisory locks: per data file one held shared by every
// station that has the file open (exclusively by one that opened it alone), and one over the whole
// data that a transaction holds exclusively and every single write outside a transaction holds
// shared for its statement, so that a transaction keeps every other station from writing. A
// station that ends, however it ends, loses its locks and its open transaction with its
// connection. A connection that the server or the network cut is made again at the station's next
// statement, with the station's uses of its files taken again; a transaction that was under way
// is gone (the server undid it), and its commit fails.

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/storage.h"

namespace qv::files::postgres {

struct Options {
  // How long an ordinary write waits for another station's transaction before it fails.
  int busyTimeoutMs = 5000;
};

// Whether a data location names a server rather than a folder: a postgresql:// (or postgres://)
// URI, or a libpq keyword/value connection text ("service=shop", "host=db dbname=shop").
bool isConnectionText(std::string_view location);

// The connection text in words for messages ("the database shop on host db1 as clerk"), never
// with a password even where the text holds one.
std::string describeConnection(const std::string& connection);

// Connects to the server. Fails with kDriverError and the server's or libpq's message when the
// server cannot be reached, refuses the login, or the connection text holds a password.
Status openStorage(const std::string& connection, std::unique_ptr<Storage>& out,
                   const Options& options = {});

}  // namespace qv::files::postgres
